// Connections to the suite's database with the installation's credentials (shell/credenciais.h).
#pragma once

#include <string>

#include "db/banco.h"
#include "shell/credenciais.h"

namespace ensino::shell {

// `banco`: a file path (embedded) or host:path / host/port:path (server).
db::ParametrosConexao parametrosConexao(const std::string& banco, const Credenciais& credenciais);
// With the running process's credentials (credenciaisInstalacao()).
db::ParametrosConexao parametrosConexao(const std::string& banco);

// Connects; throws db::ErroBanco (or diagnostics::ErroUsuario for a bad credentials file).
db::Conexao abrirConexao(const std::string& banco, const Credenciais& credenciais);
db::Conexao abrirConexao(const std::string& banco);

}  // namespace ensino::shell
