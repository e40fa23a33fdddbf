/*
 * Exercises SomaFormula, which fills the three value columns of one row from other rows of the
 * same table. Each formula is a run of item numbers, each followed by its operator, applied from
 * left to right to a total that starts at 0. The tests build a small table, run formulas on it in
 * sequence and read the target row back, so later calls can see what earlier ones wrote.
 */
#include "framework/calculo/formula.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ensino::framework {
namespace {

// Rows of a revenue table: (QUADRO, SEQ, PREV_INICIAL, PREV_ATUAL, ACUMULADO); a heading when
// the values are Null.
TabelaLinhas tabela(std::initializer_list<std::tuple<int, int, Valor, Valor, Valor>> linhas) {
    TabelaLinhas t("cds");
    t.prepararCampos({Campo::inteiro("QUADRO"), Campo::inteiro("SEQ"), Campo::real("PREV_INICIAL"),
                      Campo::real("PREV_ATUAL"), Campo::real("ACUMULADO")});
    for (const auto& [q, s, a, b, c] : linhas) {
        std::size_t l = t.acrescentar();
        t.escrever(l, "QUADRO", q);
        t.escrever(l, "SEQ", s);
        t.escrever(l, "PREV_INICIAL", a);
        t.escrever(l, "PREV_ATUAL", b);
        t.escrever(l, "ACUMULADO", c);
    }
    return t;
}

// Null reads as 0 here, so a test that must tell an untouched row from a zero one asks nulo
// instead.
std::vector<double> valores(const TabelaLinhas& t, std::size_t l) {
    return {t.realOuZero(l, "PREV_INICIAL"), t.realOuZero(l, "PREV_ATUAL"),
            t.realOuZero(l, "ACUMULADO")};
}

TEST(SomaFormula, AddsEveryRowOfEachItemAcrossSectionsAndRounds) {
    auto t = tabela({{1, 2, Nulo, Nulo, Nulo},
                     {1, 3, Nulo, Nulo, Nulo},
                     {1, 4, 10.10, 20.20, 0.1},
                     {1, 4, 5.05, Nulo, 0.2},  // Null counts as 0
                     {2, 4, 1.00, 1.00, 1.0},  // same number, other section: counted too
                     {1, 10, 100.0, 200.0, 300.0}});
    SomaFormula("SEQ", 3, t, "4+");
    EXPECT_EQ(valores(t, 1), (std::vector<double>{16.15, 21.2, 1.3}));  // 0.1+0.2+1.0 stored as 1.3
    // Item 3 already holds the result of the call above, so the first column is 16.15 + 100.00 =
    // 116.15. Running the two formulas in the other order would lose that part.
    SomaFormula("SEQ", 2, t, "3+10+99+");                               // 99: no such row, adds 0
    EXPECT_EQ(valores(t, 0), (std::vector<double>{116.15, 221.2, 301.3}));
}

TEST(SomaFormula, OperatorsTrailingNumberAndMissingTarget) {
    auto t = tabela({{1, 1, Nulo, Nulo, Nulo},
                     {1, 5, 10.0, 4.0, 8.0},
                     {1, 6, 2.0, 2.0, 4.0},
                     {1, 7, 0.0, 3.0, 3.0}});
    SomaFormula("SEQ", 1, t, "5+6-");
    EXPECT_EQ(valores(t, 0), (std::vector<double>{8.0, 2.0, 4.0}));
    // Column by column: (0 + 10) * 2 = 20, 4 * 2 = 8 and 8 * 4 = 32. The 8, 2, 4 left by the
    // previous call does not enter the sum.
    SomaFormula("SEQ", 1, t, "5+6*");
    EXPECT_EQ(valores(t, 0), (std::vector<double>{20.0, 8.0, 32.0}));
    SomaFormula("SEQ", 1, t, "5+6/");
    EXPECT_EQ(valores(t, 0), (std::vector<double>{5.0, 2.0, 2.0}));
    SomaFormula("SEQ", 1, t, "5+7/");  // the item's initial forecast is 0: everything 0
    EXPECT_EQ(valores(t, 0), (std::vector<double>{0.0, 0.0, 0.0}));
    SomaFormula("SEQ", 1, t, "5+6");  // "6" has no operator: ignored
    EXPECT_EQ(valores(t, 0), (std::vector<double>{10.0, 4.0, 8.0}));

    auto antes = valores(t, 0);
    SomaFormula("SEQ", 42, t, "5+6+");  // no row 42: nothing changes anywhere
    EXPECT_EQ(valores(t, 0), antes);
    EXPECT_EQ(valores(t, 1), (std::vector<double>{10.0, 4.0, 8.0}));
}

TEST(SomaFormula, WritesTheFirstTargetRowAndRejectsMalformedItems) {
    auto t = tabela({{1, 5, 1.0, 1.0, 1.0}, {1, 9, Nulo, Nulo, Nulo}, {2, 9, Nulo, Nulo, Nulo}});
    SomaFormula("SEQ", 9, t, "5+");
    EXPECT_EQ(valores(t, 1), (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_TRUE(t.nulo(2, "ACUMULADO"));
    // An operator with no number before it and an item that is not a number both throw, unlike the
    // number without an operator above, which is ignored.
    EXPECT_THROW(SomaFormula("SEQ", 9, t, "5++"), std::invalid_argument);
    EXPECT_THROW(SomaFormula("SEQ", 9, t, "x+"), std::invalid_argument);
}

}  // namespace
}  // namespace ensino::framework
