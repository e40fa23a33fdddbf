// `TdmQuadroEnsino2`: the report data module of Quadro 2 — "Anexo II", "Relatório das Receitas
// Vinculadas de Educação": the main table grouped by section, resource group and application
// code with their sums computed ahead, "TOTAL:", and the complementation table below it.
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kLinhaLayoutQuadro2 =
    "Receitas Vinculadas de Educação  -  (Layout de acordo com Quadro 2 - AUDESP)";

// The layout: the common header, footer and summary with Quadro 2's groups, detail, total and
// the complementation sub-report.
report::Relatorio RelatorioQuadro2();

// Header of the section group: "RECEITAS VINCULADAS (EXCETO FUNDEB)" for section 1, "FUNDEB"
// for any other.
void ppGroupHeaderBand1BeforePrint(report::ContextoRegra& ctx);

framework::DefinicaoImpressao impressaoQuadro2();

}  // namespace ensino::quadros
