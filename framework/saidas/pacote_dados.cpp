/*
 * Converts between the text of an XML data packet and rows of optional strings held in memory.
 * Reading normalises the bytes to UTF-8, parses them, collects the field metadata and then matches
 * each row's attributes to those fields, folding the change log into the rows as it goes. Writing
 * builds a fresh tree from fields and rows, serialises it and only then turns the result into
 * ASCII. Both directions depend on each row holding its values in field order, and bin.hex fields
 * pass through base64 on the way in and out.
 */
#include "framework/saidas/pacote_dados.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/erros.h"
#include "db/banco.h"

namespace ensino::framework {

namespace {

constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" standalone=\"yes\"?>  ";

// Row states of a pending change log.
constexpr int kOriginal = 1;
constexpr int kExcluida = 2;
constexpr int kModificada = 8;

bool iguaisSemCaixa(std::string_view a, std::string_view b) {
    // The size test must come first: this form of std::equal reads as many characters from b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast keeps bytes above 127 from reaching toupper as negative values, which is
               // undefined behaviour.
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The declared encoding, upper case; empty when the declaration names none.
std::string codificacaoDeclarada(std::string_view doc) {
    if (doc.substr(0, 5) != "<?xml") return {};
    const auto fim = doc.find("?>");
    const std::string_view decl = doc.substr(0, fim);
    const auto p = decl.find("encoding");
    if (p == std::string_view::npos) return {};
    const auto aspa = decl.find_first_of("\"'", p);
    if (aspa == std::string_view::npos) return {};
    // The closing quote must be the same character as the opening one, so either quoting style
    // works.
    const auto fecha = decl.find(decl[aspa], aspa + 1);
    if (fecha == std::string_view::npos) return {};
    std::string r(decl.substr(aspa + 1, fecha - aspa - 1));
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// The document as UTF-8: documents of older installations carry the database's code page.
std::string paraUtf8(std::string_view doc) {
    // A byte order mark outranks the declaration and is dropped here.
    if (doc.size() >= 3 && doc.substr(0, 3) == "\xEF\xBB\xBF") return std::string(doc.substr(3));
    const std::string cod = codificacaoDeclarada(doc);
    if (cod == "UTF-8" || cod == "UTF8") return std::string(doc);
    // With no declared encoding the bytes themselves decide: text accepted as UTF-8 passes
    // unchanged, the rest is converted from WIN1252, as is text declaring any other encoding.
    if (cod.empty() && db::utf8Valido(doc)) return std::string(doc);
    return db::win1252ParaUtf8(doc);
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and emits four 6-bit digits, with '=' in place of digits that
// have no input byte. The single byte 77 ("M") gives digits 19 and 16, so "TQ==".
std::string paraBase64(std::string_view bytes) {
    std::string r;
    r.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        r += kBase64[(v >> 18) & 63];
        r += kBase64[(v >> 12) & 63];
        r += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        r += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
    }
    return r;
}

// Accumulates 6 bits per digit and emits a byte whenever 8 are available. "TQ==" gives 19, then 19
// * 64 + 16 = 1232 with 12 bits held; shifting out 4 leaves 77, "M". The leftover bits are
// dropped.
std::string deBase64(std::string_view texto) {
    std::string r;
    unsigned v = 0;
    int bits = 0;
    for (char c : texto) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '=') continue;
        const char* p = std::strchr(kBase64, c);
        // strchr also finds the terminating zero of the alphabet, so a zero character needs its
        // own test.
        if (p == nullptr || c == '\0')
            throw base::ErroConversao("Conteúdo binário inválido no documento XML.");
        v = (v << 6) | static_cast<unsigned>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            r += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return r;
}

// Every character outside ASCII becomes a numeric reference; the rest stays as written.
std::string somenteAscii(std::string_view utf8) {
    std::string r;
    r.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            r += static_cast<char>(b);
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes follow, each adding 6 bits. C3 A7 has
        // one: 3 * 64 + 39 = 231, written as "&#231;".
        size_t n = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        char32_t c = n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k <= n && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        r += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        i += n + 1;
    }
    return r;
}

// An absent attribute reads as 0, which for widths and decimals means not written and for RowState
// a plain row.
int inteiroAtributo(const pugi::xml_node& no, const char* nome) {
    for (auto a : no.attributes())
        if (iguaisSemCaixa(a.name(), nome)) return a.as_int();
    return 0;
}

std::string textoAtributo(const pugi::xml_node& no, const char* nome) {
    for (auto a : no.attributes())
        if (iguaisSemCaixa(a.name(), nome)) return a.value();
    return {};
}

// Returns a null node when nothing matches; searching inside a null node also finds nothing, so
// calls can be nested and only the final result tested.
pugi::xml_node filho(const pugi::xml_node& no, const char* nome) {
    for (auto f : no.children())
        if (f.type() == pugi::node_element && iguaisSemCaixa(f.name(), nome)) return f;
    return {};
}

}  // namespace

int PacoteDados::indice(std::string_view nome) const {
    for (size_t i = 0; i < campos.size(); ++i)
        if (iguaisSemCaixa(campos[i].nome, nome)) return static_cast<int>(i);
    return -1;
}

PacoteDados PacoteDados::lerXml(std::string_view documento) {
    const std::string utf8 = paraUtf8(documento);
    pugi::xml_document doc;
    // Attribute whitespace conversion is switched off because values live in attributes: with it,
    // line breaks and tabs inside a text would become spaces.
    const auto ok =
        doc.load_buffer(utf8.data(), utf8.size(),
                        pugi::parse_default & ~pugi::parse_wconv_attribute, pugi::encoding_utf8);
    const auto raiz = filho(doc, "DATAPACKET");
    const auto campos = filho(filho(raiz, "METADATA"), "FIELDS");
    if (!ok || !raiz || !campos)
        throw base::ErroConversao("O documento XML gravado não é um pacote de dados válido.");

    PacoteDados p;
    std::vector<std::string> atributos;  // attribute name of each field in the rows
    for (auto f : campos.children()) {
        if (f.type() != pugi::node_element || !iguaisSemCaixa(f.name(), "FIELD")) continue;
        CampoPacote c;
        const std::string attr = textoAtributo(f, "attrname");
        c.nome = textoAtributo(f, "fieldname");
        if (c.nome.empty()) c.nome = attr;
        c.tipo = textoAtributo(f, "fieldtype");
        c.largura = inteiroAtributo(f, "WIDTH");
        c.decimais = inteiroAtributo(f, "DECIMALS");
        c.subtipo = textoAtributo(f, "SUBTYPE");
        const std::string req = textoAtributo(f, "required");
        c.obrigatorio = iguaisSemCaixa(req, "true");
        if (c.nome.empty()) throw base::ErroConversao("Campo sem nome no documento XML gravado.");
        // Kept parallel to p.campos: rows are keyed by attrname, which can differ from the field
        // name shown to callers.
        atributos.push_back(attr.empty() ? c.nome : attr);
        p.campos.push_back(std::move(c));
    }

    for (auto row : filho(raiz, "ROWDATA").children()) {
        if (row.type() != pugi::node_element || !iguaisSemCaixa(row.name(), "ROW")) continue;
        const int estado = inteiroAtributo(row, "RowState");
        std::vector<ValorPacote> valores(p.campos.size());
        std::vector<bool> presente(p.campos.size(), false);
        for (size_t i = 0; i < p.campos.size(); ++i) {
            // A field with no attribute in the row stays Null, while an empty attribute becomes an
            // empty string.
            for (auto a : row.attributes()) {
                if (!iguaisSemCaixa(a.name(), atributos[i])) continue;
                presente[i] = true;
                valores[i] = iguaisSemCaixa(p.campos[i].tipo, "bin.hex") ? deBase64(a.value())
                                                                         : std::string(a.value());
            }
        }
        if (estado & kExcluida) continue;
        // A row with RowState 1, A="x", B="y" followed by one with RowState 8, B="z" ends as a
        // single row x, z. Attributes the second row lacks keep the earlier values. With no row
        // before it, a modified row is added as an ordinary one.
        if ((estado & kModificada) && !(estado & kOriginal) && !p.linhas.empty()) {
            // The changed values of the row written just before it.
            for (size_t i = 0; i < valores.size(); ++i)
                if (presente[i]) p.linhas.back()[i] = valores[i];
            continue;
        }
        p.linhas.push_back(std::move(valores));
    }
    return p;
}

std::string PacoteDados::escreverXml() const {
    pugi::xml_document doc;
    auto raiz = doc.append_child("DATAPACKET");
    raiz.append_attribute("Version") = "2.0";
    auto meta = raiz.append_child("METADATA");
    auto fields = meta.append_child("FIELDS");
    for (const auto& c : campos) {
        auto f = fields.append_child("FIELD");
        // Only attrname is written; reading falls back to it for the field name, and the row
        // attributes below use the same name.
        f.append_attribute("attrname") = c.nome.c_str();
        f.append_attribute("fieldtype") = c.tipo.c_str();
        if (c.obrigatorio) f.append_attribute("required") = "true";
        if (c.decimais > 0) f.append_attribute("DECIMALS") = c.decimais;
        if (c.largura > 0) f.append_attribute("WIDTH") = c.largura;
        if (!c.subtipo.empty()) f.append_attribute("SUBTYPE") = c.subtipo.c_str();
    }
    meta.append_child("PARAMS");
    auto rowdata = raiz.append_child("ROWDATA");
    for (const auto& linha : linhas) {
        auto row = rowdata.append_child("ROW");
        for (size_t i = 0; i < campos.size() && i < linha.size(); ++i) {
            // Null is expressed by leaving the attribute out; an empty string is still written.
            if (!linha[i]) continue;
            const bool binario = iguaisSemCaixa(campos[i].tipo, "bin.hex");
            row.append_attribute(campos[i].nome.c_str()) =
                (binario ? paraBase64(*linha[i]) : *linha[i]).c_str();
        }
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The conversion runs on the serialised text, since references placed in the tree earlier
    // would have their "&" escaped again. The declaration is prefixed by hand, hence
    // format_no_declaration above.
    return std::string(kDeclaracao) + somenteAscii(out.str());
}

}  // namespace ensino::framework
