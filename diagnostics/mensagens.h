// From an error that reached the front door to the Portuguese message the user sees: text,
// caption, icon, and whether the shared connection must be reconnected (with or without the box
// listing its parameters). Nothing is logged or sent anywhere; the message is the only output.
// A line break inside a message is a carriage return alone ("\r").
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/erros.h"
#include "db/banco.h"
#include "shell/credenciais.h"

namespace ensino::shell {
class DadosCompartilhados;
}

namespace ensino::diagnostics {

enum class Icone { Nenhum, Informacao, Aviso, Erro };

struct Mensagem {
    std::string texto;
    std::string titulo = "Atenção";
    Icone icone = Icone::Informacao;
    bool mostrar = true;             // false: nothing is shown (silent abort, empty text)
    bool reconectar = false;         // close and reopen the shared connection afterwards
    bool mostrarParametros = false;  // first show the connection's parameters, masked
};

// Errors of in-memory datasets and their fields (row tables, report data), worded like the
// data-access library's ("qrx: Field 'NOMEX' not found", "Key violation", ...).
class ErroDados : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An invalid memory access turned into an exception by the platform layer.
class AcessoInvalidoMemoria : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The installation's user, password and cipher key never enter a message text: no error the
// program raises carries them, and the parameter box shows them masked by field. A text that
// happens to contain one of them (a folder named like the password) is shown as it is.
struct ContextoMensagem {
    bool depuradorAnexado = false;
};

// The context of this process (whether a debugger is attached).
ContextoMensagem contextoPara(const shell::Credenciais& credenciais);

// The message for an error, by kind, first that applies:
//   AbortoSilencioso -> not shown; ErroUsuario -> its own text (BaseDadosNaoEncontrada with the
//   caption "Erro na Base de Dados"); db::ErroBanco -> database chain with its first row and
//   Firebird's codes; ErroDados -> database chain without its first row; ErroConversao ->
//   conversion text; AcessoInvalidoMemoria -> shown only under a debugger; anything else ->
//   the generic chain.
Mensagem mensagemDe(std::exception_ptr erro, const ContextoMensagem& contexto = {});

// The chains on a message text alone (the text patterns), for callers that hold only a text.
// `comPrimeiraLinha`: the data-access library's own errors (Firebird's).
Mensagem cadeiaBanco(const std::string& M, bool comPrimeiraLinha);
Mensagem cadeiaGenerica(const std::string& M);

// "Database=...", "User_Name=...", one per line ("\r"); the values of User_Name and Password
// are shown as "***********" whatever they are (empty ones stay empty).
std::string textoParametros(const db::ParametrosConexao& p);

// Closes and reopens the connection once. nullopt when it worked; otherwise the message of
// that failure, which asks for no further reconnection.
std::optional<Mensagem> reconectar(db::Conexao& conexao, const ContextoMensagem& contexto = {});
// The shared connection of the start-up data: its before-connect step runs again (VORA.INI read
// anew, database context set again).
std::optional<Mensagem> reconectar(shell::DadosCompartilhados& dados,
                                   const ContextoMensagem& contexto = {});

// The whole report of one error: shows its message through `mostrar`, then, when it asks for
// it and `conexao` is given, the parameter box and the reconnection (and its failure, if any).
void reportar(std::exception_ptr erro, const ContextoMensagem& contexto, db::Conexao* conexao,
              const std::function<void(const Mensagem&)>& mostrar);
// The same for the shared start-up data (`dados` may be null before it exists).
void reportar(std::exception_ptr erro, const ContextoMensagem& contexto,
              shell::DadosCompartilhados* dados,
              const std::function<void(const Mensagem&)>& mostrar);

// For a terminal: "\r" line breaks become "\n".
std::string paraTerminal(std::string texto);

// True while a debugger is attached to this process.
bool depuradorAnexado();

}  // namespace ensino::diagnostics
