// Quadro 5.1 — the FUNDEF balance of earlier exercises: what was carried into the exercise and
// what its investment earned (table A, `cdsQ51A`), what was spent from it in the exercise with
// the deductions for retired staff and pensions and the net expenses, each as a share of the
// total to apply (table B, `cdsQ51B`), and what is still pending (table C, `cdsQ51C`).
//
// Table A runs one ledger sum of its own and reads Quadro 2's rows; table B reads Quadro 3's.
// Its rows are an interface: the summary reads table A rows ORDEM 1-3 (VALOR) and table B's net
// rows ORDEM 30 and 31.
#pragma once

#include <string>
#include <vector>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// Table A rows (ORDEM).
inline constexpr int kQ51Saldo = 1;
inline constexpr int kQ51Rendimentos = 2;
inline constexpr int kQ51TotalAAplicar = 3;
// Table B rows (ORDEM): totals, deductions (10, 11, 11 and 20, 21, 21) and net rows.
inline constexpr int kQ51Total = 1;
inline constexpr int kQ51Magisterio = 2;
inline constexpr int kQ51Outras = 3;
inline constexpr int kQ51LiquidoTotal = 30;
inline constexpr int kQ51LiquidoMagisterio = 31;
inline constexpr int kQ51LiquidoOutras = 32;

class TEnsinoQ51 {
  public:
    // Table A (ORDEM, TITULO 80, VALOR; ordered ORDEM): the balance of earlier years, the
    // application income of the exercise and their total. Answers `vReceitaAAplicar`: the
    // income (not rounded) plus the rounded balance.
    static double GeraQuadroA(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // Table B (the fields of `camposTabelaB`, insertion order): expenses with FUNDEF resources,
    // deductions and net expenses, with their percentages of `vReceitaAAplicar` (Null when it
    // is zero up to noise). Answers `vAplicacaoLiquida`: the committed value of net row 30 before
    // rounding.
    static double GeraQuadroB(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds,
                              double vReceitaAAplicar);

    // Table C (ORDEM, TITULO 80, VALOR; one row): the balance still pending.
    static void GeraQuadroC(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds,
                            double vReceitaAAplicar, double vAplicacaoLiquida);

    // The three tables of one print and the totals passed between them.
    struct Resultado {
        framework::TabelaLinhas A{"cdsQ51A"}, B{"cdsQ51B"}, C{"cdsQ51C"};
        double vReceitaAAplicar = 0;
        double vAplicacaoLiquida = 0;
    };
    // A, B and C in that order, computed once per print however many Quadros ask for them.
    static const Resultado& Linhas(framework::ContextoImpressao& ctx);

    // The ledger sum of table A's balance: debit minus credit of the control accounts 89211...,
    // function "12" (trimmed text), application groups 250 to 253, posting types up to 3, up to
    // 31 January of the exercise.
    static framework::PedidoRazao Saldo(const framework::Periodo& periodo);
};

// The fields of table B (those of Quadro 5's expense table): QUADRO, ORDEM, GRUPO 255,
// SUBGRUPO 255, TITULO 255, DOTACAO, DOTACAO_PER, EMPENHADO, EMPENHADO_PER, LIQUIDADO,
// LIQUIDADO_PER, PAGO, PAGO_PER.
std::vector<framework::Campo> camposTabelaB();

// Quadro 5.1 for the catalogue: fills "cdsQ51A", "cdsQ51B" and "cdsQ51C".
framework::CalculoQuadro definicaoQuadro51();

}  // namespace ensino::quadros
