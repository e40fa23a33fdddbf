// Small text helpers every floor shares.
#pragma once

#include <string>
#include <string_view>

namespace ensino::base {

// The text without its trailing blanks, as a view of the same characters: how the database's
// `=` and a CHAR column see it.
constexpr std::string_view vistaSemBrancosFinais(std::string_view s) {
    const auto fim = s.find_last_not_of(' ');
    return s.substr(0, fim == std::string_view::npos ? 0 : fim + 1);
}

// The same as a text of its own.
inline std::string semBrancosFinais(std::string_view s) {
    return std::string(vistaSemBrancosFinais(s));
}

}  // namespace ensino::base
