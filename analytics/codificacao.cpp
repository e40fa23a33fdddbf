/*
 * Brings text to UTF-8 first, then either escapes it byte by byte for a query or drops the
 * characters a header value must not hold; the query builder joins escaped pairs in the order
 * given.
 */
#include "analytics/codificacao.h"

#include "db/banco.h"
#include "shell/ini.h"

namespace ensino::analytics {

std::string comoUtf8(std::string_view texto) {
    if (shell::utf8Valido(texto)) return std::string(texto);
    return db::win1252ParaUtf8(texto);
}

std::string codificarComponente(std::string_view texto) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = comoUtf8(texto);
    std::string r;
    r.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        // Where char is signed, a byte such as 0xC3 is negative, and the shift below would index
        // before kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool livre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (livre) {
            r += ch;
        } else {
            // "ã" is C3 A3 in UTF-8, so it leaves as %C3%A3.
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 0x0F];
        }
    }
    return r;
}

std::string montarConsulta(const Parametros& parametros) {
    std::string r;
    for (const auto& [nome, valor] : parametros) {
        if (!r.empty()) r += '&';
        r += codificarComponente(nome);
        r += '=';
        r += codificarComponente(valor);
    }
    return r;
}

std::string limparCabecalho(std::string_view texto) {
    std::string r;
    for (char c : comoUtf8(texto))
        if (c != '\r' && c != '\n' && c != '"' && c != '\'' && c != '\0') r += c;
    return r;
}

}  // namespace ensino::analytics
