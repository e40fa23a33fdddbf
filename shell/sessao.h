// The session the suite's main module hands over when it starts this module.
//
// Environment (set by the main module for the child process):
//   VORA_CODIGO   user code                  (required, not blank)
//   VORA_LOGIN    login; also the analytics user id (required, not blank)
//   VORA_USUARIO  user name for the audit log (required, not blank)
//   VORA_DB       entity database number     (optional; blank = not supplied; 0 or more)
// Command line (the desktop program): argument 2 is the user code with "%20" for each blank,
// argument 3 the display name.
// Without the three required values there is no session: the program ends without a message
// of its own, with exit status kStatusSemSessao.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/erros.h"
#include "shell/ambiente.h"

namespace ensino::shell {

inline constexpr int kStatusSemSessao = 3;

struct Sessao {
    std::string codigo;
    std::string login;
    std::string usuario;
    std::optional<int> db;  // entity database number, when supplied
};

// The session of these surroundings; nullopt when absent. Its VORA_DB is numeroBancoEntidade's.
std::optional<Sessao> obterSessao(const Ambiente& ambiente);

// The entity database number the main module passed (VORA_DB), read on its own: every command
// picks the client record by it, with or without the rest of the session. nullopt when unset or
// blank; anything but a whole number from 0 on ("abc", "-5", "3a") is refused with
// base::ErroUsuario, since guessing would show or publish another entity's figures.
std::optional<int> numeroBancoEntidade(const Ambiente& ambiente);

// Thrown by the start-up when there is no session; silent, ends the program with status 3.
class SessaoAusente : public base::AbortoSilencioso {};

// What the desktop program takes from its command line (argv[0] is the program).
struct ArgumentosSuite {
    std::string codigoUsuario;  // argument 2, "%20" turned into blanks; "" when absent
    std::string nomeUsuario;    // argument 3; "" when absent
};
ArgumentosSuite argumentosSuite(const std::vector<std::string>& argv);

// "%20" -> " " (the only escape the main module uses).
std::string decodificarEspacos(std::string texto);

}  // namespace ensino::shell
