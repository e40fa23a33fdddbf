// ensino-cli quadro 1 --pdf/--png end to end on a fixture database: files read back with
// poppler's tools.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>

#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"

namespace ensino::teste {
namespace {

namespace fs = std::filesystem;

using Quadro1Pdf = DiarioQuadro1Cli;

// pdftotext -layout pads columns with runs of spaces, which would defeat searches for whole
// captions. Only spaces are collapsed: line ends and form feeds stay, and the page-break checks
// need the latter.
std::string semEspacosRepetidos(const std::string& s) {
    return std::regex_replace(s, std::regex(" +"), " ");
}

TEST_F(Quadro1Pdf, PdfPngEJsonDoMesmoCalculo) {
    const std::string pdf = (pasta / "saida" / "quadro1.pdf").string();
    const std::string png = (pasta / "paginas").string();
    const std::string json = (pasta / "q1.json").string();
    auto s = quadro(
        {"1", "--banco", banco, "--trimestre", "1", "--pdf", pdf, "--png", png, "--json", json});
    // Fatal, because the steps below read the files this run must have written.
    ASSERT_EQ(s.status, 0) << s.err;
    // The whole output is compared, so the order is fixed too: the PDF, one line per PNG page,
    // then the JSON. --png names a directory, and the page files inside it are numbered from 001.
    EXPECT_EQ(s.out, "Gravado: " + pdf + "\nGravado: " + png + "/pagina-001.png\nGravado: " + png +
                         "/pagina-002.png\nGravado: " + json + "\n");
    EXPECT_TRUE(fs::is_regular_file(fs::path(png) / "pagina-002.png"));
    EXPECT_FALSE(fs::exists(fs::path(png) / "pagina-003.png"));
    auto j = nlohmann::json::parse(lerArquivo(json));
    // The index counts from 0. The same amount is looked for in the PDF text as 246.913,58, so a
    // change to the fixture's figures touches both checks.
    EXPECT_EQ(j["tabelas"]["cdsQ1"][13]["ACUMULADO"], 246913.58);

    auto info = executar({"/usr/bin/pdfinfo", pdf});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Author:\\s+Brevant\\n"))) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Title:\\s+VORA\\n"))) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages:\\s+2\\n"))) << info.out;
    // Width comes before height here, so this is A4 on its side.
    EXPECT_TRUE(
        std::regex_search(info.out, std::regex("Page size:\\s+841\\.89 x 595\\.276 pts \\(A4\\)")))
        << info.out;

    auto texto = executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    const std::string t = semEspacosRepetidos(texto.out);
    for (const char* esperado :
         {"Município de Teste", "Anexo I", "Receitas de Impostos",
          "Base de Cálculo para Aplicação no Ensino", "Período: 01/01/2024 até 31/03/2024", "R$ 1",
          "171151 - Cota-Parte do FPM", "2.000.000,00", "1.234.567,00", "246.913,58",
          "(Layout de acordo com Quadro 1 - AUDESP) - Planilha Ensino - Versão 2024",
          "Página 1 de 2", "Página 2 de 2"})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado << "\n" << t;
    // Section B on its own page: the form feed comes before its heading.
    EXPECT_LT(t.find('\f'), t.find("B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB"));
    // find returns npos, the largest value, for absent text, so this also fails when the total is
    // not printed at all.
    EXPECT_GT(t.find('\f'), t.find("TOTAL DE RECEITAS"));
}

// The second quarter ends after the last posted day, 28/03/2024, so the command must stop with
// status 1 before it creates the PDF.
TEST_F(Quadro1Pdf, DiarioNaoLancadoNaoGravaNada) {
    const std::string pdf = (pasta / "q1.pdf").string();
    auto s = quadro({"1", "--banco", banco, "--trimestre", "2", "--pdf", pdf});
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("O diário só foi lançado até a data de 28/03/2024. Modifique a data "
                         "final até 28/03/2024"),
              std::string::npos)
        << s.err;
    EXPECT_FALSE(fs::exists(pdf));
}

// Status 2 marks a command line that is refused, status 1 a valid request that fails while
// running. The first two runs are of the former kind, the last of the latter.
TEST_F(Quadro1Pdf, RecusasDeUsoEDeGravacao) {
    auto s = quadro({"1", "--banco", banco, "--trimestre", "1", "--pdf", "-"});
    EXPECT_EQ(s.status, 2) << s.err;
    EXPECT_NE(s.err.find("--pdf pede o nome de um arquivo."), std::string::npos) << s.err;

    s = quadro({"9", "--banco", banco, "--trimestre", "1", "--pdf", (pasta / "q9.pdf").string()});
    EXPECT_EQ(s.status, 2);
    EXPECT_NE(s.err.find("Não existe o Quadro \"9\"; escolha 1, 2, 3, 4, 5, 5.1, 6, 7 ou 8."),
              std::string::npos)
        << s.err;
    EXPECT_FALSE(fs::exists(pasta / "q9.pdf"));

    // No directory can be created under /proc, even by root, so the write fails whichever user
    // runs the test.
    s = quadro({"1", "--banco", banco, "--trimestre", "1", "--pdf", "/proc/nao/pode/q1.pdf"});
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("Não foi possível gravar o arquivo \"/proc/nao/pode/q1.pdf\""),
              std::string::npos)
        << s.err;
}

}  // namespace
}  // namespace ensino::teste
