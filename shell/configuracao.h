// VORA.INI: where it is read (`PastaIni`), its keys and defaults, folder codes (`PastaPorCodigo`)
// and the test that a database can be opened (`TestaBaseDados`). The file is read anew at every
// use: other modules of the suite change it while the program runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/erros.h"
#include "shell/ambiente.h"
#include "shell/credenciais.h"
#include "shell/ini.h"

namespace ensino::shell {

inline constexpr const char* kArquivoVora = "VORA.INI";

// Section `VORA` with every default applied.
struct SecaoVora {
    std::string ano;  // exercise year; empty when absent (folder codes have no default year)
    std::string dll;  // read, not applied
    std::string servidor;
    std::string soServidor;  // "WINDOWS" or "LINUX" (default: the platform's)
    std::string caminhoBaseDados;
    std::string diretorioServidor;
    std::string diretorioServidorTabdef;
    std::string diretorioServidorFotos;
    std::string servidorTabdef;
    std::string servidorFotos;
    std::string caminhoBaseFotos;
    std::string caminhoBaseDadosTabdef;
    std::string terminalServices;          // "S": a private copy per user
    std::string terminalServicesInstalar;  // "S": private copies in one folder per installation
    // Windows domain of the office's own machines: their private copies, like those of
    // per-installation folders, go into a folder named after the installation.
    // Key `Dominio_Escritorio`; empty = no such domain.
    std::string dominioEscritorio;

    static SecaoVora ler(const ArquivoIni& ini, bool windows);
};

// The private folder of terminal mode ("" when APPDATA is empty), from its parts:
// APPDATA + "Brevant" [+ installation folder] + "VORA_8", each followed by the separator
// ("/" when APPDATA holds a "/", else the platform's). The installation folder is the third part
// from the end of the executable's folder split at the platform's separator (spaces made "_"),
// taken when the user's domain is the office's or per-installation folders are on.
std::string pastaPrivada(const std::string& appdata, const std::string& userdomain,
                         const std::string& dominioEscritorio, bool porInstalacao,
                         const std::string& pastaExecutavel, bool windows);

// Folder code -> folder text (codes B, BA, BAn, D, DA, DAn, without regard to case);
// an unknown code gives "". Never fails.
std::string pastaPorCodigo(const SecaoVora& vora, std::string_view codigo, bool windows);

class Configuracao {
  public:
    // VORA.INI located by `PastaIni` (beside the executable, or the private copy).
    explicit Configuracao(Ambiente ambiente);
    // A given file (ensino-cli --ini <file>).
    Configuracao(std::filesystem::path arquivoIni, Ambiente ambiente);

    const Ambiente& ambiente() const { return ambiente_; }

    // Folder, ending in a separator, in which `arquivo` is read. With a given file, its folder.
    // Terminal mode makes (or, with `forcaCopia`, refreshes) the user's private copy.
    std::string PastaIni(const std::string& arquivo = kArquivoVora, bool forcaCopia = false) const;

    // The VORA.INI each read uses.
    std::filesystem::path arquivoIni() const;
    ArquivoIni ini() const;  // read now
    std::string ler(std::string_view secao, std::string_view chave,
                    std::string_view padrao = {}) const;
    void gravar(std::string_view secao, std::string_view chave, std::string_view valor) const;
    SecaoVora secaoVora() const;

    std::string PastaPorCodigo(std::string_view codigo) const;

    // True when `arquivo` in the folder of `codigo` ("D" is taken as "B", "DA" as "BA") can be
    // opened with the installation's credentials; every error gives false.
    bool TestaBaseDados(const std::string& arquivo, std::string_view codigo) const;
    // The same test, telling why it failed: nullopt when the database opens; otherwise the
    // cause in Portuguese where it is known, else the engine's own text.
    std::optional<std::string> falhaBaseDados(const std::string& arquivo,
                                              std::string_view codigo) const;

    Credenciais credenciais() const { return credenciaisInstalacao(ambiente_); }

  private:
    Ambiente ambiente_;
    std::optional<std::filesystem::path> arquivoFixo_;
};

// ensino-cli's `--ini`: the named file (base::ErroUsuario when it does not exist), or, when
// `ini` is empty, VORA.INI as the desktop program finds it (PastaIni beside the executable).
Configuracao configuracaoCli(const std::string& ini, Ambiente ambiente = Ambiente::doProcesso());

// The database of the exercise cannot be opened: the program ends after this message.
class BaseDadosNaoEncontrada : public base::ErroUsuario {
  public:
    static constexpr const char* kTitulo = "Erro na Base de Dados";
    static constexpr const char* kTexto =
        "Base de Dados do sistema não encontrada !!! O Sistema será finalizado.";
    // `causa`, when known, goes on a line of its own after the text.
    explicit BaseDadosNaoEncontrada(const std::string& causa = {})
        : base::ErroUsuario(causa.empty() ? std::string(kTexto)
                                          : std::string(kTexto) + "\r" + causa) {}
};

// The start-up's database: "VORA" + year (key `ano`, default "2005") + ".FDB" in the folder of
// code "B", after testing it with code "D". Throws BaseDadosNaoEncontrada when the test fails,
// with the cause: no VORA.INI, a key it lacks, or why the database would not open.
std::string caminhoBancoDoAno(const Configuracao& configuracao);

}  // namespace ensino::shell
