// Quadro 3 of the demo database through ensino-cli: the report's exclusions show in the JSON, the
// PDF read back holds the captions, the block titles (the atypical block on a page of its own) and
// the total, and the JSON holds the rows in print order with a total that matches the PDF. Its
// figures are those of tests/dados/referencias/quadro3.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "report/formato.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

class Quadro3Demo : public teste::SuiteDemo {};

constexpr const char* kValores[] = {"INICIAL", "ATUALIZADO", "EMPENHADO", "LIQUIDADO", "PAGO"};

std::string brasileiro(const std::array<double, 5>& v) {
    std::string r;
    for (double x : v) r += (r.empty() ? "" : " ") + report::formatarNumero(x, "#,0.00;-#,0.00");
    return r;
}

TEST_F(Quadro3Demo, PdfEJsonDoQuartoTrimestre) {
    const std::string pdf = (*pasta / "quadro3.pdf").string();
    const std::string json = (*pasta / "quadro3.json").string();
    auto s = teste::executarCli({"quadro", "3", "--banco", banco.string(), "--trimestre", "4",
                                 "--pdf", pdf, "--json", json});
    ASSERT_EQ(s.status, 0) << s.err;

    // The table's figures, fields and blocks: tests/dados/referencias/quadro3/t4-u1.json.
    auto j = nlohmann::json::parse(teste::lerArquivo(json));
    const auto& q3 = j["tabelas"]["cdsQ3"];
    ASSERT_FALSE(q3.empty());

    std::array<double, 5> total{};
    std::tuple<int, std::string, std::string, std::string, std::string, std::string, std::string>
        anterior{};
    bool excluidaVista = false;
    for (const auto& l : q3) {
        // Rows in the report's order.
        auto chave =
            std::make_tuple(l["QUADRO"].get<int>(), l["FUNCAO"].get<std::string>(),
                            l["SUBFUNCAO"].get<std::string>(), l["FONGRUPO"].get<std::string>(),
                            l["VINGRUPO"].get<std::string>(), l["VINCODIGO"].get<std::string>(),
                            l["CATEC"].get<std::string>());
        EXPECT_LE(anterior, chave);
        anterior = chave;
        EXPECT_EQ(l["FUNCAO"], "12");
        EXPECT_EQ(l["SEQ"].get<int>(), l["QUADRO"].get<int>() == 1 ? 1 : 3);
        for (int c = 0; c < 5; ++c) total[c] += l[kValores[c]].get<double>();
        // The report's exclusions: allocated, never executed.
        const std::string catec = l["CATEC"];
        if (catec.rfind("3.3.90.47.12", 0) == 0 || catec.rfind("3.3.71", 0) == 0 ||
            catec.rfind("3.3.73", 0) == 0 || catec.rfind("3.3.74", 0) == 0) {
            excluidaVista = true;
            EXPECT_GT(l["ATUALIZADO"].get<double>(), 0) << catec;
            EXPECT_EQ(l["EMPENHADO"].get<double>(), 0) << catec;
            EXPECT_EQ(l["PAGO"].get<double>(), 0) << catec;
        }
    }
    EXPECT_TRUE(excluidaVista);

    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    for (const std::string& esperado :
         {std::string("Anexo III"), std::string("Despesas com Educação"),
          std::string("Despesas Orçamentárias com Recursos Próprios, Vinculados, FUNDEF e FUNDEB "
                      "do Exercício e de Exercícios Anteriores"),
          std::string("Período: 01/10/2024 até 31/12/2024"), std::string("Classificação Econômica"),
          std::string("Empenhada"),
          std::string("FUNÇÃO: 12 - EDUCAÇÃO / SUBFUNÇÕES TÍPICAS DE EDUCAÇÃO"),
          std::string("FUNÇÃO: 12 - EDUCAÇÃO / SUBFUNÇÕES ATÍPICAS DE EDUCAÇÃO"),
          std::string("(Layout de acordo com Quadro 3 - AUDESP) - Planilha Ensino - Versão 2024"),
          "TOTAL: " + brasileiro(total)})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado;

    // Each block starts a page of its own, right under the page header: the atypical block's
    // title is as many lines below the top of its page as the typical block's on the first.
    const auto tipicas = t.find("SUBFUNÇÕES TÍPICAS");
    const auto atipicas = t.find("SUBFUNÇÕES ATÍPICAS");
    ASSERT_NE(atipicas, std::string::npos);
    const auto inicioPagina = t.rfind('\f', atipicas);
    ASSERT_NE(inicioPagina, std::string::npos);
    ASSERT_LT(tipicas, inicioPagina);
    auto linhasAte = [&](std::size_t de, std::size_t ate) {
        return std::count(t.begin() + static_cast<std::ptrdiff_t>(de),
                          t.begin() + static_cast<std::ptrdiff_t>(ate), '\n');
    };
    EXPECT_EQ(linhasAte(inicioPagina, atipicas), linhasAte(0, tipicas));
}

TEST(Quadro3Vazio, SemLinhasUmRelatorioEmBrancoComAMensagem) {
    auto j = teste::quadroSemMovimento("3");
    ASSERT_TRUE(j["tabelas"].contains("cdsQ3"));
    EXPECT_TRUE(j["tabelas"]["cdsQ3"].empty());
}

}  // namespace
}  // namespace ensino::quadros
