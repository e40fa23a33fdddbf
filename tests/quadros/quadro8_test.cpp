/*
 * Checks the tables that TEnsinoQ9::Linhas gives for Quadro 8: A with the revenue bases and their
 * minimums, B with the amounts applied and their percentages. A test posts entries into a database
 * of its own through the fixture's helpers, generates the tables for the first quarter of 2024 and
 * compares rows in the order of ordem(). Postings must come before the generation, which reads
 * them from the ledger. One test sets table B beside a separate run of TEnsinoQ51; the last calls
 * TEnsinoQ7::GeraQuadro directly to see how revenue and expense come to share rows.
 */
#include "quadros/quadro8/quadro8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "demo/esquema.h"
#include "framework/calculo/contexto.h"
#include "quadros/quadro51/quadro51.h"
#include "quadros/quadro8/recursos_vinculados.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/razao_composto.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;

using Lancamento = teste::LancamentoComposto;

// Table A as (SEQ, VALOR) pairs, Null as "-".
std::vector<std::pair<int, std::string>> valores(const TabelaLinhas& a) {
    // A vector of pairs rather than a map, because SEQ repeats (21 stands on two rows) and the
    // order of the rows is part of what is compared. SEQ is dereferenced unchecked, so it must be
    // filled in on the rows read.
    std::vector<std::pair<int, std::string>> r;
    for (std::size_t p : a.ordem())
        r.emplace_back(*a.inteiro(p, "SEQ"), a.texto(p, "VALOR").value_or("-"));
    return r;
}

// Column names of table B, amounts here and percentages below, in matching order, for the loops
// that apply one check to three columns.
constexpr const char* kValores[] = {"EMPENHADO", "LIQUIDADO", "PAGO"};
constexpr const char* kPercentuais[] = {"EMPENHADO_PER", "LIQUIDADO_PER", "PAGO_PER"};

// GoogleTest builds a new fixture object for each test, so postings of one test never reach the
// figures of another.
class Quadro8 : public ::testing::Test {
  protected:
    // The schema has to exist before the first lancar, which writes to its ledger.
    void SetUp() override {
        con = teste::criarBanco(pasta / "q8.fdb");
        demo::criarEsquema(con);
    }

    void lancar(const Lancamento& l) { teste::lancar(con, l); }
    // A tax revenue of Quadro 1: forecast and collected.
    void imposto(const std::string& codre, const std::string& v) {
        // The forecast goes to the debit side of a 5211 account and the collection to the credit
        // side of a 6212 account. Both carry the same amount, so forecast and collected agree for
        // the tax.
        lancar({"521100000", codre, v, "0"});
        lancar({"621200000", codre, "0", v});
    }
    // A revenue of Quadro 2, collected (credit) or refunded (debit).
    void arrecadado(const std::string& codre, const std::string& v, const std::string& fon,
                    const std::string& vin, const std::string& cod) {
        // fon, vin and cod place the revenue in its resource group; the same three values on an
        // expense tie that expense to this revenue.
        lancar({"621200000", codre, "0", v, fon, vin, cod});
    }
    void estornado(const std::string& codre, const std::string& v, const std::string& fon,
                   const std::string& vin, const std::string& cod) {
        // Same account as arrecadado with the amount on the other side, so a refund reduces the
        // collected net: 100 in and 400 back leave -300.
        lancar({"621200000", codre, v, "0", fon, vin, cod});
    }
    // An expense of Quadro 3 appropriated, committed, liquidated and paid in full.
    void despesa(const std::string& fon, const std::string& vin, const std::string& cod,
                 const std::string& catec, const std::string& v) {
        // One record serves both postings: first the appropriation as a debit, then, with the
        // account and the sides changed, the execution as a credit. The single credit on 622130400
        // is enough for the amount to count as committed, liquidated and paid alike.
        Lancamento l{"522110100", "", v, "0", fon, vin, cod, catec, "12", "361"};
        lancar(l);
        l.balco = "622130400";
        l.debito = "0";
        l.credito = v;
        lancar(l);
    }

    // The divisor is the unit of the values: 1 for reais, 1000 for thousands. The result leaves by
    // value, while the context ends with the call.
    TEnsinoQ9::Resultado gerar(int divisor = 1) {
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}, divisor));
        return TEnsinoQ9::Linhas(ctx);
    }

    // Declared before con so that it is destroyed after it: the connection closes while the folder
    // holding its database file still exists.
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

// Rows do not depend on movement. In table A the value rows show 0,00 and the rows that hold just
// text stay Null; in table B the amounts are 0 but the percentages are Null, since a zero base
// gives no share to express.
TEST_F(Quadro8, WithoutMovementEveryRowWithZerosAndNullPercentages) {
    lancar({"111110100", "", "10", "0"});  // a posting no Quadro reads
    const auto q = gerar();

    // Group and title are compared along with the value, so a change to a caption, a SEQ or the
    // row order in the Quadro has to be repeated here, letter for letter.
    std::vector<std::tuple<int, std::string, std::string, std::string>> a;
    for (std::size_t p : q.A.ordem()) {
        EXPECT_EQ(q.A.inteiro(p, "QUADRO"), 0);
        a.emplace_back(*q.A.inteiro(p, "SEQ"), *q.A.texto(p, "GRUPO"), *q.A.texto(p, "TITULO"),
                       q.A.texto(p, "VALOR").value_or("-"));
    }
    const std::string imp = "RECEITAS DE IMPOSTOS", cf = "CONSTITUIÇÃO FEDERAL", fb = "FUNDEB",
                      lei = "LEI Nº 14.113, DE 25/12/2020", ff = "FUNDEF",
                      lei96 = "LEI Nº 9424, de 24/12/96", vin = "RECURSOS VINCULADOS", z = "0,00";
    EXPECT_EQ(
        a,
        (decltype(a){
            {1, imp, "Impostos Próprios", z},
            {2, imp, "Transferências Constitucionais", z},
            {3, imp, "Total da Receita de Impostos", z},
            {4, cf, "Aplicação mímima de 25% das Receitas de", z},
            {5, cf, "Impostos, conforme atigo 212", "-"},
            {10, fb, "Impostos e Transf. de Impostos - Principal (I)", z},
            {11, fb, "Impostos e Transf. de Impostos - Rend. Aplic. Financ. (II)", z},
            {12, fb, "Complementação União - VAAF - Principal (III)", z},
            {13, fb, "Compl. União - VAAF - Rend. Aplic. Financ. (IV)", z},
            {14, fb, "Complementação União - VAAT - Principal (V)", z},
            {15, fb, "Compl. União - VAAT - Rend. Aplic. Financ. (VI)", z},
            {16, fb, "Complementação União - VAAR - Principal (VII)", z},
            {17, fb, "Compl. União - VAAR - Rend. Aplic. Financ. (VIII)", z},
            {18, fb, "Complementação União - ETI - Principal (IX)", z},
            {19, fb, "Compl. União - ETI - Rend. Aplic. Financ. (X)", z},
            {20, fb, "Total do FUNDEB", z},
            {21, lei, "Magistério - art.26 - mínimo 70% (I+II+III+IV+V+VI+IX+X)", z},
            {21, lei, "Aplicação total - art.25, §3º - mínima de 90% (I+II+III+IV+V+VI+IX+X)", z},
            {30, ff, "Saldo de Exer.Anteriores", z},
            {31, ff, "Aplicações Financeiras", z},
            {32, ff, "Total do FUNDEF", z},
            {40, lei96, "Magistério - mínimo de 60%", z},
            {41, lei96, "Total - 100% dos recursos", z},
            {50, vin, "Recebidos no Exercício", z},
            {51, vin, "Saldo de Exer.Anteriores", z},
            {52, vin, "Total de Rec.Vinculados", z},
            {53, vin, "APLICAÇÃO TOTAL DE 100% Eventual saldo não aplicado", "-"},
            {54, vin, "deverá ser aplicado no exercício seguinte", "-"},
        }));

    // ORDEM 3 belongs to two rows, VAAR and OUTRAS, so ORDEM alone does not identify a row of this
    // table; their sequence is checked too.
    std::vector<std::tuple<int, std::string, std::string>> b;
    for (std::size_t p : q.B.ordem()) {
        b.emplace_back(*q.B.inteiro(p, "ORDEM"), *q.B.texto(p, "GRUPO"), *q.B.texto(p, "TITULO"));
        EXPECT_EQ(q.B.inteiro(p, "QUADRO"), 2);
        for (const char* c : kValores) EXPECT_EQ(q.B.real(p, c), 0.0) << p << c;
        for (const char* c : kPercentuais) EXPECT_TRUE(q.B.nulo(p, c)) << p << c;
    }
    const std::string rp = "Recursos Próprios - Ed. Básica", fa = "FUNDEF EXERC.ANTERIORES";
    EXPECT_EQ(b, (decltype(b){{1, rp, rp},
                              {2, fb, "PROFISSIONAIS EDUCAÇÃO BÁSICA* - exceto VAAR (mín. 70%)"},
                              {3, fb, "PROFISSIONAIS EDUCAÇÃO BÁSICA* - VAAR"},
                              {3, fb, "OUTRAS"},
                              {4, fb, "TOTAL (mín. 90%)**"},
                              {5, fa, "Magistério"},
                              {6, fa, "Total"}}));
}

// The minimums from their bases: 25 % of the tax revenue, 70 % and 90 % of FUNDEB without the
// VAAR receipts (which count in its total), the linked resources without their sign.
TEST_F(Quadro8, MinimumsAndTotalsFromTheirBasesInEitherUnit) {
    // 25 % of this 10,000,000.00 gives the 2,500,000.00 expected in SEQ 4.
    imposto("11120111", "10000000.00");                    // IPTU
    arrecadado("17515001", "900", "02", "261", "000");     // I
    arrecadado("13210011", "40", "02", "261", "000");      // II
    arrecadado("17155001", "300", "05", "272", "002");     // V
    arrecadado("13210011", "25", "05", "263", "002");      // VI
    arrecadado("17155201", "200.01", "05", "261", "003");  // VII, VAAR
    // A linked transfer refunded beyond what came in: -300.00 collected.
    arrecadado("17145001", "100", "05", "220", "000");
    // Collected net is 100 - 400 = -300.00, and the row of linked resources must show 300,00.
    estornado("17145001", "400", "05", "220", "000");

    // The FUNDEB total is 900 + 40 + 300 + 25 + 200.01 = 1,465.01. Without the 200.01 of VAAR the
    // base of the minimums is 1,265.00, so 70 % gives 885.50 and 90 % gives 1,138.50. These are
    // the two rows numbered 21.
    const auto unidade = gerar();
    EXPECT_EQ(valores(unidade.A), (std::vector<std::pair<int, std::string>>{{1, "10.000.000,00"},
                                                                            {2, "0,00"},
                                                                            {3, "10.000.000,00"},
                                                                            {4, "2.500.000,00"},
                                                                            {5, "-"},
                                                                            {10, "900,00"},
                                                                            {11, "40,00"},
                                                                            {12, "0,00"},
                                                                            {13, "0,00"},
                                                                            {14, "300,00"},
                                                                            {15, "25,00"},
                                                                            {16, "200,01"},
                                                                            {17, "0,00"},
                                                                            {18, "0,00"},
                                                                            {19, "0,00"},
                                                                            {20, "1.465,01"},
                                                                            {21, "885,50"},
                                                                            {21, "1.138,50"},
                                                                            {30, "0,00"},
                                                                            {31, "0,00"},
                                                                            {32, "0,00"},
                                                                            {40, "0,00"},
                                                                            {41, "0,00"},
                                                                            {50, "300,00"},
                                                                            {51, "0,00"},
                                                                            {52, "300,00"},
                                                                            {53, "-"},
                                                                            {54, "-"}}));

    // In thousands every value comes divided by its Quadro; the summary divides nothing.
    const auto milhares = gerar(1000);
    // Indexes are row positions, not SEQ: 0 is SEQ 1, 3 is SEQ 4, 15 is SEQ 20 (the FUNDEB total)
    // and 23 is SEQ 50. A row added to table A shifts them.
    const auto v = valores(milhares.A);
    EXPECT_EQ(v[0].second, "10.000,00");
    EXPECT_EQ(v[3].second, "2.500,00");
    EXPECT_EQ(v[15].second, "1,47");  // 0.90 + 0.04 + 0.30 + 0.03 + 0.20: each source rounded
    EXPECT_EQ(v[23].second, "0,30");
}

// Table B: own resources add up Quadro 6's three net rows; the FUNDEF lines are Quadro 5.1's net
// rows (teaching staff, then the total), not Quadro 5's deductions.
TEST_F(Quadro8, ApplicationsComeFromTheNetRowsOfTheirQuadros) {
    // The base of the own-resources percentage: 2600 spent over 10,000 of tax revenue is the 26 %
    // checked at the end.
    imposto("11120111", "10000");
    despesa("01", "220", "000", "3.3.90.39.00", "2600");  // own resources
    // The FUNDEF balance carried into the exercise (up to 31 January, posting type up to 3).
    con.executar(
        "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, VINGRUPO, "
        "VINCODIGO, CDFUNCAO) VALUES ('892110000', '', 5000, 0, '2024-01-15', 1, 1, '02', '251', "
        "'000', '12')");
    despesa("02", "251", "000", "3.1.90.11.00", "1000");  // teaching staff
    despesa("02", "252", "000", "3.3.90.39.00", "500");   // other
    despesa("02", "251", "000", "3.1.90.01.00", "100");   // retired teaching staff: deducted
    const auto q = gerar();

    // A second context over the same database and period yields Quadro 5.1 on its own, so the
    // figures compared with do not pass through Quadro 8.
    ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}));
    const TabelaLinhas& q51 = TEnsinoQ51::Linhas(ctx).B;
    // Looks a row up by ORDEM and dereferences the result, so the row must exist. It suits orders
    // held by a single row, such as 1, 5 and 6 of table B, not the repeated 3.
    auto linha = [](const TabelaLinhas& t, int ordem) { return *t.localizar({{"ORDEM", ordem}}); };
    // Pairs a FUNDEF row of Quadro 8 with its source row in Quadro 5.1. The literal amounts keep
    // the comparison between the tables from passing when both are zero or Null.
    for (const auto& [ordem, origem, empenhado, percentual] :
         {std::tuple{5, kQ51LiquidoMagisterio, 1000.0, 20.0},
          std::tuple{6, kQ51LiquidoTotal, 1500.0, 30.0}}) {
        SCOPED_TRACE(ordem);
        const std::size_t l = linha(q.B, ordem), o = linha(q51, origem);
        EXPECT_EQ(q.B.real(l, "EMPENHADO"), empenhado);
        EXPECT_EQ(q.B.real(l, "EMPENHADO_PER"), percentual);
        for (const char* c : kValores) EXPECT_EQ(q.B.real(l, c), q51.real(o, c)) << c;
        for (const char* c : kPercentuais) EXPECT_EQ(q.B.real(l, c), q51.real(o, c)) << c;
    }
    const std::size_t proprios = linha(q.B, 1);
    EXPECT_EQ(q.B.real(proprios, "PAGO"), 2600.0);
    EXPECT_EQ(q.B.real(proprios, "PAGO_PER"), 26.0);
}

// An expense joins the first row with its key of FONGRUPO, VINGRUPO and VINCODIGO and is not
// spread or repeated over the others: of the two rows of 05/220/000, collected 300 and 200, the
// first takes the whole 120 and the second stays at 0.
TEST_F(Quadro8, LinkedResourcesMergeByResourceApplicationGroupAndCode) {
    arrecadado("17145001", "300", "05", "220", "000");
    arrecadado("17245101", "200", "05", "220", "000");   // same key, another revenue: its own row
    arrecadado("21125001", "50", "07", "203", "000");    // credit operation: another resource
    despesa("05", "220", "000", "3.3.90.39.00", "120");  // into the first row of its key
    despesa("02", "230", "001", "3.3.90.39.00", "80");   // spending without revenue: a new row
    despesa("01", "220", "000", "3.3.90.39.00", "70");   // own resources: left out
    despesa("02", "251", "000", "3.3.90.39.00", "60");   // FUNDEF group: not linked here

    ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}));
    // Declared outside the loop so that the second run meets the rows of the first: GeraQuadro has
    // to replace them, or the list would come out doubled.
    TabelaLinhas t("vinculados");
    for (int vez = 0; vez < 2; ++vez) {  // a second run on the same table gives the same rows
        TEnsinoQ7::GeraQuadro(ctx, t);
        std::vector<std::tuple<std::string, std::string, std::string, double, double, double>> r;
        for (std::size_t p : t.ordem()) {
            EXPECT_EQ(t.texto(p, "TITULO"), "APLICAÇÃO");
            EXPECT_EQ(t.real(p, "SALDO_ANT"), 0.0);
            // Liquidated is tied to committed here, which is why the tuple below leaves it out.
            EXPECT_EQ(t.real(p, "LIQUIDADO"), t.real(p, "EMPENHADO"));
            r.emplace_back(*t.texto(p, "FONGRUPO"), *t.texto(p, "VINGRUPO"),
                           *t.texto(p, "VINCODIGO"), *t.real(p, "ARRECADADO"),
                           *t.real(p, "EMPENHADO"), *t.real(p, "PAGO"));
        }
        EXPECT_EQ(r, (decltype(r){{"05", "220", "000", 300, 120, 120},
                                  {"05", "220", "000", 200, 0, 0},
                                  {"02", "230", "001", 0, 80, 80}}));
    }
}

}  // namespace
}  // namespace ensino::quadros
