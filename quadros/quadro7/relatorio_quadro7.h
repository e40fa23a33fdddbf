// `TdmQuadroEnsino8`: the report data module of Quadro 7 — "Anexo VIII", "Cálculo Estimado do
// Repasse Decendial no Trimestre" on an A4 portrait page: the four rows of `cdsQ8`, caption and
// value in bold, each over a rule.
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kTituloQuadro7 = "Cálculo Estimado do Repasse Decendial no Trimestre";

// The layout: the common client block, footer and signatures, set out on a portrait page, with
// the title between rules at 22.5 and 27.3 mm and one 9.8 mm line per row.
report::Relatorio RelatorioQuadro7();

framework::DefinicaoImpressao impressaoQuadro7();

}  // namespace ensino::quadros
