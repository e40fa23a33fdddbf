// ensino-cli: the engine without windows. Sub-commands live in cmd_*.cpp.
#include <iostream>
#include <vector>

#include "cli/registro.h"
#include "diagnostics/mensagens.h"
#include "shell/credenciais.h"
#include "shell/sessao.h"

namespace ensino::cli {
namespace {
std::vector<Registrador>& registradores() {
    static std::vector<Registrador> lista;
    return lista;
}
}  // namespace

RegistroComando::RegistroComando(Registrador r) {
    registradores().push_back(std::move(r));
}

namespace {
// Any error that reaches main: its Portuguese message on stderr, status 1.
int relatarErro(std::exception_ptr erro) {
    diagnostics::ContextoMensagem contexto;
    try {
        contexto = diagnostics::contextoPara(shell::credenciaisInstalacao());
    } catch (...) {
        // A credentials file we refuse holds nothing we could have shown.
        contexto.depuradorAnexado = diagnostics::depuradorAnexado();
    }
    auto m = diagnostics::mensagemDe(erro, contexto);
    if (m.mostrar) std::cerr << diagnostics::paraTerminal(m.texto) << "\n";
    return 1;
}
}  // namespace

}  // namespace ensino::cli

int main(int argc, char** argv) {
    using namespace ensino::cli;
    CLI::App app{"ensino-cli: Demonstrativos do Ensino (AUDESP) sem janelas", "ensino-cli"};
    app.require_subcommand(1);
    Execucao execucao;
    for (auto& r : registradores()) r(app, execucao);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    } catch (const ensino::shell::SessaoAusente&) {
        return ensino::shell::kStatusSemSessao;  // the main module did not start us: no message
    } catch (...) {
        return relatarErro(std::current_exception());
    }
    return execucao.status;
}
