// Helpers shared by the tests: temporary folders, empty databases, running ensino-cli.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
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

using Ambiente = std::vector<std::pair<std::string, std::string>>;

// A program started in the background (no shell); its output goes to files, read when it ends.
// An environment entry named "-NAME" with an empty value removes NAME. With `entradaAberta`
// its standard input is a pipe that stays open until fecharEntrada() (a program that waits on
// its input keeps running until then); otherwise it reads /dev/null.
class Processo {
  public:
    explicit Processo(const std::vector<std::string>& argv, const Ambiente& ambiente = {},
                      bool entradaAberta = false);
    ~Processo();  // a child still running is killed and reaped
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    int pid() const { return pid_; }
    void escrever(const std::string& texto);  // to its standard input (entradaAberta)
    void fecharEntrada();
    // Waits for the end; status 128 + N when killed by signal N.
    Saida esperar();
    // Waits at most `segundos` (a bound against a test that would hang, not a measurement);
    // nullopt when it is still running.
    std::optional<Saida> esperarNoMaximo(int segundos);
    // The output written so far.
    std::string saidaAteAgora() const;
    std::string errosAteAgora() const;

  private:
    Saida concluir(int estado);
    PastaTemporaria pasta_;
    int pid_ = -1;
    int entrada_ = -1;
};

// Runs a program with arguments (no shell) and captures its output and exit status.
Saida executar(const std::vector<std::string>& argv, const Ambiente& ambiente = {});

// Runs the ensino-cli built beside the tests.
Saida executarCli(const std::vector<std::string>& argumentos, const Ambiente& ambiente = {});

std::string lerArquivo(const std::filesystem::path& p);

// The pages of a PDF as `pdftotext -layout` reads them, one text per page, each with its runs
// of blanks made one blank (pdftotext turns any gap into blanks of its own); throws when the
// PDF cannot be read.
std::vector<std::string> paginasPdf(const std::filesystem::path& pdf);

// A named pipe made at `caminho` with its reader already open, as a program reading it would
// be: a writer opens it without waiting.
class LeitorDePipe {
  public:
    explicit LeitorDePipe(const std::filesystem::path& caminho);
    ~LeitorDePipe();
    LeitorDePipe(const LeitorDePipe&) = delete;
    LeitorDePipe& operator=(const LeitorDePipe&) = delete;
    // Everything written into the pipe, read while it comes, up to the moment `terminou` says
    // the writer is done (and what was left in the pipe then).
    std::string recebido(const std::function<bool()>& terminou = [] { return true; });

  private:
    int fd_ = -1;
};

// A character device at `caminho` like /dev/null (1, 3). False when the system does not let
// this user make device nodes.
bool criarDispositivoNulo(const std::filesystem::path& caminho);

}  // namespace ensino::teste
