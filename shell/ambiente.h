// What the program reads from its surroundings: environment variables, the executable's folder
// and the platform's folder rules. Passed explicitly so that tests can set every value.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace ensino::shell {

class Ambiente {
  public:
#ifdef _WIN32
    static constexpr bool plataformaWindows = true;
#else
    static constexpr bool plataformaWindows = false;
#endif

    // The running process: its live environment and the folder of its executable.
    static Ambiente doProcesso();

    // Fixed values (tests, or callers that already know them). `pastaExecutavel` gets a
    // trailing separator when it has none.
    Ambiente(std::string pastaExecutavel, std::map<std::string, std::string> variaveis,
             bool windows = plataformaWindows);

    // Value of an environment variable; empty when unset.
    std::string variavel(const std::string& nome) const;
    bool definida(const std::string& nome) const;

    // The executable's folder, ending in the platform's separator.
    const std::string& pastaExecutavel() const {
        return pasta_;
    }

    // Windows rules ("\" folders, "WINDOWS" as the default server system) or the others ("/").
    bool windows() const {
        return windows_;
    }
    char separador() const {
        return windows_ ? '\\' : '/';
    }

    // A copy with one variable set (an empty value still counts as set).
    Ambiente com(const std::string& nome, std::string valor) const;

  private:
    Ambiente() = default;
    std::string pasta_;
    std::optional<std::map<std::string, std::string>> fixas_;  // nullopt: the process's own
    std::map<std::string, std::string> sobrepostas_;
    bool windows_ = plataformaWindows;
};

}  // namespace ensino::shell
