#include "shell/ini.h"

// Bytes are kept as they are; this file handles the encodings itself.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "db/banco.h"
#include "diagnostics/erros.h"
#include "shell/arquivos.h"

namespace ensino::shell {

namespace fs = std::filesystem;

struct ArquivoIni::Impl {
    CSimpleIniA ini{false, true, false};  // names without regard to case, repeated keys kept
};

ArquivoIni::ArquivoIni(fs::path arquivo)
    : impl_(std::make_unique<Impl>()), arquivo_(std::move(arquivo)) {
    impl_->ini.SetSpaces(false);
    impl_->ini.SetQuotes(true);
    std::error_code ec;
    if (!fs::is_regular_file(arquivo_, ec)) return;
    std::ifstream in(arquivo_, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    if (!in && !in.eof())
        throw diagnostics::ErroUsuario("Não foi possível ler o arquivo de configuração " +
                                       arquivo_.string() + ".");
    std::string texto = conteudo.str();
    existe_ = true;
    crlf_ = texto.find("\r\n") != std::string::npos;
    std::string_view semBom = texto;
    if (semBom.substr(0, 3) == "\xEF\xBB\xBF") semBom.remove_prefix(3);
    win1252_ = !utf8Valido(semBom);
    if (impl_->ini.LoadData(texto) < 0)
        throw diagnostics::ErroUsuario("O arquivo de configuração " + arquivo_.string() +
                                       " não pôde ser interpretado.");
}

ArquivoIni::~ArquivoIni() = default;
ArquivoIni::ArquivoIni(ArquivoIni&&) noexcept = default;
ArquivoIni& ArquivoIni::operator=(ArquivoIni&&) noexcept = default;

bool ArquivoIni::tem(std::string_view secao, std::string_view chave) const {
    return impl_->ini.GetValue(std::string(secao).c_str(), std::string(chave).c_str()) != nullptr;
}

bool ArquivoIni::temSecao(std::string_view secao) const {
    return impl_->ini.GetSectionSize(std::string(secao).c_str()) >= 0;
}

std::string ArquivoIni::ler(std::string_view secao, std::string_view chave,
                            std::string_view padrao) const {
    const char* v = impl_->ini.GetValue(std::string(secao).c_str(), std::string(chave).c_str());
    if (!v) return std::string(padrao);
    std::string valor = v;
    return win1252_ ? db::win1252ParaUtf8(valor) : valor;
}

void ArquivoIni::gravar(std::string_view secao, std::string_view chave, std::string_view valor) {
    std::string bruto = win1252_ ? db::utf8ParaWin1252(valor) : std::string(valor);
    if (impl_->ini.SetValue(std::string(secao).c_str(), std::string(chave).c_str(), bruto.c_str(),
                            nullptr, true) < 0)
        throw diagnostics::ErroUsuario("Não foi possível gravar a chave " + std::string(chave) +
                                       " no arquivo " + arquivo_.string() + ".");
    std::string texto;
    impl_->ini.Save(texto);
    if (crlf_) {
        std::string comCr;
        comCr.reserve(texto.size() + texto.size() / 16);
        for (char c : texto) {
            if (c == '\n') comCr += '\r';
            comCr += c;
        }
        texto = std::move(comCr);
    }
    // Written beside the file and renamed over it: a failure leaves the old file whole, and a
    // link planted beside it is never followed. The file keeps its permissions.
    OpcoesGravacao o;
    std::error_code ec;
    if (existe_) {
        const auto perms = fs::status(arquivo_, ec).permissions();
        if (!ec) o.modo = static_cast<mode_t>(perms & fs::perms::mask);
    }
    if (gravarArquivoInteiro(arquivo_, texto, o))
        throw diagnostics::ErroUsuario("Não foi possível gravar o arquivo de configuração " +
                                       arquivo_.string() + ".");
    existe_ = true;
}

std::string lerIni(const fs::path& arquivo, std::string_view secao, std::string_view chave,
                   std::string_view padrao) {
    return ArquivoIni(arquivo).ler(secao, chave, padrao);
}

void gravarIni(const fs::path& arquivo, std::string_view secao, std::string_view chave,
               std::string_view valor) {
    ArquivoIni(arquivo).gravar(secao, chave, valor);
}

}  // namespace ensino::shell
