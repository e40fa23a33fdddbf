#include "quadros/quadro6/quadro6.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "demo/esquema.h"
#include "framework/calculo/arredonda.h"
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
    std::string fongrupo = "01", subfuncao = "361", catec = "3.3.90.39.00";
    std::string vingrupo = "220", vincodigo = "000", funcao = "12";
};

// A field of the first row with `ordem`; nullopt for Null.
std::optional<double> valor(const TabelaLinhas& t, int ordem, const char* campo) {
    const auto pos = t.localizar({{"ORDEM", ordem}});
    EXPECT_TRUE(pos) << t.nome() << " sem ORDEM " << ordem;
    return pos ? t.real(*pos, campo) : std::nullopt;
}

constexpr const char* kExecucao[] = {"EMPENHADO", "LIQUIDADO", "PAGO"};

class Quadro6 : public ::testing::Test {
  protected:
    void SetUp() override { novoBanco(); }
    // A fresh ledger for the next case of a table.
    void novoBanco() {
        con = teste::criarBanco(pasta / ("q6-" + std::to_string(++bancos) + ".fdb"));
        demo::criarEsquema(con);
    }

    void lancar(const Lancamento& l) { teste::lancar(con, l); }
    // A tax revenue of Quadro 1: updated forecast (debit) and amount collected (credit).
    void receita(const std::string& codre, const std::string& previsto,
                 const std::string& arrecadado) {
        lancar({"521100000", codre, previsto, "0"});
        lancar({"621200000", codre, "0", arrecadado});
    }
    // The FUNDEB withholding of a federal transfer (a debit lowers the collection).
    void retido(const std::string& v) { lancar({"621310100", "17115101", v, "0"}); }
    // FUNDEB transfers received (Quadro 2's block 3).
    void fundebRecebido(const std::string& v) {
        lancar({"621200000", "17515001", "0", v, "02", "261", "000"});
    }
    // Income from financial applications (Quadro 2's block 2).
    void rendimento(const std::string& codre, const std::string& fon, const std::string& vin,
                    const std::string& v) {
        lancar({"621200000", codre, "0", v, fon, vin, "001"});
    }
    void despesa(const Despesa& d, const std::string& v) {
        Lancamento l{"522110100", "",          v,       "0",      d.fongrupo,
                     d.vingrupo,  d.vincodigo, d.catec, d.funcao, d.subfuncao};
        lancar(l);  // appropriation
        l.balco = "622130400";
        l.debito = "0";
        l.credito = v;
        lancar(l);  // committed, liquidated and paid
    }
    // FUNDEB staff of basic education: Quadro 5's table C row 1.
    void despesaFundeb(const std::string& v) {
        despesa({"02", "361", "3.1.90.11.00", "261", "000"}, v);
    }

    TEnsinoQ6::Resultado gerar(int divisor = 1) {
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}, divisor));
        return TEnsinoQ6::Linhas(ctx);
    }

    teste::PastaTemporaria pasta;
    db::Conexao con;
    int bancos = 0;
};

TEST_F(Quadro6, WithoutMovementEveryTableKeepsItsRowsWithZerosAndNullPercentages) {
    lancar({"111110100", "", "10", "0"});  // a posting no Quadro reads
    const auto q = gerar();

    std::vector<std::tuple<int, std::string, std::string, double, double>> a;
    for (std::size_t p : q.A.ordem())
        a.emplace_back(*q.A.inteiro(p, "ORDEM"), *q.A.texto(p, "SUBGRUPO"), *q.A.texto(p, "TITULO"),
                       *q.A.real(p, "VALOR1"), *q.A.real(p, "VALOR2"));
    EXPECT_EQ(a, (decltype(a){{1, "RECEITAS", "Próprios", 0, 0},
                              {2, "RECEITAS", "Transferências da União", 0, 0},
                              {2, "RECEITAS", "Transferências do Estado", 0, 0},
                              {2, "RETENÇÃO", "Retenções ao FUNDEB", 0, 0}}));
    ASSERT_EQ(q.B.tamanho(), 1u);
    EXPECT_EQ(q.B.texto(0, "GRUPO"), "APLICAÇÃO MÍNIMA CONSTITUCIONAL");
    EXPECT_EQ(q.B.real(0, "VALOR1"), 0.0);
    EXPECT_EQ(q.B.real(0, "VALOR2"), 0.0);

    // Insertion order is the order: ORDEM neither ascending nor unique across groups.
    std::vector<std::tuple<int, std::string, std::string, std::string>> c;
    for (std::size_t p : q.C.ordem()) {
        c.emplace_back(*q.C.inteiro(p, "ORDEM"), *q.C.texto(p, "GRUPO"), *q.C.texto(p, "SUBGRUPO"),
                       *q.C.texto(p, "TITULO"));
        EXPECT_EQ(q.C.inteiro(p, "QUADRO"), 6);
        const bool comDotacao = p < 3;
        EXPECT_EQ(q.C.real(p, "DOTACAO"), comDotacao ? std::optional(0.0) : std::nullopt) << p;
        EXPECT_TRUE(q.C.nulo(p, "DOTACAO_PER")) << p;
        for (const char* campo : kExecucao) {
            EXPECT_EQ(q.C.real(p, campo), 0.0) << p << campo;
            EXPECT_TRUE(q.C.nulo(p, std::string(campo) + "_PER")) << p << campo;
        }
    }
    const std::string tot = "DESPESAS TOTAIS", ded = "DEDUÇÕES", liq = "DESPESAS LÍQUIDAS",
                      ganhos = "(-) Ganhos de Aplicações Financeiras",
                      fundeb = "FUNDEB RETIDO E NÃO APLICADO NO RETORNO";
    EXPECT_EQ(c, (decltype(c){{2, tot, "TOTAL", "EDUCAÇÃO INFANTIL"},
                              {1, tot, "TOTAL", "ENSINO FUNDAMENTAL"},
                              {3, tot, "TOTAL", "RETENÇÃO AO FUNDEB"},
                              {20, ded, "ENSINO INFANTIL", ganhos},
                              {10, ded, "ENSINO FUNDAMENTAL", ganhos},
                              {25, ded, fundeb, fundeb},
                              {31, liq, "TOTAL", "EDUCAÇÃO INFANTIL"},
                              {30, liq, "TOTAL", "ENSINO FUNDAMENTAL"},
                              {32, liq, "TOTAL", "RETENÇÃO AO FUNDEB"}}));
}

// Collected 1 000.00 (own 600, Union 300, State 100) less a retention of 200.00: the minimum
// is 250.00; the retention counts 200.00, fundamental education the rest.
TEST_F(Quadro6, TheMinimumMetExactlyAndMissedByACent) {
    for (const auto& [fundamental, aplicado] :
         {std::pair{"50.00", 250.00}, std::pair{"49.99", 249.99}}) {
        SCOPED_TRACE(fundamental);
        novoBanco();
        receita("11120111", "1200", "600");  // IPTU
        receita("17115101", "500", "300");   // FPM
        receita("17215001", "300", "100");   // ICMS
        retido("200");
        despesa({}, fundamental);
        const auto q = gerar();

        EXPECT_EQ(valor(q.A, 1, "VALOR2"), 600.0);
        const auto ret = q.A.localizar({{"TITULO", std::string("Retenções ao FUNDEB")}});
        ASSERT_TRUE(ret);
        EXPECT_EQ(q.A.real(*ret, "VALOR2"), -200.0);  // Quadro 1's sign
        EXPECT_EQ(q.A.real(*ret, "VALOR1"), 0.0);
        EXPECT_EQ(q.receitas.vReceitaImpostosPrev, 2000.0);
        EXPECT_EQ(q.receitas.vReceitaImpostosArrec, 1000.0);
        EXPECT_EQ(q.B.real(0, "VALOR1"), 500.0);
        EXPECT_EQ(q.B.real(0, "VALOR2"), 250.0);

        EXPECT_EQ(valor(q.C, kQ6CRetencao, "EMPENHADO"), 200.0);  // absolute
        EXPECT_EQ(valor(q.C, kQ6CRetencao, "EMPENHADO_PER"), 20.0);
        // Nothing came back from FUNDEB and nothing was spent with it: no FUNDEB row amount.
        EXPECT_EQ(valor(q.C, kQ6CFundebNaoAplicado, "EMPENHADO"), 0.0);
        double total = 0;
        for (int ordem : {kQ6CLiquidoInfantil, kQ6CLiquidoFundamental, kQ6CLiquidoRetencao})
            total += *valor(q.C, ordem, "EMPENHADO");
        EXPECT_DOUBLE_EQ(total, aplicado);
        EXPECT_EQ(total + 1e-9 >= *q.B.real(0, "VALOR2"), aplicado == 250.00);
        // The share is rounded once: 49.99 of 1 000.00 prints 5.00 %.
        EXPECT_EQ(valor(q.C, kQ6CLiquidoFundamental, "EMPENHADO_PER"), 5.0);
        EXPECT_EQ(valor(q.C, kQ6CFundamental, "DOTACAO_PER"),
                  framework::Arredonda(2, std::stod(fundamental) / 2000 * 100));
    }
}

// Row 25: with a gain the retention is what had to be applied, otherwise what came back; the
// FUNDEB expenses committed (Quadro 5's table C row 1) lower it down to 0.
TEST_F(Quadro6, FundebRetainedAndNotAppliedFollowsTheGainOrLossOfFundeb) {
    struct Caso {
        const char *recebido, *retido, *aplicado;
        double naoAplicado;
    };
    const Caso casos[] = {
        {"5000", "4000", "3500", 500.0},   // gain: retained − applied
        {"5000", "4000", "4200", 0.0},     // gain, applied above the retention
        {"3000", "4000", "2000", 1000.0},  // loss: received − applied
        {"4000", "4000", "3000", 1000.0},  // a gain of exactly 0.00 is a loss
        {"3000", "4000", "3000", 0.0},     // loss, all that came back applied
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.recebido) + "/" + caso.retido + "/" + caso.aplicado);
        novoBanco();
        receita("17115101", "20000", "20000");
        retido(caso.retido);
        fundebRecebido(caso.recebido);
        despesaFundeb(caso.aplicado);
        const auto q = gerar();
        for (const char* campo : kExecucao)
            EXPECT_EQ(valor(q.C, kQ6CFundebNaoAplicado, campo), caso.naoAplicado) << campo;
        EXPECT_EQ(valor(q.C, kQ6CFundebNaoAplicado, "DOTACAO"), std::nullopt);
        EXPECT_EQ(valor(q.C, kQ6CFundebNaoAplicado, "EMPENHADO_PER"),
                  framework::Arredonda(2, caso.naoAplicado / 20000 * 100));
        const double retencao = std::stod(caso.retido);
        EXPECT_EQ(valor(q.C, kQ6CLiquidoRetencao, "PAGO"), retencao - caso.naoAplicado);
        // FUNDEB's own expenses are not own resources.
        EXPECT_EQ(valor(q.C, kQ6CFundamental, "EMPENHADO"), 0.0);
    }
}

// Each condition beside its near misses, amounts in powers of two so that a sum names the rows
// it took.
TEST_F(Quadro6, ExpenseConditionsOfEarlyChildhoodAndFundamentalEducation) {
    receita("11120111", "1000", "1000");
    struct Caso {
        Despesa d;
        const char* valor;
        bool infantil, fundamental;  // in the execution of each row
    };
    const Caso casos[] = {
        {{"01", "361", "3.3.90.39.00", "220", "000"}, "1", false, true},
        {{"01", "365", "3.3.90.39.00", "210", "000"}, "2", true, false},
        // Two categories more are left out of early-childhood education only.
        {{"01", "366", "3.3.90.59.00", "200", "000"}, "4", false, true},
        {{"01", "365", "3.3.90.59.00", "210", "000"}, "8", false, false},
        {{"02", "361", "3.3.90.39.00", "220", "000"}, "16", false, false},  // not own resources
        {{"03", "367", "3.3.90.39.00", "241", "010"}, "32", false, false},  // 241 needs code 00x
        {{"04", "367", "3.3.90.39.00", "241", "000"}, "64", true, false},
        {{"01", "361", "3.1.90.01.00", "220", "000"}, "128", false, false},  // inactive staff
        {{"01", "361", "3.3.91.39.44", "221", "002"}, "256", false, true},   // consortium
        {{"01", "361", "3.3.91.39.00", "220", "000"}, "512", false, false},  // modality 91
        {{"01", "361", "3.3.71.39.00", "220", "000"}, "1024", false, false},
        {{"01", "361", "3.3.90.39.41", "220", "000"}, "2048", false, false},  // excluded code
        {{"01", "122", "3.3.90.39.00", "312", "000"}, "4096", true, false},
        {{"01", "361", "3.3.90.39.00", "220", "000", "10"}, "8192", false, false},  // function
        {{"01", "366", "3.3.90.39.00", "210", "000"}, "16384", true, false},
        {{"01", "361", "3.3.90.39.00", "211", "000"}, "32768", false, false},
    };
    double infantil = 0, fundamental = 0;
    for (const auto& c : casos) {
        despesa(c.d, c.valor);
        if (c.infantil) infantil += std::stod(c.valor);
        if (c.fundamental) fundamental += std::stod(c.valor);
    }
    const auto q = gerar();
    for (const char* campo : kExecucao) {
        EXPECT_EQ(valor(q.C, kQ6CInfantil, campo), infantil) << campo;
        EXPECT_EQ(valor(q.C, kQ6CFundamental, campo), fundamental) << campo;
    }
    // Appropriation: own resources, function 12, the sub-functions of each level, no inactive
    // staff, the admitted modalities; no condition on the application group.
    EXPECT_EQ(valor(q.C, kQ6CInfantil, "DOTACAO"), 2.0 + 8 + 32 + 64 + 4096);
    EXPECT_EQ(valor(q.C, kQ6CFundamental, "DOTACAO"), 1.0 + 4 + 256 + 2048 + 16384 + 32768);
}

// The gains of own resources' applications lower each level; every other source, group or
// revenue is left out.
TEST_F(Quadro6, GainsOfFinancialApplicationsAreDeducted) {
    receita("11120111", "1000", "1000");
    despesa({"01", "365", "3.3.90.39.00", "210", "000"}, "300");
    despesa({"01", "361", "3.3.90.39.00", "220", "000"}, "400");
    rendimento("13210011", "01", "211", "10");
    rendimento("13210021", "01", "241", "20");
    rendimento("13210011", "01", "221", "40");
    rendimento("13210011", "02", "221", "80");   // not own resources
    rendimento("13210011", "01", "220", "160");  // not a yields group
    rendimento("13220011", "01", "221", "320");  // not income from applications
    const auto q = gerar();
    for (const char* campo : kExecucao) {
        EXPECT_EQ(valor(q.C, kQ6CGanhosInfantil, campo), 30.0) << campo;
        EXPECT_EQ(valor(q.C, kQ6CGanhosFundamental, campo), 40.0) << campo;
        EXPECT_EQ(valor(q.C, kQ6CLiquidoInfantil, campo), 270.0) << campo;
        EXPECT_EQ(valor(q.C, kQ6CLiquidoFundamental, campo), 360.0) << campo;
    }
    EXPECT_EQ(valor(q.C, kQ6CGanhosInfantil, "EMPENHADO_PER"), 3.0);
    EXPECT_EQ(valor(q.C, kQ6CLiquidoFundamental, "PAGO_PER"), 36.0);
    EXPECT_EQ(valor(q.C, kQ6CGanhosInfantil, "DOTACAO"), std::nullopt);
    EXPECT_EQ(valor(q.C, kQ6CLiquidoInfantil, "DOTACAO"), std::nullopt);
}

TEST_F(Quadro6, ThousandsAndABaseOfSummedNoiseGiveNoPercentage) {
    receita("11120111", "2469135.78", "1234567.89");
    despesa({}, "308641.97");
    const auto q = gerar(1000);
    EXPECT_EQ(valor(q.A, 1, "VALOR2"), 1234.57);
    EXPECT_EQ(q.B.real(0, "VALOR2"), framework::Arredonda(2, 1234.57 * 25 / 100));
    EXPECT_EQ(valor(q.C, kQ6CFundamental, "EMPENHADO"), 308.64);
    EXPECT_EQ(valor(q.C, kQ6CFundamental, "EMPENHADO_PER"),
              framework::Arredonda(2, 308.64 / 1234.57 * 100));

    // Revenues that cancel to a few cents' noise: no share.
    novoBanco();
    receita("11120111", "0.1", "0.1");
    receita("17115101", "0.2", "0.2");
    receita("17215001", "-0.3", "-0.3");
    despesa({}, "5");
    const auto r = gerar();
    EXPECT_NE(r.receitas.vReceitaImpostosArrec, 0.0);
    EXPECT_EQ(valor(r.C, kQ6CFundamental, "EMPENHADO"), 5.0);
    EXPECT_EQ(valor(r.C, kQ6CFundamental, "EMPENHADO_PER"), std::nullopt);
    EXPECT_EQ(valor(r.C, kQ6CFundamental, "DOTACAO_PER"), std::nullopt);
}

}  // namespace
}  // namespace ensino::quadros
