/*
 * Turns report values into numbers or text, compares them for group breaks, and keeps a small
 * table of rows in memory. Comparison tries numbers first and falls back on text.
 */
#include "report/dados.h"

#include <strings.h>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace ensino::report {

std::optional<double> numero(const Valor& v) {
    if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

std::string texto(const Valor& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        char buf[40];
        // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0.3". Trailing zeros go too, so
        // 1234.50 gives "1234.5".
        std::snprintf(buf, sizeof buf, "%.15g", *d);
        return buf;
    }
    return {};
}

bool mesmoValor(const Valor& a, const Valor& b) {
    // Null is settled first because its text is empty: without this, Null and "" would count as
    // equal.
    if (nulo(a) || nulo(b)) return nulo(a) && nulo(b);
    auto na = numero(a), nb = numero(b);
    if (na && nb) return *na == *nb;
    // Reached when at least one side is text: integer 5 equals "5" but not "5.0".
    return texto(a) == texto(b);
}

TabelaDados::TabelaDados(std::vector<std::string> campos) : campos_(std::move(campos)) {}

void TabelaDados::adicionar(std::vector<Valor> linha) {
    if (linha.size() != campos_.size())
        throw std::invalid_argument("linha com número de campos diferente da tabela");
    linhas_.push_back(std::move(linha));
}

std::optional<std::size_t> TabelaDados::indiceCampo(std::string_view nome) const {
    // Lengths are compared first, so a prefix never matches; with repeated names the first wins.
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].size() == nome.size() &&
            strncasecmp(campos_[i].data(), nome.data(), nome.size()) == 0)
            return i;
    return std::nullopt;
}

Valor TabelaDados::valor(std::size_t linha, std::size_t campo) const {
    return linhas_.at(linha).at(campo);
}

}  // namespace ensino::report
