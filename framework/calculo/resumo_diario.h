// The ledger (CONDIA_TCE) summed by account group — the first digit of BALCO — with exact
// debit and credit totals, as `ensino-cli resumo` shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/banco.h"

namespace ensino::framework {

struct GrupoDiario {
    std::string grupo;  // "1" to "8"; other first characters as they are; "" without account
    int64_t lancamentos = 0;
    db::Decimal debito{0, 2};
    db::Decimal credito{0, 2};
    db::Decimal saldo() const;  // debit - credit, exact
};

struct ResumoDiario {
    std::vector<GrupoDiario> grupos;  // by group
    GrupoDiario total;                // the sums of every group
};

// One read-only snapshot. Throws db::ErroBanco (a database without the ledger included).
ResumoDiario resumirDiario(db::Conexao& conexao);

// The group's name in the public-sector chart of accounts ("Ativo" ...), "(sem conta)" for no
// account, "(grupo não previsto)" for another first character.
std::string nomeGrupoDiario(const std::string& grupo);

}  // namespace ensino::framework
