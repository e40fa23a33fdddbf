// The origin of a figure as data files: the JSON object a script walks, and one table (parts,
// their postings, terms) for CSV and the workbook.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/calculo/origem.h"
#include "framework/calculo/tabela_linhas.h"
#include "framework/saidas/planilha.h"

namespace ensino::framework {

// How far an origin's parts go down: their postings (read for each part, in the order given)
// or references only (every part carries how many postings it summed either way).
struct LancamentosDasParcelas {
    enum class Modo { Nenhum, Todos } modo = Modo::Nenhum;
    std::vector<std::vector<LancamentoRazao>> porParcela;  // one list per part
};

// {"quadro", "tabela", "linha", "campo", "valor", "calculo", "parcelas": [{"regra", "condicao",
//  "grupo": {column: value}, "sinal", "valor", "lancamentos"}], "termos": [{"quadro",
//  "tabela", "linha", "campo", "valor"}], "buscas": [{"regra", "condicao"}]}. "valor" of a
// figure as the Quadro's JSON prints it; a part's "valor" is its exact sum in reais (Null:
// nothing summed), its "lancamentos" how many postings that sum took. With the postings
// (`Todos`), a part's "lancamentos" is their list, [{columns..., "valor"}], a posting's "valor"
// its contribution to the sum, and "quantidade" how many there are.
nlohmann::ordered_json paraJson(const OrigemDeValor& o, const LancamentosDasParcelas& l = {});
// The origin without its address, for a figure inside a Quadro's JSON (references only).
nlohmann::ordered_json referenciasJson(const Origem& o);

// The Quadro's JSON (paraJson) with "internas", the tables no report prints that its figures
// read, and "origens": per table, per row with origins, {"linha": key, "campos": {CAMPO:
// referencias}}, the references of every figure's parts and terms (no postings), the figures
// printed outside the tables under "valores" as one row with key "". `q` computed
// with origins (QuadroExplicado, or ContextoImpressao::registrarOrigens).
nlohmann::ordered_json paraJsonComOrigens(const QuadroCalculado& q);
// Only "internas" and "origens" (the package's origens.json holds them per Quadro).
nlohmann::ordered_json referenciasDoQuadro(const QuadroCalculado& q);

// One table "origem": a line per part (TIPO "parcela", QUANTIDADE its postings), then its
// postings ("lancamento"), then a line per term ("termo") and per request that found nothing
// ("busca").
TabelaLinhas tabelaDaOrigem(const OrigemDeValor& o, const LancamentosDasParcelas& l);
// The workbook sheet: the figure and its operation on top, then tabelaDaOrigem.
FolhaPlanilha folhaDaOrigem(const OrigemDeValor& o, const LancamentosDasParcelas& l);

// A figure followed down to every posting: paraJson of the figure with every part's postings,
// each term with "origem", its own tree (without the address the term already gives).
nlohmann::ordered_json paraJson(const ArvoreDeOrigem& a);
// tabelaDaOrigem of every figure of the tree, from the top down, each line naming in FIGURA the
// figure it belongs to; and its workbook sheet.
TabelaLinhas tabelaDaArvore(const ArvoreDeOrigem& a);
FolhaPlanilha folhaDaArvore(const ArvoreDeOrigem& a);

}  // namespace ensino::framework
