// Quadro 6 — application of own resources against the constitutional minimum: the tax revenues
// and the FUNDEB retention (table A, `cdsQ6A`), 25 % of those revenues (B, `cdsQ6B`), and the
// expenses with own resources in early-childhood and fundamental education plus the FUNDEB
// retention, the deductions and the net expenses, each with its share of the revenues (C,
// `cdsQ6C`).
//
// No table reads the ledger: table A adds up rows of Quadro 1, table C rows of Quadros 1, 2 and
// 3 and of Quadro 5's tables B and C, all of the same print. Its rows are an interface: the
// summary reads table C's net rows by ORDEM (see the constants below).
#pragma once

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// Table C rows (ORDEM), in the order they are appended: totals, deductions, net expenses.
inline constexpr int kQ6CInfantil = 2;
inline constexpr int kQ6CFundamental = 1;
inline constexpr int kQ6CRetencao = 3;
inline constexpr int kQ6CGanhosInfantil = 20;
inline constexpr int kQ6CGanhosFundamental = 10;
inline constexpr int kQ6CFundebNaoAplicado = 25;
inline constexpr int kQ6CLiquidoInfantil = 31;
inline constexpr int kQ6CLiquidoFundamental = 30;
inline constexpr int kQ6CLiquidoRetencao = 32;

// Table C's groups and the one sub-group the report prints only as its own caption.
inline constexpr const char* kQ6Totais = "DESPESAS TOTAIS";
inline constexpr const char* kQ6Deducoes = "DEDUÇÕES";
inline constexpr const char* kQ6Liquidas = "DESPESAS LÍQUIDAS";
inline constexpr const char* kQ6NaoAplicado = "FUNDEB RETIDO E NÃO APLICADO NO RETORNO";

// The tax revenues table A leaves for tables B and C, in the print's unit: the sums of the rows
// "Próprios", "Transferências da União" and "Transferências do Estado" (not rounded), forecast
// and collected.
struct ReceitasImpostos {
    double vReceitaImpostosPrev = 0;
    double vReceitaImpostosArrec = 0;
};

class TEnsinoQ6 {
  public:
    // Table A (fields ORDEM, GRUPO 80, SUBGRUPO 80, TITULO 80, VALOR1, VALOR2; no index): the
    // three revenue rows and the retention from Quadro 1 of this print, signs as Quadro 1 gives
    // them. Returns the totals tables B and C take as their bases. `cds` is expected empty.
    static ReceitasImpostos GeraQuadroA(framework::ContextoImpressao& ctx,
                                        framework::TabelaLinhas& cds);

    // Table B (fields ORDEM, GRUPO 80, COLUNA1 80, COLUNA2 80, VALOR1, VALOR2): one row, 25 % of
    // the forecast and of the collected revenues, the rows of table A `a` they come from.
    static void GeraQuadroB(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds,
                            const framework::TabelaLinhas& a, const ReceitasImpostos& receitas);

    // Table C (the fields of the expense tables; no index, insertion order): the nine rows, with
    // DOTACAO_PER over the forecast and the execution shares over the collected revenues (Null
    // over a base below half a cent).
    static void GeraQuadroC(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds,
                            const ReceitasImpostos& receitas);

    // The three tables of one print and the totals passed from A to B and C.
    struct Resultado {
        framework::TabelaLinhas A{"cdsQ6A"}, B{"cdsQ6B"}, C{"cdsQ6C"};
        ReceitasImpostos receitas;
    };
    // A, B and C in that order, computed once per print however many Quadros ask for them.
    static const Resultado& Linhas(framework::ContextoImpressao& ctx);
};

// Quadro 6 for the catalogue: fills "cdsQ6A", "cdsQ6B" and "cdsQ6C".
framework::CalculoQuadro definicaoQuadro6();

}  // namespace ensino::quadros
