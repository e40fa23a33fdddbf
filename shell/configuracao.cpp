#include "shell/configuracao.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>
#include <vector>

#include "base/texto.h"
#include "shell/conexao.h"

namespace ensino::shell {

namespace fs = std::filesystem;

namespace {

// The unsigned char parameter matters: toupper is undefined for the negative values accented bytes
// may have. The length never changes, so positions found in the result also hold in the original
// text.
std::string maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The whole text must be a number that fits an int: "2x", " 2" and an empty text give nullopt.
std::optional<int> inteiro(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Either slash counts as an ending, whatever the platform.
std::string comSeparador(std::string pasta, char sep) {
    if (pasta.empty() || (pasta.back() != '/' && pasta.back() != '\\')) pasta += sep;
    return pasta;
}

}  // namespace

SecaoVora SecaoVora::ler(const ArquivoIni& ini, bool windows) {
    SecaoVora v;
    v.ano = ini.ler("VORA", "ano");
    v.dll = ini.ler("VORA", "DLL", "fbclient.dll");
    v.servidor = ini.ler("VORA", "Servidor");
    // Windows servers were the rule where this file was born; on other systems the local
    // database follows the local system unless the file says otherwise.
    v.soServidor = ini.ler("VORA", "SO_Servidor", windows ? "WINDOWS" : "LINUX");
    v.caminhoBaseDados = ini.ler("VORA", "Caminho_Base_Dados");
    v.diretorioServidor = ini.ler("VORA", "Diretorio_Servidor");
    // Defaults taken from other keys need those keys read first: this one and the next fall back
    // on the general server folder just read.
    v.diretorioServidorTabdef = ini.ler("VORA", "Diretorio_Servidor_TABDEF", v.diretorioServidor);
    v.diretorioServidorFotos = ini.ler("VORA", "Diretorio_Servidor_FOTOS", v.diretorioServidor);
    v.servidorTabdef = ini.ler("VORA", "ServidorTABDEF", v.servidor);
    v.servidorFotos = ini.ler("VORA", "ServidorFOTOS");
    v.caminhoBaseFotos = ini.ler("VORA", "Caminho_Base_Fotos");
    // The default is the data path cut right after "VORA_8", found without regard to case:
    // "C:\Vora_8\Dados\" gives "C:\Vora_8", with no closing separator. A path without that name is
    // used whole.
    std::string tabdef = v.caminhoBaseDados;
    if (auto pos = maiusculas(tabdef).find("VORA_8"); pos != std::string::npos)
        tabdef = tabdef.substr(0, pos + 6);
    v.caminhoBaseDadosTabdef = ini.ler("VORA", "Caminho_Base_Dados_TABDEF", tabdef);
    v.terminalServices = ini.ler("VORA", "TERMINAL_SERVICES", "N");
    v.terminalServicesInstalar =
        ini.ler("VORA", "TERMINAL_SERVICES_INSTALL_BREVANT_CIDADE_VORA_EXES", "N");
    v.dominioEscritorio = ini.ler("VORA", "Dominio_Escritorio");
    return v;
}

std::string pastaPrivada(const std::string& appdata, const std::string& userdomain,
                         const std::string& dominioEscritorio, bool porInstalacao,
                         const std::string& pastaExecutavel, bool windows) {
    if (appdata.empty()) return {};
    const char sepPlataforma = windows ? '\\' : '/';
    const std::string sep(1, appdata.find('/') != std::string::npos ? '/' : sepPlataforma);
    std::string pasta = appdata + sep + "Brevant" + sep;
    std::string dominio = maiusculas(base::aparado(dominioEscritorio));
    bool doEscritorio = !dominio.empty() && maiusculas(base::aparado(userdomain)) == dominio;
    if (doEscritorio || porInstalacao) {
        std::string exe = pastaExecutavel;
        std::replace(exe.begin(), exe.end(), ' ', '_');
        std::vector<std::string> partes;
        size_t ini = 0;
        for (;;) {
            size_t pos = exe.find(sepPlataforma, ini);
            partes.push_back(exe.substr(ini, pos == std::string::npos ? pos : pos - ini));
            if (pos == std::string::npos) break;
            ini = pos + 1;
        }
        if (partes.size() > 2 && !base::aparado(partes[partes.size() - 3]).empty())
            pasta += partes[partes.size() - 3] + sep;
    }
    return pasta + "VORA_8" + sep;
}

std::string pastaPorCodigo(const SecaoVora& vora, std::string_view codigo, bool windows) {
    const std::string c = maiusculas(base::aparado(codigo));
    if (c.empty() || (c[0] != 'B' && c[0] != 'D')) return {};
    int anosAtras = 0;
    if (c.size() > 1) {
        if (c[1] != 'A') return {};
        std::string_view resto = std::string_view(c).substr(2);
        if (resto.empty()) {
            anosAtras = 1;
        } else if (auto n = inteiro(resto)) {
            anosAtras = *n;
        } else {
            return {};
        }
    }
    std::string ano = base::aparado(vora.ano);
    if (anosAtras != 0) {
        // A year that is not a number cannot be counted back; it is used as written.
        if (auto y = inteiro(ano)) ano = std::to_string(*y - anosAtras);
    }
    const std::string s = maiusculas(base::aparado(vora.soServidor)) == "LINUX" ? "/" : "\\";
    const bool remoto = !base::aparado(vora.servidor).empty();
    if (c[0] == 'B') {
        std::string pasta = vora.caminhoBaseDados + "ARQ" + ano + s;
        return remoto ? base::aparado(vora.servidor) + ":" + pasta : pasta;
    }
    if (remoto)  // data files reached through the client's own file system
        return vora.diretorioServidor + "ARQ" + ano + (windows ? "\\" : "/");
    return vora.caminhoBaseDados + "ARQ" + ano + s;
}

Configuracao::Configuracao(Ambiente ambiente) : ambiente_(std::move(ambiente)) {}

Configuracao::Configuracao(fs::path arquivoIni, Ambiente ambiente)
    : ambiente_(std::move(ambiente)), arquivoFixo_(std::move(arquivoIni)) {}

std::string Configuracao::PastaIni(const std::string& arquivo, bool forcaCopia) const {
    const char sep = ambiente_.separador();
    if (arquivoFixo_) {
        fs::path pasta = fs::absolute(*arquivoFixo_).parent_path();
        return comSeparador(pasta.string(), sep);
    }
    const std::string padrao = ambiente_.pastaExecutavel();
    SecaoVora junto = SecaoVora::ler(ArquivoIni(padrao + arquivo), ambiente_.windows());
    if (maiusculas(base::aparado(junto.terminalServices)) != "S") return padrao;
    bool porInstalacao = maiusculas(base::aparado(junto.terminalServicesInstalar)) == "S";

    std::string privada =
        pastaPrivada(ambiente_.variavel("APPDATA"), ambiente_.variavel("USERDOMAIN"),
                     junto.dominioEscritorio, porInstalacao, padrao, ambiente_.windows());
    if (privada.empty()) return padrao;
    std::error_code ec;
    const fs::path copia = privada + arquivo;
    if (!fs::exists(copia, ec) || forcaCopia) {
        fs::create_directories(privada, ec);
        if (ec) return padrao;
        // Forcing refreshes the private copy from the shared one; otherwise an existing copy
        // (the user's own changes) is never overwritten.
        auto opcao =
            forcaCopia ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
        fs::copy_file(padrao + arquivo, copia, opcao, ec);
        if (ec) return padrao;
    }
    return fs::exists(copia, ec) ? privada : padrao;
}

fs::path Configuracao::arquivoIni() const {
    if (arquivoFixo_) return *arquivoFixo_;
    return PastaIni(kArquivoVora) + kArquivoVora;
}

ArquivoIni Configuracao::ini() const {
    return ArquivoIni(arquivoIni());
}

std::string Configuracao::ler(std::string_view secao, std::string_view chave,
                              std::string_view padrao) const {
    return ini().ler(secao, chave, padrao);
}

void Configuracao::gravar(std::string_view secao, std::string_view chave,
                          std::string_view valor) const {
    ini().gravar(secao, chave, valor);
}

SecaoVora Configuracao::secaoVora() const {
    return SecaoVora::ler(ini(), ambiente_.windows());
}

std::string Configuracao::PastaPorCodigo(std::string_view codigo) const {
    return pastaPorCodigo(secaoVora(), codigo, ambiente_.windows());
}

bool Configuracao::TestaBaseDados(const std::string& arquivo, std::string_view codigo) const {
    return !falhaBaseDados(arquivo, codigo);
}

std::optional<std::string> Configuracao::falhaBaseDados(const std::string& arquivo,
                                                        std::string_view codigo) const {
    std::string c = base::aparado(codigo);
    if (!c.empty() && (c[0] == 'D' || c[0] == 'd')) c[0] = 'B';
    // Credential problems are not a missing database: they reach the user as they are.
    db::ParametrosConexao p = parametrosConexao(PastaPorCodigo(c) + arquivo, credenciais());
    p.papel = "RoleName";  // the suite's test connection names this role; Firebird ignores it
    try {
        db::Conexao teste(std::move(p));
        teste.fechar();
        return std::nullopt;
    } catch (const db::ErroBanco& e) {
        const std::string causa = e.causa();
        return causa.empty() ? std::string(e.what()) : causa;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

Configuracao configuracaoCli(const std::string& ini, Ambiente ambiente) {
    if (ini.empty()) return Configuracao(std::move(ambiente));
    std::error_code ec;
    if (!fs::is_regular_file(ini, ec))
        throw base::ErroUsuario("Arquivo de configuração não encontrado: " + ini);
    return Configuracao(ini, std::move(ambiente));
}

std::string caminhoBancoDoAno(const Configuracao& configuracao) {
    const ArquivoIni ini = configuracao.ini();
    // The default year reaches only the file name: without the key `ano`, VORA2005.FDB is looked
    // for in a folder named "ARQ" with no year.
    const std::string ano = ini.ler("VORA", "ano", "2005");
    const std::string arquivo = "VORA" + ano + ".FDB";
    const auto falha = configuracao.falhaBaseDados(arquivo, "D");
    if (!falha) return configuracao.PastaPorCodigo("B") + arquivo;
    // What the user can fix first: the settings file, then its keys, then the database.
    const std::string nomeIni = ini.arquivo().string();
    if (!ini.existe())
        throw BaseDadosNaoEncontrada("O arquivo de configuração " + nomeIni + " não existe.");
    // Missing keys are reported only after the test has failed; a database that opens through the
    // defaults is accepted without them.
    for (const char* chave : {"Caminho_Base_Dados", "ano"})
        if (!ini.tem("VORA", chave))
            throw BaseDadosNaoEncontrada("Falta a chave " + std::string(chave) +
                                         " na seção [VORA] de " + nomeIni + ".");
    throw BaseDadosNaoEncontrada(configuracao.PastaPorCodigo("B") + arquivo + ": " + *falha);
}

}  // namespace ensino::shell
