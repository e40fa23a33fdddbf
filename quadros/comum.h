// What the Quadros' generators and reports share beyond the framework: the amount of a ledger
// sum in the print's unit, a ledger text as a row keeps it, the display format of amounts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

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

}  // namespace ensino::quadros
