// The Quadro 3 layout on a few rows: each block on pages of its own, the group sums above their
// lines, and the grey shade alternating from line to line across groups and pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/impressao/layout_comum.h"
#include "quadros/quadro3/relatorio_quadro3.h"
#include "report/motor.h"

namespace ensino::quadros {
namespace {

using report::Documento;
using report::ItemCaixa;
using report::ItemTexto;

// (block, sub-function, resource group, category, initial allocation); the other amounts follow.
struct Linha {
    int quadro;
    const char *subfuncao, *fongrupo, *catec;
    double inicial;
};

report::TabelaDados dados(const std::vector<Linha>& linhas) {
    report::TabelaDados t({"QUADRO", "TITULO", "FUNCAO", "SUBFUNCAO", "FUNCAONOME", "FONGRUPO",
                           "FONGRUPODESC", "VINGRUPO", "VINCODIGO", "VINCODIGONOME", "CATEC",
                           "NOME", "INICIAL", "ATUALIZADO", "EMPENHADO", "LIQUIDADO", "PAGO"});
    for (const auto& l : linhas)
        t.adicionar({int64_t{l.quadro}, std::string(l.quadro == 1 ? "BLOCO UM" : "BLOCO DOIS"),
                     std::string("12"), std::string(l.subfuncao), std::string("Nome da subfunção"),
                     std::string(l.fongrupo), std::string("Fonte"), std::string("220"),
                     std::string("000"), std::string("Aplicação"), std::string(l.catec),
                     std::string("Categoria"), l.inicial, l.inicial, l.inicial / 2, l.inicial / 2,
                     0.0});
    return t;
}

Documento montar(const std::vector<Linha>& linhas) {
    auto t = dados(linhas);
    framework::DadosCliente c;
    c.CLNT1 = "Município de Teste";
    c.MEXER = "2024";
    auto cliente = framework::tabelaCliente(c);
    return report::montar(RelatorioQuadro3(),
                          {{"Dados", &t}, {framework::kFonteCliente, &cliente}});
}

// The detail lines of a document, in order: the category text and whether a shade lies under it.
struct LinhaImpressa {
    std::size_t pagina;
    std::string catec;
    bool sombreada;
};

std::vector<LinhaImpressa> detalhes(const Documento& d) {
    const double xCatec = 6.35 + 46.0;
    std::vector<LinhaImpressa> r;
    for (std::size_t p = 0; p < d.paginas.size(); ++p) {
        std::vector<double> sombras;
        for (const auto& i : d.paginas[p].itens)
            if (auto* c = std::get_if<ItemCaixa>(&i);
                c && c->preenchimento == report::Cor{233, 233, 233})
                sombras.push_back(c->caixa.y);
        for (const auto& i : d.paginas[p].itens)
            if (auto* t = std::get_if<ItemTexto>(&i);
                t && std::abs(t->caixa.x - xCatec) < 1e-6 && !t->texto.empty()) {
                const bool sob = std::any_of(sombras.begin(), sombras.end(), [&](double y) {
                    return y <= t->caixa.y && t->caixa.y < y + 4.5;
                });
                r.push_back({p, t->texto, sob});
            }
    }
    return r;
}

bool tem(const Documento& d, std::size_t p, const std::string& s) {
    auto t = d.textos(p);
    return std::find(t.begin(), t.end(), s) != t.end();
}

TEST(RelatorioQuadro3, BlocosEmPaginasPropriasSomasAntesDasLinhasESombraAlternada) {
    // Three lines in block 1 (an odd number, two resource groups), two in block 2.
    auto d = montar({{1, "361", "01", "3.1.90.11.00", 100},
                     {1, "361", "01", "3.3.90.39.00", 20.5},
                     {1, "361", "02", "3.3.90.30.00", 7},
                     {2, "122", "01", "3.1.90.11.00", 1000},
                     {2, "122", "01", "3.3.90.39.00", 0.25}});
    ASSERT_EQ(d.paginas.size(), 2u);

    // The shade is visible in the design and flips before every line: plain first, then
    // alternating, without restarting at a group or a page.
    auto linhas = detalhes(d);
    ASSERT_EQ(linhas.size(), 5u);
    const bool esperado[] = {false, true, false, true, false};
    for (std::size_t i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].sombreada, esperado[i]) << i << " " << linhas[i].catec;
    EXPECT_EQ(linhas[2].pagina, 0u);
    EXPECT_EQ(linhas[3].pagina, 1u);

    // Block, sub-function, resource group and application code carry their sums.
    EXPECT_TRUE(tem(d, 0, "BLOCO UM"));
    EXPECT_FALSE(tem(d, 0, "BLOCO DOIS"));
    EXPECT_TRUE(tem(d, 1, "BLOCO DOIS"));
    EXPECT_TRUE(tem(d, 0, "127,50"));    // block 1 and sub-function 361
    EXPECT_TRUE(tem(d, 0, "120,50"));    // resource group 01
    EXPECT_TRUE(tem(d, 1, "1.000,25"));  // block 2
    EXPECT_TRUE(tem(d, 1, "TOTAL:"));
    EXPECT_TRUE(tem(d, 1, "1.127,75"));
    // Column captions and the subtitle on every page.
    for (std::size_t p : {0u, 1u}) {
        EXPECT_TRUE(tem(d, p, "Classificação Econômica"));
        EXPECT_TRUE(tem(d, p,
                        "Despesas Orçamentárias com Recursos Próprios, Vinculados, FUNDEF "
                        "e FUNDEB do Exercício e de Exercícios Anteriores"));
    }
}

}  // namespace
}  // namespace ensino::quadros
