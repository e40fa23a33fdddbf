// What every Quadro of the catalogue shares, for each of them on the demo database: the last
// trimester printed and published through ensino-cli lands in the portal table under its report
// code and title, and its PDF is an A4 document of the suite ("Brevant", "VORA") with its pages.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "db/banco.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::teste {
namespace {

class CatalogoDemo : public SuiteDemo {};

struct QuadroDoCatalogo {
    const char* numero;
    const char* sigla;   // CODIGOREL of the portal table
    const char* titulo;  // RELATORIO of the portal table, and the command's message
    bool paisagem;
    int paginas;  // of the 4th trimester on the demo database (continuation pages repeat the
                  // open group lines and the column captions)
};

const QuadroDoCatalogo kCatalogo[] = {
    {"1", "QUADRO 1_ENSINO", "QUADRO 1 - RECEITAS DE IMPOSTOS", true, 4},
    {"2", "QUADRO 2_ENSINO", "QUADRO 2 - RECEITAS VINCULADAS", true, 5},
    {"3", "QUADRO 3_ENSINO", "QUADRO 3 - DESPESAS ORÇAMENTÁRIAS", true, 13},
    {"4", "QUADRO 4_ENSINO", "QUADRO 4 - MOVIMENTAÇÃO FINANCEIRA DA EDUCAÇÃO", true, 7},
    {"5", "QUADRO 5_ENSINO", "QUADRO 5 - APLICAÇÕES COM RECURSOS DO FUNDEB", true, 3},
    {"5.1", "QUADRO 5.1_ENSINO", "QUADRO 5.1 - DESPESAS COM RECURSOS DO FUNDEF", true, 1},
    {"6", "QUADRO 6_ENSINO", "QUADRO 6 - APLICAÇÕES COM RECURSOS PRÓPRIOS", true, 1},
    {"7", "QUADRO 7_ENSINO", "QUADRO 7 - CÁLCULO ESTIMADO DO REPASSE DECENDIAL", false, 1},
    {"8", "QUADRO 8_ENSINO", "QUADRO 8 - RESUMO DA APLICAÇÃO EM EDUCAÇÃO", true, 1},
};

TEST_F(CatalogoDemo, EveryQuadroPublishesUnderItsCodeAndTitleAnA4PdfOfItsPages) {
    const Ambiente sessao{{"ENSINO_CREDENCIAIS", (*pasta / "ensino-demo.ini").string()},
                          {"VORA_CODIGO", "DEMO"},
                          {"VORA_LOGIN", "demo"},
                          {"VORA_USUARIO", "Usuário de Demonstração"},
                          {"VORA_DB", "1"}};
    const std::string periodo = "4 - Outubro - Novembro - Dezembro";
    for (const auto& q : kCatalogo) {
        SCOPED_TRACE(q.numero);
        const std::string pdf = (*pasta / ("quadro" + std::string(q.numero) + ".pdf")).string();
        const auto s = executarCli(
            {"quadro", q.numero, "--ini", (*pasta / "VORA.INI").string(), "--trimestre", "4",
             "--pdf", pdf, "--publicar", "--usuario", "DEMO", "--sim", "--assinaturas", "nao"},
            sessao);
        ASSERT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(s.out, "Publicado no Portal da Transparência: " + std::string(q.titulo) + " (" +
                             periodo + ")\nGravado: " + pdf + "\n");

        const auto info = executar({"/usr/bin/pdfinfo", pdf});
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_TRUE(std::regex_search(info.out, std::regex("Author:\\s+Brevant\\n"))) << info.out;
        EXPECT_TRUE(std::regex_search(info.out, std::regex("Title:\\s+VORA\\n"))) << info.out;
        const std::string tamanho = q.paisagem ? "841\\.89 x 595\\.276" : "595\\.276 x 841\\.89";
        EXPECT_TRUE(
            std::regex_search(info.out, std::regex("Page size:\\s+" + tamanho + " pts \\(A4\\)")))
            << info.out;
        EXPECT_TRUE(std::regex_search(info.out,
                                      std::regex("Pages:\\s+" + std::to_string(q.paginas) + "\\n")))
            << info.out;
    }

    // One row per Quadro, in the order they were published, with the trimester's PDF.
    db::ParametrosConexao p;
    p.banco = banco.string();
    db::Conexao con(p);
    auto t = con.iniciar();
    db::Comando c(t,
                  "SELECT CODIGOREL, RELATORIO, EXERCICIO, GRUPO, SUBGRUPO, ITEM, PERIODO, PDF "
                  "FROM TAB_TRANSP_WEB ORDER BY CODIGO");
    c.executar();
    for (const auto& q : kCatalogo) {
        SCOPED_TRACE(q.numero);
        ASSERT_TRUE(c.proxima());
        EXPECT_EQ(c.texto(0), q.sigla);
        EXPECT_EQ(c.texto(1), q.titulo);
        EXPECT_EQ(c.texto(2), "2024");
        EXPECT_EQ(c.texto(3), "PRESTACAO");
        EXPECT_EQ(c.texto(4), "RELPRESTACAO");
        EXPECT_EQ(c.texto(5), "Anexos do Ensino - Audesp");
        EXPECT_EQ(c.texto(6), periodo);
        const auto documento = c.bytes(7).value_or(db::Bytes{});
        EXPECT_EQ(std::string(documento.begin(), documento.end()).substr(0, 5), "%PDF-");
    }
    EXPECT_FALSE(c.proxima());
}

}  // namespace
}  // namespace ensino::teste
