// `TdmQuadroEnsino9`: the report data module of Quadro 8 — "Anexo IX", "Quadro Resumo da
// Aplicação Em Educação" on an A4 landscape page: the revenues and minimum applications in two
// halves side by side (`cdsQ9A1`, `cdsQ9A2`), the applications table (`cdsQ9B`) below them.
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kTituloQuadro8 = "Quadro Resumo da Aplicação Em Educação";

// The layout: the common client block, footer and signatures, the title between rules at 22.5
// and 27.3 mm, the group on QUADRO holding the two halves of table A, the groups on GRUPO and
// TITULO of table B and its detail.
report::Relatorio RelatorioQuadro8();

framework::DefinicaoImpressao impressaoQuadro8();

}  // namespace ensino::quadros
