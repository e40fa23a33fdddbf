/*
 * Turns a computed Quadro into JSON and CSV, writes the result to disk and hashes files. Both
 * formats visit a table's rows through ordem() and read cells by row position and column index, so
 * their rows and columns agree. gravarCsv takes its paths from arquivosCsv, builds a table's text
 * in memory with escreverCsv and hands it to gravarArquivo, where a write failure becomes an
 * ErroUsuario. No state is kept between calls.
 */
#include "framework/saidas/exportacao.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <openssl/evp.h>

#include "base/arquivos.h"
#include "base/erros.h"
#include "framework/calculo/arredonda.h"

namespace ensino::framework {

namespace fs = std::filesystem;

// Int and double are tested apart so that the stored type survives: an int 1 is dumped as 1, a
// double 1 as 1.0. A value holding none of the three types falls through to null.
nlohmann::ordered_json valorJson(const Valor& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return nullptr;
}

nlohmann::ordered_json paraJson(const QuadroCalculado& q) {
    nlohmann::ordered_json tabelas = nlohmann::ordered_json::object();
    for (const auto& t : q.tabelas) {
        nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
        for (std::size_t pos : t.ordem()) {
            nlohmann::ordered_json linha = nlohmann::ordered_json::object();
            for (std::size_t c = 0; c < t.campos().size(); ++c)
                linha[t.campos()[c].nome] = valorJson(t.valor(pos, static_cast<int>(c)));
            linhas.push_back(std::move(linha));
        }
        tabelas[t.nome()] = std::move(linhas);
    }
    // ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys in the file.
    nlohmann::ordered_json j;
    j["quadro"] = q.numero;
    j["periodo"] = {{"inicio", q.periodo.dataInicial.ddmmaaaa()},
                    {"fim", q.periodo.dataFinal.ddmmaaaa()}};
    j["unidade"] = q.periodo.vDivisor;
    j["tabelas"] = std::move(tabelas);
    // The key is left out when there are no such figures, so a reader has to test for it.
    if (!q.valores.empty()) {
        nlohmann::ordered_json valores = nlohmann::ordered_json::object();
        for (const auto& v : q.valores) valores[v.nome] = v.valor;
        j["valores"] = std::move(valores);
    }
    return j;
}

std::string textoJson(const QuadroCalculado& q) {
    // dump in its default mode throws on text that is not valid UTF-8, so the stored texts must be
    // UTF-8.
    return paraJson(q).dump(2) + "\n";
}

std::string sha256Arquivo(const fs::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw base::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    // The unique_ptr frees the context on the throwing paths too.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponível");
    char bloco[65536];
    // The last read usually sets the end and fail flags yet still delivers bytes, so gcount()
    // decides what is hashed: 70000 bytes arrive as 65536 and then 4464. An empty file adds
    // nothing and gets the digest of zero bytes.
    while (f) {
        f.read(bloco, sizeof bloco);
        if (f.gcount() > 0)
            EVP_DigestUpdate(ctx.get(), bloco, static_cast<std::size_t>(f.gcount()));
    }
    // The loop ends on a read error as well as at the end of the file; without this test a partly
    // read file would get a digest.
    if (f.bad()) throw base::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_DigestFinal_ex(ctx.get(), resumo, &tamanho);
    static const char* const kHex = "0123456789abcdef";
    std::string r;
    // The high half of the byte comes first: 0x3A gives "3a", and the 32 bytes give 64 digits.
    for (unsigned int i = 0; i < tamanho; ++i) {
        r += kHex[resumo[i] >> 4];
        r += kHex[resumo[i] & 0xF];
    }
    return r;
}

std::string numeroComVirgula(double v) {
    char buf[64];
    std::to_chars_result r;
    // 12.5 equals its rounding to two places and gives "12,50"; 0.125 does not and gives "0,125".
    // The shortest form may use an exponent for very small values. to_chars ignores the locale, so
    // the point replaced below is the decimal one.
    if (Arredonda(2, v) == v)
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

void escreverCsv(const TabelaLinhas& t, std::ostream& saida) {
    auto aspas = [](const std::string& s) {
        // A text a spreadsheet would evaluate as a formula keeps its leading apostrophe there
        // and shows as the text it is: a description in the ledger never runs as a formula.
        std::string r =
            !s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos
                ? "\"'"
                : "\"";
        // An inner quote is doubled, so a"b is written "a""b"; separators and line ends inside a
        // text need nothing more than the surrounding quotes.
        for (char c : s) {
            if (c == '"') r += '"';
            r += c;
        }
        return r + "\"";
    };
    // The mark must be the first bytes of the output, hence before the header.
    saida << "\xEF\xBB\xBF";
    for (std::size_t c = 0; c < t.campos().size(); ++c)
        saida << (c ? ";" : "") << t.campos()[c].nome;
    saida << "\r\n";
    for (std::size_t pos : t.ordem()) {
        for (std::size_t c = 0; c < t.campos().size(); ++c) {
            if (c) saida << ';';
            const Valor& v = t.valor(pos, static_cast<int>(c));
            // Null matches no branch and leaves nothing between the separators, whereas an empty
            // text is written as "", so the two stay distinct.
            if (auto* i = std::get_if<int>(&v))
                saida << *i;
            else if (auto* d = std::get_if<double>(&v))
                saida << numeroComVirgula(*d);
            else if (auto* s = std::get_if<std::string>(&v))
                saida << aspas(*s);
        }
        saida << "\r\n";
    }
}

// With base "saida/q.csv", a table cdsA among several goes to "saida/q_cdsA.csv". The paths follow
// the order of q.tabelas, which gravarCsv relies on to pair them by index; a Quadro without tables
// gives an empty list.
std::vector<fs::path> arquivosCsv(const fs::path& base, const QuadroCalculado& q) {
    if (q.tabelas.size() == 1) return {base};
    std::vector<fs::path> r;
    for (const auto& t : q.tabelas) {
        fs::path p = base;
        p.replace_filename(base.stem().string() + "_" + t.nome() + base.extension().string());
        r.push_back(p);
    }
    return r;
}

void gravarArquivo(const fs::path& arquivo, const std::string& texto) {
    // Like every output of the program: missing folders are created, and the file appears
    // whole or not at all (a pipe or a device named as the output receives it as a stream).
    base::OpcoesGravacao o;
    o.criarPastas = true;
    o.sincronizar = false;
    o.saida = true;
    if (const auto erro = base::gravarArquivoInteiro(arquivo, texto, o))
        throw base::ErroUsuario("Não foi possível gravar o arquivo " + arquivo.string() + ": " +
                                base::descreverErro(erro) + ".");
}

// Files are written one after another, so when a later one fails the earlier ones stay on disk.
std::vector<fs::path> gravarCsv(const fs::path& base, const QuadroCalculado& q) {
    auto arquivos = arquivosCsv(base, q);
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
        std::ostringstream ss;
        escreverCsv(q.tabelas.at(i), ss);
        gravarArquivo(arquivos[i], ss.str());
    }
    return arquivos;
}

}  // namespace ensino::framework
