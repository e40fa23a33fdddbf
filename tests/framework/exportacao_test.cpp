/*
 * Pins the exact text a computed Quadro becomes when exported. One sample Quadro with a Null,
 * quotes, separators, accents and a repeated SEQ goes through paraJson, escreverCsv and gravarCsv,
 * and the results are compared with literal strings or file names. JSON carries texts and figures
 * as stored, while CSV adapts them to a spreadsheet, so a change in either format shows up here.
 */
#include "framework/saidas/exportacao.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sstream>

#include "base/erros.h"
#include "tests/apoio/apoio.h"

namespace ensino::framework {
namespace {

QuadroCalculado exemplo() {
    TabelaLinhas t("cdsQ1");
    t.prepararCampos({Campo::inteiro("SEQ"), Campo::texto("TITULO", 60), Campo::real("VALOR")});
    auto linha = [&](Valor seq, Valor titulo, Valor valor) {
        std::size_t l = t.acrescentar();
        t.escrever(l, "SEQ", seq);
        t.escrever(l, "TITULO", titulo);
        t.escrever(l, "VALOR", valor);
    };
    // SEQ 50 is appended first but must come out last: the index set below orders the rows 1, 4,
    // 4, 50, and the two rows of SEQ 4 keep the order they were appended in.
    linha(50, "TOTAL DE RECEITAS", 1234567.8);
    linha(1, "A) RECEITAS \"TOTAIS\"; SEÇÃO", Nulo);
    linha(4, "           171151 - ", -0.05);
    linha(4, "           171152 - x", 1.0 / 3.0);
    t.definirIndice("SEQ");
    // The unit of 1000 is only reported in the export; the figures are not divided by it, so
    // 1234567.8 comes out as 1234567.8.
    QuadroCalculado q{"1", Periodo::trimestre(2024, 1, 1000), {}};
    q.tabelas.push_back(std::move(t));
    return q;
}

TEST(Exportacao, JsonHasTheAgreedShapeAndTheStoredValues) {
    auto j = paraJson(exemplo());
    EXPECT_EQ(j.dump(), R"({"quadro":"1","periodo":{"inicio":"01/01/2024","fim":"31/03/2024"},)"
                        R"("unidade":1000,"tabelas":{"cdsQ1":[)"
                        R"({"SEQ":1,"TITULO":"A) RECEITAS \"TOTAIS\"; SEÇÃO","VALOR":null},)"
                        R"({"SEQ":4,"TITULO":"           171151 - ","VALOR":-0.05},)"
                        R"({"SEQ":4,"TITULO":"           171152 - x","VALOR":0.3333333333333333},)"
                        R"({"SEQ":50,"TITULO":"TOTAL DE RECEITAS","VALOR":1234567.8}]}})");

    // Figures printed outside the tables follow them, by name, only when a Quadro has some.
    auto q = exemplo();
    q.valores = {{"PP_VAAT_ARRECADADO", 2757808.14}, {"OUTRO", -0.5}};
    const std::string comValores = paraJson(q).dump();
    // The first "]}," closes the tables, and skipping its 3 characters leaves the part that
    // follows them. The figures keep the order given here, not an alphabetical one.
    EXPECT_EQ(comValores.substr(comValores.find("]},") + 3),
              R"("valores":{"PP_VAAT_ARRECADADO":2757808.14,"OUTRO":-0.5}})");
}

TEST(Exportacao, CsvOpensInABrazilianSpreadsheet) {
    std::ostringstream ss;
    escreverCsv(exemplo().tabelas[0], ss);
    // Null gives an empty field, texts are quoted with inner quotes doubled, and numbers have a
    // decimal comma and at least two decimals: 1234567.8 becomes 1234567,80, while a third keeps
    // all its digits.
    EXPECT_EQ(ss.str(),
              "\xEF\xBB\xBFSEQ;TITULO;VALOR\r\n"
              "1;\"A) RECEITAS \"\"TOTAIS\"\"; SEÇÃO\";\r\n"
              "4;\"           171151 - \";-0,05\r\n"
              "4;\"           171152 - x\";0,3333333333333333\r\n"
              "50;\"TOTAL DE RECEITAS\";1234567,80\r\n");
}

// Texts a spreadsheet would run as formulas are kept as text in the CSV, numbers as numbers;
// the JSON carries them exactly.
TEST(Exportacao, CsvTextsThatLookLikeFormulasStayTexts) {
    QuadroCalculado q{"1", Periodo::trimestre(2024, 1), {}};
    TabelaLinhas t("cdsQ1");
    t.prepararCampos({Campo::texto("TITULO", 60), Campo::real("VALOR")});
    // Only the first character decides: =, +, -, @, tab and carriage return get an apostrophe in
    // front, but "a=b" and " -3" do not.
    const std::string textos[] = {
        "=HYPERLINK(\"http://x\")", "+1", "-2", "@SOMA(A1)", "\tx", "\rx", "a=b", " -3"};
    for (const auto& texto : textos) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "TITULO", texto);
        t.escrever(l, "VALOR", -5.0);
    }
    q.tabelas.push_back(std::move(t));
    std::ostringstream ss;
    escreverCsv(q.tabelas[0], ss);
    EXPECT_EQ(ss.str(),
              "\xEF\xBB\xBFTITULO;VALOR\r\n"
              "\"'=HYPERLINK(\"\"http://x\"\")\";-5,00\r\n"
              "\"'+1\";-5,00\r\n"
              "\"'-2\";-5,00\r\n"
              "\"'@SOMA(A1)\";-5,00\r\n"
              "\"'\tx\";-5,00\r\n"
              "\"'\rx\";-5,00\r\n"
              "\"a=b\";-5,00\r\n"
              "\" -3\";-5,00\r\n");
    const auto linhas = paraJson(q)["tabelas"]["cdsQ1"];
    for (std::size_t i = 0; i < std::size(textos); ++i) EXPECT_EQ(linhas[i]["TITULO"], textos[i]);
}

TEST(Exportacao, OneCsvFilePerTableNamedAfterItWhenThereAreSeveral) {
    teste::PastaTemporaria pasta;
    auto q = exemplo();
    EXPECT_EQ(gravarCsv(pasta / "q.csv", q), std::vector<std::filesystem::path>{pasta / "q.csv"});

    // With a second table the given path becomes a stem: saida.csv turns into saida_cdsQ1.csv and
    // saida_cdsFundeb.csv. A table without rows still gets its heading line.
    TabelaLinhas segunda("cdsFundeb");
    segunda.prepararCampos({Campo::inteiro("SEQ")});
    q.tabelas.push_back(segunda);
    auto arquivos = gravarCsv(pasta / "saida.csv", q);
    ASSERT_EQ(arquivos.size(), 2u);
    EXPECT_EQ(arquivos[0], pasta / "saida_cdsQ1.csv");
    EXPECT_EQ(arquivos[1], pasta / "saida_cdsFundeb.csv");
    EXPECT_EQ(teste::lerArquivo(arquivos[1]), "\xEF\xBB\xBFSEQ\r\n");

    // A missing folder is created; a folder that cannot be is refused.
    EXPECT_EQ(gravarCsv(pasta / "nova" / "q.csv", exemplo()).front(), pasta / "nova" / "q.csv");
    // A plain file now holds the name the folder would need, so the folder cannot be created.
    std::ofstream(pasta / "arquivo") << "x";
    EXPECT_THROW(gravarCsv(pasta / "arquivo" / "q.csv", exemplo()), base::ErroUsuario);
}

}  // namespace
}  // namespace ensino::framework
