// Quadro 8 of the demo database: every figure the summary takes from another Quadro equals that
// Quadro's own printed figure (ensino-cli JSON of the same period and unit), the PDF read back,
// and the report module's publication and second print.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "quadros/quadro8/relatorio_quadro8.h"
#include "report/formato.h"
#include "report/render.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"
#include "tests/apoio/modulo_demo.h"

namespace ensino::quadros {
namespace {

using Json = nlohmann::ordered_json;

// Builds the summary and its source Quadros with the same quarter and unit, then compares them
// field by field. Revenue rows hold formatted text, so source numbers go through the same mask
// before comparison, while application rows hold numbers and are compared directly or in cents.
// Two sums over linked resources have no single source row and are rebuilt here from filtered
// detail rows. The remaining tests read the printed page and print twice from one module to show
// that a second run starts from clean tables.
class Quadro8Demo : public teste::SuiteDemo {
  protected:
    // Runs one Quadro through the command line and returns its JSON. The name may contain a dot,
    // giving files such as q5.1-4-1.json, and the PDF is requested just when a path is passed.
    Json quadro(const std::string& numero, int trimestre, const std::string& unidade,
                const std::string& pdf = {}) {
        const std::string json =
            (*pasta / ("q" + numero + "-" + std::to_string(trimestre) + "-" + unidade + ".json"))
                .string();
        std::vector<std::string> args = {"quadro",      numero,
                                         "--banco",     banco.string(),
                                         "--trimestre", std::to_string(trimestre),
                                         "--unidade",   unidade,
                                         "--json",      json};
        if (!pdf.empty()) args.insert(args.end(), {"--pdf", pdf});
        const auto s = teste::executarCli(args);
        EXPECT_EQ(s.status, 0) << s.err;
        return Json::parse(teste::lerArquivo(json));
    }
};

double numero(const Json& v) {
    // A null cell counts as zero, so sums and formatted comparisons need no special case for empty
    // figures.
    return v.is_null() ? 0.0 : v.get<double>();
}
long centavos(double v) {
    return std::lround(v * 100);
}
std::string moeda(double v) {
    return report::formatarNumero(v, "#,##0.00");
}
// The first row of `tabela` whose `chave` is `n`.
const Json& linha(const Json& tabela, const char* chave, int n) {
    // The result is a reference into the caller's table, so that table must outlive every use of
    // the row.
    for (const auto& l : tabela)
        if (l[chave] == n) return l;
    ADD_FAILURE() << "sem " << chave << " " << n;
    // Static, so that the reference returned after a failed lookup still points to a living
    // object.
    static const Json vazio = Json::object();
    return vazio;
}

TEST_F(Quadro8Demo, EveryFigureEqualsThePrintedFigureOfItsQuadro) {
    struct Caso {
        int trimestre;
        std::string unidade;
    };
    // One case in units and one in thousands, with different quarters. The second shows that the
    // summary agrees with figures the other Quadros have already scaled and rounded.
    for (const Caso& caso : {Caso{4, "1"}, Caso{2, "1000"}}) {
        SCOPED_TRACE(std::to_string(caso.trimestre) + "/" + caso.unidade);
        // Each document stays in a local variable because the references to tables and rows below
        // point into it.
        const Json q8 = quadro("8", caso.trimestre, caso.unidade);
        const Json q1 = quadro("1", caso.trimestre, caso.unidade);
        const Json q2 = quadro("2", caso.trimestre, caso.unidade);
        const Json q4 = quadro("4", caso.trimestre, caso.unidade);
        const Json q5 = quadro("5", caso.trimestre, caso.unidade);
        const Json q51 = quadro("5.1", caso.trimestre, caso.unidade);
        const Json q6 = quadro("6", caso.trimestre, caso.unidade);

        std::vector<std::string> tabelas;
        for (const auto& [nome, linhas] : q8["tabelas"].items()) tabelas.push_back(nome);
        // The ordered JSON type keeps the order of the file, so this checks the sequence of the
        // tables as well as their names.
        EXPECT_EQ(tabelas, (std::vector<std::string>{"cdsQ9A1", "cdsQ9A2", "cdsQ9B"}));
        const Json &a1 = q8["tabelas"]["cdsQ9A1"], &a2 = q8["tabelas"]["cdsQ9A2"],
                   &b = q8["tabelas"]["cdsQ9B"];
        // Sizes come first: front and back on an empty array are undefined, and table B is indexed
        // by position later.
        ASSERT_EQ(a1.size(), 18u);
        ASSERT_EQ(a2.size(), 10u);
        ASSERT_EQ(b.size(), 7u);
        EXPECT_EQ(a1.back()["SEQ"], 21);
        EXPECT_EQ(a2.front()["SEQ"], 30);

        // Table A: revenues of Quadros 1, 5 and 5.1 as those print them.
        const auto& c1 = q1["tabelas"]["cdsQ1"];
        // Kept in a variable because it serves twice, as the total in SEQ 3 and as the base of the
        // minimum in SEQ 4.
        const double r50 = numero(linha(c1, "SEQ", 50)["ACUMULADO"]);
        EXPECT_EQ(linha(a1, "SEQ", 1)["VALOR"], moeda(numero(linha(c1, "SEQ", 2)["ACUMULADO"])));
        EXPECT_EQ(linha(a1, "SEQ", 2)["VALOR"], moeda(numero(linha(c1, "SEQ", 30)["ACUMULADO"])));
        EXPECT_EQ(linha(a1, "SEQ", 3)["VALOR"], moeda(r50));
        // A quarter of the total, rounded to the cent: 1 234.57 times 25 is 30 864.25, which
        // rounds to 30 864 and gives 308.64.
        EXPECT_EQ(linha(a1, "SEQ", 4)["VALOR"], moeda(std::round(r50 * 25) / 100));
        const auto& c5a = q5["tabelas"]["cdsQ5A"];
        // ORDEM 1 to 10 of the source lands on SEQ 10 to 19 of the summary.
        for (int ordem = 1; ordem <= 10; ++ordem)
            EXPECT_EQ(linha(a1, "SEQ", 9 + ordem)["VALOR"],
                      moeda(numero(linha(c5a, "ORDEM", ordem)["VALOR2"])))
                << ordem;
        const auto& c51a = q51["tabelas"]["cdsQ51A"];
        // The same shift for the second half: ORDEM 1 to 3 lands on SEQ 30 to 32.
        for (int ordem = 1; ordem <= 3; ++ordem)
            EXPECT_EQ(linha(a2, "SEQ", 29 + ordem)["VALOR"],
                      moeda(numero(linha(c51a, "ORDEM", ordem)["VALOR"])))
                << ordem;

        // The linked resources: Quadro 2's linked transfers and Quadro 4's earlier balances.
        const std::set<std::string> L = {
            "200", "201", "202", "203", "204", "205", "206", "207", "210", "212", "213", "220",
            "230", "232", "233", "240", "242", "243", "280", "281", "282", "283", "284", "285",
            "286", "287", "288", "291", "292", "293", "294", "295", "296", "297", "298", "299"};
        double v1 = 0, v2 = 0;
        // Adds linked transfers from sources 02 and 05, leaving out revenue codes that begin with
        // 1321. The tests on QUADRO and SEQ come first, so the text conversions are reached just
        // for rows of that section.
        for (const auto& l : q2["tabelas"]["cdsQ2"])
            if (l["QUADRO"] == 1 && l["SEQ"] == 1 && L.count(l["VINGRUPO"]) &&
                (l["FONGRUPO"] == "02" || l["FONGRUPO"] == "05") &&
                l["CODRE"].get<std::string>().rfind("1321", 0) != 0)
                v1 += numero(l["ACUMULADO"]);
        for (const auto& l : q4["tabelas"]["cdsQ4"]) {
            // VINGRUPO may be null in this table; an empty string then matches no group and the
            // row is left out.
            const std::string g = l["VINGRUPO"].is_null() ? "" : l["VINGRUPO"].get<std::string>();
            // Five groups match exactly, and the prefixes 25 and 26 take in whole families, so
            // "254" counts while "201" does not.
            const bool d = g == "200" || g == "210" || g == "220" || g == "230" || g == "240" ||
                           g.rfind("25", 0) == 0 || g.rfind("26", 0) == 0;
            if (l["QUADRO"] == 2 && l["SEQ"] == 7 && d) v2 += numero(l["SALDO_ANT"]);
        }
        // Guards against an empty filter, which would otherwise compare zero with zero.
        EXPECT_GT(v1, 0.0);
        EXPECT_LT(v2, 0.0);  // the demo's earlier balances add up to a credit: printed unsigned
        // The summary prints magnitudes: a balance of -1 500.50 is expected as 1 500.50.
        EXPECT_EQ(linha(a2, "SEQ", 50)["VALOR"], moeda(std::fabs(v1)));
        EXPECT_EQ(linha(a2, "SEQ", 51)["VALOR"], moeda(std::fabs(v2)));

        // Table B: the net rows of Quadros 6, 5 and 5.1.
        const char* campos[] = {"EMPENHADO",     "LIQUIDADO",     "PAGO",
                                "EMPENHADO_PER", "LIQUIDADO_PER", "PAGO_PER"};
        const auto& c6c = q6["tabelas"]["cdsQ6C"];
        for (const char* c : campos) {
            // The first application row has three source rows. Their sum is compared in
            // hundredths, for percentages as for amounts, since adding doubles may leave noise.
            const double soma = numero(linha(c6c, "ORDEM", 30)[c]) +
                                numero(linha(c6c, "ORDEM", 31)[c]) +
                                numero(linha(c6c, "ORDEM", 32)[c]);
            EXPECT_EQ(centavos(numero(b[0][c])), centavos(soma)) << c;
        }
        const auto& c5c = q5["tabelas"]["cdsQ5C"];
        const auto& c51b = q51["tabelas"]["cdsQ51B"];
        // Maps a position in table B to the source table and ORDEM it copies. The positions do not
        // follow ORDEM: row 4 takes 40, after 41 to 43.
        const struct {
            std::size_t linha;
            const Json& origem;
            int ordem;
        } copias[] = {{1, c5c, 41}, {2, c5c, 42},  {3, c5c, 43},
                      {4, c5c, 40}, {5, c51b, 31}, {6, c51b, 30}};
        for (const auto& k : copias)
            for (const char* c : campos) {
                if (k.linha == 3 && std::string(c).ends_with("_PER")) {
                    EXPECT_TRUE(b[k.linha][c].is_null());  // "OUTRAS": no percentages
                    continue;
                }
                // Single-source rows must be equal as JSON values, so no rounding tolerance
                // applies here.
                EXPECT_EQ(b[k.linha][c], linha(k.origem, "ORDEM", k.ordem)[c])
                    << k.linha << " " << c;
            }
        // Makes sure the comparison of row 5 was not merely zero against zero.
        EXPECT_GT(numero(b[5]["EMPENHADO"]), 0.0);
    }
}

TEST_F(Quadro8Demo, OneLandscapePageWithBothHalvesAndTheApplications) {
    const std::string pdf = (*pasta / "quadro8.pdf").string();
    const Json j = quadro("8", 4, "1", pdf);
    // Page size and count: catalogo_demo_test.
    const std::string texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out;
    for (const char* t : {"Anexo IX", "Período: 01/10/2024 até 31/12/2024",
                          "Quadro Resumo da Aplicação Em Educação", "Receitas e Aplicações Mínimas",
                          "R$ 1", "Empenhado", "Liquidado", "Pago", "FUNDEF EXERC.ANTERIORES",
                          "(Layout de acordo com Quadro 9 - AUDESP)", "Página 1 de 1"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    // The halves side by side: the first line of each on one line of text.
    const std::regex lado("Impostos Próprios +[0-9.,]+ +Saldo de Exer.Anteriores +[0-9.,]+");
    // Nothing in the pattern can match a line break, so a match proves that both captions and
    // values share one line.
    EXPECT_TRUE(std::regex_search(texto, lado)) << texto;
    for (const char* t : {"cdsQ9A1", "cdsQ9A2"})
        for (const auto& l : j["tabelas"][t]) {
            // Rows without a value have no figure to look for.
            if (l["VALOR"].is_null()) continue;
            EXPECT_NE(texto.find(l["VALOR"].get<std::string>()), std::string::npos) << l["VALOR"];
        }
    for (const auto& l : j["tabelas"]["cdsQ9B"])
        EXPECT_NE(texto.find(report::formatarNumero(l["PAGO"].get<double>(), "#,0.00;-#,0.00")),
                  std::string::npos)
            << l["TITULO"];
}

// Creation dates aside, two PDFs of one content are the same bytes.
std::string semDatas(const report::Bytes& pdf) {
    // Matches a date key with its parenthesised value, with or without a blank between them. Being
    // static, the pattern is compiled once.
    static const std::regex data(R"(/(CreationDate|ModDate) ?\([^)]*\))");
    return std::regex_replace(std::string(pdf.begin(), pdf.end()), data, "");
}

TEST_F(Quadro8Demo, ModulePublishesInThousandsAndPrintsTheSameTwice) {
    teste::TerceiroTrimestreEmMilhares impressao(banco, "8");
    ASSERT_TRUE(impressao.impresso);
    EXPECT_TRUE(impressao.interacao.mensagens().empty());
    ASSERT_EQ(impressao.publicados.size(), 1u);  // its report code and title: catalogo_demo_test

    auto& m = *impressao.modulo;
    const report::Documento& d = *m.documento();
    EXPECT_TRUE(d.paisagem());
    const auto textos = d.textos(0);
    EXPECT_NE(std::find(textos.begin(), textos.end(), "R$ 1000"), textos.end());
    // The bytes are taken before the second print, and the document is asked for again afterwards
    // instead of going through d.
    const std::string primeira = semDatas(report::pdfEmBytes(d));
    const auto a2 = m.quadro()->tabela("cdsQ9A2").tamanho();

    // Printed again from the same dialog: both halves filled again, the same pages.
    ASSERT_TRUE(m.imprime(framework::Periodo::trimestre(2024, 3, 1000), 3));
    EXPECT_EQ(m.quadro()->tabela("cdsQ9A2").tamanho(), a2);
    // Rows appended to the earlier ones instead of replacing them would make 36 here.
    EXPECT_EQ(m.quadro()->tabela("cdsQ9A1").tamanho(), 18u);
    EXPECT_EQ(semDatas(report::pdfEmBytes(*m.documento())), primeira);
    // The second print publishes as well, adding to the first publication.
    EXPECT_EQ(impressao.publicados.size(), 2u);
}

}  // namespace
}  // namespace ensino::quadros
