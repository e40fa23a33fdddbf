// Quadro 1 — tax revenues that form the base of the education minimum (section A) and the
// transfers withheld to form FUNDEB (section B), with initial forecast, updated forecast and
// amount collected up to the period end for each revenue code.
//
// Its rows are an interface: Quadros 5, 6, 7 and 8 read them by SEQ (see the constants below).
#pragma once

#include <string_view>

#include "db/banco.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// Row numbers other Quadros read (field QUADRO 1 = section A, 2 = section B).
inline constexpr int kSeqProprios = 2;         // own revenues: "3+10+20+"
inline constexpr int kSeqTransferencias = 30;  // "31+40+"
inline constexpr int kSeqFederais = 31;
inline constexpr int kSeqEstaduais = 40;
inline constexpr int kSeqTotalReceitas = 50;  // "2+30+"
inline constexpr int kSeqReducoes = 61;       // FUNDEB withholdings: "62+70+"

class TEnsinoQ1 {
  public:
    // Fills `cds` (fields QUADRO, SEQ, RECEITA 13, TITULO 255, PREV_INICIAL, PREV_ATUAL,
    // ACUMULADO; defined on its first run) for the period of `ctx`, ordered QUADRO;SEQ;RECEITA.
    // Amounts are divided by vDivisor and rounded to cents. `cds` is expected empty. A failing
    // ledger read propagates and leaves the rows appended so far.
    static void GeraQuadro(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // Quadro 1's rows for this print, computed once however many Quadros ask for them.
    static const framework::TabelaLinhas& Linhas(framework::ContextoImpressao& ctx);

    // Appends the rows of one layout row. Without an initial-forecast fragment: one heading row
    // with `titulo` and Null values. Otherwise one detail row per revenue code the fragments
    // find, captioned `titulo` + code + " - " + name; the updated forecast, collected amount
    // and deductions go into the row of the same section and code wherever it is, deductions
    // always lowering ACUMULADO by their absolute amount. A section other than 1 or 2 adds
    // nothing.
    static void InsereLinha(int quadro, int seq, std::string_view titulo,
                            const framework::Filtro& previsao, const framework::Filtro& atualizada,
                            const framework::Filtro& acumulado, const framework::Filtro& deducoes,
                            framework::TabelaLinhas& cds, framework::ContextoImpressao& ctx);
};

// Gives every revenue-catalogue row (RECTAB) the numeric form of its dotted code — characters
// 1-4, 6-7, 9-10 and 12-13 — in a transaction of its own, committed before it returns.
// Quadro 1's names join on that column.
void atualizarCodigosReceita(db::Conexao& conexao);

// Quadro 1 for the catalogue: its print prepares with atualizarCodigosReceita and fills "cdsQ1".
framework::CalculoQuadro definicaoQuadro1();

}  // namespace ensino::quadros
