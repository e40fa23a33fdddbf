// The education resources linked to a purpose other than FUNDEB and FUNDEF, per resource group,
// application group and application code: collected in the exercise (Quadro 2), balance of
// earlier exercises and available balance (Quadro 4), committed, liquidated and paid (Quadro 3).
// An internal table: nothing prints it; the summary adds up its collected and earlier-balance
// columns. It reads no ledger of its own, only the rows of those Quadros in the same print.
#pragma once

#include <string>
#include <vector>

#include "framework/calculo/contexto.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// The linked-resources table as origins name it: Quadro 8 reads it, no report prints it.
inline constexpr const char* kRecursosVinculados = "cdsRecursosVinculados";

class TEnsinoQ7 {
  public:
    // Fills `cds` (its fields defined on the first run; emptied first) with one row per revenue
    // of Quadro 2's transfers (groups of linked applications, resource groups 02 and 05, no
    // financial income 1321...), then adds into the first row of the same
    // FONGRUPO;VINGRUPO;VINCODIGO, or a new row: the earlier balances of Quadro 4's block of
    // earlier exercises, the execution of Quadro 3 (without the printed report's exclusions) and
    // every balance of Quadro 4, the balances only for groups 200, 210, 220, 230, 240, 25x, 26x.
    // Each sum is rounded to cents. No index: insertion order. A failing ledger read propagates
    // and leaves the rows appended so far.
    static void GeraQuadro(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // The rows for this print, computed once however many callers ask for them.
    static const framework::TabelaLinhas& Linhas(framework::ContextoImpressao& ctx);
};

// QUADRO, SEQ, TITULO 255, FONGRUPO 3, FONGRUPODESC 70, VINGRUPO 3, VINCODIGO 3,
// VINCODIGONOME 70, ARRECADADO, SALDO_ANT, EMPENHADO, LIQUIDADO, PAGO, DISPONIVEL.
std::vector<framework::Campo> camposRecursosVinculados();

}  // namespace ensino::quadros
