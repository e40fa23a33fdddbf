/*
 * Checks the text rows built from the revenue collected, the transfers, their ratio and the
 * verdict on it. The fixture posts rows in CONDIA_TCE, TEnsinoQ8::GeraQuadro fills a table for
 * January to March 2024, and linhas turns that table into comparable values. The revenue is Quadro
 * 1's total taken through the same ContextoImpressao, while the transfers are summed from postings
 * on a control account. Amounts are compared as formatted text, so rounding, separators and sign
 * are tested together with the arithmetic.
 */
#include "quadros/quadro7/quadro7.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "demo/esquema.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "quadros/quadro1/quadro1.h"
#include "tests/apoio/apoio.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;

// A transfer posting on the control account, with the columns the transfers sum reads.
struct Repasse {
    // With these defaults a posting counts as soon as it has an amount, so a case names only the
    // field it varies.
    std::string credito = "0", debito = "0";
    std::string fongrupo = "01";
    // Optional so that a case can store NULL, which is not the same as an empty group.
    std::optional<std::string> vingrupo = "220";
    // Without a bank account the posting's own vingrupo decides.
    std::optional<std::string> conta = std::nullopt;
    // Inside the accepted range: the cases below show 4 and 32 counting, 3 and 33 not.
    int ie = 26;
    db::Data data{2024, 3, 10};
    std::string balco = "899110200";
};

// valor is empty for the verdict row, whose whole message is in titulo.
struct Linha {
    int quadro = 0, seq = 0;
    std::string titulo;
    std::optional<std::string> valor;
    bool operator==(const Linha&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in Linha's
// namespace. A null value prints as null without quotes, distinct from an empty text.
void PrintTo(const Linha& l, std::ostream* os) {
    *os << "{" << l.quadro << ", " << l.seq << ", \"" << l.titulo << "\", "
        << (l.valor ? "\"" + *l.valor + "\"" : std::string("null")) << "}";
}

// Follows the table's own order, so comparing the vectors also checks the order of the rows.
// QUADRO, SEQ and TITULO are dereferenced and must not be null; VALOR may be.
std::vector<Linha> linhas(const TabelaLinhas& t) {
    std::vector<Linha> r;
    for (std::size_t p : t.ordem())
        r.push_back({*t.inteiro(p, "QUADRO"), *t.inteiro(p, "SEQ"), *t.texto(p, "TITULO"),
                     t.texto(p, "VALOR")});
    return r;
}

// The four rows for R, T, P and the verdict.
std::vector<Linha> quadro(const std::string& r, const std::string& t, const std::string& p,
                          bool atendeu) {
    // The verdict repeats SEQ 3 of the percentage, so SEQ alone does not identify a row.
    return {{0, 1, "Valor da Receita Arrecadada", r},
            {0, 2, "VALOR DOS REPASSES", t},
            {0, 3, "PERCENTUAL DE REPASSE", p},
            {0, 3, atendeu ? kQ8Atendeu : kQ8NaoAtendeu, std::nullopt}};
}

class Quadro7 : public ::testing::Test {
  protected:
    // Runs once per test; tests that loop over cases keep this database and call limpar between
    // them.
    void SetUp() override {
        con = teste::criarBanco(pasta / "q7.fdb");
        demo::criarEsquema(con);
        // Bank accounts: one of an education group, one of the treasury, one without a group.
        for (const char* valores : {"'EDUC', '220'", "'TESOURO', '110'", "'SEMGRUPO', NULL"})
            con.executar(std::string("INSERT INTO DESCON (CONTA, VINGRUPO) VALUES (") + valores +
                         ")");
    }

    // Tax revenue collected (Quadro 1's total): credit minus debit on a tax code.
    void receita(const std::string& credito, const std::string& debito = "0") {
        // The statement takes debit before credit, the reverse of this method's parameters. The
        // date lies inside the period that gerar prints.
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
            "VALUES ('621200000', '11120111', ?, ?, '2024-02-01', 10, 1)",
            {db::Decimal::deTexto(debito), db::Decimal::deTexto(credito)});
    }

    void repasse(const Repasse& r) {
        // Turns an absent value into SQL NULL, which the cases without a group or bank account
        // depend on.
        auto opcional = [](const std::optional<std::string>& v) {
            return v ? db::Parametro(*v) : db::Parametro(db::Nulo{});
        };
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, VINGRUPO, "
            "CONTA) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)",
            {r.balco, db::Decimal::deTexto(r.debito), db::Decimal::deTexto(r.credito), r.data,
             static_cast<int64_t>(r.ie), r.fongrupo, opcional(r.vingrupo), opcional(r.conta)});
    }

    // Removes the postings only; the bank accounts inserted by SetUp remain for the next case.
    void limpar() { con.executar("DELETE FROM CONDIA_TCE"); }

    // Builds a new context on each call, so revenue already computed for an earlier case cannot be
    // reused after the postings change.
    TabelaLinhas gerar(int divisor = 1) {
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}, divisor));
        TabelaLinhas t("cdsQ8");
        TEnsinoQ8::GeraQuadro(ctx, t);
        return t;
    }

    // Declared before con, so the connection is destroyed first and the folder holding its
    // database file afterwards.
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

TEST_F(Quadro7, WorkedCasesOfThePercentageAndTheVerdict) {
    struct Caso {
        const char* nome;
        const char* receita;  // credit minus debit: a leading "-" posts a debit
        // Same sign convention as receita; an empty list posts nothing and the sum is expected as
        // 0,00.
        std::vector<const char*> repasses;
        int divisor;
        std::vector<Linha> esperado;
    };
    // The percentage is rounded to two decimals and then compared with 25: 249 960 of 1 000 000 is
    // 24.996, becomes 25.00 and meets it, while 249 949.99 gives 24.99 and does not. A revenue of
    // zero gives 0,00 % instead of a division.
    const Caso casos[] = {
        {"exactly 25 % meets the index",
         "1000000",
         {"250000"},
         1,
         quadro("1.000.000,00", "250.000,00", "25,00 %", true)},
        {"24.99 % does not",
         "1000000",
         {"249949.99"},
         1,
         quadro("1.000.000,00", "249.949,99", "24,99 %", false)},
        {"24.996 rounds to 25.00 before the comparison",
         "1000000",
         {"249960"},
         1,
         quadro("1.000.000,00", "249.960,00", "25,00 %", true)},
        {"several postings add up",
         "1000000",
         {"100000", "150000.5"},
         1,
         quadro("1.000.000,00", "250.000,50", "25,00 %", true)},
        {"no transfers", "1000000", {}, 1, quadro("1.000.000,00", "0,00", "0,00 %", false)},
        {"more debits than credits",
         "1000000",
         {"-10000"},
         1,
         quadro("1.000.000,00", "-10.000,00", "-1,00 %", false)},
        {"no revenue", "0", {"500"}, 1, quadro("0,00", "500,00", "0,00 %", false)},
        // Both negative: the ratio is positive and above 25 %, yet nothing was transferred.
        {"revenue and transfers both negative",
         "-1000",
         {"-300"},
         1,
         quadro("-1.000,00", "-300,00", "30,00 %", false)},
        // In thousands T is 0.248, shown as 0.25: rounded first it would give 25.00 and meet.
        {"thousands: the ratio uses the transfers before rounding",
         "1000",
         {"248"},
         1000,
         quadro("1,00", "0,25", "24,80 %", false)},
        {"thousands: 250 of 1000 meets the index",
         "1000000",
         {"250000"},
         1000,
         quadro("1.000,00", "250,00", "25,00 %", true)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this the amounts of earlier cases would add to both sums.
        limpar();
        std::string r = c.receita;
        if (r.front() == '-')
            receita("0", r.substr(1));
        else
            receita(r);
        for (std::string v : c.repasses) {
            if (v.front() == '-')
                repasse({.debito = v.substr(1)});
            else
                repasse({.credito = v});
        }
        EXPECT_EQ(linhas(gerar(c.divisor)), c.esperado);
    }
}

TEST_F(Quadro7, OnlyTransfersOfTheEducationGroupsFromOwnResourcesCount) {
    struct Caso {
        const char* nome;
        Repasse repasse;
        // Whether the posting enters the sum; Repasse::conta is the bank account.
        bool conta;
    };
    // The group of a registered bank account wins over the posting's, and the posting's is used
    // when the account is absent, unregistered or has a null group. So EDUC (220) admits a posting
    // of group 110, and TESOURO (110) excludes one of group 220.
    const Caso casos[] = {
        {"posting's own group 2xx, no bank account", {.credito = "100"}, true},
        {"bank account 2xx overrides the posting's 110",
         {.credito = "100", .vingrupo = "110", .conta = "EDUC"},
         true},
        {"bank account 110 overrides the posting's 220",
         {.credito = "100", .vingrupo = "220", .conta = "TESOURO"},
         false},
        {"bank account without a group: the posting's 220",
         {.credito = "100", .vingrupo = "220", .conta = "SEMGRUPO"},
         true},
        {"bank account without a group: the posting's 110",
         {.credito = "100", .vingrupo = "110", .conta = "SEMGRUPO"},
         false},
        {"bank account not registered: the posting's 220",
         {.credito = "100", .conta = "OUTRA"},
         true},
        {"no group anywhere", {.credito = "100", .vingrupo = std::nullopt}, false},
        {"resource group 02", {.credito = "100", .fongrupo = "02"}, false},
        {"resource group 1", {.credito = "100", .fongrupo = "1"}, false},
        {"resource group '01 ': trailing blanks are ignored",
         {.credito = "100", .fongrupo = "01 "},
         true},
        {"resource group ' 01'", {.credito = "100", .fongrupo = " 01"}, false},
        {"posting type 3", {.credito = "100", .ie = 3}, false},
        {"posting type 4", {.credito = "100", .ie = 4}, true},
        {"posting type 32", {.credito = "100", .ie = 32}, true},
        {"posting type 33", {.credito = "100", .ie = 33}, false},
        {"on the period end", {.credito = "100", .data = {2024, 3, 31}}, true},
        {"after the period end", {.credito = "100", .data = {2024, 4, 1}}, false},
        {"another control account", {.credito = "100", .balco = "899110100"}, false},
        {"any account under 8991102", {.credito = "100", .balco = "89911029"}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        receita("400");
        repasse(c.repasse);
        // Index 1 is the transfers row; the revenue of 400 is the same in every case.
        EXPECT_EQ(linhas(gerar())[1].valor, c.conta ? "100,00" : "0,00");
    }
}

TEST_F(Quadro7, RevenueIsQuadro1TotalOfTheSamePrintAndOneSumIsAdded) {
    // The net total is 800 000 + 200 000.40 - 0.40 = 1 000 000.00, so the 250 000 transferred is
    // exactly 25 %.
    receita("800000");
    // A transfer revenue and a deduction: row 50 is the net total of both sections' parts.
    for (const char* valores :
         {"'621200000', '17215001', 0, 200000.40", "'621390000', '11120111', 0.40, 0"})
        con.executar(std::string("INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, "
                                 "UG) VALUES (") +
                     valores + ", '2024-03-01', 10, 1)");
    repasse({.credito = "250000"});
    // X is a marker: had the print recalculated the numeric codes, the final check would find
    // another value.
    con.executar("INSERT INTO RECTAB (CODRE, CODRENUMERO, NOMRE) VALUES ('1', 'X', 'Impostos')");

    ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}));
    // Computed before the query count is taken, so Quadro 1's own queries are not charged to
    // GeraQuadro.
    const TabelaLinhas& q1 = TEnsinoQ1::Linhas(ctx);
    const auto antes = ctx.razao().consultas();
    TabelaLinhas t("cdsQ8");
    TEnsinoQ8::GeraQuadro(ctx, t);
    // The one extra query is the sum of the transfers; the revenue must come from the Quadro 1
    // already held by the context.
    EXPECT_EQ(ctx.razao().consultas(), antes + 1);
    auto total = q1.localizar({{"SEQ", kSeqTotalReceitas}});
    ASSERT_TRUE(total);
    EXPECT_EQ(q1.real(*total, "ACUMULADO"), 1000000.0);
    EXPECT_EQ(linhas(t), quadro("1.000.000,00", "250.000,00", "25,00 %", true));
    EXPECT_TRUE(t.indice().empty());

    // Through the catalogue the print does not rewrite the revenue catalogue's numeric codes.
    auto calculado = framework::calcularQuadro(con, definicaoQuadro7(), ctx.periodo());
    EXPECT_EQ(linhas(calculado.tabela("cdsQ8")), linhas(t));
    auto tr = con.iniciar();
    db::Comando c(tr, "SELECT CODRENUMERO FROM RECTAB");
    c.executar();
    ASSERT_TRUE(c.proxima());
    EXPECT_EQ(c.texto(0), "X");
}

TEST_F(Quadro7, RunningTwiceOnTheSameTableKeepsOneDefinition) {
    receita("100");
    TabelaLinhas t("cdsQ8");
    for (int i = 0; i < 2; ++i) {
        t.esvaziar();
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}));
        TEnsinoQ8::GeraQuadro(ctx, t);
    }
    // Four fields after two passes, not eight: the second run must not define them again.
    EXPECT_EQ(t.campos().size(), 4u);
    EXPECT_EQ(linhas(t), quadro("100,00", "0,00", "0,00 %", false));
}

// The mask uses English separators but the text comes out with a point for thousands and a comma
// for decimals. The percent mask does not multiply by 100, and -0.004 rounds to zero without
// keeping its minus sign.
TEST(Quadro7Formato, MoneyFormattingOfTheTextColumn) {
    EXPECT_EQ(formatarMoeda(1234567.8, "#,##0.00"), "1.234.567,80");
    EXPECT_EQ(formatarMoeda(27.456, "0.00 %"), "27,46 %");
    EXPECT_EQ(formatarMoeda(-0.004, "#,##0.00"), "0,00");
    EXPECT_EQ(formatarMoeda(0, "0.00 %"), "0,00 %");
}

}  // namespace
}  // namespace ensino::quadros
