/*
 * Locates the installation's credentials file from the environment, refuses it unless it passes
 * several checks, and reads the user, password and cipher key from it. arquivoCredenciais only
 * chooses a path; credenciaisInstalacao tests what is there, parses it with ArquivoIni and then
 * lets the environment replace the user and password. The file type, permission and content checks
 * come before parsing, and a failed check throws instead of returning partial credentials.
 */
#include "shell/credenciais.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "base/erros.h"
#include "shell/ini.h"

namespace ensino::shell {

namespace fs = std::filesystem;

fs::path arquivoCredenciais(const Ambiente& ambiente) {
    // The named path is returned without testing that it exists, so a mistyped name reaches the
    // caller's error instead of falling through to the next folder.
    if (auto nomeado = ambiente.variavel("ENSINO_CREDENCIAIS"); !nomeado.empty()) return nomeado;
    if (auto xdg = ambiente.variavel("XDG_CONFIG_HOME"); !xdg.empty())
        return fs::path(xdg) / "ensino" / "credenciais.ini";
    if (ambiente.windows()) {
        if (auto appdata = ambiente.variavel("APPDATA"); !appdata.empty())
            return fs::path(appdata) / "ensino" / "credenciais.ini";
        // On Windows HOME is not tried; the empty path makes the caller skip the file altogether.
        return {};
    }
    if (auto home = ambiente.variavel("HOME"); !home.empty())
        return fs::path(home) / ".config" / "ensino" / "credenciais.ini";
    return {};
}

Credenciais credenciaisInstalacao() {
    return credenciaisInstalacao(Ambiente::doProcesso());
}

Credenciais credenciaisInstalacao(const Ambiente& ambiente) {
    Credenciais c;
    fs::path arquivo = arquivoCredenciais(ambiente);
    std::error_code ec;
    // Separates a named file that is missing, which is an error, from a missing default file,
    // which just leaves the credentials empty.
    bool nomeado = !ambiente.variavel("ENSINO_CREDENCIAIS").empty();
    if (!arquivo.empty() && fs::exists(arquivo, ec)) {
        if (!fs::is_regular_file(arquivo, ec))
            throw base::ErroUsuario("O arquivo de credenciais " + arquivo.string() +
                                    " não é um arquivo comum.");
        if (!ambiente.windows()) {
            auto perms = fs::status(arquivo, ec).permissions();
            const auto abertas = fs::perms::group_all | fs::perms::others_all;
            // A failed status query is refused like an open file. Mode 640 shares the group read
            // bit with the mask and is refused; 600 shares none and passes.
            if (ec || (perms & abertas) != fs::perms::none)
                throw base::ErroUsuario(
                    "O arquivo de credenciais " + arquivo.string() +
                    " pode ser lido por outros usuários. Restrinja o acesso ao dono "
                    "(chmod 600) e execute novamente.");
        }
        // A file that is not what it should be is refused: taking it for "no credentials"
        // would hide a broken installation behind a later, stranger failure.
        std::ifstream bruto(arquivo, std::ios::binary);
        const std::string conteudo((std::istreambuf_iterator<char>(bruto)),
                                   std::istreambuf_iterator<char>());
        if (conteudo.find('\0') != std::string::npos)
            throw base::ErroUsuario("O arquivo de credenciais " + arquivo.string() +
                                    " não é um arquivo de texto.");
        ArquivoIni ini(arquivo);
        if (!ini.temSecao("ensino"))
            throw base::ErroUsuario(
                "O arquivo de credenciais " + arquivo.string() +
                " não tem a seção [ensino] (chaves usuario, senha e chave_cifra). Corrija-o ou "
                "indique o arquivo certo em ENSINO_CREDENCIAIS.");
        c.usuario = ini.ler("ensino", "usuario");
        c.senha = ini.ler("ensino", "senha");
        c.chaveCifra = ini.ler("ensino", "chave_cifra");
    } else if (nomeado) {
        throw base::ErroUsuario("O arquivo de credenciais " + arquivo.string() +
                                " indicado em ENSINO_CREDENCIAIS não existe.");
    }
    // Applied last so that the environment wins over the file. A file refused above still throws
    // even when both variables are set, and the cipher key has no such replacement.
    if (ambiente.definida("ISC_USER")) c.usuario = ambiente.variavel("ISC_USER");
    if (ambiente.definida("ISC_PASSWORD")) c.senha = ambiente.variavel("ISC_PASSWORD");
    return c;
}

}  // namespace ensino::shell
