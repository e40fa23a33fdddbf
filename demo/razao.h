// The demo municipality's data: catalogues, entities, client record, logo, bank accounts, expense
// records, the demo user and a deterministic synthetic ledger of the exercise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/banco.h"

namespace ensino::demo {

// Entity database number of the demo's client record when the multi-entity structure is on.
inline constexpr int kDbDemo = 1;
inline constexpr int64_t kMaximoDeLancamentos = 20'000'000;

struct OpcoesRazao {
    int exercicio = 2024;
    int64_t lancamentos = 100'000;  // ledger rows, exactly
    uint64_t semente = 1;
    bool multiEntidade = false;  // the schema has the DB columns (CADCLI, SENHA)
    std::string chaveCifra;      // user-table cipher key; empty: no user is written
    // Called now and then with the stage and the fraction of the ledger written (0 to 1).
    // An exception thrown here stops the work; the transaction is rolled back.
    std::function<void(std::string_view etapa, double fracao)> progresso;
};

struct ResumoRazao {
    int64_t lancamentos = 0;
    db::Decimal debitos{0, 2};
    db::Decimal creditos{0, 2};
    int64_t empenhos = 0;  // DESPES rows
    int64_t fichas = 0;    // DESDIS rows
    int64_t contas = 0;    // DESCON rows
};

// The fewest ledger rows that still carry every account group, revenue code, resource group,
// application code, function, sub-function and category the demonstratives read.
int64_t minimoDeLancamentos();

// Checks the options; throws base::ErroUsuario with the reason.
void validar(const OpcoesRazao& opcoes);

// Fills the revenue catalogue (RECTAB), resource groups, application codes, economic categories
// and sub-functions: names only, in one transaction. For fixtures that post their own ledger.
void preencherCatalogos(db::Conexao& con, int exercicio = 2024, uint64_t semente = 1);

// Fills everything into a database made by criarEsquema (with the client columns), in one
// transaction: nothing is written if it fails. The same options give the same ledger.
ResumoRazao preencherDemo(db::Conexao& con, const OpcoesRazao& opcoes);

}  // namespace ensino::demo
