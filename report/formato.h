// Display formats of the report layouts: "#,0.00;-#,0.00", "#,0.00;#,0.00", "0.00 %",
// "#,##0.00" and the like.
#pragma once

#include <string>
#include <string_view>

#include "report/dados.h"

namespace ensino::report {

// Separators a formatted number uses. Brazilian by default: 1.234.567,80.
struct Separadores {
    char milhar = '.';
    char decimal = ',';
};

// Formats a number with a display format of up to three sections separated by ';'
// (positive; negative; zero). In a section: '0' is a digit always shown, '#' a digit shown
// when significant, '.' the decimal point, ',' anywhere before it asks for grouped thousands,
// text in quotes and any other character are printed as they stand ("0.00 %" -> "27,46 %").
// A negative section prints no sign of its own: write it ("-#,0.00") or leave it out
// ("#,0.00" prints the absolute value). Without a negative section the sign goes before the
// first digit. The value is first taken to 15 significant digits and then rounded to the
// section's decimals, halves away from zero; a value that rounds to zero uses the zero
// section (or the first) and never shows "-0,00". An empty format prints the number as text.
std::string formatarNumero(double valor, std::string_view formato, const Separadores& sep = {});

// Formats a field value: Null prints nothing; a number goes through formatarNumero; text
// prints as it stands (a display format does not apply to text).
std::string formatarValor(const Valor& valor, std::string_view formato,
                          const Separadores& sep = {});

}  // namespace ensino::report
