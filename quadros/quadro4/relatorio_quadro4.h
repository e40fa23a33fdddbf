// `TdmQuadroEnsino4`: the report data module of Quadro 4 — "Anexo IV", "Movimentação Financeira
// da Educação": section A (bank movement) and section B (movement by resource group), each
// section of each entity on pages of its own, with group captions and sums computed ahead and the
// section's "TOTAL:".
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kLinhaLayoutQuadro4 =
    "Movimentação Financeira da Educação -  (Layout de acordo com Quadro 4 - AUDESP)";

// The layout: the common header, footer and summary with Quadro 4's groups and detail.
report::Relatorio RelatorioQuadro4();

framework::DefinicaoImpressao impressaoQuadro4();

// The band rules of the report module `TdmQuadroEnsino4`.
namespace TdmQuadroEnsino4 {

// The group-header rules: section captions, and which headers each section shows.
void ppGroupHeaderBand6BeforePrint(report::ContextoRegra& ctx);  // QUADRO
void ppGroupHeaderBand1BeforePrint(report::ContextoRegra& ctx);  // ADM
void ppGroupHeaderBand7BeforePrint(report::ContextoRegra& ctx);  // SEQ
void ppGroupHeaderBand3BeforePrint(report::ContextoRegra& ctx);  // FONGRUPO
void ppGroupHeaderBand4BeforePrint(report::ContextoRegra& ctx);  // GRUPO
void ppGroupHeaderBand5BeforePrint(report::ContextoRegra& ctx);  // TITULO
// The account name's width: to the bank fields in section A, to the amounts in section B.
void ppDetailBand1BeforePrint(report::ContextoRegra& ctx);

}  // namespace TdmQuadroEnsino4

}  // namespace ensino::quadros
