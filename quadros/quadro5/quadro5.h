// Quadro 5 — application of FUNDEB resources: the FUNDEB revenues and the 70 % minimum for the
// professionals of basic education (table A, `cdsQ5A`), the retentions and the result of FUNDEB
// (B, `cdsQ5B`), the expenses paid with FUNDEB with their shares of the revenues (C, `cdsQ5C`),
// and the Union's VAAT complement applied in capital expenses (D, `cdsQ5D`) and in
// early-childhood education (E, `cdsQ5E`).
//
// No table reads the ledger: each adds up selected rows of Quadros 1, 2 and 3 of the same print.
// Its rows are an interface: Quadro 6 reads table B rows 2 and 3 and table C row 1, the summary
// reads table A rows 1-10 and table C rows by ORDEM (see the constants below).
#pragma once

#include <optional>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/origem.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// Table B rows (ORDEM).
inline constexpr int kQ5BRetencoes = 1;
inline constexpr int kQ5BResultado = 2;
inline constexpr int kQ5BDiferenca = 3;
// Table C rows (ORDEM): totals, deductions, net expenses.
inline constexpr int kQ5CTotal = 1;
inline constexpr int kQ5CProfissionais = 2;
inline constexpr int kQ5CProfissionaisVaar = 3;
inline constexpr int kQ5COutras = 4;
inline constexpr int kQ5CLiquidoTotal = 40;
inline constexpr int kQ5CLiquidoProfissionais = 41;
inline constexpr int kQ5CLiquidoProfissionaisVaar = 42;
inline constexpr int kQ5CLiquidoOutras = 43;

// The FUNDEB revenues table A leaves for table C's percentages, in the print's unit: every
// revenue row I-X, and the rows without VAAR (I-VI, IX, X); forecast and collected.
struct ReceitasFundeb {
    double vReceitaFundebPrev = 0;
    double vReceitaFundebArrec = 0;
    double vReceitaSemVaarPrev = 0;
    double vReceitaSemVaarArrec = 0;
};

// Table A of one print: its rows and the totals it leaves for table C.
struct ResultadoQuadro5A {
    framework::TabelaLinhas linhas{"cdsQ5A"};
    ReceitasFundeb receitas;
};

class TEnsinoQ5 {
  public:
    // Table A (fields ORDEM, GRUPO 80, SUBGRUPO 80, TITULO 80, VALOR1, VALOR2; no index): the ten
    // revenue rows from Quadro 2 of this print, then the two application rows (ORDEM 9 and 10
    // again). Returns the revenue totals table C takes as its bases. `cds` is expected empty.
    static ReceitasFundeb GeraQuadroA(framework::ContextoImpressao& ctx,
                                      framework::TabelaLinhas& cds);

    // The VAAT complement collected: principal plus yields of the complementation table's row 23,
    // each taken to four decimals; 0 without that row.
    static double ARRECADADO_VAAT(framework::ContextoImpressao& ctx);
    // Where ARRECADADO_VAAT comes from: the two columns of Quadro 2's VAAT complementation row.
    static framework::Origem OrigemArrecadadoVaat(framework::ContextoImpressao& ctx);

    // Table B (fields ORDEM, GRUPO 80, COLUNA1 80, COLUNA2 80, VALOR1, VALOR2; no index): the
    // FUNDEB retentions of Quadro 1, the transfers received of Quadro 2, and their difference.
    static void GeraQuadroB(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // Table C (fields QUADRO, ORDEM, GRUPO 255, SUBGRUPO 255, TITULO 255, DOTACAO, DOTACAO_PER,
    // EMPENHADO, EMPENHADO_PER, LIQUIDADO, LIQUIDADO_PER, PAGO, PAGO_PER; no index) from Quadro 3
    // of this print. `receitas`: table A's totals; without them every percentage is Null.
    static void GeraQuadroC(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds,
                            const std::optional<ReceitasFundeb>& receitas);

    // Tables D and E (fields QUADRO, ORDEM, TITULO 255, EMPENHADO, EMPENHADO_PER, LIQUIDADO,
    // LIQUIDADO_PER, PAGO, PAGO_PER): one row each, percentages of ARRECADADO_VAAT.
    static void GeraQuadroD(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);
    static void GeraQuadroE(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // The tables of this print, computed once however many Quadros ask for them. Table C takes
    // its bases from the print's table A.
    static const ResultadoQuadro5A& ResultadoA(framework::ContextoImpressao& ctx);
    static const framework::TabelaLinhas& LinhasB(framework::ContextoImpressao& ctx);
    static const framework::TabelaLinhas& LinhasC(framework::ContextoImpressao& ctx);
};

// Quadro 5 for the catalogue: fills "cdsQ5A" ... "cdsQ5E" and the value "PP_VAAT_ARRECADADO".
framework::CalculoQuadro definicaoQuadro5();

}  // namespace ensino::quadros
