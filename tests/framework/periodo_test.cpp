/*
 * Checks how a period is built from a year and quarter or from two dates, how its dates become SQL
 * literals and how typed dates are parsed, with bad periods and bad date texts reported by two
 * different exception types.
 */
#include "framework/calculo/periodo.h"

#include <gtest/gtest.h>

#include "base/erros.h"

namespace ensino::framework {
namespace {

TEST(Periodo, TrimestersCoverTheExerciseYear) {
    struct Caso {
        int ano, n;
        db::Data inicio, fim;
    };
    const Caso casos[] = {
        {2024, 1, {2024, 1, 1}, {2024, 3, 31}},
        {2024, 2, {2024, 4, 1}, {2024, 6, 30}},
        {2024, 3, {2024, 7, 1}, {2024, 9, 30}},
        {2023, 4, {2023, 10, 1}, {2023, 12, 31}},
    };
    for (const auto& c : casos) {
        Periodo p = Periodo::trimestre(c.ano, c.n, 1000);
        EXPECT_EQ(p.dataInicial, c.inicio) << c.n;
        EXPECT_EQ(p.dataFinal, c.fim) << c.n;
        EXPECT_EQ(p.vExercicio, std::to_string(c.ano));
        EXPECT_EQ(p.vDivisor, 1000);
    }
    // The quarters just outside the range 1 to 4 are refused at both ends.
    EXPECT_THROW(Periodo::trimestre(2024, 5), base::ErroUsuario);
    EXPECT_THROW(Periodo::trimestre(2024, 0), base::ErroUsuario);
}

TEST(Periodo, DatesEnterSqlAsQuotedDottedLiterals) {
    Periodo p = Periodo::intervalo(2024, {2024, 2, 5}, {2024, 2, 29});
    EXPECT_EQ(p.vDataInicial(), "'05.02.2024'");
    EXPECT_EQ(p.vDataFinal(), "'29.02.2024'");
    // Two separate reasons to refuse: the first interval ends before it starts, and the second
    // ends on 29 February of 2023, which is not a leap year.
    EXPECT_THROW(Periodo::intervalo(2024, {2024, 3, 1}, {2024, 2, 29}), base::ErroUsuario);
    EXPECT_THROW(Periodo::intervalo(2023, {2023, 1, 1}, {2023, 2, 29}), base::ErroUsuario);
}

TEST(Periodo, ReadsBrazilianDatesStrictly) {
    EXPECT_EQ(lerData("31/03/2024"), (db::Data{2024, 3, 31}));
    EXPECT_EQ(lerData("1/4/2024"), (db::Data{2024, 4, 1}));
    // Day and month take one or two digits and the year exactly four, so "001/03/2024" fails
    // although its value would be a real date.
    for (const char* ruim : {"31/02/2024", "2024-03-31", "31/03/24", "31/03/2024x", "", "31//2024",
                             "-1/03/2024", "31/03/20245", "001/03/2024", "31/13/2024"}) {
        EXPECT_THROW(lerData(ruim), base::ErroConversao) << ruim;
    }
    try {
        lerData("31/02/2024");
    } catch (const base::ErroConversao& e) {
        EXPECT_STREQ(e.what(), "\"31/02/2024\" não é uma data válida; use o formato dd/mm/aaaa.");
    }
}

}  // namespace
}  // namespace ensino::framework
