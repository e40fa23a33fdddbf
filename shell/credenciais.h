// The installation's database user and password and the user-table cipher key. They are settings
// of the installation, never constants of the program, and never go to a log, message or error.
//
// Where they come from, first match wins for each value:
//   usuario  <- environment ISC_USER (Firebird's own), else the credentials file
//   senha    <- environment ISC_PASSWORD (Firebird's own), else the credentials file
//   chaveCifra <- the credentials file
// The credentials file is the one named by ENSINO_CREDENCIAIS, else
// $XDG_CONFIG_HOME/ensino/credenciais.ini, else ~/.config/ensino/credenciais.ini; section
// [ensino], keys `usuario`, `senha`, `chave_cifra`. It must be readable by its owner only
// (chmod 600); a file that group or others may open is refused. Nothing found anywhere means an
// empty user and password, which is what an embedded database needs.
#pragma once

#include <filesystem>
#include <string>

#include "shell/ambiente.h"

namespace ensino::shell {

struct Credenciais {
    std::string usuario;
    std::string senha;
    std::string chaveCifra;
};

// The running process's credentials.
Credenciais credenciaisInstalacao();
// Throws base::ErroUsuario when ENSINO_CREDENCIAIS names a file that does not exist, or the
// file is open to group or others, cannot be read, is not text, or has no [ensino] section.
Credenciais credenciaisInstalacao(const Ambiente& ambiente);

// The credentials file consulted under these surroundings (it may not exist); empty when there
// is no home folder to look in.
std::filesystem::path arquivoCredenciais(const Ambiente& ambiente);

}  // namespace ensino::shell
