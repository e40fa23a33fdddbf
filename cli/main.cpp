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

// CLI11 speaks English; a usage mistake is told in Portuguese, with a pointer to the help.
std::string erroDeUsoEmPortugues(const CLI::ParseError& e) {
    const std::string texto = e.what();
    auto depoisDeDoisPontos = [&texto] {
        auto p = texto.find(':');
        return p == std::string::npos ? texto : texto.substr(p + 1);
    };
    // CLI11's own text stays in parentheses: it names the option concerned.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
        return "Uma opção ficou sem o seu valor (" + texto + ").";
    if (dynamic_cast<const CLI::ExtrasError*>(&e))
        return "Argumento não reconhecido:" + depoisDeDoisPontos();
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        if (texto.find("subcommand") != std::string::npos)
            return "Informe um comando: quadro, resumo ou demo.";
        return "Falta uma opção obrigatória (" + texto + ").";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) ||
        dynamic_cast<const CLI::ValidationError*>(&e))
        return "Valor inválido (" + texto + ").";
    return "Linha de comando inválida (" + texto + ").";
}

// The root help, in Portuguese, listing the sub-commands.
class AjudaRaiz : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string r =
            "ensino-cli: Demonstrativos do Ensino (AUDESP) sem janelas\n\n"
            "Uso: ensino-cli <comando> [opções]\n\nComandos:\n";
        for (const CLI::App* sub : app->get_subcommands({})) {
            std::string nome = sub->get_name();
            r += "  " + nome + std::string(nome.size() < 10 ? 10 - nome.size() : 1, ' ') +
                 sub->get_description() + "\n";
        }
        r += "\nAjuda de um comando: ensino-cli <comando> --help\n";
        return r;
    }
};

}  // namespace

}  // namespace ensino::cli

int main(int argc, char** argv) {
    using namespace ensino::cli;
    CLI::App app{"ensino-cli: Demonstrativos do Ensino (AUDESP) sem janelas", "ensino-cli"};
    app.require_subcommand(1);
    // Sub-commands inherit this one unless they bring their own: CLI11's layout in Portuguese.
    auto emPortugues = std::make_shared<CLI::Formatter>();
    for (auto [de, para] : {std::pair{"Usage", "Uso"},
                            {"OPTIONS", "OPÇÕES"},
                            {"Options", "Opções"},
                            {"Positionals", "Argumentos"},
                            {"REQUIRED", "OBRIGATÓRIO"},
                            {"SUBCOMMAND", "COMANDO"},
                            {"Subcommands", "Comandos"},
                            {"TEXT", "TEXTO"},
                            {"INT", "INTEIRO"},
                            {"UINT", "INTEIRO"}})
        emPortugues->label(de, para);
    app.formatter(emPortugues);
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "Mostra esta ajuda");
    Execucao execucao;
    for (auto& r : registradores()) r(app, execucao);
    for (CLI::App* sub : app.get_subcommands({}))
        if (auto* ajuda = sub->get_help_ptr()) ajuda->group("Opções");
    app.formatter(std::make_shared<AjudaRaiz>());
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << erroDeUsoEmPortugues(e) << "\nUse 'ensino-cli --help' para ver as opções.\n";
        return 2;
    } catch (const ensino::shell::SessaoAusente&) {
        return ensino::shell::kStatusSemSessao;  // the main module did not start us: no message
    } catch (...) {
        return relatarErro(std::current_exception());
    }
    return execucao.status;
}
