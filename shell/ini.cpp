#include "shell/ini.h"

// Bytes are kept as they are; this file handles the encodings itself.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/arquivos.h"
#include "base/erros.h"
#include "db/banco.h"

namespace ensino::shell {

namespace fs = std::filesystem;

struct ArquivoIni::Impl {
    CSimpleIniA ini{false, true, false};  // names without regard to case, repeated keys kept
};

// The file's bytes as they are, noting its line ends and its encoding (a file that is not UTF-8
// is the suite's WIN1252).
std::string ArquivoIni::lerComoEsta() {
    std::ifstream in(arquivo_, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    if (!in && !in.eof())
        throw base::ErroUsuario("Não foi possível ler o arquivo de configuração " +
                                arquivo_.string() + ".");
    std::string texto = conteudo.str();
    crlf_ = texto.find("\r\n") != std::string::npos;
    std::string_view semBom = texto;
    if (semBom.substr(0, 3) == "\xEF\xBB\xBF") semBom.remove_prefix(3);
    win1252_ = !utf8Valido(semBom);
    return texto;
}

ArquivoIni::ArquivoIni(fs::path arquivo)
    : impl_(std::make_unique<Impl>()), arquivo_(std::move(arquivo)) {
    impl_->ini.SetSpaces(false);
    impl_->ini.SetQuotes(true);
    std::error_code ec;
    if (!fs::is_regular_file(arquivo_, ec)) return;
    const std::string texto = lerComoEsta();
    existe_ = true;
    if (impl_->ini.LoadData(texto) < 0)
        throw base::ErroUsuario("O arquivo de configuração " + arquivo_.string() +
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

namespace {

std::string minusculasAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

bool espaco(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view aparado(std::string_view s) {
    while (!s.empty() && espaco(s.front())) s.remove_prefix(1);
    while (!s.empty() && espaco(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the file as the reader sees it: its text, its own line end, and what it is.
struct LinhaIni {
    std::string_view texto;  // without the line end
    std::string_view fim;    // "\r\n", "\n", "\r" or "" (last line)
    enum Tipo { Outra, Secao, Chave } tipo = Outra;
    std::string nome;  // section or key, lower case
};

std::vector<LinhaIni> linhasIni(std::string_view texto) {
    std::vector<LinhaIni> linhas;
    size_t i = 0;
    while (i < texto.size()) {
        LinhaIni l;
        const size_t f = texto.find_first_of("\r\n", i);
        l.texto = texto.substr(i, f == std::string_view::npos ? std::string_view::npos : f - i);
        i = f == std::string_view::npos ? texto.size() : f;
        const size_t tamFim = texto.compare(i, 2, "\r\n") == 0 ? 2 : (i < texto.size() ? 1 : 0);
        l.fim = texto.substr(i, tamFim);
        i += tamFim;

        std::string_view t = l.texto;
        if (linhas.empty() && t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
        t = aparado(t);
        if (t.empty() || t.front() == ';' || t.front() == '#') {
        } else if (t.front() == '[') {
            const size_t fecha = t.find(']');
            if (fecha != std::string_view::npos) {
                l.tipo = LinhaIni::Secao;
                l.nome = minusculasAscii(aparado(t.substr(1, fecha - 1)));
            }
        } else if (const size_t igual = t.find('='); igual != std::string_view::npos && igual > 0) {
            l.tipo = LinhaIni::Chave;
            l.nome = minusculasAscii(aparado(t.substr(0, igual)));
        }
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// The text with one key set: the first line of that key in that section gets the new value
// after its "=" (its key and spacing as they were); a missing key becomes one line after the
// section's last key line (after its header when it has none); a missing section goes at the
// end. Every other byte stays as it was.
std::string comChave(std::string_view texto, std::string_view secao, std::string_view chave,
                     const std::string& valor, bool crlf) {
    const std::string eol = crlf ? "\r\n" : "\n";
    const std::string s = minusculasAscii(aparado(secao));
    const std::string k = minusculasAscii(aparado(chave));
    const auto linhas = linhasIni(texto);
    const std::string linhaNova = std::string(aparado(chave)) + "=" + valor;

    std::string atual;
    std::optional<size_t> ancora;  // the line after which a new key goes
    bool primeira = false;         // inside the first section of that name
    for (size_t n = 0; n < linhas.size(); ++n) {
        const LinhaIni& l = linhas[n];
        if (l.tipo == LinhaIni::Secao) {
            atual = l.nome;
            primeira = atual == s && !ancora;
            if (primeira) ancora = n;
            continue;
        }
        if (atual != s || l.tipo != LinhaIni::Chave) continue;
        if (l.nome == k) {
            const size_t igual = l.texto.find('=');
            size_t inicioValor = igual + 1;
            while (inicioValor < l.texto.size() && espaco(l.texto[inicioValor])) ++inicioValor;
            const size_t pos = static_cast<size_t>(l.texto.data() - texto.data());
            std::string r(texto.substr(0, pos));
            r += l.texto.substr(0, inicioValor);
            r += valor;
            r += texto.substr(pos + l.texto.size());
            return r;
        }
        if (primeira) ancora = n;
    }
    if (!ancora) {
        std::string r(texto);
        if (!r.empty()) {
            if (r.back() != '\n' && r.back() != '\r') r += eol;
            // One blank line before the new section: none more when the file ends with one.
            const auto ultimas = linhasIni(r);
            const bool emBranco = ultimas.size() > 1 && aparado(ultimas.back().texto).empty() &&
                                  !ultimas.back().fim.empty();
            if (!emBranco) r += eol;
        }
        return r + "[" + std::string(aparado(secao)) + "]" + eol + linhaNova + eol;
    }
    const LinhaIni& a = linhas[*ancora];
    const size_t depois = static_cast<size_t>(a.texto.data() - texto.data()) + a.texto.size();
    std::string r(texto.substr(0, depois));
    if (a.fim.empty()) return r + eol + linhaNova;  // the file ended there without a line end
    r += a.fim;
    r += linhaNova;
    r += a.fim;
    r += texto.substr(depois + a.fim.size());
    return r;
}

}  // namespace

void ArquivoIni::gravar(std::string_view secao, std::string_view chave, std::string_view valor) {
    auto recusar = [&](const std::string& porque) {
        return base::ErroUsuario("Não foi possível gravar a chave " + std::string(chave) +
                                 " no arquivo " + arquivo_.string() + ": " + porque);
    };
    // A line break in a value would write lines of its own (keys or sections).
    for (std::string_view parte : {secao, chave, valor})
        if (parte.find_first_of("\r\n") != std::string_view::npos)
            throw recusar("o valor não pode ter quebras de linha.");
    if (aparado(chave).empty() || chave.find('=') != std::string_view::npos ||
        aparado(secao).empty() || secao.find(']') != std::string_view::npos)
        throw recusar("nome de seção ou de chave inválido.");

    // The file as it is now: other modules may have changed it since it was read.
    std::string atual;
    std::error_code ec;
    const bool existe = fs::is_regular_file(arquivo_, ec);
    if (existe) atual = lerComoEsta();
    std::string bruto = win1252_ ? db::utf8ParaWin1252(valor) : std::string(valor);
    // Blanks at either end survive only between quotes.
    if (!bruto.empty() && (espaco(bruto.front()) || espaco(bruto.back())))
        bruto = '"' + bruto + '"';
    const std::string texto = comChave(atual, secao, chave, bruto, crlf_);

    // Written beside the file and renamed over it: a failure leaves the old file whole, and a
    // link planted beside it is never followed. The file keeps its permissions.
    base::OpcoesGravacao o;
    if (existe) {
        const auto perms = fs::status(arquivo_, ec).permissions();
        if (!ec) o.modo = static_cast<mode_t>(perms & fs::perms::mask);
    }
    if (base::gravarArquivoInteiro(arquivo_, texto, o))
        throw base::ErroUsuario("Não foi possível gravar o arquivo de configuração " +
                                arquivo_.string() + ".");
    existe_ = true;
    impl_->ini.Reset();
    impl_->ini.LoadData(texto);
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
