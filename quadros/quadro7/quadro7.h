// Quadro 7 — the estimated ten-day transfer: the tax revenue collected (Quadro 1's total), the
// own resources transferred to the education accounts, their ratio and whether it reaches 25 %.
// Four rows whose values the generator formats itself (`cdsQ8`: QUADRO, SEQ, TITULO, VALOR).
#pragma once

#include <string>
#include <string_view>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

inline constexpr const char* kQ8Atendeu = "REPASSE ATENDEU O INDICE DE 25%";
inline constexpr const char* kQ8NaoAtendeu = "REPASSE NÃO ATENDEU O INDICE DE 25%";

class TEnsinoQ8 {
  public:
    // Fills `cds` (fields QUADRO, SEQ, TITULO 255, VALOR 25; defined on its first run) with four
    // rows in this order, without an index: SEQ 1 the revenue R (Quadro 1's SEQ 50 ACUMULADO of
    // this print), SEQ 2 the transfers T, SEQ 3 the percentage P = T / R x 100 rounded to cents
    // (0 when T or R is 0), SEQ 3 again the verdict with a Null VALOR. The verdict is met only
    // when T > 0, R > 0 and P >= 25. `cds` is expected empty. A failing ledger read propagates.
    static void GeraQuadro(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // The ledger sum of T: credits minus debits up to the period end of the postings on accounts
    // 8991102..., posting types 4 to 32, application group beginning with 2 (the bank account's
    // group in DESCON before the posting's own) and resource group 01.
    static framework::PedidoRazao Repasses(const framework::Periodo& periodo);
};

// A value as these Quadros print it in a text column: `padrao` ("#,##0.00", "0.00 %") with the
// program's separators, the value first taken to four decimals as money is (1234567.8 ->
// "1.234.567,80", 27.46 -> "27,46 %").
std::string formatarMoeda(double valor, std::string_view padrao);

// Quadro 7 for the catalogue: fills "cdsQ8".
framework::CalculoQuadro definicaoQuadro7();

}  // namespace ensino::quadros
