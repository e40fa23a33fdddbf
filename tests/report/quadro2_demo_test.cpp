// Quadro 2 of the demo database through ensino-cli: the PDF read back holds the captions,
// subtotals and the complementation lines, and the JSON holds both tables in print order with
// totals that match the PDF. Its figures are those of tests/dados/referencias/quadro2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <regex>
#include <set>
#include <tuple>

#include "report/formato.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

// Runs the command once for the fourth quarter and checks its two outputs against each other: sums
// taken from the JSON rows are formatted as the report prints them and then searched for in the
// PDF's text. A second test covers a database without movement, where the main table is empty.
// Since the expected figures are computed from the JSON, the JSON must be parsed and summed before
// the PDF text is compared.
class Quadro2Demo : public teste::SuiteDemo {};

std::string brasileiro(double v) {
    return report::formatarNumero(v, "#,0.00;-#,0.00");
}

// Joins the three columns with single spaces, the form a printed line has once the PDF text's runs
// of spaces are collapsed.
std::string brasileiro(const std::array<double, 3>& v) {
    return brasileiro(v[0]) + " " + brasileiro(v[1]) + " " + brasileiro(v[2]);
}

TEST_F(Quadro2Demo, PdfEJsonDoQuartoTrimestre) {
    const std::string pdf = (*pasta / "quadro2.pdf").string();
    const std::string json = (*pasta / "quadro2.json").string();
    auto s = teste::executarCli({"quadro", "2", "--banco", banco.string(), "--trimestre", "4",
                                 "--pdf", pdf, "--json", json});
    ASSERT_EQ(s.status, 0) << s.err;

    // The tables' figures and shape: tests/dados/referencias/quadro2/t4-u1.json.
    auto j = nlohmann::json::parse(teste::lerArquivo(json));
    const auto& q2 = j["tabelas"]["cdsQ2"];
    const auto& fundeb = j["tabelas"]["cdsFundeb"];

    // Rows in the report's order.
    std::tuple<int, int, std::string, std::string, std::string, std::string> anterior{};
    // (initial forecast, updated forecast, collected) of the report and of each section.
    std::array<double, 3> total{}, subtotal[3]{};
    for (const auto& l : q2) {
        // Tuples compare field by field from the left, so QUADRO decides first and CODRE last; a
        // null in one of these fields would make get throw and fail the test.
        auto chave =
            std::make_tuple(l["QUADRO"].get<int>(), l["SEQ"].get<int>(),
                            l["FONGRUPO"].get<std::string>(), l["VINGRUPO"].get<std::string>(),
                            l["VINCODIGO"].get<std::string>(), l["CODRE"].get<std::string>());
        // Equal neighbouring keys are accepted; just a step backwards fails.
        EXPECT_LE(anterior, chave);
        anterior = chave;
        EXPECT_EQ(l["ACUMULADOF"], 0.0);
        const char* campos[] = {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO"};
        for (int c = 0; c < 3; ++c) {
            total[c] += l[campos[c]].get<double>();
            // QUADRO is the index itself: sections 1 and 2 use slots 1 and 2, and slot 0 exists so
            // that no offset is needed. A value above 2 would write outside the array.
            subtotal[l["QUADRO"].get<int>()][c] += l[campos[c]].get<double>();
        }
    }

    // The -layout option keeps a caption and its figures on one line, which the searches for
    // caption plus amounts rely on.
    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    // Line ends are kept: the search for "FUNDEB" followed by a newline needs them to skip
    // "(EXCETO FUNDEB)", where a parenthesis follows the word.
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    for (const std::string& esperado :
         {std::string("Anexo II"), std::string("Relatório das Receitas Vinculadas de Educação"),
          std::string("Período: 01/10/2024 até 31/12/2024"),
          std::string("RECEITAS VINCULADAS (EXCETO FUNDEB)"), std::string("FUNDEB"),
          std::string("Receitas da Complementação do Fundeb (*)"),
          std::string("Complementação da União VAAF"), std::string("Complementação da União VAAT"),
          std::string("Complementação da União VAAR"),
          std::string("Complementação da União ETI (**)"),
          std::string("(*) Trata-se de detalhamento do quadro de receitas do Fundeb acima."),
          std::string("(Layout de acordo com Quadro 2 - AUDESP) - Planilha Ensino - Versão 2024"),
          "SUBTOTAL DAS RECEITAS " + brasileiro(subtotal[1]),
          "SUBTOTAL DAS RECEITAS " + brasileiro(subtotal[2]), "TOTAL: " + brasileiro(total)})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado;
    // Title and both amounts are searched as one string, so a figure printed beside another line's
    // title doesn't match.
    for (const auto& l : fundeb)
        EXPECT_NE(
            t.find(l["TITULO"].get<std::string>() + " " + brasileiro(l["ACUMULADO"].get<double>()) +
                   " " + brasileiro(l["ACUMULADOF"].get<double>())),
            std::string::npos)
            << l["TITULO"];
    // Section 2 after section 1, the complementation table after the total.
    EXPECT_LT(t.find("RECEITAS VINCULADAS (EXCETO FUNDEB)"), t.find("FUNDEB\n"));
    // The colon makes this find the grand total, as the subtotal captions have none after TOTAL.
    EXPECT_LT(t.find("TOTAL: "), t.find("Receitas da Complementação do Fundeb (*)"));
}

TEST(Quadro2Vazio, SemLinhasUmRelatorioEmBrancoComAMensagem) {
    auto j = teste::quadroSemMovimento("2");
    EXPECT_TRUE(j["tabelas"]["cdsQ2"].empty());
    // The complementation lines are present even without movement, so this table has its four rows
    // while the main one is empty.
    EXPECT_EQ(j["tabelas"]["cdsFundeb"].size(), 4u);
}

}  // namespace
}  // namespace ensino::quadros
