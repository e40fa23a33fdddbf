/*
 * Each test posts ledger entries into a new temporary database, computes tables A to E of
 * TEnsinoQ5 from them and compares exact rows. The helpers post appropriations, forecasts,
 * collections and expenses; gerar() then runs the tables in one print context and hands the
 * revenue totals of table A to table C, which divides by them. Table rows are looked up by ORDEM
 * through valor() or, where an ORDEM repeats or the table has a single row, by position. Tests
 * that loop over cases empty CONDIA_TCE before each one, because postings add up. The last test
 * bypasses gerar() to check the results that are kept and shared inside a context.
 */
#include "quadros/quadro5/quadro5.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "demo/esquema.h"
#include "framework/calculo/contexto.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/razao_composto.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;

using Lancamento = teste::LancamentoComposto;

// An expense of Quadro 3: its codes, appropriated and committed, liquidated and paid in full.
struct Despesa {
    // The defaults describe an expense that lands in rows 1, 2, 40 and 41 of table C, so a case
    // names only the codes it changes. Designated initialisers must follow the declaration order
    // here: reordering these fields breaks the cases below.
    std::string fongrupo = "02", subfuncao = "361", catec = "3.1.90.11.00";
    std::string vingrupo = "261", vincodigo = "000";
};

// The five tables of one print and the figures besides them.
struct Quadro5Calculado {
    // Totals as summed, before the rounding seen in the table: a total can be 5.6e-17 here while
    // its row in table A shows 0.
    ReceitasFundeb receitas;
    TabelaLinhas a{"cdsQ5A"}, b{"cdsQ5B"}, c{"cdsQ5C"}, d{"cdsQ5D"}, e{"cdsQ5E"};
    // VAAT collected, principal plus yields: the base of the percentages in tables D and E.
    double vaat = 0;
};

// A value of the row with `ordem` (the first such row); nullopt for Null.
std::optional<double> valor(const TabelaLinhas& t, int ordem, const char* campo) {
    // Table A repeats ORDEM 9 and 10 in its second group, so this lookup cannot reach those two
    // rows; read them by position, as with row 11 in the thousands test.
    const auto pos = t.localizar({{"ORDEM", ordem}});
    // Without this check a missing row would look the same as a Null value, and an expectation of
    // nullopt would pass for the wrong reason.
    EXPECT_TRUE(pos) << t.nome() << " sem ORDEM " << ordem;
    return pos ? t.real(*pos, campo) : std::nullopt;
}

// Table C in print order: 1-4 are totals, 10-12, 20-22 and 30-32 deductions, 40-43 net amounts.
// Row 41 is row 2 less 10-12, row 42 is row 3 less 20-22, and row 43 is row 4 less its own
// deductions.
constexpr int kOrdensC[] = {1, 2, 3, 4, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 43};

// GoogleTest builds a new fixture object for each TEST_F, so no posting passes from one test to
// another.
class Quadro5 : public ::testing::Test {
  protected:
    void SetUp() override {
        con = teste::criarBanco(pasta / "q5.fdb");
        demo::criarEsquema(con);
    }

    void lancar(const Lancamento& l) { teste::lancar(con, l); }
    // A revenue of Quadro 2: the updated forecast (debit) or the amount collected (credit).
    void previsto(const std::string& codre, const std::string& v, const std::string& fon,
                  const std::string& vin, const std::string& cod) {
        // The fields are positional: account, revenue code, debit, credit, resource group,
        // application group and application code. Swapping the two amounts would reverse the sign
        // of the posting.
        lancar({"521100000", codre, v, "0", fon, vin, cod});
    }
    void arrecadado(const std::string& codre, const std::string& v, const std::string& fon,
                    const std::string& vin, const std::string& cod) {
        lancar({"621200000", codre, "0", v, fon, vin, cod});
    }
    // The FUNDEB withholding of a federal transfer in Quadro 1 (a debit lowers the collection).
    void retido(const std::string& v) { lancar({"621310100", "17115101", v, "0"}); }
    void despesa(const Despesa& d, const std::string& v) {
        // One object serves both postings, so the appropriation and the execution share exactly
        // the same codes. Any difference between DOTACAO and EMPENHADO in a row then comes from
        // the conditions of that row.
        Lancamento l{"522110100", "",          v,       "0",  d.fongrupo,
                     d.vingrupo,  d.vincodigo, d.catec, "12", d.subfuncao};
        lancar(l);  // appropriation
        l.balco = "622130400";
        // The debit left from the appropriation has to be cleared, or the second posting would
        // carry the amount on both sides.
        l.debito = "0";
        l.credito = v;
        lancar(l);  // committed, liquidated and paid
    }

    // Tables A to E in the report's order; `comA` false runs table C without table A.
    Quadro5Calculado gerar(int divisor = 1, bool comA = true) {
        // A new context for each call: results are kept per context, so reusing one after the
        // ledger changed could return figures of the earlier postings.
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}, divisor));
        Quadro5Calculado q;
        // Table A goes first because table C needs the totals it returns.
        q.receitas = TEnsinoQ5::GeraQuadroA(ctx, q.a);
        TEnsinoQ5::GeraQuadroB(ctx, q.b);
        TEnsinoQ5::GeraQuadroC(ctx, q.c, comA ? std::optional(q.receitas) : std::nullopt);
        // Tables D and E receive no base from here; they obtain the VAAT collected through the
        // context.
        TEnsinoQ5::GeraQuadroD(ctx, q.d);
        TEnsinoQ5::GeraQuadroE(ctx, q.e);
        q.vaat = TEnsinoQ5::ARRECADADO_VAAT(ctx);
        return q;
    }

    // Declared before the connection, so it is destroyed after it: the database connection goes
    // away while its folder object still exists.
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

TEST_F(Quadro5, WithoutFundebMovementEveryTableKeepsItsRowsWithZerosAndNullPercentages) {
    lancar({"111110100", "", "10", "0"});  // a posting no Quadro reads
    auto q = gerar();

    // GRUPO is part of the comparison because ORDEM 9 and 10 occur in both groups. Dereferencing
    // each value also requires these columns never to be Null in table A.
    std::vector<std::tuple<int, std::string, double, double>> a;
    for (std::size_t p : q.a.ordem())
        a.emplace_back(*q.a.inteiro(p, "ORDEM"), *q.a.texto(p, "GRUPO"), *q.a.real(p, "VALOR1"),
                       *q.a.real(p, "VALOR2"));
    const std::string rec = "RECEITAS DO FUNDEB",
                      apl = "APLICAÇÃO MÍNIMA - PROFISSIONAIS DA EDUCAÇÃO BÁSICA";
    // The outer parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(a, (decltype(a){{1, rec, 0, 0},
                              {2, rec, 0, 0},
                              {3, rec, 0, 0},
                              {4, rec, 0, 0},
                              {5, rec, 0, 0},
                              {6, rec, 0, 0},
                              {7, rec, 0, 0},
                              {8, rec, 0, 0},
                              {9, rec, 0, 0},
                              {10, rec, 0, 0},
                              {9, apl, 0, 0},
                              {10, apl, 0, 0}}));

    // Fatal on failure, since the third row is read by position below.
    ASSERT_EQ(q.b.tamanho(), 3u);
    EXPECT_EQ(valor(q.b, 1, "VALOR1"), 0.0);
    EXPECT_EQ(valor(q.b, 2, "VALOR2"), 0.0);
    // The difference row fills only the second column; its first value and first caption are Null,
    // not zero.
    EXPECT_EQ(valor(q.b, 3, "VALOR1"), std::nullopt);
    EXPECT_EQ(valor(q.b, 3, "VALOR2"), 0.0);
    EXPECT_EQ(q.b.texto(2, "COLUNA2"), "Recebido - Retido: (PERDA)");
    EXPECT_EQ(q.b.texto(2, "COLUNA1"), std::nullopt);

    std::vector<int> ordens;
    for (std::size_t p : q.c.ordem()) {
        ordens.push_back(*q.c.inteiro(p, "ORDEM"));
        // Only rows 1-4 carry an appropriation. Deductions and net amounts have Null there, which
        // differs from the 0.0 of a total without postings.
        const bool total = ordens.back() < 10;
        EXPECT_EQ(q.c.real(p, "DOTACAO"), total ? std::optional(0.0) : std::nullopt);
        for (const char* c : {"EMPENHADO", "LIQUIDADO", "PAGO"}) EXPECT_EQ(q.c.real(p, c), 0.0);
        for (const char* c : {"DOTACAO_PER", "EMPENHADO_PER", "LIQUIDADO_PER", "PAGO_PER"})
            EXPECT_EQ(q.c.real(p, c), std::nullopt) << ordens.back() << " " << c;
    }
    EXPECT_EQ(ordens, std::vector<int>(std::begin(kOrdensC), std::end(kOrdensC)));

    EXPECT_EQ(q.vaat, 0.0);
    // Both tables keep their single row without any movement; with a base of zero the share is
    // Null rather than 0.
    for (const auto* t : {&q.d, &q.e}) {
        ASSERT_EQ(t->tamanho(), 1u);
        EXPECT_EQ(t->real(0, "PAGO"), 0.0);
        EXPECT_EQ(t->real(0, "PAGO_PER"), std::nullopt);
    }
}

TEST_F(Quadro5, TableBComparesTheTransfersReceivedWithTheRoundedRetention) {
    struct Caso {
        std::vector<std::string> transferencias;
        const char* retencao;
        double diferenca;
        const char* legenda;
    };
    // The last case sums to 0.30000000000000004 - 0.3: a difference that prints 0,00 is a loss.
    const Caso casos[] = {{{"800"}, "500", 300.0, "Recebido - Retido: (GANHO)"},
                          {{"500"}, "500", 0.0, "Recebido - Retido: (PERDA)"},
                          {{"0.10", "0.20"}, "0.30", 0.0, "Recebido - Retido: (PERDA)"}};
    for (const auto& caso : casos) {
        // Postings of the previous case would otherwise be added to this one.
        con.executar("DELETE FROM CONDIA_TCE");
        retido(caso.retencao);
        // Separate application groups keep the two transfers apart, so that they are summed as
        // doubles and produce the rounding noise the last case needs. With two groups, a case can
        // list at most two transfers.
        const char* grupos[] = {"261", "262"};
        for (std::size_t i = 0; i < caso.transferencias.size(); ++i)
            arrecadado("17515001", caso.transferencias[i], "02", grupos[i], "000");
        auto q = gerar();
        SCOPED_TRACE(caso.transferencias.front());
        const double retencao = std::stod(caso.retencao);
        EXPECT_EQ(valor(q.b, 1, "VALOR2"), retencao);
        EXPECT_EQ(valor(q.b, 2, "VALOR2"), retencao);
        // The caption has to agree with the rounded figure: in the last case the raw difference is
        // slightly positive, yet the row shows 0 and reads as a loss.
        EXPECT_EQ(valor(q.b, 3, "VALOR2"), caso.diferenca);
        EXPECT_EQ(q.b.texto(2, "COLUNA2"), caso.legenda);
    }
}

TEST_F(Quadro5, TableBCountsEveryFundebTransferButComplementsUnderAnotherApplicationCode) {
    retido("100");
    arrecadado("17515001", "1000", "02", "261", "000");
    arrecadado("17155201", "30", "05", "261", "003");  // VAAR not under 263/003: left out
    arrecadado("17155301", "40", "05", "274", "000");  // ETI is not checked: counted
    auto q = gerar();
    // 1000 + 40, without the 30 of VAAR; less the 100 withheld this leaves the gain of 940.
    EXPECT_EQ(valor(q.b, 2, "VALOR1"), 1040.0);
    EXPECT_EQ(valor(q.b, 3, "VALOR2"), 940.0);
}

TEST_F(Quadro5, TableATakesQuadroTwoRowsAndComplementsAndLeavesVaarOutOfTheMinimum) {
    previsto("17515001", "1000", "02", "261", "000");
    arrecadado("17515001", "900", "02", "261", "000");
    // Forecasts of the VAAT code: under 263/001 it is no transfer of row I (and reads as the
    // VAAF yields and the VAAT principal); under 263/002 it stays in row I (and is VAAT yields).
    previsto("17155001", "50", "05", "263", "001");
    previsto("17155001", "70", "05", "263", "002");
    arrecadado("17155001", "300", "05", "272", "002");  // VAAT principal, not row I
    arrecadado("13210011", "25", "05", "263", "002");   // VAAT yields, not row II
    arrecadado("13210011", "40", "02", "261", "000");   // row II
    arrecadado("17155201", "200", "05", "261", "003");  // VAAR principal
    auto q = gerar();

    std::vector<std::tuple<int, double, double>> a;
    for (std::size_t p : q.a.ordem())
        a.emplace_back(*q.a.inteiro(p, "ORDEM"), *q.a.real(p, "VALOR1"), *q.a.real(p, "VALOR2"));
    // The second row 9 adds up the first group without VAAR. Forecast: 1070 + 50 + 50 + 70 = 1240.
    // Collected: 900 + 40 + 300 + 25 = 1265, leaving out the 200 of row 7. The second row 10 is 70
    // % of that: 868 and 885.5.
    EXPECT_EQ(a, (decltype(a){{1, 1070, 900},
                              {2, 0, 40},
                              {3, 0, 0},
                              {4, 50, 0},
                              {5, 50, 300},
                              {6, 70, 25},
                              {7, 0, 200},
                              {8, 0, 0},
                              {9, 0, 0},
                              {10, 0, 0},
                              {9, 1240, 1265},
                              {10, 868, 885.5}}));
    // No VAAR was forecast, so both forecast totals are equal; the collected ones differ by its
    // 200, 1465 against 1265.
    EXPECT_EQ(q.receitas.vReceitaFundebPrev, 1240.0);
    EXPECT_EQ(q.receitas.vReceitaFundebArrec, 1465.0);
    EXPECT_EQ(q.receitas.vReceitaSemVaarPrev, 1240.0);
    EXPECT_EQ(q.receitas.vReceitaSemVaarArrec, 1265.0);
    EXPECT_EQ(q.vaat, 325.0);  // collected principal plus yields, not the forecast
}

TEST_F(Quadro5, EachConditionOfTheExpenseTablesSelectsItsRowsAndLeavesItsNearMissOut) {
    struct Caso {
        const char* nome;
        Despesa despesa;
        // Rows not listed are still checked, against 0, so a case also fails when its expense
        // leaks into another row.
        std::map<int, double> execucao;  // EMPENHADO of table C by ORDEM; absent: 0
        // Kept apart from the execution because the two follow different conditions: a retirement
        // under 3.1.90.01.00 is executed in row 2 but appropriated in row 4.
        std::map<int, double> dotacao;   // DOTACAO of rows 1-4
        double d = 0, e = 0;
    };
    // Must match the "100" posted for each case in the loop below.
    const double v = 100;
    // Net rows turn negative when an expense is deducted without being in a total. With element 91
    // row 1 stays at 0 and row 12 takes 100, so rows 40 and 41 give 0 - 100 = -100. A retirement
    // of a 70 % group is in row 2 and in row 10, so its net rows are 100 - 100 = 0 and are not
    // listed.
    const Caso casos[] = {
        {"professional", {}, {{1, v}, {2, v}, {40, v}, {41, v}}, {{1, v}, {2, v}}},
        {"resource group 01", {.fongrupo = "01"}, {}, {}},
        {"sub-function 362", {.subfuncao = "362"}, {}, {}},
        {"modality 71", {.catec = "3.1.71.11.00"}, {}, {}},
        // 3.1.91.13 is staff (PES7) and yet not in the list of staff that row 4 leaves out.
        {"modality 91 of 3.1.91.13",
         {.catec = "3.1.91.13.00"},
         {{1, v}, {2, v}, {40, v}, {41, v}},
         {{1, v}, {2, v}, {4, v}}},
        {"VAAR professional",
         {.vingrupo = "271", .vincodigo = "003"},
         {{1, v}, {3, v}, {40, v}, {42, v}},
         {{1, v}, {3, v}}},
        {"element 91 is no G1: inactive staff deduction",
         {.catec = "3.1.90.91.09"},
         {{12, v}, {40, -v}, {41, -v}},
         {{1, v}, {4, v}}},
        {"inactive VAAR staff",
         {.catec = "3.1.90.91.09", .vincodigo = "003"},
         {{22, v}, {40, -v}, {42, -v}},
         {{1, v}, {4, v}}},
        {"group 3 in a 70 % group", {.catec = "3.3.90.39.00"}, {}, {{1, v}, {4, v}}},
        {"other, consortium 3.3.91.39.44",
         {.catec = "3.3.91.39.44", .vingrupo = "262"},
         {{1, v}, {4, v}, {40, v}, {43, v}},
         {{1, v}, {4, v}}},
        {"consortium 3.3.91.39.34 is in no row",
         {.catec = "3.3.91.39.34", .vingrupo = "262"},
         {},
         {}},
        {"other, sub-function 782",
         {.subfuncao = "782", .catec = "3.3.90.39.00", .vingrupo = "262"},
         {{1, v}, {4, v}, {40, v}, {43, v}},
         {}},
        {"retirement of the other groups",
         {.fongrupo = "05", .catec = "3.1.90.01.00", .vingrupo = "274"},
         {{1, v}, {4, v}, {30, v}},
         {{1, v}, {4, v}}},
        {"pension of the other groups",
         {.fongrupo = "05", .catec = "3.1.90.03.00", .vingrupo = "274"},
         {{1, v}, {4, v}, {31, v}},
         {{1, v}, {4, v}}},
        {"retirement of a 70 % group: an expense of row 2 and its deduction",
         {.catec = "3.1.90.01.00"},
         {{1, v}, {2, v}, {10, v}},
         {{1, v}, {4, v}}},
        {"VAAT capital expense",
         {.fongrupo = "05",
          .subfuncao = "365",
          .catec = "4.4.90.51.00",
          .vingrupo = "260",
          .vincodigo = "702"},
         {{1, v}, {4, v}, {40, v}, {43, v}},
         {{1, v}, {4, v}},
         v,
         v},
        {"VAAT capital expense of modality 91",
         {.fongrupo = "05",
          .subfuncao = "365",
          .catec = "4.4.91.51.00",
          .vingrupo = "260",
          .vincodigo = "702"},
         {},
         {}},
        {"VAAT in sub-function 361 is no early-childhood education",
         {.fongrupo = "05", .catec = "4.4.90.51.00", .vingrupo = "272", .vincodigo = "002"},
         {},
         {{1, v}, {4, v}},
         v,
         0},
        {"VAAT code 002 of a group outside the list",
         {.fongrupo = "05",
          .subfuncao = "365",
          .catec = "3.3.90.30.00",
          .vingrupo = "275",
          .vincodigo = "002"},
         {},
         {{1, v}, {4, v}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        con.executar("DELETE FROM CONDIA_TCE");
        despesa(caso.despesa, "100");
        auto q = gerar();
        for (int ordem : kOrdensC) {
            const auto e = caso.execucao.find(ordem);
            EXPECT_EQ(valor(q.c, ordem, "EMPENHADO"), e == caso.execucao.end() ? 0.0 : e->second)
                << "ORDEM " << ordem;
            // From row 10 on the appropriation is Null, which would not equal the default of 0.0.
            if (ordem > 4) continue;
            const auto d = caso.dotacao.find(ordem);
            EXPECT_EQ(valor(q.c, ordem, "DOTACAO"), d == caso.dotacao.end() ? 0.0 : d->second)
                << "ORDEM " << ordem;
        }
        EXPECT_EQ(q.d.real(0, "EMPENHADO"), caso.d);
        EXPECT_EQ(q.e.real(0, "EMPENHADO"), caso.e);
    }
}

TEST_F(Quadro5, PercentagesAreSharesOfTableAsRevenuesAndNullWithoutThem) {
    previsto("17515001", "2000", "02", "261", "000");
    arrecadado("17515001", "1000", "02", "261", "000");
    arrecadado("17155201", "600", "05", "261", "003");  // VAAR: only in the base of row 1
    despesa({}, "250");
    despesa({.catec = "3.1.90.01.00"}, "20");  // a deduction of row 2
    despesa({.catec = "3.3.91.39.44", .vingrupo = "262"}, "30");

    auto q = gerar();
    EXPECT_EQ(valor(q.c, 1, "DOTACAO_PER"), 15.0);     // (250 + 20 + 30) / 2000
    EXPECT_EQ(valor(q.c, 1, "EMPENHADO_PER"), 18.75);  // (250 + 20 + 30) / 1600
    // The retirement of 20 is appropriated in row 4 but executed in row 2, so it is missing from
    // this share and present in the next one.
    EXPECT_EQ(valor(q.c, 2, "DOTACAO_PER"), 12.5);     // 250 / 2000
    EXPECT_EQ(valor(q.c, 2, "PAGO_PER"), 27.0);        // (250 + 20) / 1000
    EXPECT_EQ(valor(q.c, 10, "LIQUIDADO_PER"), 2.0);   // 20 / 1000
    // Row 2 less its deduction, 270 - 20, over the 1000 collected without VAAR gives 25 %.
    EXPECT_EQ(valor(q.c, 41, "EMPENHADO"), 250.0);
    EXPECT_EQ(valor(q.c, 41, "EMPENHADO_PER"), 25.0);
    EXPECT_EQ(valor(q.c, 4, "EMPENHADO_PER"), std::nullopt);  // "OUTRAS" has no share
    EXPECT_EQ(valor(q.c, 43, "EMPENHADO_PER"), std::nullopt);
    EXPECT_EQ(valor(q.c, 30, "EMPENHADO_PER"), std::nullopt);

    // The same values without table A's totals: no percentage at all.
    auto semA = gerar(1, false);
    // The ledger has not changed, so equal amounts show that the missing totals affect only the
    // percentages.
    for (int ordem : kOrdensC) {
        EXPECT_EQ(valor(semA.c, ordem, "EMPENHADO"), valor(q.c, ordem, "EMPENHADO"));
        for (const char* c : {"DOTACAO_PER", "EMPENHADO_PER", "LIQUIDADO_PER", "PAGO_PER"})
            EXPECT_EQ(valor(semA.c, ordem, c), std::nullopt) << ordem << " " << c;
    }
}

TEST_F(Quadro5, ABaseThatIsZeroOnlyUpToTheNoiseOfSummedDoublesGivesNoPercentage) {
    // Row I sums 0.10 + 0.20 - 0.30 over three Quadro 2 rows: 5.6e-17, not 0.
    arrecadado("17515001", "0.10", "02", "261", "000");
    // Another application group for each amount, so that they stay separate Quadro 2 rows and are
    // added as doubles.
    arrecadado("17515001", "0.20", "02", "262", "000");
    // A debit on the collection account counts as -0.30; arrecadado() can post only credits.
    lancar({"621200000", "17515001", "0.30", "0", "02", "271", "000"});
    despesa({}, "100");
    auto q = gerar();
    // Guards the premise: if the sum came out as exactly 0, the test would pass without exercising
    // the tolerance.
    EXPECT_NE(q.receitas.vReceitaSemVaarArrec, 0.0);
    EXPECT_EQ(valor(q.a, 1, "VALOR2"), 0.0);
    EXPECT_EQ(valor(q.c, 2, "EMPENHADO"), 100.0);
    // These rows hold 100 of expense, so dividing by the leftover noise would print an enormous
    // percentage.
    for (int ordem : {1, 2, 40, 41})
        EXPECT_EQ(valor(q.c, ordem, "EMPENHADO_PER"), std::nullopt) << ordem;
}

TEST_F(Quadro5, VaatTablesAreSharesOfTheVaatCollectedWithItsYields) {
    arrecadado("17155001", "800", "05", "272", "002");
    arrecadado("13210011", "200", "05", "263", "002");
    // Capital category and sub-function 365 together put this expense in both tables, so each
    // shows 150 / 1000 = 15 %.
    despesa({.fongrupo = "05",
             .subfuncao = "365",
             .catec = "4.4.90.51.00",
             .vingrupo = "260",
             .vincodigo = "702"},
            "150");
    auto q = gerar();
    EXPECT_EQ(q.vaat, 1000.0);
    EXPECT_EQ(q.d.real(0, "PAGO"), 150.0);
    EXPECT_EQ(q.d.real(0, "PAGO_PER"), 15.0);
    EXPECT_EQ(q.e.real(0, "EMPENHADO_PER"), 15.0);
    EXPECT_EQ(q.d.texto(0, "TITULO"), "Complementação da União VAAT - Despesas de Capital");
    EXPECT_EQ(q.e.texto(0, "TITULO"), "Complementação da União VAAT");
}

TEST_F(Quadro5, InThousandsEveryFigureComesFromQuadrosAlreadyInThousands) {
    arrecadado("17515001", "1234567.89", "02", "261", "000");
    despesa({}, "617283.95");
    auto q = gerar(1000);
    EXPECT_EQ(valor(q.a, 1, "VALOR2"), 1234.57);
    // Position 11 is the second row with ORDEM 10; valor() would return the first. 0.7 x 1234.57 =
    // 864.199, rounded to 864.2.
    EXPECT_EQ(q.a.real(11, "VALOR2"), 864.2);  // 70 % of 1234.57
    EXPECT_EQ(valor(q.c, 2, "EMPENHADO"), 617.28);
    EXPECT_EQ(valor(q.c, 2, "EMPENHADO_PER"), 50.0);  // 617.28 / 1234.57
}

TEST_F(Quadro5, LaterQuadrosReadTablesBAndCOncePerPrintWithTableAsBases) {
    arrecadado("17515001", "1000", "02", "261", "000");
    despesa({}, "250");
    // Built here rather than through gerar(), because the kept results can only be compared within
    // one living context.
    ContextoImpressao ctx(con, Periodo::trimestre(2024, 1, 1));
    const auto& a = TEnsinoQ5::ResultadoA(ctx);
    // Addresses are compared, not values: a table computed twice would have equal values but not
    // be the same object.
    EXPECT_EQ(&a, &TEnsinoQ5::ResultadoA(ctx));
    EXPECT_EQ(a.receitas.vReceitaFundebArrec, 1000.0);
    const TabelaLinhas& c = TEnsinoQ5::LinhasC(ctx);
    EXPECT_EQ(&c, &TEnsinoQ5::LinhasC(ctx));
    // LinhasC receives no totals from the caller, so 250 / 1000 = 25 % shows that it fetched those
    // of table A itself.
    EXPECT_EQ(valor(c, 1, "PAGO_PER"), 25.0);
    EXPECT_EQ(valor(TEnsinoQ5::LinhasB(ctx), 2, "VALOR1"), 1000.0);
}

}  // namespace
}  // namespace ensino::quadros
