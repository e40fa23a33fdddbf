// Texts of a hit made safe for the two places they go: query values (percent-encoded one by one,
// as UTF-8) and request headers (no line breaks, no quotes).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ensino::analytics {

// A hit's parameters in the order they are sent.
using Parametros = std::vector<std::pair<std::string, std::string>>;

// The text as UTF-8: kept when it already is; otherwise read as the suite's WIN1252.
std::string comoUtf8(std::string_view texto);

// Every byte of the UTF-8 text outside A-Z a-z 0-9 - _ . ~ becomes %XX, so "&", "=", "#", "+",
// "?" and blanks inside a value never read as separators.
std::string codificarComponente(std::string_view texto);

// "nome=valor&nome=valor", each name and each value encoded on its own.
std::string montarConsulta(const Parametros& parametros);

// A header value without CR, LF, double or single quotes (nothing can end the header early or
// break the quoted forms it is put in).
std::string limparCabecalho(std::string_view texto);

}  // namespace ensino::analytics
