// The indicators' verdicts: amounts compared in cents, at the boundaries of each minimum, and
// the page saying so where the Quadro's rounded percentage or own verdict reads otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quadros/indicadores/indicadores.h"
#include "quadros/quadro7/quadro7.h"

namespace ensino::quadros {
namespace {

using framework::Campo;
using framework::QuadroCalculado;
using framework::TabelaLinhas;

TEST(Indicadores, VereditoEmCentavosNosLimites) {
    struct Caso {
        int64_t valor, base;
        int percentual;
        bool atingido;
        int64_t falta, minimo;
    };
    const Caso casos[] = {
        // exactly the minimum; a cent below
        {25'000'000, 100'000'000, 25, true, 0, 25'000'000},
        {24'999'999, 100'000'000, 25, false, 1, 25'000'000},
        // a minimum with a fraction of a cent is rounded up: 250.000,0025 needs 250.000,01
        {25'000'001, 100'000'001, 25, true, 0, 25'000'001},
        {25'000'000, 100'000'001, 25, false, 1, 25'000'001},
        {70'000, 100'000, 70, true, 0, 70'000},
        {69'999, 100'000, 70, false, 1, 70'000},
        {90'000, 100'000, 90, true, 0, 90'000},
        {89'999, 100'000, 90, false, 1, 90'000},
        {1'500, 10'000, 15, true, 0, 1'500},
        {1'499, 10'000, 15, false, 1, 1'500},
        {5'000, 10'001, 50, false, 1, 5'001},
        // nothing to apply: nothing missing
        {0, 0, 25, true, 0, 0},
        {0, -500, 25, true, 0, 0},
        // a negative amount applied misses the whole minimum and its own deficit
        {-100, 10'000, 25, false, 2'600, 2'500},
    };
    for (const auto& c : casos) {
        const Veredito v = avaliarMinimo(c.valor, c.base, c.percentual);
        EXPECT_EQ(v.atingido, c.atingido) << c.valor << " de " << c.base;
        EXPECT_EQ(v.falta, c.falta) << c.valor << " de " << c.base;
        EXPECT_EQ(v.minimo, c.minimo) << c.valor << " de " << c.base;
    }
}

// Quadro 1's total revenue and Quadro 6's net rows, as the print stores them.
std::vector<QuadroCalculado> quadros(double receita, std::vector<double> liquidos) {
    TabelaLinhas q1("cdsQ1");
    q1.prepararCampos({Campo::inteiro("SEQ"), Campo::real("ACUMULADO")});
    for (auto [seq, v] : {std::pair{2, 1.0}, {50, receita}}) {
        auto l = q1.acrescentar();
        q1.escrever(l, "SEQ", seq);
        q1.escrever(l, "ACUMULADO", v);
    }
    TabelaLinhas q6("cdsQ6C");
    q6.prepararCampos({Campo::inteiro("ORDEM"), Campo::real("LIQUIDADO")});
    int ordem = 30;
    for (double v : liquidos) {
        auto l = q6.acrescentar();
        q6.escrever(l, "ORDEM", ordem++);
        q6.escrever(l, "LIQUIDADO", v);
    }
    // A total row of the same table that is not applied money.
    auto l = q6.acrescentar();
    q6.escrever(l, "ORDEM", 1);
    q6.escrever(l, "LIQUIDADO", 1e9);
    return {QuadroCalculado{"1", {}, {q1}}, QuadroCalculado{"6", {}, {q6}}};
}

TEST(Indicadores, RecursosPropriosSomaAsLinhasLiquidasContraAReceita) {
    // 249.999,99 of 1.000.000,00 prints 25,00 % and misses by a cent.
    auto r = calcularIndicadores(quadros(1'000'000.00, {100'000.00, 99'999.99, 50'000.00}));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].codigo, "recursosProprios25");
    EXPECT_DOUBLE_EQ(r[0].valor, 249'999.99);
    EXPECT_DOUBLE_EQ(r[0].base, 1'000'000.00);
    EXPECT_DOUBLE_EQ(r[0].minimo, 250'000.00);
    EXPECT_FALSE(r[0].atingido);
    EXPECT_DOUBLE_EQ(r[0].falta, 0.01);
    EXPECT_DOUBLE_EQ(*r[0].percentual, 25.00);
    EXPECT_NE(r[0].observacao.find("(25,00 %) alcança o mínimo, mas o valor não: faltam R$ 0,01"),
              std::string::npos)
        << r[0].observacao;

    r = calcularIndicadores(quadros(1'000'000.00, {100'000.00, 100'000.00, 50'000.00}));
    EXPECT_TRUE(r[0].atingido);
    EXPECT_EQ(r[0].falta, 0);
    EXPECT_EQ(r[0].observacao, "");
}

TEST(Indicadores, RepasseDecendialDizOndeOQuadroArredondaOVeredito) {
    // Quadro 7 prints its amounts as text and judges the rounded percentage.
    TabelaLinhas t("cdsQ8");
    t.prepararCampos(
        {Campo::inteiro("SEQ"), Campo::texto("TITULO", 255), Campo::texto("VALOR", 25)});
    const std::vector<std::tuple<int, std::string, std::string>> linhas{
        {1, "Valor da Receita Arrecadada", "1.000.000,00"},
        {2, "VALOR DOS REPASSES", "249.999,99"},
        {3, "PERCENTUAL DE REPASSE", "25,00 %"},
        {3, kQ8Atendeu, ""}};
    for (const auto& [seq, titulo, valor] : linhas) {
        auto l = t.acrescentar();
        t.escrever(l, "SEQ", seq);
        t.escrever(l, "TITULO", titulo);
        if (!valor.empty()) t.escrever(l, "VALOR", valor);
    }
    const auto r = calcularIndicadores({QuadroCalculado{"7", {}, {t}}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].codigo, "repasseDecendial25");
    EXPECT_DOUBLE_EQ(r[0].valor, 249'999.99);
    EXPECT_DOUBLE_EQ(r[0].base, 1'000'000.00);
    EXPECT_FALSE(r[0].atingido);
    EXPECT_DOUBLE_EQ(r[0].falta, 0.01);
    EXPECT_EQ(r[0].observacao,
              "O Quadro 7 imprime \"REPASSE ATENDEU O INDICE DE 25%\"; pelos valores, faltam "
              "R$ 0,01.");
}

}  // namespace
}  // namespace ensino::quadros
