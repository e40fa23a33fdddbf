// `TdmQuadroEnsino51`: the report data module of Quadro 5.1 — "Anexo V.1", "Aplicações com
// Recursos do FUNDEF" / "Saldo de Exercícios Anteriores": table A above the expense columns,
// table B grouped by group and sub-group, table C and the signatures at the end.
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kLinhaLayoutQuadro51 =
    "Aplicação com Recursos do FUNDEF - Saldo de Exercícios Anteriores  -  (Layout de acordo com "
    "Quadro 5.1 - AUDESP)";

// The layout: the common header with the subtitle, the group on QUADRO holding table A and the
// column captions in its header and table C in its footer, the groups on GRUPO and SUBGRUPO,
// the detail, and the common signatures.
report::Relatorio RelatorioQuadro51();

framework::DefinicaoImpressao impressaoQuadro51();

}  // namespace ensino::quadros
