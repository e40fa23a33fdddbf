// The chart element: laid out into the document's own items inside its box, its axis in the
// report's number format and pt-BR month captions, its legend, a dashed series as dashes; the
// same drawing read back from the PDF as text and written to PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "report/grafico.h"
#include "report/motor.h"
#include "report/render.h"
#include "tests/apoio/apoio.h"

namespace ensino::report {
namespace {

// Twelve months of one series and a dashed projection after May.
std::shared_ptr<TabelaDados> meses() {
    auto t = std::make_shared<TabelaDados>(
        std::vector<std::string>{"MES", "APLICADO", "MINIMO", "PROJECAO"});
    const char* nomes[] = {"jan/2024", "fev/2024", "mar/2024", "abr/2024", "mai/2024", "jun/2024",
                           "jul/2024", "ago/2024", "set/2024", "out/2024", "nov/2024", "dez/2024"};
    for (int m = 0; m < 12; ++m) {
        Valor aplicado = m < 5 ? Valor(1200.5 * (m + 1)) : Valor();
        Valor projecao = m >= 4 ? Valor(1200.5 * (m + 1)) : Valor();
        t->adicionar({std::string(nomes[m]), aplicado, 2500.0, projecao});
    }
    return t;
}

Relatorio comGrafico() {
    auto d = std::make_shared<DefinicaoGrafico>();
    d->categorias = "MES";
    d->eixoValores = "Valores aplicados";
    d->formatoValores = "#,0";
    d->series = {{"APLICADO", "Aplicado", "", corDaSerie(0), false, 0.5},
                 {"MINIMO", "Mínimo legal", "", corDaSerie(1), false, 0.3},
                 {"PROJECAO", "Projeção", "", corDaSerie(0), true, 0.4}};
    Relatorio r;
    r.corpo.titulo.altura = 100;
    r.corpo.titulo.com(grafico({10, 5, 200, 90}, d, "Meses"));
    return r;
}

TEST(Grafico, DesenhadoDentroDaCaixaComEixoLegendaETracejado) {
    Conjuntos c;
    auto dados = meses();
    auto vazio = std::make_shared<TabelaDados>(std::vector<std::string>{"X"});
    vazio->adicionar({1.0});
    c["Meses"] = dados.get();
    c["Dados"] = vazio.get();
    MedidorFixo m;
    const Documento doc = montar(comGrafico(), c, m);
    ASSERT_EQ(doc.paginas.size(), 1u);
    const auto textos = doc.textos(0);
    auto tem = [&](const std::string& t) {
        return std::find(textos.begin(), textos.end(), t) != textos.end();
    };
    // Up to 14.406,00: the axis from 0 to 15.000 in steps of 5.000, thousands with a dot.
    for (const char* t : {"0", "5.000", "10.000", "15.000", "jan/2024", "dez/2024", "Aplicado",
                          "Mínimo legal", "Projeção", "Valores aplicados"})
        EXPECT_TRUE(tem(t)) << t;
    EXPECT_FALSE(tem("20.000"));
    const double x0 = 6.35 + 10, y0 = 6.35 + 5;  // the page's margins
    std::size_t linhas = 0;
    for (const auto& item : doc.paginas[0].itens) {
        if (const auto* l = std::get_if<ItemLinha>(&item)) {
            ++linhas;
            for (double x : {l->x1, l->x2}) EXPECT_TRUE(x >= x0 - 1e-9 && x <= x0 + 200 + 1e-9);
            for (double y : {l->y1, l->y2}) EXPECT_TRUE(y >= y0 - 1e-9 && y <= y0 + 90 + 1e-9);
        }
    }
    // The projection's seven month gaps are dashes: far more segments than points.
    EXPECT_GT(linhas, 60u);
}

TEST(Grafico, PdfLegivelEPngDoTamanhoDaPagina) {
    Conjuntos c;
    auto dados = meses();
    auto vazio = std::make_shared<TabelaDados>(std::vector<std::string>{"X"});
    vazio->adicionar({1.0});
    c["Meses"] = dados.get();
    c["Dados"] = vazio.get();
    const Documento doc = montar(comGrafico(), c);
    teste::PastaTemporaria p;
    salvarPdf(doc, p / "g.pdf");
    const auto paginas = teste::paginasPdf(p / "g.pdf");
    ASSERT_EQ(paginas.size(), 1u);
    for (const char* t : {"15.000", "jan/2024", "jun/2024", "dez/2024", "Mínimo legal", "Projeção"})
        EXPECT_NE(paginas[0].find(t), std::string::npos) << t << "\n" << paginas[0];
    const Bytes png = pngDaPagina(doc, 0, 100);
    ASSERT_GT(png.size(), 24u);
    auto grande = [&](std::size_t i) {
        return (png[i] << 24) | (png[i + 1] << 16) | (png[i + 2] << 8) | png[i + 3];
    };
    // A4 landscape at 100 dpi.
    EXPECT_EQ(grande(16), 1169);
    EXPECT_EQ(grande(20), 827);
}

}  // namespace
}  // namespace ensino::report
