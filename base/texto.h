// Small text helpers every floor shares.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ensino::base {

// The text without its trailing blanks, as a view of the same characters: how the database's
// `=` and a CHAR column see it.
constexpr std::string_view vistaSemBrancosFinais(std::string_view s) {
    const auto fim = s.find_last_not_of(' ');
    return s.substr(0, fim == std::string_view::npos ? 0 : fim + 1);
}

// The characters (code points) of a UTF-8 text: its width in a fixed-width listing.
constexpr std::size_t caracteresUtf8(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The text without blanks, tabs and line breaks at either end (a value typed or read from a
// setting), as a view of the same characters.
constexpr std::string_view vistaAparada(std::string_view s) {
    constexpr std::string_view kBrancos = " \t\r\n";
    const auto ini = s.find_first_not_of(kBrancos);
    if (ini == std::string_view::npos) return {};
    return s.substr(ini, s.find_last_not_of(kBrancos) - ini + 1);
}

// The same as a text of its own.
inline std::string aparado(std::string_view s) {
    return std::string(vistaAparada(s));
}

// The text without trailing blanks, as a text of its own.
inline std::string semBrancosFinais(std::string_view s) {
    return std::string(vistaSemBrancosFinais(s));
}

}  // namespace ensino::base
