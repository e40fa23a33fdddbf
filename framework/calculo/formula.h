// Formula rows: a total row holds the combination of other rows named by their row number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/calculo/tabela_linhas.h"

namespace ensino::framework {

// The value fields a revenue formula combines, in order (the first one also decides a division).
inline const std::vector<std::string> kCamposReceita = {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO"};

// Evaluates `formula` — items made of a row number and one operator, as "3+10+20+" — and writes
// the result into the first row (browse order) whose `campoChave` equals `alvo`.
//
// Each item sums every value field over all rows whose key equals its number (every section;
// Null counts as 0; a number with no rows adds 0) and applies its operator to the running totals,
// which start at 0: + adds, - subtracts, * multiplies, / divides. A division by an item whose
// first-field sum is 0 sets all totals to 0; a later field whose own sum is 0 also becomes 0.
// A trailing number without an operator is ignored. The totals are stored through
// `Arredonda`(2, ·). Without a target row nothing is written.
// A formula item that is not a whole number is a programming error (std::invalid_argument).
void SomaFormula(std::string_view campoChave, int alvo, TabelaLinhas& cds, std::string_view formula,
                 const std::vector<std::string>& camposValor = kCamposReceita);

}  // namespace ensino::framework
