// `TdmQuadroEnsino3`: the report data module of Quadro 3 — "Anexo III", "Despesas com Educação":
// each block on pages of its own, grouped by sub-function, resource group and application code
// with their sums computed ahead, detail lines shaded alternately, and "TOTAL:".
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kLinhaLayoutQuadro3 =
    "Despesas com Educação  -  (Layout de acordo com Quadro 3 - AUDESP)";

// The layout: the common header with Quadro 3's subtitle and column captions, its groups,
// detail and total, the common footer and signatures.
report::Relatorio RelatorioQuadro3();

framework::DefinicaoImpressao impressaoQuadro3();

// The band rules of the report module `TdmQuadroEnsino3`.
namespace TdmQuadroEnsino3 {

// Detail rule: flips the grey shade under the line, so that lines alternate across groups
// and pages (the shade is visible in the design: the first line is plain).
void ppDetailBand1BeforePrint(report::ContextoRegra& ctx);

}  // namespace TdmQuadroEnsino3

}  // namespace ensino::quadros
