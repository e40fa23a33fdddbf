// Connections to the suite's database with the installation's credentials (shell/credenciais.h).
#pragma once

#include <string>

#include "db/banco.h"
#include "shell/credenciais.h"

namespace ensino::shell {

// How long a server may go without answering, in seconds: the installation's setting
// ENSINO_ESPERA_SERVIDOR, else db::kEsperaServidorPadrao. A value that is not a positive whole
// number is refused (base::ErroUsuario).
int esperaServidor(const Ambiente& ambiente);

// `banco`: a file path (embedded) or host:path / host/port:path (server).
db::ParametrosConexao parametrosConexao(const std::string& banco, const Credenciais& credenciais);
// With the running process's credentials (credenciaisInstalacao()).
db::ParametrosConexao parametrosConexao(const std::string& banco);

// Connects; throws db::ErroBanco (or base::ErroUsuario for a bad credentials file).
db::Conexao abrirConexao(const std::string& banco, const Credenciais& credenciais);
db::Conexao abrirConexao(const std::string& banco);

}  // namespace ensino::shell
