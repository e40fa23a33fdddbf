/*
 * Posts revenue entries into a temporary database, builds the cdsQ1 table from them and compares
 * its rows with fixed expected values. Most tests post first and then call gerar(), which runs
 * GeraQuadro over the first quarter of 2024; a posting made afterwards shows only in a later call.
 * linhas() turns the table into plain structs in print order, and doSeq() and totais() narrow that
 * list to one layout row. The tests that involve the revenue catalogue go through calcularQuadro
 * instead and read the finished table from its result.
 */
#include "quadros/quadro1/quadro1.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "base/erros.h"
#include "framework/calculo/calculo_quadro.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;
using teste::lancar;

// One printed row. The amounts are optional because a heading has null amounts while a total
// without postings has 0.0, and the comparison must tell the two apart. Equality on the doubles is
// exact, so expected values must be the rounded ones.
struct Linha {
    int quadro = 0, seq = 0;
    std::optional<std::string> receita;
    std::string titulo;
    std::optional<double> inicial, atual, acumulado;
    bool operator==(const Linha&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Linha.
void PrintTo(const Linha& l, std::ostream* os) {
    auto v = [](const std::optional<double>& d) { return d ? std::to_string(*d) : "null"; };
    *os << "{" << l.quadro << ", " << l.seq << ", " << (l.receita ? *l.receita : "null") << ", \""
        << l.titulo << "\", " << v(l.inicial) << ", " << v(l.atual) << ", " << v(l.acumulado)
        << "}";
}

// Follows ordem(), so comparing two results also checks the print order. QUADRO, SEQ and TITULO
// are dereferenced and must be filled in every row; RECEITA and the amounts may be null.
std::vector<Linha> linhas(const TabelaLinhas& t) {
    std::vector<Linha> r;
    for (std::size_t pos : t.ordem())
        r.push_back({*t.inteiro(pos, "QUADRO"), *t.inteiro(pos, "SEQ"), t.texto(pos, "RECEITA"),
                     *t.texto(pos, "TITULO"), t.real(pos, "PREV_INICIAL"),
                     t.real(pos, "PREV_ATUAL"), t.real(pos, "ACUMULADO")});
    return r;
}

// Rows of one layout row (SEQ), in print order.
std::vector<Linha> doSeq(const TabelaLinhas& t, int seq) {
    std::vector<Linha> r;
    for (auto& l : linhas(t))
        if (l.seq == seq) r.push_back(l);
    return r;
}

// (PREV_INICIAL, PREV_ATUAL, ACUMULADO) of the first row of a SEQ.
std::vector<double> totais(const TabelaLinhas& t, int seq) {
    // at(0) throws when the SEQ has no row, which fails the test instead of reading past the end.
    // A null amount becomes -1 so that it cannot pass for an expected 0.
    auto l = doSeq(t, seq).at(0);
    return {l.inicial.value_or(-1), l.atual.value_or(-1), l.acumulado.value_or(-1)};
}

// Indentation of the detail titles, which read as these 11 spaces, the revenue code, " - " and the
// catalogue name, empty when no name is found.
const std::string kDetalhe(11, ' ');

class Quadro1 : public ::testing::Test {
  protected:
    void SetUp() override {
        con = teste::criarBanco(pasta / "q1.fdb");
        teste::criarDiario(con);
    }

    // Each call makes its own context and table, so a test can post, generate, post again and
    // compare the two results.
    TabelaLinhas gerar(int divisor = 1) {
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}, divisor));
        TabelaLinhas t("cdsQ1");
        TEnsinoQ1::GeraQuadro(ctx, t);
        return t;
    }

    // Declared before con, since members are destroyed in reverse order: the connection goes
    // before the folder that holds its database file.
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

TEST_F(Quadro1, WithoutPostingsOnlyHeadingsAndZeroTotals) {
    lancar(con, {"62120101", "11120111", "0", "500", {2024, 4, 1}});  // after the period end
    // z is the zero of a total row, n the null of a heading row.
    std::optional<double> z = 0.0, n;
    std::vector<Linha> esperado = {
        {1, 1, std::nullopt, "A) RECEITAS TOTAIS DE IMPOSTOS E TRANSFERÊNCIAS", n, n, n},
        {1, 2, std::nullopt, "    PROPRIOS", z, z, z},
        {1, 3, std::nullopt, "       IMPOSTOS", z, z, z},
        {1, 10, std::nullopt, "       DÍVIDA ATIVA DE IMPOSTOS", z, z, z},
        {1, 20, std::nullopt, "       JUROS E MULTAS DE IMPOSTOS E DE DÍVIDA ATIVA DE IMPOSTOS", z,
         z, z},
        {1, 30, std::nullopt, "    TRANSFERÊNCIAS", z, z, z},
        {1, 31, std::nullopt, "       FEDERAIS", z, z, z},
        {1, 40, std::nullopt, "       ESTADUAIS", z, z, z},
        {1, 50, std::nullopt, "TOTAL DE RECEITAS", z, z, z},
        {2, 60, std::nullopt, "B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB", n, n, n},
        {2, 61, std::nullopt, "    REDUÇÕES DE TRANSFERÊNCIAS", z, z, z},
        {2, 62, std::nullopt, "       FEDERAIS", z, z, z},
        {2, 70, std::nullopt, "       ESTADUAIS", z, z, z},
    };
    EXPECT_EQ(linhas(gerar()), esperado);
}

TEST_F(Quadro1, EachRevenueGroupFillsItsRowAndTheTotalsAbove) {
    // Collects an amount as a credit on 62120101. The amounts are distinct powers of two, so a
    // total shows exactly which postings entered it: 72 can only be 8 + 64.
    auto arrecadar = [&](const char* codre, const char* valor, db::Data data = {2024, 2, 1},
                         int ie = 10) {
        lancar(con, {"62120101", codre, "0", valor, data, ie});
    };
    arrecadar("1112011101", "1");                    // T1 taxes
    arrecadar("1112011301", "2");                    // T3 tax debt
    arrecadar("11130348", "4");                      // T2: stem 1113034 + 8
    arrecadar("17196101", "8");                      // F
    arrecadar("17295301", "16");                     // E
    arrecadar("11130349", "32");                     // stem + 9: in no group
    arrecadar("17115101", "64", {2024, 3, 31}, 32);  // last day, last posting type: counted
    arrecadar("17115101", "128", {2024, 4, 1});      // after the period end
    arrecadar("17115101", "256", {2024, 3, 1}, 33);  // posting type above 32

    auto t = gerar();
    std::optional<double> z = 0.0;
    EXPECT_EQ(doSeq(t, 4),
              (std::vector<Linha>{{1, 4, "1112011101", kDetalhe + "1112011101 - ", z, z, 1.0}}));
    EXPECT_EQ(doSeq(t, 11).at(0).receita, "1112011301");
    EXPECT_EQ(doSeq(t, 21).at(0).receita, "11130348");
    // Codes 17196101 and 17115101 each get a detail row under the federal transfers.
    EXPECT_EQ(doSeq(t, 32).size(), 2u);
    EXPECT_EQ(doSeq(t, 41).at(0).receita, "17295301");
    EXPECT_EQ(totais(t, 3), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(totais(t, 10), (std::vector<double>{0, 0, 2}));
    EXPECT_EQ(totais(t, 20), (std::vector<double>{0, 0, 4}));
    // 1 + 2 + 4, the three groups of own revenue; the 32 of the code in no group is absent here
    // and from the grand total.
    EXPECT_EQ(totais(t, 2), (std::vector<double>{0, 0, 7}));
    EXPECT_EQ(totais(t, 31), (std::vector<double>{0, 0, 72}));
    EXPECT_EQ(totais(t, 40), (std::vector<double>{0, 0, 16}));
    EXPECT_EQ(totais(t, 30), (std::vector<double>{0, 0, 88}));
    // Own revenue 7 plus transfers 88, where 88 is 72 federal and 16 state.
    EXPECT_EQ(totais(t, 50), (std::vector<double>{0, 0, 95}));
    // The 13 fixed rows that print even without postings, plus one detail row for each of the six
    // revenue codes counted.
    EXPECT_EQ(t.tamanho(), 13u + 6u);
}

TEST_F(Quadro1, ForecastAccountsAndFundebWithholdingsGoToTheirColumnsAndSections) {
    auto lanc = [&](const char* balco, const char* debito, const char* credito) {
        lancar(con, {balco, "171151", debito, credito});
    };
    lanc("52110101", "1000", "0");  // initial forecast (and so updated)
    lanc("52120101", "200", "0");   // updated only
    lanc("521120101", "300", "0");  // FUNDEB withholding forecast: section B only
    lanc("521210301", "50", "0");   // FUNDEB, updated forecast only
    lanc("62120101", "0", "500");   // collected
    lanc("62130201", "0", "30");    // deduction in section A
    lanc("621310100", "0", "80");   // FUNDEB withheld: section B

    auto t = gerar();
    std::optional<std::string> cod = "171151";
    // Updated forecast 1000 + 200 = 1200, as the initial forecast counts in both columns;
    // collected 500 - 30 = 470.
    EXPECT_EQ(doSeq(t, 32),
              (std::vector<Linha>{{1, 32, cod, kDetalhe + "171151 - ", 1000.0, 1200.0, 470.0}}));
    // Section B sums the same way from its own accounts: 300 + 50 = 350 updated. The 80 withheld
    // is positive here and is not taken from the 470 of section A.
    EXPECT_EQ(doSeq(t, 63),
              (std::vector<Linha>{{2, 63, cod, kDetalhe + "171151 - ", 300.0, 350.0, 80.0}}));
    EXPECT_EQ(totais(t, 50), (std::vector<double>{1000, 1200, 470}));
    EXPECT_EQ(totais(t, 61), (std::vector<double>{300, 350, 80}));
}

TEST_F(Quadro1, APostingOnTheFundebCollectionAccountChangesSectionBOnly) {
    lancar(con, {"62120101", "17215001", "0", "900"});
    lancar(con, {"52110101", "17215001", "900", "0"});
    auto antes = linhas(gerar());
    lancar(con, {"621310100", "17215001", "0", "180"});
    auto depois = linhas(gerar());

    // ASSERT, because the loop below indexes both lists by the same position.
    ASSERT_EQ(antes.size() + 1, depois.size());  // section B gains its detail row
    for (std::size_t i = 0; i < antes.size(); ++i) {
        // Section A prints first, so its rows keep their positions. From section B on, the totals
        // change and the new detail row shifts what follows.
        if (antes[i].quadro == 2) break;
        EXPECT_EQ(antes[i], depois[i]);
    }
    auto t = gerar();
    for (int seq : {61, 70}) EXPECT_EQ(totais(t, seq), (std::vector<double>{0, 0, 180})) << seq;
    EXPECT_EQ(doSeq(t, 71),
              (std::vector<Linha>{{2, 71, "17215001", kDetalhe + "17215001 - ", 0.0, 0.0, 180.0}}));
}

// The sign of a deduction does not matter: 1000 - |100| = 900 and 500 - |-40| = 460. A revenue
// with deductions alone still gets a row, with a negative amount.
TEST_F(Quadro1, DeductionsLowerTheCollectedAmountByTheirAbsoluteValue) {
    auto lanc = [&](const char* balco, const char* codre, const char* debito, const char* credito) {
        lancar(con, {balco, codre, debito, credito});
    };
    lanc("62120101", "11120111", "0", "1000");
    lanc("62130101", "11120111", "0", "100");  // credit minus debit +100
    lanc("62120101", "11130311", "0", "500");
    lanc("62139901", "11130311", "40", "0");  // credit minus debit -40
    lanc("62130101", "11145111", "0", "25");  // deductions without collection
    lanc("62130101", "11145121", "7", "0");
    lanc("62131010", "11120111", "0", "999");  // FUNDEB withholding: not deducted in section A

    auto t = gerar();
    std::vector<double> acumulados;
    for (auto& l : doSeq(t, 4)) acumulados.push_back(*l.acumulado);
    EXPECT_EQ(acumulados, (std::vector<double>{900, 460, -25, -7}));
    // 900 + 460 - 25 - 7 = 1328: the negative rows lower the total too.
    EXPECT_EQ(totais(t, 3), (std::vector<double>{0, 0, 1328}));
}

// In thousands, 1234567.89 becomes 1234.57 and each 7 becomes 0.007, rounded to 0.01. The two
// state rows therefore total 0.02, while rounding their sum of 0.014 would give 0.01. This keeps a
// printed total equal to the sum of the rows printed above it.
TEST_F(Quadro1, UnitDividesEachAmountBeforeRoundingAndTotalsAddTheRoundedValues) {
    lancar(con, {"62120101", "171151", "0", "1234567.89"});
    lancar(con, {"62120101", "172150", "0", "7"});
    lancar(con, {"62120101", "172151", "0", "7"});
    struct Caso {
        int divisor;
        double federal, estaduais, total;
    };
    for (const Caso& c :
         {Caso{1, 1234567.89, 14, 1234581.89}, Caso{1000, 1234.57, 0.02, 1234.59}}) {
        auto t = gerar(c.divisor);
        EXPECT_EQ(doSeq(t, 32).at(0).acumulado, c.federal) << c.divisor;
        EXPECT_EQ(totais(t, 40)[2], c.estaduais) << c.divisor;  // 0.007 + 0.007: 0.01 + 0.01
        EXPECT_EQ(totais(t, 50)[2], c.total) << c.divisor;
    }
}

TEST_F(Quadro1, RunningAgainOnTheEmptiedTableGivesTheSameRows) {
    lancar(con, {"62120101", "171151", "0", "10"});
    lancar(con, {"52110101", "11120111", "3", "0"});
    // Both runs share this one context, so anything the first run leaves in it must not change the
    // second.
    ContextoImpressao ctx(con, Periodo::trimestre(2024, 1));
    TabelaLinhas t("cdsQ1");
    TEnsinoQ1::GeraQuadro(ctx, t);
    auto primeira = linhas(t);
    t.esvaziar();
    TEnsinoQ1::GeraQuadro(ctx, t);
    EXPECT_EQ(linhas(t), primeira);
    // Still seven after two runs: emptying and filling the table again must not add the columns a
    // second time.
    EXPECT_EQ(t.campos().size(), 7u);
    EXPECT_EQ(t.indice(), "QUADRO;SEQ;RECEITA");
    EXPECT_EQ(&TEnsinoQ1::Linhas(ctx), &TEnsinoQ1::Linhas(ctx));  // once per print
    // The rows kept in the context must equal those GeraQuadro writes into a table passed by the
    // caller.
    EXPECT_EQ(linhas(TEnsinoQ1::Linhas(ctx)), primeira);
}

TEST_F(Quadro1, PrintRewritesCatalogueCodesAndNamesTheRevenues) {
    teste::catalogar(con, "1711.51.00.00", "Cota-Parte do FPM");
    teste::catalogar(con, "1721.50", "Código curto");
    // Inserted before the shorter code that sorts ahead of it. Both are rewritten to 1112011100,
    // so the name expected below shows that the choice follows the code and not the order of
    // insertion.
    teste::catalogar(con, "1112.01.11.00.01", "IPTU - segunda linha");
    teste::catalogar(con, "1112.01.11.00", "IPTU - Principal");
    lancar(con, {"62120101", "171151", "0", "10", {2024, 3, 10}});
    lancar(con, {"62120101", "172150", "0", "20", {2024, 3, 10}});
    lancar(con, {"62120101", "11120111", "0", "30", {2024, 3, 10}});

    auto r = framework::calcularQuadro(con, definicaoQuadro1(), Periodo::trimestre(2024, 1));
    ASSERT_EQ(r.tabelas.size(), 1u);
    const auto& t = r.tabela("cdsQ1");
    // The posted 171151 finds its name through the ten-digit form 1711510000, which is what the
    // dotted catalogue code becomes.
    EXPECT_EQ(doSeq(t, 32).at(0).titulo, kDetalhe + "171151 - Cota-Parte do FPM");
    EXPECT_EQ(doSeq(t, 41).at(0).titulo, kDetalhe + "172150 - ");  // "172150" is no "1721500000"
    // An 8-digit code is named by the first catalogue row of its code padded to 10 digits.
    EXPECT_EQ(doSeq(t, 4).at(0).titulo, kDetalhe + "11120111 - IPTU - Principal");

    // Reads the catalogue back from the database, since the rewrite changes stored rows and not
    // just the printed titles.
    auto tr = con.iniciar();
    db::Comando c(tr, "SELECT CODRENUMERO FROM RECTAB ORDER BY CODRE");
    c.executar();
    std::vector<std::string> codigos;
    while (c.proxima()) codigos.push_back(c.texto(0).value_or("null"));
    // The dots go and at most ten digits stay, so the twelve-digit code loses its last two. A
    // short code is not padded: 1721.50 becomes 172150.
    EXPECT_EQ(codigos,
              (std::vector<std::string>{"1112011100", "1112011100", "1711510000", "172150"}));
}

// With the catalogue table gone, the database error must reach the caller instead of ending in a
// Quadro with blank names.
TEST_F(Quadro1, AFailingCatalogueRewriteStopsThePrint) {
    con.executar("DROP TABLE RECTAB");
    lancar(con, {"62120101", "171151", "0", "10", {2024, 3, 10}});
    EXPECT_THROW(framework::calcularQuadro(con, definicaoQuadro1(), Periodo::trimestre(2024, 1)),
                 db::ErroBanco);
}

}  // namespace
}  // namespace ensino::quadros
