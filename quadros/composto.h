// What the Quadros that add up other Quadros' rows share: how a condition reads a called
// table's text, prefix and list tests, the share of a base, and the fields of the table of
// expenses applied (committed, liquidated and paid, each with its share).
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/arredonda.h"
#include "framework/tabela_linhas.h"

namespace ensino::quadros {

// A text field of a called table as the conditions read it: Null is an empty text, trailing
// blanks do not count.
inline std::string textoDaLinha(const framework::LinhaTabela& l, std::string_view campo) {
    std::string t = l.textoOuVazio(campo);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

inline bool comeca(std::string_view t, std::string_view prefixo) {
    return t.substr(0, prefixo.size()) == prefixo;
}
inline bool algumPrefixo(std::string_view t, std::initializer_list<std::string_view> prefixos) {
    return std::any_of(prefixos.begin(), prefixos.end(),
                       [&](std::string_view p) { return comeca(t, p); });
}
inline bool algumIgual(std::string_view t, std::initializer_list<std::string_view> textos) {
    return std::find(textos.begin(), textos.end(), t) != textos.end();
}

// A share of a base, in percent, from the sum as given, rounded once. A base that is zero up to
// the noise of summed doubles (below half a cent), or absent, has no share: Null.
inline framework::Valor percentual(double soma, std::optional<double> base) {
    if (!base || std::fabs(*base) < 0.005) return framework::Nulo;
    return framework::Arredonda(2, soma / *base * 100);
}

// The table of expenses applied, with their shares.
inline std::vector<framework::Campo> camposAplicacao() {
    using framework::Campo;
    return {
        Campo::inteiro("QUADRO"),      Campo::inteiro("ORDEM"),      Campo::texto("GRUPO", 255),
        Campo::texto("SUBGRUPO", 255), Campo::texto("TITULO", 255),  Campo::real("DOTACAO"),
        Campo::real("DOTACAO_PER"),    Campo::real("EMPENHADO"),     Campo::real("EMPENHADO_PER"),
        Campo::real("LIQUIDADO"),      Campo::real("LIQUIDADO_PER"), Campo::real("PAGO"),
        Campo::real("PAGO_PER")};
}

}  // namespace ensino::quadros
