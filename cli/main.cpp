// ensino-cli: the engine without windows. Sub-commands live in cmd_*.cpp.
#include <iostream>
#include <vector>

#include "cli/registro.h"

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
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return execucao.status;
}
