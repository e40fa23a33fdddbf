// Quadro 4 — financial movement of education: for every cash, bank and investment account that
// holds education money, its opening balance, entries, exits and balance (section 1), and the
// same movement in the resource-control accounts per resource group (section 2); one row per
// entity, administration kind, resource group, application group and code, and account (`cdsQ4`).
//
// Its rows are an interface: the linked-resources table reads block 7's SALDO_ANT and every
// row's SALDO by QUADRO, SEQ, FONGRUPO, VINGRUPO and VINCODIGO (see the constants below).
#pragma once

#include <string_view>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::quadros {

// Sections (QUADRO).
inline constexpr int kQ4SecaoBancos = 1;  // bank movement
inline constexpr int kQ4SecaoFontes = 2;  // movement by resource group
// Blocks (SEQ): 1-5 in section 1, 6-7 in section 2.
inline constexpr int kQ4Caixa = 1;
inline constexpr int kQ4Bancos = 2;
inline constexpr int kQ4Poupanca = 3;
inline constexpr int kQ4FundoAplicacao = 4;
inline constexpr int kQ4OutrasAplicacoes = 5;
inline constexpr int kQ4DoExercicio = 6;
inline constexpr int kQ4ExerciciosAnteriores = 7;

class TEnsinoQ4 {
  public:
    // Fills the table (fields QUADRO, SEQ, ADM 3, FONGRUPO 3, FONGRUPODESC 70, UG,
    // NOMEEMPRESA 80, GRUPO 60, TITULO 255, VINGRUPO 3, VINCODIGO 3, VINCODIGONOME 70, BANCO 3,
    // AGENCIA 6, CONTA 12, CONTANOME 16, SALDO_ANT, ENTRADAS, SAIDAS, SALDO, TIPO 3, TIPOANT 3),
    // ordered UG;ADM;SEQ;FONGRUPO;GRUPO;TITULO;VINGRUPO;VINCODIGO. `cds` is expected empty.
    // A failing ledger read propagates and leaves the rows so far.
    static void GeraQuadro(framework::ContextoImpressao& ctx, framework::TabelaLinhas& cds);

    // The table for this print, computed once however many Quadros ask for it.
    static const framework::TabelaLinhas& Linhas(framework::ContextoImpressao& ctx);

    // The selections of one block: the opening sum and the movement (entries and exits).
    struct Fragmentos {
        framework::Filtro abertura, movimento;
    };

  private:
    // Appends the block's rows from the opening sums, sets their entries and exits (adding the
    // rows that only moved), then closes every row of the table.
    static void InsereLinha(int quadro, int seq, std::string_view titulo, std::string_view grupo,
                            const Fragmentos& f, framework::TabelaLinhas& cds,
                            framework::ContextoImpressao& ctx);
};

// The preparation of the Quadros that read the ledger's bank accounts (this one and those that
// read its rows): bank postings that carry only the audit court's account code get their account
// number from the register (shell::ACERTA_CONTAS_BANCARIA, the ledger locks lifted meanwhile),
// else they would fall on a row without bank, branch and account. One short transaction of its
// own (framework::gravarPreparacao) that writes nothing when nothing is pending. A database
// that refuses the writing (read-only, rows another program holds, no right, a trigger) stops
// the print before anything is computed, with base::ErroUsuario; a lost connection
// stays a db::ErroBanco.
void acertarContasBancarias(db::Conexao& conexao);

// Quadro 4 for the catalogue: prepares with acertarContasBancarias and fills "cdsQ4".
framework::CalculoQuadro definicaoQuadro4();

}  // namespace ensino::quadros
