// `TdmQuadroEnsino6`: the report data module of Quadro 6 — "Anexo VI", "Aplicação dos Recursos
// Próprios em Ensino": table C as the report's rows, with tables A and B side by side above its
// heading, group and sub-group totals in their headers, and the signatures at the end (the
// summary is hidden when the entity's signatures show no region).
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kLinhaLayoutQuadro6 =
    "Aplicação dos Recursos Próprios em Ensino  -  (Layout de acordo com Quadro 6 - AUDESP)";

report::Relatorio RelatorioQuadro6();

framework::DefinicaoImpressao impressaoQuadro6();

// The band rules of the report module `TdmQuadroEnsino6`.
namespace TdmQuadroEnsino6 {

// Table A's "Subtotal": only for the revenues, not for the retention.
void ppGroupFooterSubgrupoABeforePrint(report::ContextoRegra& ctx);
// Table C's group header: the appropriation columns (group and sub-group totals, detail)
// show only for "DESPESAS TOTAIS".
void ppGroupHeaderGrupoBeforePrint(report::ContextoRegra& ctx);
// Table C's sub-group header: only inside "DEDUÇÕES", and only for a caption.
void ppGroupHeaderSubgrupoBeforePrint(report::ContextoRegra& ctx);
// Table C's detail: the FUNDEB row shows only through its sub-group header.
void ppDetailBand1BeforePrint(report::ContextoRegra& ctx);

}  // namespace TdmQuadroEnsino6

}  // namespace ensino::quadros
