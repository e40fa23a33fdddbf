// Quadro 8 — the summary of the application in education: the revenue bases and the minimum
// applications the other Quadros compute (table A: the tax revenue and its 25 %, FUNDEB with
// its 70 % and 90 %, the FUNDEF balance with its 60 %, the linked resources; values as
// formatted text) and how much of own resources, FUNDEB and the FUNDEF balance was committed,
// liquidated and paid, with the shares the source Quadros print (table B).
//
// It reads no ledger: it picks rows of Quadros 1, 5, 5.1 and 6 and of the linked-resources
// table, all of the same print, by their row numbers.
#pragma once

#include <string>
#include <vector>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// The row numbers that split table A between the two halves of the report: up to
// kQ9UltimaEsquerda on the left.
inline constexpr int kQ9UltimaEsquerda = 21;

class TEnsinoQ9 {
  public:
    // Table A (QUADRO, SEQ, GRUPO 100, TITULO 100, VALOR 25 as "#,##0.00" text or Null on
    // caption rows): the 28 rows, indexed on SEQ (the two SEQ 21 rows keep their order). Every
    // value is rounded to cents before it is formatted; derived values from the unrounded ones.
    static void GeraQuadroA(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // Table B (QUADRO, ORDEM, GRUPO 255, TITULO 255, EMPENHADO, LIQUIDADO, PAGO, EMPENHADO_PER,
    // LIQUIDADO_PER, PAGO_PER; no index): own resources (Quadro 6's net rows), FUNDEB (Quadro
    // 5's net rows) and the FUNDEF balance of earlier exercises (Quadro 5.1's net rows).
    static void GeraQuadroB(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // Both tables of this print, computed once however many callers ask for them.
    struct Resultado {
        framework::TabelaLinhas A{"cdsQ9A"}, B{"cdsQ9B"};
    };
    static const Resultado& Linhas(framework::ContextoImpressao& ctx);
};

// Quadro 8 for the catalogue: "cdsQ9A1" (table A up to SEQ 21), "cdsQ9A2" (the rest) and
// "cdsQ9B", as the report prints them; prepares as Quadro 4 (acertarContasBancarias).
framework::CalculoQuadro definicaoQuadro8();

}  // namespace ensino::quadros
