// Quadro 7 of the demo database: through ensino-cli for every trimester (the JSON against Quadro
// 1's total and against the transfers statement as the ledger has always been asked, the demo
// meeting the index in some trimesters and not in others), the PDF of the last trimester read
// back, and the report module's page and publication.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "framework/calculo/arredonda.h"
#include "framework/impressao/layout_comum.h"
#include "quadros/quadro7/quadro7.h"
#include "quadros/quadro7/relatorio_quadro7.h"
#include "report/formato.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"
#include "tests/apoio/modulo_demo.h"

namespace ensino::quadros {
namespace {

// Checks Quadro 7 along three paths: the command-line JSON, the PDF text and the report module's
// in-memory document. For the JSON, the expected index is worked out again from two outside
// sources, the revenue row of Quadro 1 and a query sent straight to the database, and then
// formatted, since the table stores its values as text. The module test works on positions
// instead, pairing each caption with the rule drawn under it.
class Quadro7Demo : public teste::SuiteDemo {
  protected:
    // Quadro, quarter and unit are all part of the file name, for instance q7-4-1000.json, so runs
    // in the shared folder do not overwrite one another.
    static nlohmann::json json(const std::string& quadro, int trimestre, int unidade = 1) {
        const std::string arquivo = (*pasta / ("q" + quadro + "-" + std::to_string(trimestre) +
                                               "-" + std::to_string(unidade) + ".json"))
                                        .string();
        auto s = teste::executarCli({"quadro", quadro, "--banco", banco.string(), "--trimestre",
                                     std::to_string(trimestre), "--unidade",
                                     std::to_string(unidade), "--json", arquivo});
        // A function that returns a value cannot use ASSERT, so a bad exit status is recorded and
        // parsing goes ahead.
        EXPECT_EQ(s.status, 0) << s.err;
        return nlohmann::json::parse(teste::lerArquivo(arquivo));
    }

    // The transfers of the period as the suite's statement reads them, joins and all.
    static double entradas(const std::string& fim) {
        db::Conexao con = shell::abrirConexao(banco.string());
        auto t = con.iniciar();
        // Credits minus debits from the first posting up to the given date: there is no lower
        // bound, so the sum is cumulative. The left joins keep postings without a matching account
        // or entity, and the account's own VINGRUPO wins over the posting's when it is present.
        db::Comando c(t,
                      "SELECT     CAST(COALESCE(SUM(P.CREDI),0) - COALESCE(SUM(P.DEBIT),0) AS "
                      "NUMERIC(14,2)) AS \"ENTRADAS\" FROM CONDIA_TCE P LEFT JOIN DESCON C       "
                      "ON C.CONTA     = P.CONTA LEFT JOIN TABEMPRESA E   ON E.EMPRESA   = P.UG "
                      "WHERE (P.BALCO LIKE '8991102%') AND (P.IE > 3 AND P.IE < 33) AND "
                      "(P.DATAE <= CAST(? AS DATE)) AND (COALESCE(C.VINGRUPO, P.VINGRUPO) LIKE "
                      "'2%') AND (P.FONGRUPO IN ('01'))");
        c.parametros({fim});
        c.executar();
        // An aggregate without GROUP BY yields one row even when no posting matches, and COALESCE
        // turns that empty sum into 0, so the text read next is not null.
        EXPECT_TRUE(c.proxima());
        return std::stod(*c.texto(0));
    }
};

// Last day of each quarter, indexed by quarter minus one: quarter 3 reads "2024-09-30".
const char* const kFins[] = {"2024-03-31", "2024-06-30", "2024-09-30", "2024-12-31"};

TEST_F(Quadro7Demo, CadaTrimestreContraOQuadro1EOComandoDoRazao) {
    std::set<bool> veredictos;
    for (int tri = 1; tri <= 4; ++tri) {
        SCOPED_TRACE(tri);
        auto j = json("7", tri);
        EXPECT_EQ(j["quadro"], "7");
        EXPECT_EQ(j["unidade"], 1);
        const auto& q = j["tabelas"]["cdsQ8"];
        ASSERT_EQ(j["tabelas"].size(), 1u);
        ASSERT_EQ(q.size(), 4u);
        const char* titulos[] = {"Valor da Receita Arrecadada", "VALOR DOS REPASSES",
                                 "PERCENTUAL DE REPASSE"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q[i]["QUADRO"], 0);
            // The verdict row shares SEQ 3 with the percentage row, so the sequence runs 1, 2, 3,
            // 3.
            EXPECT_EQ(q[i]["SEQ"], i < 3 ? i + 1 : 3);
            if (i < 3) {
                EXPECT_EQ(q[i]["TITULO"], titulos[i]);
            }
        }

        double R = 0;
        // Held in a variable because the loop below walks a reference into it, which a temporary
        // would not keep alive.
        const auto q1 = json("1", tri);
        for (const auto& l : q1["tabelas"]["cdsQ1"])
            if (l["SEQ"] == 50) R = l["ACUMULADO"].get<double>();
        const double T = entradas(kFins[tri - 1]);
        // R stays 0 if Quadro 1 has no row with SEQ 50, and this stops the test before the
        // division.
        ASSERT_GT(R, 0);
        ASSERT_GT(T, 0);
        // The index is rounded to two decimals before it meets the 25 limit: 24 996 over 100 000
        // is 24.996, becomes 25.00 and counts as met.
        const double P = framework::Arredonda(2, T / R * 100);
        EXPECT_EQ(q[0]["VALOR"], report::formatarNumero(R, "#,##0.00"));
        EXPECT_EQ(q[1]["VALOR"], report::formatarNumero(T, "#,##0.00"));
        EXPECT_EQ(q[2]["VALOR"], report::formatarNumero(P, "0.00 %"));
        EXPECT_EQ(q[3]["TITULO"], P >= 25 ? kQ8Atendeu : kQ8NaoAtendeu);
        EXPECT_TRUE(q[3]["VALOR"].is_null());
        // Collects the outcomes seen, so that the check after the loop fails unless both captions
        // were really exercised.
        veredictos.insert(P >= 25);

        if (tri == 4) {  // thousands: the same transfers, divided
            auto mil = json("7", tri, 1000)["tabelas"]["cdsQ8"];
            // The division comes before the rounding: 1 234 567.89 becomes 1 234.56789 and then 1
            // 234.57.
            EXPECT_EQ(mil[1]["VALOR"],
                      report::formatarNumero(framework::Arredonda(2, T / 1000), "#,##0.00"));
        }
    }
    EXPECT_EQ(veredictos, (std::set<bool>{false, true}));
}

TEST_F(Quadro7Demo, PdfDoQuartoTrimestre) {
    const std::string pdf = (*pasta / "quadro7.pdf").string();
    const std::string arquivo = (*pasta / "quadro7.json").string();
    auto s = teste::executarCli({"quadro", "7", "--banco", banco.string(), "--trimestre", "4",
                                 "--pdf", pdf, "--json", arquivo});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto q = nlohmann::json::parse(teste::lerArquivo(arquivo))["tabelas"]["cdsQ8"];
    ASSERT_EQ(q.size(), 4u);

    // Page size (portrait) and count: catalogo_demo_test.
    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    // Collapsing the blanks puts a caption and its value one space apart, whatever the column
    // width.
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    for (const std::string e :
         {"Anexo VIII", "Cálculo Estimado do Repasse Decendial no Trimestre R$ 1",
          "Período: 01/10/2024 até 31/12/2024",
          "Cálculo Estimado do Repasse Decendial no Trimestre - Planilha Ensino - Versão 2024",
          "Página 1 de 1"})
        EXPECT_NE(t.find(e), std::string::npos) << e << "\n" << t;
    // The rows in the order of the table, each value beside its caption.
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        // The caption is mended on paper only: the table keeps "INDICE".
        std::string linha = std::regex_replace(q[i]["TITULO"].get<std::string>(),
                                               std::regex("O INDICE DE"), "O ÍNDICE DE");
        // The fourth row carries a null value, so its caption is looked for alone.
        if (i < 3) linha += " " + q[i]["VALOR"].get<std::string>();
        // Each search starts where the previous row ended, which proves the order as well as the
        // presence.
        const std::size_t achada = t.find(linha, pos);
        ASSERT_NE(achada, std::string::npos) << linha << "\n" << t;
        pos = achada + linha.size();
    }
    EXPECT_EQ(t.find("INDICE"), std::string::npos) << t;
}

TEST_F(Quadro7Demo, ModuloImprimeEPublicaOTrimestre) {
    // The helper prints the third quarter in thousands while it is built; the test then reads the
    // outcome from its members.
    teste::TerceiroTrimestreEmMilhares impressao(banco, "7");
    ASSERT_TRUE(impressao.impresso);
    EXPECT_TRUE(impressao.interacao.mensagens().empty());
    const auto& publicados = impressao.publicados;
    const framework::ModuloRelatorio& m = *impressao.modulo;
    ASSERT_EQ(publicados.size(), 1u);  // its report code and title: catalogo_demo_test

    // One portrait page; each row on a 9.8 mm line with its rule 122.5 mm long beneath it.
    const report::Documento& d = *m.documento();
    ASSERT_EQ(d.paginas.size(), 1u);
    EXPECT_FALSE(d.paisagem());
    const auto textos = d.textos(0);
    EXPECT_NE(std::find(textos.begin(), textos.end(), "R$ 1000"), textos.end());
    std::vector<double> linhas, reguas;
    // Page items are variants, and get_if gives null for the other kinds, so each branch picks out
    // its own.
    for (const auto& i : d.paginas[0].itens) {
        // Captions are recognised by their left edge, the 6.35 margin plus 20.4, which makes 26.75
        // mm; the tolerance covers floating-point sums.
        if (auto* t = std::get_if<report::ItemTexto>(&i);
            t && std::abs(t->caixa.x - (6.35 + 20.4)) < 1e-6) {
            linhas.push_back(t->caixa.y);
            EXPECT_TRUE(t->fonte.negrito);
            EXPECT_EQ(t->fonte.tamanho, 9);
        }
        if (auto* l = std::get_if<report::ItemLinha>(&i);
            l && std::abs(l->x2 - l->x1 - 122.5) < 1e-6)
            reguas.push_back(l->y1);
    }
    // Both counts must hold before the loop pairs caption k with rule k.
    ASSERT_EQ(linhas.size(), 4u);
    ASSERT_EQ(reguas.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        if (k > 0) {
            EXPECT_NEAR(linhas[k] - linhas[k - 1], 9.8, 1e-6);
        }
        // The vertical coordinate grows down the page, so the rule has to fall between the top of
        // its own caption and the top of the next line.
        EXPECT_GT(reguas[k], linhas[k]);
        EXPECT_LT(reguas[k], linhas[k] + 9.8);
    }
}

}  // namespace
}  // namespace ensino::quadros
