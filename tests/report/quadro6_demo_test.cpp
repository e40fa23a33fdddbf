// Quadro 6 of the demo database through ensino-cli: the revenues are Quadro 1's of the same
// period, the minimum is 25 % of them, the demo applies less in the first trimester, and the PDF
// read back shows the three tables with the figures of the JSON, the FUNDEB row only through its
// sub-group line and the retention without its sign.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "report/formato.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

class Quadro6Demo : public teste::SuiteDemo {
  protected:
    // Quadro `quadro`'s JSON of a trimester, with the PDF when `pdf` is given.
    nlohmann::ordered_json quadro(const std::string& quadro, int trimestre,
                                  const std::string& pdf = {}) {
        const std::string json =
            (*pasta / ("q" + quadro + "-" + std::to_string(trimestre) + ".json")).string();
        std::vector<std::string> args = {"quadro",       quadro,        "--banco",
                                         banco.string(), "--trimestre", std::to_string(trimestre),
                                         "--json",       json};
        if (!pdf.empty()) args.insert(args.end(), {"--pdf", pdf});
        const auto s = teste::executarCli(args);
        EXPECT_EQ(s.status, 0) << s.err;
        return nlohmann::ordered_json::parse(teste::lerArquivo(json));
    }
};

long centavos(double v) {
    return std::lround(v * 100);
}

// Sum of a Quadro 1 field over the rows of a SEQ.
double somaQ1(const nlohmann::ordered_json& q1, int seq, const char* campo) {
    double s = 0;
    for (const auto& l : q1["tabelas"]["cdsQ1"])
        if (l["SEQ"] == seq && !l[campo].is_null()) s += l[campo].get<double>();
    return s;
}

// The net committed amount of table C and table B's collected minimum.
std::pair<long, long> aplicadoEMinimo(const nlohmann::ordered_json& j) {
    double aplicado = 0;
    for (const auto& l : j["tabelas"]["cdsQ6C"])
        if (l["GRUPO"] == "DESPESAS LÍQUIDAS") aplicado += l["EMPENHADO"].get<double>();
    return {centavos(aplicado), centavos(j["tabelas"]["cdsQ6B"][0]["VALOR2"].get<double>())};
}

TEST_F(Quadro6Demo, PdfAndJsonOfTheLastTrimesterAndTheMinimumOfTheFirst) {
    const std::string pdf = (*pasta / "quadro6.pdf").string();
    const auto j = quadro("6", 4, pdf);
    const auto q1 = quadro("1", 4);

    // The tables' figures and rows, the minimum met at the year's end:
    // tests/dados/referencias/quadro6/t4-u1.json.
    const auto& a = j["tabelas"]["cdsQ6A"];
    const auto& b = j["tabelas"]["cdsQ6B"];
    const auto& c = j["tabelas"]["cdsQ6C"];
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(c.size(), 9u);

    // Table A is Quadro 1 of the same period; table B a quarter of its three revenue rows.
    const int seqs[] = {2, 31, 40, 61};
    double prev = 0, arrec = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(centavos(a[i]["VALOR1"]), centavos(somaQ1(q1, seqs[i], "PREV_ATUAL"))) << i;
        EXPECT_EQ(centavos(a[i]["VALOR2"]), centavos(somaQ1(q1, seqs[i], "ACUMULADO"))) << i;
        if (i < 3) {
            prev += a[i]["VALOR1"].get<double>();
            arrec += a[i]["VALOR2"].get<double>();
        }
    }
    EXPECT_LT(a[3]["VALOR2"].get<double>(), 0.0);
    EXPECT_EQ(centavos(b[0]["VALOR1"]), std::lround(prev * 25));
    EXPECT_EQ(centavos(b[0]["VALOR2"]), std::lround(arrec * 25));
    // The retention row is table A's without its sign.
    EXPECT_EQ(c[2]["EMPENHADO"], -a[3]["VALOR2"].get<double>());

    // The minimum, missed in the first trimester.
    const auto [aplicado1, minimo1] = aplicadoEMinimo(quadro("6", 1));
    EXPECT_LT(aplicado1, minimo1);

    // Page size and count: catalogo_demo_test.
    const std::string texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out;
    for (const char* t :
         {"Anexo VI", "Aplicação dos Recursos Próprios em Ensino", "RECEITAS DE IMPOSTOS",
          "APLICAÇÃO MÍNIMA CONSTITUCIONAL", "TOTAL (25%)", "Subtotal", "Receitas Líquidas",
          "DESPESAS PRÓPRIAS EM EDUCAÇÃO", "DESPESAS TOTAIS", "DEDUÇÕES", "DESPESAS LÍQUIDAS",
          "(Layout de acordo com Quadro 6 - AUDESP)"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    const auto formatar = [](const nlohmann::ordered_json& v) {
        return report::formatarNumero(v.get<double>(), "#,0.00;#,0.00");
    };
    EXPECT_NE(texto.find(formatar(a[3]["VALOR2"])), std::string::npos);
    EXPECT_EQ(texto.find("-" + formatar(a[3]["VALOR2"])), std::string::npos);
    EXPECT_NE(texto.find(report::formatarNumero(b[0]["VALOR2"].get<double>(), "#,0.00")),
              std::string::npos);
    // One "Subtotal" (the revenues, not the retention); the FUNDEB row once, as its sub-group.
    std::size_t subtotais = 0, fundeb = 0;
    for (auto p = texto.find("Subtotal"); p != std::string::npos; p = texto.find("Subtotal", p + 1))
        ++subtotais;
    const std::string naoAplicado = "FUNDEB RETIDO E NÃO APLICADO NO RETORNO";
    for (auto p = texto.find(naoAplicado); p != std::string::npos;
         p = texto.find(naoAplicado, p + 1))
        ++fundeb;
    EXPECT_EQ(subtotais, 1u);
    EXPECT_EQ(fundeb, 1u);
}

}  // namespace
}  // namespace ensino::quadros
