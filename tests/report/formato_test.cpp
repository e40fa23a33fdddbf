/*
 * Pins down how numbers and report values become display text. The table in the first test feeds
 * formatarNumero with format strings of up to three sections, for positive, negative and zero
 * values, and compares the exact text, separators and rounding included. The other tests change
 * the separators, pass Null, text and integers through formatarValor, and try values that are not
 * finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "report/formato.h"

namespace ensino::report {
namespace {

struct Caso {
    double valor;
    const char* formato;
    const char* esperado;
};

TEST(FormatoExibicao, FormatosDosLayoutsComSeparadoresBrasileiros) {
    // With a negative section, that section alone decides about the sign: -80 prints "-80,00" or
    // "80,00". Rounding comes before the sign, so -0.001 gives "0,00".
    const Caso casos[] = {
        {1234567.8, "#,0.00;-#,0.00", "1.234.567,80"},
        {-80, "#,0.00;-#,0.00", "-80,00"},
        {0, "#,0.00;-#,0.00", "0,00"},
        {0.5, "#,0.00;-#,0.00", "0,50"},
        {-0.001, "#,0.00;-#,0.00", "0,00"},  // rounds to zero: no "-0,00"
        {999.995, "#,0.00;-#,0.00", "1.000,00"},
        {-1234567.891, "#,0.00;-#,0.00", "-1.234.567,89"},
        {100, "#,0.00;-#,0.00", "100,00"},
        {123456789012.34, "#,0.00;-#,0.00", "123.456.789.012,34"},
        {-80, "#,0.00;#,0.00", "80,00"},  // negative section without a sign
        {-1234.5, "#,0.00;#,0.00", "1.234,50"},
        {27.456, "0.00 %", "27,46 %"},
        {25, "0.00 %", "25,00 %"},
        {-3.5, "0.00 %", "-3,50 %"},  // no negative section: the sign goes first
        {0, "0.00 %", "0,00 %"},
        {1234567.8, "#,##0.00", "1.234.567,80"},
        {0.07, "#,##0.00", "0,07"},
        {-249949.99, "#,##0.00", "-249.949,99"},
        // Values are taken to 15 significant digits, then rounded half away from zero.
        {0.125, "0.00", "0,13"},
        {2.675, "0.00", "2,68"},
        {1.005, "0.00", "1,01"},
        {1234.5699999999999, "#,0.00", "1.234,57"},
        {0.1 + 0.2, "#,0.00", "0,30"},
        {5, "0", "5"},
        {1234.5, "#,0", "1.235"},
        {0.5, "#.##", ",5"},
        {3, "0.0#", "3,0"},
        {3.14159, "0.0#", "3,14"},
        {12, "'R$ '#,0.00", "R$ 12,00"},
        {0, "#,0.00;-#,0.00;'zero'", "zero"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatarNumero(c.valor, c.formato), c.esperado)
            << c.valor << " com \"" << c.formato << "\"";
}

TEST(FormatoExibicao, SeparadoresSaoUmaConfiguracao) {
    // The thousands separator comes first, then the decimal one; swapped, 1234567.8 would print as
    // in the Brazilian default.
    Separadores eua{',', '.'};
    EXPECT_EQ(formatarNumero(1234567.8, "#,0.00;-#,0.00", eua), "1,234,567.80");
    EXPECT_EQ(formatarNumero(27.456, "0.00 %", eua), "27.46 %");
}

TEST(FormatoExibicao, NuloNaoImprimeNadaETextoSaiComoEsta) {
    // Null gives empty text, unlike 0, which prints "0,00" with this format.
    EXPECT_EQ(formatarValor(Valor{}, "#,0.00;-#,0.00"), "");
    EXPECT_EQ(formatarValor(Valor{std::string("  1.1 - ISS")}, "#,0.00"), "  1.1 - ISS");
    EXPECT_EQ(formatarValor(Valor{int64_t{1500}}, "#,0.00"), "1.500,00");
    // An empty format adds neither grouping nor fixed decimals, but the decimal comma stays.
    EXPECT_EQ(formatarValor(Valor{int64_t{42}}, ""), "42");
    EXPECT_EQ(formatarValor(Valor{2.5}, ""), "2,5");
}

TEST(FormatoExibicao, ValoresNaoFinitosNaoQuebram) {
    // These print as fixed words; the format's digits do not apply.
    EXPECT_EQ(formatarNumero(std::numeric_limits<double>::quiet_NaN(), "#,0.00"), "NAN");
    EXPECT_EQ(formatarNumero(-std::numeric_limits<double>::infinity(), "#,0.00"), "-INF");
}

}  // namespace
}  // namespace ensino::report
