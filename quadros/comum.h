// What the Quadros' generators and reports share beyond the framework: the amount of a ledger
// sum in the print's unit, a ledger text as a row keeps it, the display format of amounts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/banco.h"
#include "framework/calculo/arredonda.h"
#include "framework/calculo/razao.h"

namespace ensino::quadros {

// "#,0.00;-#,0.00": every amount of the reports.
inline constexpr const char* kFormatoValor = "#,0.00;-#,0.00";

// A ledger sum in the unit of the print: divided by the divisor (1 or 1000) and rounded to
// cents; Null is 0.
inline double emUnidade(const std::optional<db::Decimal>& v, double divisor) {
    return framework::Arredonda(2, (v ? framework::emReal(*v) : 0.0) / divisor);
}

// A text of a ledger row as the row table keeps it: Null is an empty text, cut to the field.
inline std::string cortado(const std::optional<std::string>& v, std::size_t tamanho) {
    return v.value_or("").substr(0, tamanho);
}

// What the print shows of a stored caption whose spelling is mended on paper (the row tables
// keep the text as they always had it): every (before, after) pair replaced where it stands.
inline std::function<std::string(const std::string&)> textoEmendado(
    std::vector<std::pair<std::string, std::string>> trocas) {
    return [trocas = std::move(trocas)](const std::string& texto) {
        std::string t = texto;
        for (const auto& [antes, depois] : trocas)
            for (auto p = t.find(antes); p != std::string::npos;
                 p = t.find(antes, p + depois.size()))
                t.replace(p, antes.size(), depois);
        return t;
    };
}

}  // namespace ensino::quadros
