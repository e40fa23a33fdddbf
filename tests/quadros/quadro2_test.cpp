#include "quadros/quadro2/quadro2.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "demo/esquema.h"
#include "framework/calculo/contexto.h"
#include "tests/apoio/apoio.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;

// One posting with the columns Quadro 2 reads.
struct Lancamento {
    std::string balco, codre;
    std::string debito = "0", credito = "0";
    std::string fongrupo = "02", vingrupo = "271", vincodigo = "000";
    std::optional<std::string> catec = std::nullopt;
    db::Data data{2024, 2, 10};
    int ie = 10;
};

// A main-table row: the keys, the names and the three amounts.
struct Linha {
    int quadro = 0, seq = 0;
    std::string fongrupo, vingrupo, vincodigo, codre, catec, nomre;
    double inicial = 0, atual = 0, acumulado = 0;
    bool operator==(const Linha&) const = default;
};

void PrintTo(const Linha& l, std::ostream* os) {
    *os << "{" << l.quadro << "/" << l.seq << " " << l.fongrupo << " " << l.vingrupo << "/"
        << l.vincodigo << " " << l.codre << " [" << l.catec << "] \"" << l.nomre << "\" "
        << l.inicial << " " << l.atual << " " << l.acumulado << "}";
}

std::vector<Linha> linhas(const TabelaLinhas& t) {
    std::vector<Linha> r;
    for (std::size_t p : t.ordem()) {
        r.push_back({*t.inteiro(p, "QUADRO"), *t.inteiro(p, "SEQ"), *t.texto(p, "FONGRUPO"),
                     *t.texto(p, "VINGRUPO"), *t.texto(p, "VINCODIGO"), *t.texto(p, "CODRE"),
                     *t.texto(p, "CATEC"), *t.texto(p, "NOMRE"), *t.real(p, "PREV_INICIAL"),
                     *t.real(p, "PREV_ATUAL"), *t.real(p, "ACUMULADO")});
        EXPECT_EQ(t.real(p, "ACUMULADOF"), 0.0);
    }
    return r;
}

// (SEQ, PREV_INICIAL, PREV_ATUAL, PREV_ATUALF, ACUMULADO, ACUMULADOF) of the complementation rows.
using Complemento = std::tuple<int, double, double, double, double, double>;
std::vector<Complemento> complementos(const TabelaLinhas& t) {
    std::vector<Complemento> r;
    for (std::size_t p : t.ordem()) {
        EXPECT_EQ(t.inteiro(p, "QUADRO"), 3);
        r.emplace_back(*t.inteiro(p, "SEQ"), *t.real(p, "PREV_INICIAL"), *t.real(p, "PREV_ATUAL"),
                       *t.real(p, "PREV_ATUALF"), *t.real(p, "ACUMULADO"),
                       *t.real(p, "ACUMULADOF"));
    }
    return r;
}

class Quadro2 : public ::testing::Test {
  protected:
    void SetUp() override {
        con = teste::criarBanco(pasta / "q2.fdb");
        demo::criarEsquema(con);
    }

    void lancar(const Lancamento& l) {
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, "
            "VINGRUPO, VINCODIGO, CDCATEC) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)",
            {l.balco, l.codre, db::Decimal::deTexto(l.debito), db::Decimal::deTexto(l.credito),
             l.data, static_cast<int64_t>(l.ie), l.fongrupo, l.vingrupo, l.vincodigo,
             l.catec ? db::Parametro(*l.catec) : db::Parametro(db::Nulo{})});
    }
    void categoria(const std::string& catec) {
        con.executar("INSERT INTO TABCATEC (CATEC, NOME) VALUES (?, 'x')", {catec});
    }

    struct Tabelas {
        TabelaLinhas principal{"cdsQ2"}, complementacao{"cdsFundeb"};
    };
    Tabelas gerar(int divisor = 1, db::Data fim = {2024, 3, 31}) {
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, fim, divisor));
        Tabelas t;
        TEnsinoQ2::GeraQuadro(ctx, t.principal, "O");
        TEnsinoQ2::GeraQuadro2(ctx, t.complementacao);
        return t;
    }

    teste::PastaTemporaria pasta;
    db::Conexao con;
};

TEST_F(Quadro2, WithoutPostingsTheMainTableIsEmptyAndTheComplementationHasFourZeroRows) {
    lancar({"62120101", "17145001", "0", "500", "02", "200", "000", std::nullopt, {2024, 4, 1}});
    auto t = gerar();
    EXPECT_TRUE(t.principal.vazia());
    EXPECT_EQ(
        complementos(t.complementacao),
        (std::vector<Complemento>{
            {22, 0, 0, 0, 0, 0}, {23, 0, 0, 0, 0, 0}, {24, 0, 0, 0, 0, 0}, {25, 0, 0, 0, 0, 0}}));
    std::vector<std::string> titulos;
    for (std::size_t p : t.complementacao.ordem())
        titulos.push_back(*t.complementacao.texto(p, "TITULO"));
    EXPECT_EQ(titulos, (std::vector<std::string>{
                           "Complementação da União VAAF", "Complementação da União VAAT",
                           "Complementação da União VAAR", "Complementação da União ETI (**)"}));
}

TEST_F(Quadro2, EachBlockTakesItsAlternativesAndLeavesTheirNearMissesOut) {
    // Block 1, alternative a: forecast by revenue code; group 06 only in the updated forecast.
    lancar({"52110101", "17145001", "100", "0", "02", "200"});
    lancar({"52120101", "17145001", "30", "0", "06", "200"});
    lancar({"62120101", "17145001", "0", "80", "02", "200"});
    // Collected in group 201 but with revenue code 1321...: not alternative a (it is block 2's).
    lancar({"62120101", "13210101", "0", "7", "02", "201"});
    // Alternative b: credit operations of group 07 applied in 203.
    lancar({"62120101", "21125001", "0", "50", "07", "203"});
    lancar({"62120101", "21125001", "0", "9", "07", "204"});  // not 203: left out
    // Block 2: yields of group 01 in an application group 2xx other than 26x/27x.
    lancar({"62120101", "13210101", "0", "3", "01", "220"});
    lancar({"62120101", "13210101", "0", "4", "01", "262"});  // 26x: FUNDEB, not block 2
    // Block 3: FUNDEB transfers, but not the complementation yields of group 263.
    lancar({"62120101", "17515001", "0", "1000", "05", "271"});
    lancar({"62120101", "17515001", "0", "11", "05", "263"});
    // Block 4: FUNDEB yields.
    lancar({"62120101", "13210101", "0", "5", "05", "272"});
    // Outside the date bound and above posting type 32.
    lancar({"62120101", "17515001", "0", "99", "05", "271", "000", std::nullopt, {2024, 4, 1}});
    lancar({"62120101", "17515001", "0", "98", "05", "271", "000", std::nullopt, {2024, 2, 1}, 33});

    std::vector<Linha> esperado = {
        {1, 1, "02", "200", "000", "17145001", "", "", 100, 100, 80},
        {1, 1, "06", "200", "000", "17145001", "", "", 0, 30, 0},
        {1, 1, "07", "203", "000", "21125001", "", "", 0, 0, 50},
        {1, 2, "01", "220", "000", "13210101", "", "", 0, 0, 3},
        {1, 2, "02", "201", "000", "13210101", "", "", 0, 0, 7},
        {2, 3, "05", "271", "000", "17515001", "", "", 0, 0, 1000},
        {2, 4, "05", "272", "000", "13210101", "", "", 0, 0, 5},
    };
    EXPECT_EQ(linhas(gerar().principal), esperado);
}

TEST_F(Quadro2, DeductionsNetAgainstCollectionsWhetherOrNotTheyFindTheirRow) {
    categoria("1.7.1.5.50.01");
    const std::optional<std::string> cat = "1.7.1.5.50.01";
    lancar({"52110101", "17515001", "500", "0", "05", "271", "000", cat});  // forecast only
    lancar({"62120101", "17515001", "0", "1000", "05", "271", "000", cat});
    // A refund on the deduction accounts (debit) of the same six keys lowers the row.
    lancar({"62130101", "17515001", "40", "0", "05", "271", "000", cat});
    // A deduction of a revenue never collected nor forecast: a row of its own, negative.
    lancar({"62130201", "17151001", "6", "0", "05", "271"});
    // The FUNDEB withholding accounts are no deduction of this Quadro.
    lancar({"62131010", "17515001", "200", "0", "05", "271", "000", cat});
    // Collected in a block but never forecast.
    lancar({"62120101", "17155001", "0", "70", "05", "272"});

    auto r = linhas(gerar().principal);
    std::vector<Linha> esperado = {
        {2, 3, "05", "271", "000", "17151001", "", "", 0, 0, -6},
        {2, 3, "05", "271", "000", "17515001", "1.7.1.5.50.01", "", 500, 500, 960},
        {2, 3, "05", "272", "000", "17155001", "", "", 0, 0, 70},
    };
    EXPECT_EQ(r, esperado);
}

TEST_F(Quadro2, CategoriesSplitRowsAndEveryCollectedCategoryCounts) {
    categoria("1.7.1.5.50.01");
    categoria("1.7.1.5.50.02");
    // Forecast in one category, collected in two: the collection of both lands in the one row
    // the five keys find.
    lancar({"52110101", "17515001", "300", "0", "05", "271", "000", "1.7.1.5.50.01"});
    lancar({"62120101", "17515001", "0", "100", "05", "271", "000", "1.7.1.5.50.01"});
    lancar({"62120101", "17515001", "0", "25", "05", "271", "000", "1.7.1.5.50.02"});
    // Two forecasts that differ only in the category: two rows.
    lancar({"52110101", "17151001", "10", "0", "05", "271", "000", "1.7.1.5.50.01"});
    lancar({"52110101", "17151001", "20", "0", "05", "271", "000", "1.7.1.5.50.02"});
    // A category TABCATEC does not have is no category.
    lancar({"52110101", "17152001", "1", "0", "05", "271", "000", "9.9.9"});

    std::vector<Linha> esperado = {
        {2, 3, "05", "271", "000", "17151001", "1.7.1.5.50.01", "", 10, 10, 0},
        {2, 3, "05", "271", "000", "17151001", "1.7.1.5.50.02", "", 20, 20, 0},
        {2, 3, "05", "271", "000", "17152001", "", "", 1, 1, 0},
        {2, 3, "05", "271", "000", "17515001", "1.7.1.5.50.01", "", 300, 300, 125},
    };
    EXPECT_EQ(linhas(gerar().principal), esperado);
}

TEST_F(Quadro2, ComplementationForecastsAreDebitMinusCreditAndYieldsGoApart) {
    // Forecasts of VAAF (22) and VAAT (23) as the budget keeps them: debits.
    lancar({"52110101", "17155101", "1200", "0", "05", "271"});
    lancar({"52120101", "17155101", "300", "0", "05", "271"});
    lancar({"52110101", "17155001", "800", "0", "05", "272", "002"});
    lancar({"52120101", "17155001", "100", "0", "05", "263", "002"});  // yields' forecast
    // Collections of the principal net of a deduction, and yields of 263/002.
    lancar({"62120101", "17155001", "0", "500", "05", "272", "002"});
    lancar({"62130101", "17155001", "20", "0", "05", "272", "002"});
    lancar({"62120101", "13210101", "0", "7.5", "05", "263", "002"});
    lancar({"62131010", "17155001", "0", "99", "05", "272", "002"});  // withholding: left out
    // ETI (25) collected after the period: not counted.
    lancar({"62120101", "17155301", "0", "1", "05", "271", "004", std::nullopt, {2024, 4, 2}});

    EXPECT_EQ(complementos(gerar().complementacao),
              (std::vector<Complemento>{{22, 1200, 1500, 0, 0, 0},
                                        {23, 800, 800, 100, 480, 7.5},
                                        {24, 0, 0, 0, 0, 0},
                                        {25, 0, 0, 0, 0, 0}}));
}

TEST_F(Quadro2, ThousandsAreDividedAndRoundedBeforeTheyCombine) {
    lancar({"62120101", "17515001", "0", "1234567.89", "05", "271"});
    lancar({"62130101", "17515001", "0.89", "0", "05", "271"});
    lancar({"62120101", "17155001", "0", "2500.55", "05", "272", "002"});
    auto t = gerar(1000);
    ASSERT_EQ(t.principal.tamanho(), 2u);
    EXPECT_EQ(linhas(t.principal)[0].acumulado, 1234.57);  // 1234.57 - 0.00
    EXPECT_EQ(std::get<4>(complementos(t.complementacao)[1]), 2.50);
}

TEST_F(Quadro2, RevenueNamesComeFromTheCatalogueAlsoForEightDigitCodes) {
    auto catalogar = [&](const char* codre, const char* numero, const char* nome) {
        con.executar("INSERT INTO RECTAB (CODRE, CODRENUMERO, NOMRE) VALUES (?, ?, ?)",
                     {std::string(codre), std::string(numero), std::string(nome)});
    };
    catalogar("1751.50.01.00", "1751500100", "Transferências do FUNDEB");
    catalogar("1751.50.01.01", "1751500100", "Segunda linha do mesmo código");
    catalogar("1715.50.00.00", "1715500000", "Pelo código de seis dígitos");
    lancar({"62120101", "17515001", "0", "1", "05", "271"});  // 8 digits: padded to 10
    lancar({"62120101", "171550", "0", "2", "05", "271"});    // 6 digits: the join
    lancar({"62120101", "17515009", "0", "3", "05", "271"});  // no catalogue row
    std::vector<std::string> nomes;
    for (const auto& l : linhas(gerar().principal)) nomes.push_back(l.codre + ":" + l.nomre);
    EXPECT_EQ(nomes, (std::vector<std::string>{"171550:Pelo código de seis dígitos",
                                               "17515001:Transferências do FUNDEB", "17515009:"}));
}

}  // namespace
}  // namespace ensino::quadros
