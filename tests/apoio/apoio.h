// Helpers shared by the tests: temporary folders, empty databases, running ensino-cli.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "db/banco.h"

namespace ensino::teste {

// A fresh folder under the system temp dir, removed with everything in it on destruction.
class PastaTemporaria {
  public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

  private:
    std::filesystem::path caminho_;
};

// Creates an empty embedded database file (dialect 3, WIN1252) and returns it connected.
db::Conexao criarBanco(const std::filesystem::path& arquivo);

struct Saida {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell) and captures its output and exit status.
// An environment entry named "-NAME" with an empty value removes NAME.
Saida executar(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& ambiente = {});

// Runs the ensino-cli built beside the tests.
Saida executarCli(const std::vector<std::string>& argumentos,
                  const std::vector<std::pair<std::string, std::string>>& ambiente = {});

std::string lerArquivo(const std::filesystem::path& p);

}  // namespace ensino::teste
