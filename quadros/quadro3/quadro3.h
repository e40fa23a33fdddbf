// Quadro 3 — budget expenses in education: the allocations of function 12 and their execution
// (committed, liquidated, paid) per sub-function, resource group, application code and economic
// category, in two blocks: the sub-functions typical of education and the atypical ones.
//
// Its rows are an interface: Quadros 5, 5.1, 6 and the linked-resources table read them through
// FONGRUPO, FUNCAO, SUBFUNCAO, VINGRUPO, VINCODIGO and CATEC, taking ATUALIZADO, EMPENHADO,
// LIQUIDADO and PAGO.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/periodo.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// Blocks: QUADRO and SEQ of the typical and of the atypical sub-functions.
inline constexpr int kQ3Tipicas = 1;
inline constexpr int kQ3SeqTipicas = 1;
inline constexpr int kQ3Atipicas = 2;
inline constexpr int kQ3SeqAtipicas = 3;

class TEnsinoQ3 {
  public:
    // Fills the table (fields QUADRO, SEQ, FUNCAO 3, SUBFUNCAO 3, FUNCAONOME 70, TITULO 255,
    // FONGRUPO 3, FONGRUPODESC 70, VINGRUPO 3, VINCODIGO 3, VINCODIGONOME 70, CATEC 13, NOME 60,
    // INICIAL, ATUALIZADO, EMPENHADO, LIQUIDADO, PAGO), ordered
    // QUADRO;FUNCAO;SUBFUNCAO;FONGRUPO;VINGRUPO;VINCODIGO;CATEC. `QUADRO` = "3" (the report's
    // own run) leaves category 3.3.90.47.12... and modalities 71, 73 and 74 out of the execution
    // columns; every other caller passes an empty text. `cds` is expected empty. A failing
    // ledger read propagates and leaves the rows so far.
    static void GeraQuadro(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds,
                           const std::string& QUADRO);

    // The rows for this print, computed once however many Quadros ask for them (the other
    // Quadros run it with an empty `QUADRO`).
    static const framework::TabelaLinhas& Linhas(framework::ContextoImpressao& ctx,
                                                 const std::string& QUADRO = {});

    // The selections of the five passes; an empty one is not run.
    struct Fragmentos {
        framework::Filtro inicial, atualizada, empenhada, liquidada, paga;
    };

    // The sub-functions the typical and the atypical blocks list.
    static const std::vector<std::string>& Tipicas();
    static const std::vector<std::string>& Atipicas();
    // A posting's sub-function as the blocks compare it: its own, else its expense record's,
    // else its commitment's earlier one, trimmed.
    static framework::Coluna Subfuncao();
    // The selections of a block of the sub-functions `subfuncoes` selects, as GeraQuadro reads
    // each of its blocks (`QUADRO` as there).
    static Fragmentos Bloco(const framework::Filtro& subfuncoes, const std::string& QUADRO,
                            const framework::Periodo& p);

  private:
    // Blocks 1 to 4: appends a row per result of the initial allocation, then writes each later
    // pass into the row of the same seven keys or a new one; any other block: nothing.
    static void InsereLinha(int quadro, int seq, std::string_view titulo, const Fragmentos& f,
                            framework::TabelaLinhas& cds, framework::ContextoImpressao& ctx);
};

// Quadro 3 for the catalogue: fills "cdsQ3" with the report's exclusions.
framework::CalculoQuadro definicaoQuadro3();

}  // namespace ensino::quadros
