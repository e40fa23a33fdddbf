// Small client databases for the shell's tests: only the tables start-up reads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "db/banco.h"

namespace ensino::teste {

struct ClienteFixture {
    std::optional<int64_t> nroscript = 15344;  // nullopt: VERSAO without rows
    bool comColunasCliente = true;             // CADCLI with the client-field columns
    bool comDB = true;                         // CADCLI with the DB column
    bool comTabempresa = true;
    bool comSetContexto = true;
};

// Creates the database, with client rows for DB 1 ("Município Um", entity 10) and DB 3
// ("Município Três", entity 30), and returns it connected.
db::Conexao criarBancoCliente(const std::filesystem::path& arquivo, const ClienteFixture& f = {});

// The columns of a table, upper case.
bool temColuna(db::Conexao& c, const std::string& tabela, const std::string& coluna);

}  // namespace ensino::teste
