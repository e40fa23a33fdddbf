// Quadro 2 — revenues linked to education: the linked revenues other than FUNDEB and the FUNDEB
// revenues, one row per resource group, application code, revenue code and economic category
// (`cdsQ2`), and the Union's complementation of FUNDEB in four fixed rows (`cdsFundeb`).
//
// Its rows are an interface: Quadros 5, 5.1, 6 and the linked-resources table read them by
// QUADRO, SEQ and the group and code fields (see the constants below).
#pragma once

#include <string>
#include <string_view>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// Main table: QUADRO 1 = linked revenues except FUNDEB, 2 = FUNDEB; SEQ = layout block.
inline constexpr int kQ2Transferencias = 1;         // QUADRO 1
inline constexpr int kQ2AplicacoesFinanceiras = 2;  // QUADRO 1
inline constexpr int kQ2FundebTransferencias = 3;   // QUADRO 2
inline constexpr int kQ2FundebAplicacoes = 4;       // QUADRO 2, with refunds
// Complementation table: QUADRO 3, SEQ 22 to 25.
inline constexpr int kQ2ComplementacaoVaaf = 22;
inline constexpr int kQ2ComplementacaoVaat = 23;
inline constexpr int kQ2ComplementacaoVaar = 24;
inline constexpr int kQ2ComplementacaoEti = 25;

class TEnsinoQ2 {
  public:
    // Fills the main table (fields QUADRO, SEQ, TITULO 255, FONGRUPO 3, FONGRUPODESC 70,
    // VINGRUPO 3, VINCODIGO 3, VINCODIGONOME 70, CODRE 13, CATEC 13, NOMRE 60, PREV_INICIAL,
    // PREV_ATUAL, ACUMULADO, ACUMULADOF), ordered QUADRO;SEQ;FONGRUPO;VINGRUPO;VINCODIGO;CODRE.
    // `tipo` is the Quadro 2 forecast option ("O" or "C"); the rows do not depend on it.
    // `cds` is expected empty. A failing ledger read propagates and leaves the rows so far.
    static void GeraQuadro(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds,
                           const std::string& tipo);

    // Fills the complementation table (QUADRO 3, SEQ 22-25, TITULO, PREV_INICIAL, PREV_ATUAL,
    // PREV_ATUALF, ACUMULADO, ACUMULADOF), ordered QUADRO;SEQ. Summary rows accumulate into
    // rows that already exist: `cds` is expected empty.
    static void GeraQuadro2(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // The two tables for this print, computed once however many Quadros ask for them.
    static const framework::TabelaLinhas& Linhas(framework::ContextoImpressao& ctx,
                                                 const std::string& tipo);
    static const framework::TabelaLinhas& LinhasComplementacao(framework::ContextoImpressao& ctx);

    // The five selections of one layout row; an empty one is not run.
    struct Fragmentos {
        framework::Filtro previsao, atualizada, acumulado, deducoes, rendimentos;
    };

  private:
    // Sections 1 and 2: one row per group, code and category the fragments find (detail mode);
    // section 3: one row per SEQ holding the sums (summary mode); any other section: nothing.
    static void InsereLinha(int quadro, int seq, std::string_view titulo, const Fragmentos& f,
                            framework::TabelaLinhas& cds, framework::ContextoImpressao& ctx);
};

// Quadro 2 for the catalogue: fills "cdsQ2" and "cdsFundeb" with the forecast option of the print.
framework::CalculoQuadro definicaoQuadro2();

}  // namespace ensino::quadros
