// Sub-commands of ensino-cli register themselves here, one source file each (cmd_*.cpp).
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>

namespace ensino::cli {

// What a sub-command's callback leaves for main(): the process exit status.
struct Execucao {
    int status = 0;
};

// Called once at start-up with the root App; must add one sub-command and set its callback.
// The callback may throw: main() turns exceptions into the Portuguese message and status 1.
using Registrador = std::function<void(CLI::App& app, Execucao& execucao)>;

struct RegistroComando {
    explicit RegistroComando(Registrador r);
};

}  // namespace ensino::cli
