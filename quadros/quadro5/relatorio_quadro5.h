// `TdmQuadroEnsino5`: the report data module of Quadro 5 — "Anexo V", "Aplicações com Recursos
// do FUNDEB": table C as the report's rows, with tables A and B side by side above its heading,
// and tables D and E (with the VAAT collected) in the summary above the signatures.
#pragma once

#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"

namespace ensino::quadros {

inline constexpr const char* kLinhaLayoutQuadro5 =
    "Aplicação com Recursos do FUNDEB  -  (Layout de acordo com Quadro 5 - AUDESP)";
// The label that shows the VAAT collected in table D's heading.
inline constexpr const char* kPpVaatArrecadado = "PP_VAAT_ARRECADADO";

report::Relatorio RelatorioQuadro5();

framework::DefinicaoImpressao impressaoQuadro5();

// The band rules of the report module `TdmQuadroEnsino5`.
namespace TdmQuadroEnsino5 {

// Table A's "Total da Receita": printed for the revenue group, not for the minimum group.
void ppGroupFooterQ5ABeforePrint(report::ContextoRegra& ctx);
// Table B: a difference of zero is neither gain nor loss, its caption says neither.
void ppDetailQ5BBeforePrint(report::ContextoRegra& ctx);
// Table C's notes: printed once, after "DESPESAS LÍQUIDAS".
void ppGroupFooterGrupoBeforePrint(report::ContextoRegra& ctx);
// Table C's sub-group caption: only for the deduction rows (a non-blank SUBGRUPO).
void ppGroupHeaderSubgrupoBeforePrint(report::ContextoRegra& ctx);
// The summary keeps the signatures' room below tables D and E only when a region shows: the
// blank room of hidden signatures would otherwise push an empty last page.
void ppSummaryBand1BeforePrint(report::ContextoRegra& ctx, double alturaComAssinaturas);

}  // namespace TdmQuadroEnsino5

}  // namespace ensino::quadros
