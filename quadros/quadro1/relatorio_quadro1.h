// `TdmQuadroEnsino1`: the report data module of Quadro 1 — "Anexo I", "Receitas de Impostos"
// with its subtitle, one group per section (section B on a new page), headings and totals in
// bold and revenue lines in regular weight.
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kLinhaLayoutQuadro1 =
    "Receitas de Impostos - Base de Cálculo para Aplicação no Ensino -  (Layout de acordo com "
    "Quadro 1 - AUDESP)";

// The layout: the common header, footer and summary with the group and detail of Quadro 1.
report::Relatorio RelatorioQuadro1();

// Detail rule: a row whose caption has something in its first 10 characters (a heading or a
// total, at most 7 leading blanks) prints its caption and values in bold; a revenue line (11
// leading blanks) in regular weight.
void ppDetailBand1BeforePrint(report::ContextoRegra& ctx);

// Quadro 1 as the print pipeline runs it: the wait window before the ledger check, then the
// catalogue rewrite, then the generator.
framework::DefinicaoImpressao impressaoQuadro1();

}  // namespace ensino::quadros
