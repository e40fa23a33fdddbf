/*
 * Prints an expression tree as SQL by recursing from a node into its children, and lists the
 * ledger columns it names by a flat scan of the node array.
 */
#include "framework/calculo/expressao.h"

#include <algorithm>

namespace ensino::framework {

std::string Expressao::sql(std::size_t i) const {
    const No& no = nos_[i];
    auto filhos = [&](std::string_view separador) {
        std::string r;
        for (std::size_t f = 0; f < no.quantosFilhos; ++f)
            r += (f ? std::string(separador) : std::string()) + sql(no.filhos[f]);
        return r;
    };
    switch (no.tipo) {
        case Tipo::Vazia:
            return {};
        case Tipo::Diario:
        case Tipo::DaJuncao:
        case Tipo::SoSql:
            return std::string(no.texto);
        case Tipo::Literal: {
            std::string r = "'";
            // A quote inside the text is doubled so that it does not end the SQL literal early:
            // D'OESTE prints as 'D''OESTE'.
            for (char c : no.texto) r += c == '\'' ? std::string("''") : std::string(1, c);
            return r + "'";
        }
        case Tipo::Coalesce:
            return "COALESCE(" + filhos(", ") + ")";
        case Tipo::Trim:
            return "TRIM(" + filhos("") + ")";
        case Tipo::Subtexto:
            return "SUBSTRING(" + filhos("") + " FROM " + std::to_string(no.de) + " FOR " +
                   std::to_string(no.para) + ")";
        case Tipo::Concatenacao:
            return "(" + filhos("||") + ")";
    }
    return {};
}

std::vector<std::string_view> Expressao::diario() const {
    std::vector<std::string_view> r;
    // The scan also meets the column nodes under a SoSql node, so columns declared for given SQL
    // are listed too. Children are stored before their parent, which keeps the order written.
    for (std::size_t i = 0; i < n_; ++i)
        if (nos_[i].tipo == Tipo::Diario && std::find(r.begin(), r.end(), nos_[i].texto) == r.end())
            r.push_back(nos_[i].texto);
    return r;
}

}  // namespace ensino::framework
