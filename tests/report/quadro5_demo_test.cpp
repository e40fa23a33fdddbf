// Quadro 5 of the demo database through ensino-cli: the revenues and the VAAT collected are
// Quadro 2's of the same period, and the PDF read back shows the five tables with the figures of
// the JSON, the revenue total once and the notes once, after the net expenses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "report/formato.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

// Runs the command-line tool for Quadro 5 and Quadro 2 over the same database and quarter, then
// checks the result in two stages. First the two JSON files are compared with each other. Then the
// PDF is turned into text and searched for strings rebuilt from the Quadro 5 JSON, so the printed
// figures are held against the exported ones and not against constants. The small helpers above
// the test format amounts as the report prints them, turn them into whole cents and count phrases.
class Quadro5Demo : public teste::SuiteDemo {};

// The part of the mask after the semicolon is for negative values and puts the minus sign before
// the digits.
std::string brasileiro(double v) {
    return report::formatarNumero(v, "#,0.00;-#,0.00");
}
std::string brasileiro(const nlohmann::ordered_json& v) {
    return brasileiro(v.get<double>());
}
// The value goes to the formatter as stored, with no scaling by 100 here.
std::string percentual(const nlohmann::ordered_json& v) {
    return report::formatarNumero(v.get<double>(), "0.00 %");
}
// Whole cents absorb binary rounding noise: 0.1 + 0.2 and 0.3 differ as doubles, yet both give 30.
long centavos(double v) {
    return std::lround(v * 100);
}
// The search resumes one byte after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t ocorrencias(const std::string& t, const std::string& s) {
    std::size_t n = 0;
    for (auto p = t.find(s); p != std::string::npos; p = t.find(s, p + 1)) ++n;
    return n;
}

TEST_F(Quadro5Demo, PdfEJsonDoQuartoTrimestre) {
    const std::string pdf = (*pasta / "quadro5.pdf").string();
    const std::string json = (*pasta / "quadro5.json").string();
    const std::string json2 = (*pasta / "quadro2.json").string();
    auto s = teste::executarCli({"quadro", "5", "--banco", banco.string(), "--trimestre", "4",
                                 "--pdf", pdf, "--json", json});
    ASSERT_EQ(s.status, 0) << s.err;
    s = teste::executarCli(
        {"quadro", "2", "--banco", banco.string(), "--trimestre", "4", "--json", json2});
    ASSERT_EQ(s.status, 0) << s.err;

    const auto j = nlohmann::ordered_json::parse(teste::lerArquivo(json));
    // Taken by value on purpose: the parsed document is a temporary, and a reference into it would
    // dangle after this statement.
    const auto fundeb =
        nlohmann::ordered_json::parse(teste::lerArquivo(json2))["tabelas"]["cdsFundeb"];
    // The tables' figures (every one carries values, the minimum for the professionals met):
    // tests/dados/referencias/quadro5/t4-u1.json.
    const auto& a = j["tabelas"]["cdsQ5A"];
    const auto& b = j["tabelas"]["cdsQ5B"];
    const auto& c = j["tabelas"]["cdsQ5C"];
    const auto& d = j["tabelas"]["cdsQ5D"];
    const auto& e = j["tabelas"]["cdsQ5E"];
    // These sizes guard the fixed indexes used below, such as a[11], b[1] and d[0].
    ASSERT_EQ(a.size(), 12u);
    ASSERT_EQ(b.size(), 3u);
    ASSERT_EQ(c.size(), 17u);
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(e.size(), 1u);

    // Rows III to X and the VAAT collected are Quadro 2's complementation of the same period.
    ASSERT_EQ(fundeb.size(), 4u);
    // Each complementation row of Quadro 2 feeds two rows here: i = 0 covers a[2] and a[3], i = 3
    // covers a[8] and a[9]. The odd rows take the fields ending in F.
    for (int i = 0; i < 4; ++i) {
        const auto& f = fundeb[i];
        EXPECT_EQ(a[2 + 2 * i]["VALOR1"], f["PREV_ATUAL"]) << i;
        EXPECT_EQ(a[2 + 2 * i]["VALOR2"], f["ACUMULADO"]) << i;
        EXPECT_EQ(a[3 + 2 * i]["VALOR1"], f["PREV_ATUALF"]) << i;
        EXPECT_EQ(a[3 + 2 * i]["VALOR2"], f["ACUMULADOF"]) << i;
    }
    const double vaat = j["valores"]["PP_VAAT_ARRECADADO"].get<double>();
    // Compared in cents because the right side is a sum of two doubles.
    EXPECT_EQ(centavos(vaat), centavos(fundeb[1]["ACUMULADO"].get<double>() +
                                       fundeb[1]["ACUMULADOF"].get<double>()));

    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    // The -layout option pads columns with blanks, so runs are collapsed to one. Line breaks stay,
    // hence an expected string must sit on one printed line.
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    // Rebuilds a printed expense row from its JSON: caption, then each amount followed by its
    // percentage. Null cells are skipped because they print nothing and their blanks have been
    // collapsed.
    auto linhaC = [&](const nlohmann::ordered_json& l) {
        std::string r = l["TITULO"].get<std::string>();
        // A row may lack this field altogether, and indexing a const JSON object needs an existing
        // key, so contains comes first.
        if (l.contains("DOTACAO") && !l["DOTACAO"].is_null()) r += " " + brasileiro(l["DOTACAO"]);
        if (l.contains("DOTACAO_PER") && !l["DOTACAO_PER"].is_null())
            r += " " + percentual(l["DOTACAO_PER"]);
        for (const char* campo : {"EMPENHADO", "LIQUIDADO", "PAGO"}) {
            r += " " + brasileiro(l[campo]);
            if (!l[std::string(campo) + "_PER"].is_null())
                r += " " + percentual(l[std::string(campo) + "_PER"]);
        }
        return r;
    };
    double receitaPrevista = 0, receitaArrecadada = 0;  // the revenue group's sums
    // Rows 0 to 9 make up the printed revenue total; a[11] is expected separately with its own
    // caption.
    for (int i = 0; i < 10; ++i) {
        receitaPrevista += a[i]["VALOR1"].get<double>();
        receitaArrecadada += a[i]["VALOR2"].get<double>();
    }
    std::vector<std::string> esperados = {
        "Anexo V",
        "Aplicações com Recursos do FUNDEB",
        "Período: 01/10/2024 até 31/12/2024",
        "(Layout de acordo com Quadro 5 - AUDESP) - Planilha Ensino - Versão 2024",
        "Total da Receita " + brasileiro(receitaPrevista) + " " + brasileiro(receitaArrecadada),
        a[11]["TITULO"].get<std::string>() + " " + brasileiro(a[11]["VALOR1"]) + " " +
            brasileiro(a[11]["VALOR2"]),
        "Transferências Recebidas Retenções",
        brasileiro(b[1]["VALOR1"]) + " " + brasileiro(b[1]["VALOR2"]),
        "Recebido - Retido: (GANHO)",
        "DESPESAS COM RECURSOS DO FUNDEB",
        "Total da Complementação da União VAAT arrecadado " +
            report::formatarNumero(vaat, "#,0.00"),
        "Percentual mínimo de aplicação - Despesa de Capital 15%"};
    for (const auto& l : c) esperados.push_back(linhaC(l));
    // Pointers let the single rows of both tables share the loop without copying them.
    for (const auto* l : {&d[0], &e[0]}) esperados.push_back(linhaC(*l));
    for (const auto& esperado : esperados)
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado;

    // One revenue total (the minimum group has none) and the notes once, after the net rows.
    EXPECT_EQ(ocorrencias(t, "Total da Receita"), 1u);
    // The longer phrase keeps the notes apart, since "*No percentual" alone also occurs inside
    // "**No percentual".
    EXPECT_EQ(ocorrencias(t, "*No percentual de aplicação dos profissionais"), 1u);
    EXPECT_EQ(ocorrencias(t, "**No percentual de aplicação dos recursos do FUNDEB"), 1u);
    // Row percentages are formatted with a blank before the sign, so they cannot match this
    // unspaced text.
    EXPECT_EQ(t.find("50%"), std::string::npos);
    std::size_t anterior = 0;
    for (const char* marco :
         {"DESPESAS TOTAIS", "DEDUÇÕES", "DESPESAS LÍQUIDAS", "*No percentual",
          "Aplicação em Despesas de Capital", "Aplicação em Educação Infantil"}) {
        const auto p = t.find(marco);
        EXPECT_LT(anterior, p) << marco;
        anterior = p == std::string::npos ? anterior : p;
    }
}

}  // namespace
}  // namespace ensino::quadros
