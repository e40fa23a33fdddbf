// Quadro 1 of the demo database, printed through its report module and through ensino-cli:
// section B on a page of its own, weights by row kind, page n of m, the logo, the PDF read back.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "demo/construcao.h"
#include "framework/impressao/layout_comum.h"
#include "quadros/quadro1/relatorio_quadro1.h"
#include "report/formato.h"
#include "report/render.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"
#include "tests/apoio/modulo_demo.h"

namespace ensino::quadros {
namespace {

using report::Documento;
using report::ItemTexto;

// Prints the table twice by separate paths: in process, where the pages can be examined item by
// item with position and font, and through the command line, where just the PDF's text is left to
// search. The first test builds the module from a connection, the client data and a recording
// interaction, prints the first quarter of 2024, then compares the page items with the module's
// own table. Both tests share the suite's database and folder.
class Silenciosa : public framework::Interacao {
  public:
    // Each message is kept, so the test can require that a successful print shows none.
    void mensagem(const std::string& texto, const std::string&, framework::Icone) override {
        mensagens.push_back(texto);
    }
    bool pergunta(const std::string&, const std::string&, bool) override { return false; }
    std::vector<std::string> mensagens;
};

class Quadro1Demo : public teste::SuiteDemo {};

// The pointers refer to items inside d, so the document must outlive the result; a page index out
// of range throws through at().
std::vector<const ItemTexto*> textos(const Documento& d, std::size_t p) {
    std::vector<const ItemTexto*> r;
    for (const auto& i : d.paginas.at(p).itens)
        if (auto* t = std::get_if<ItemTexto>(&i)) r.push_back(t);
    return r;
}

// Compares whole text items: a caption that is part of a longer item doesn't count.
bool tem(const Documento& d, std::size_t p, const std::string& s) {
    for (auto* t : textos(d, p))
        if (t->texto == s) return true;
    return false;
}

TEST_F(Quadro1Demo, ImpressoPeloModuloDoQuadro) {
    // Locals are destroyed in reverse order, so the module goes before the connection, interaction
    // and destination it was built with.
    db::Conexao con = shell::abrirConexao(banco.string());
    shell::TCadCli cadcli(con, -1);
    Silenciosa interacao;
    teste::DestinoGuardado destino;
    framework::ModuloRelatorio m(teste::impressaoDoCatalogo("1"), con.parametros(),
                                 framework::lerDadosCliente(con, cadcli), {interacao, destino});
    ASSERT_TRUE(m.imprime(framework::Periodo::trimestre(2024, 1)));
    EXPECT_TRUE(interacao.mensagens.empty());
    const Documento& d = *m.documento();
    const std::size_t n = d.paginas.size();
    ASSERT_GE(n, 2u);

    // n stands for "not found", since valid page indexes end at n - 1.
    std::size_t paginaB = n;
    for (std::size_t p = 0; p < n; ++p) {
        EXPECT_TRUE(tem(d, p, "Página " + std::to_string(p + 1) + " de " + std::to_string(n))) << p;
        EXPECT_TRUE(tem(d, p, cadcli.CLNT1)) << p;
        bool logo = false;
        for (const auto& i : d.paginas[p].itens)
            logo |= std::holds_alternative<report::ItemImagem>(i);
        EXPECT_TRUE(logo) << "página " << p + 1 << " sem o brasão";
        if (tem(d, p, "B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB")) paginaB = p;
    }
    ASSERT_LT(paginaB, n);
    // Section B can't open the report; this also keeps paginaB - 1 below from wrapping around, as
    // the index is unsigned.
    ASSERT_GT(paginaB, 0u);
    EXPECT_TRUE(tem(d, paginaB - 1, "TOTAL DE RECEITAS"));
    for (std::size_t p = paginaB; p < n; ++p)
        for (auto* t : textos(d, p)) EXPECT_NE(t->texto, "TOTAL DE RECEITAS") << p;

    // Every row of the table is on the pages once, in the weight its caption asks for.
    const auto& tabela = m.quadro()->tabela("cdsQ1");
    std::size_t linhas = 0, negritos = 0;
    // Table rows are recognised by the left edge of their caption, 6.35 + 19.1 = 25.45, within a
    // small tolerance; the column heading is left out by its text.
    for (std::size_t p = 0; p < n; ++p)
        for (auto* t : textos(d, p))
            if (std::abs(t->caixa.x - (6.35 + 19.1)) < 1e-6 && t->texto != "Discriminação") {
                ++linhas;
                // rfind from position 0 is a prefix test: a caption indented by eleven spaces is a
                // detail row and must not be bold.
                const bool detalhe = t->texto.rfind(std::string(11, ' '), 0) == 0;
                EXPECT_EQ(t->fonte.negrito, !detalhe) << t->texto;
                negritos += t->fonte.negrito;
            }
    EXPECT_EQ(linhas, tabela.tamanho());
    EXPECT_EQ(negritos, 13u);
    // With exactly 13 bold rows, a larger table proves that detail rows were printed too.
    EXPECT_GT(tabela.tamanho(), 13u);

    // The grand total prints as the generator stored it.
    for (std::size_t pos : tabela.ordem())
        if (tabela.inteiro(pos, "SEQ") == 50) {
            const std::string total =
                report::formatarNumero(*tabela.real(pos, "ACUMULADO"), "#,0.00;-#,0.00");
            EXPECT_TRUE(tem(d, paginaB - 1, total)) << total;
        }
}

TEST_F(Quadro1Demo, PdfDaLinhaDeComando) {
    const std::string pdf = (*pasta / "quadro1.pdf").string();
    auto s = teste::executarCli(
        {"quadro", "1", "--banco", banco.string(), "--trimestre", "1", "--pdf", pdf});
    ASSERT_EQ(s.status, 0) << s.err;
    // Metadata, page size and page count: catalogo_demo_test.
    auto info = teste::executar({"/usr/bin/pdfinfo", pdf});
    ASSERT_EQ(info.status, 0) << info.err;
    std::smatch m;
    // The match holds iterators into info.out, which therefore has to stay alive until the number
    // is read.
    ASSERT_TRUE(std::regex_search(info.out, m, std::regex("Pages:\\s+(\\d+)")));
    const int paginas = std::stoi(m[1]);

    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    // Just runs of spaces shrink to one; form feeds survive, and the page break check below needs
    // them.
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    for (const std::string& esperado :
         {std::string("Anexo I"), std::string("Receitas de Impostos"),
          std::string("Período: 01/01/2024 até 31/03/2024"), std::string("TOTAL DE RECEITAS"),
          "Página " + std::to_string(paginas) + " de " + std::to_string(paginas)})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado;
    // Section B after a page break.
    const auto b = t.find("B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB");
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(t.find("TOTAL DE RECEITAS"), t.rfind('\f', b));
}

}  // namespace
}  // namespace ensino::quadros
