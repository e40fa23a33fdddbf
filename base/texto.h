// Small text helpers every floor shares.
#pragma once

#include <string>
#include <string_view>

namespace ensino::base {

// The text without its trailing blanks: how the database's `=` and a CHAR column see it.
inline std::string semBrancosFinais(std::string_view s) {
    const auto fim = s.find_last_not_of(' ');
    return std::string(s.substr(0, fim == std::string_view::npos ? 0 : fim + 1));
}

}  // namespace ensino::base
