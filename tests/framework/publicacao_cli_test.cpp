// ensino-cli quadro --publicar on the demo database, as a batch run at the end of a trimester.
#include <gtest/gtest.h>

#include <fstream>

#include "db/banco.h"
#include "tests/apoio/apoio.h"

namespace ensino {
namespace {

using teste::executarCli;
using teste::PastaTemporaria;

// The steps share one database and build on each other: the row count must stay 0 through the
// refused runs, becomes 1 with the confirmed ones, and that row is what the last step's trigger
// acts on. Moving a step changes what the following ones find.
TEST(PublicacaoCli, PublicaOTrimestreComOUsuarioDoPortal) {
    PastaTemporaria pasta;
    const auto banco = pasta / "ARQ2024" / "VORA2024.FDB";
    auto demo =
        executarCli({"demo", "--banco", banco.string(), "--lancamentos", "7000", "--silencioso"});
    // An assertion that stops the test, since every later step needs the demo database.
    ASSERT_EQ(demo.status, 0) << demo.err;
    // The session the suite's main module hands over: the audit log names its user.
    const teste::Ambiente ambiente{{"ENSINO_CREDENCIAIS", (pasta / "ensino-demo.ini").string()},
                                   {"VORA_CODIGO", "DEMO"},
                                   {"VORA_LOGIN", "demo"},
                                   {"VORA_USUARIO", "Usuário de Demonstração"},
                                   {"VORA_DB", "1"}};
    const std::string ini = (pasta / "VORA.INI").string();
    auto quadroCom = [&](std::vector<std::string> extra, const teste::Ambiente& amb) {
        std::vector<std::string> a{"quadro", "1", "--ini", ini, "--trimestre", "1"};
        a.insert(a.end(), extra.begin(), extra.end());
        return executarCli(a, amb);
    };
    auto quadro = [&](std::vector<std::string> extra) { return quadroCom(extra, ambiente); };
    // Each call opens its own connection and transaction, so the count starts from a view taken
    // after the last command ended and includes what that command committed.
    auto linhas = [&] {
        db::ParametrosConexao p;
        p.banco = banco.string();
        db::Conexao con(p);
        auto t = con.iniciar();
        db::Comando c(t, "SELECT COUNT(*) FROM TAB_TRANSP_WEB");
        c.executar();
        c.proxima();
        return *c.inteiro(0);
    };

    // Usage mistakes are refused before anything is touched.
    EXPECT_EQ(quadro({"--publicar"}).status, 2);
    // The reverse of the line above: --publicar lacks its --usuario there, and here the
    // confirmation and the user come without --publicar.
    EXPECT_EQ(quadro({"--sim", "--usuario", "DEMO"}).status, 2);
    EXPECT_EQ(quadro({"--assinaturas", "talvez"}).status, 2);

    // Without the session there is no user name for the audit log: nothing is published (not
    // even under the code of --usuario).
    const teste::Ambiente semSessao{{"ENSINO_CREDENCIAIS", (pasta / "ensino-demo.ini").string()},
                                    {"-VORA_CODIGO", ""},
                                    {"-VORA_LOGIN", ""},
                                    {"-VORA_USUARIO", ""},
                                    {"-VORA_DB", ""}};
    const auto pdfSemSessao = pasta / "sem-sessao.pdf";
    auto sem = quadroCom(
        {"--publicar", "--usuario", "DEMO", "--sim", "--pdf", pdfSemSessao.string()}, semSessao);
    EXPECT_EQ(sem.status, 1) << sem.err;
    EXPECT_NE(sem.err.find("VORA_USUARIO"), std::string::npos) << sem.err;
    EXPECT_NE(sem.err.find("Nada foi publicado"), std::string::npos) << sem.err;
    // The run also asked for a PDF file, so its absence shows that the refusal comes before the
    // report is written out.
    EXPECT_FALSE(std::filesystem::exists(pdfSemSessao));
    EXPECT_EQ(linhas(), 0);

    // Without --sim the question is answered No.
    auto nao = quadro({"--publicar", "--usuario", "DEMO"});
    // Declining is a normal ending with status 0, unlike the 1 of an error, the 2 of a usage
    // mistake and the 4 of a missing right.
    EXPECT_EQ(nao.status, 0) << nao.err;
    EXPECT_NE(nao.err.find("PUBLICAR WEB ?: Deseja publicar ou republicar"), std::string::npos)
        << nao.err;
    EXPECT_EQ(linhas(), 0);

    // A user without the right: nothing published, nothing said.
    auto outro = quadro({"--publicar", "--usuario", "OUTRO", "--sim"});
    EXPECT_EQ(outro.status, 4);
    EXPECT_EQ(outro.err, "");
    EXPECT_EQ(linhas(), 0);

    // Twice with --sim: one row, with the report as a PDF.
    const auto pdf = pasta / "q1.pdf";
    // The second round meets the row of the first and has to replace it, which is why the count
    // after the loop is 1 and not 2.
    for (int i = 0; i < 2; ++i) {
        auto sim = quadro({"--publicar", "--usuario", "DEMO", "--sim", "--assinaturas", "nao",
                           "--pdf", pdf.string()});
        ASSERT_EQ(sim.status, 0) << sim.err;
        EXPECT_NE(sim.out.find("Publicado no Portal da Transparência: QUADRO 1 - RECEITAS DE "
                               "IMPOSTOS (1 - Janeiro - Fevereiro - Março)"),
                  std::string::npos)
            << sim.out;
    }
    EXPECT_EQ(linhas(), 1);
    {
        db::ParametrosConexao p;
        p.banco = banco.string();
        db::Conexao con(p);
        auto t = con.iniciar();
        // DISTINCT folds the entries of both runs into one name, and the second fetch must fail,
        // so an entry under any other name would show. The name expected is the session's
        // VORA_USUARIO, not the DEMO code given by --usuario.
        db::Comando c(t, "SELECT DISTINCT USUARIO FROM LOG_DB WHERE TABELA = 'TAB_TRANSP_WEB'");
        c.executar();
        ASSERT_TRUE(c.proxima());
        EXPECT_EQ(c.texto(0), "Usuário de Demonstração");
        EXPECT_FALSE(c.proxima());
    }
    db::ParametrosConexao p;
    p.banco = banco.string();
    db::Conexao con(p);
    auto t = con.iniciar();
    db::Comando c(t, "SELECT PDF, PERIODO, CODIGOREL FROM TAB_TRANSP_WEB");
    c.executar();
    ASSERT_TRUE(c.proxima());
    EXPECT_EQ(c.texto(1), "1 - Janeiro - Fevereiro - Março");
    EXPECT_EQ(c.texto(2), "QUADRO 1_ENSINO");
    // The PDF is taken from the table and not from the file of --pdf, so the checks below apply to
    // what was really stored.
    const auto bytes = *c.bytes(0);
    const auto armazenado = pasta / "armazenado.pdf";
    std::ofstream(armazenado, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const auto info = teste::executar({"/usr/bin/pdfinfo", armazenado.string()});
    // pdfinfo pads its labels to a fixed column, so the run of blanks is part of the text to
    // match.
    EXPECT_NE(info.out.find("Author:          Brevant"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Title:           VORA"), std::string::npos);
    const auto texto = teste::executar({"/usr/bin/pdftotext", armazenado.string(), "-"});
    // pdftotext joins the caption's double blanks.
    EXPECT_NE(texto.out.find("Período: 01/01/2024 até 31/03/2024"), std::string::npos);

    // A refusal of the database is told once, under its title, not "Atenção: Atenção: ...".
    con.executar("CREATE EXCEPTION E_RECUSA 'portal fechado para manutenção'");
    // The trigger fires on updates alone. It is reached because the first quarter already has its
    // row, so this publication changes that row; an insert would pass untouched.
    con.executar(
        "CREATE TRIGGER T_RECUSA FOR TAB_TRANSP_WEB BEFORE UPDATE AS BEGIN EXCEPTION E_RECUSA; "
        "END");
    // The test's own transaction and connection end before the command runs, so it meets no open
    // work of the test on the same table.
    t.commit();
    con.fechar();
    auto recusa = quadro({"--publicar", "--usuario", "DEMO", "--sim", "--assinaturas", "nao"});
    EXPECT_EQ(recusa.status, 1);
    EXPECT_NE(recusa.err.find("Atenção: O seguinte erro ocorreu: \n\n"), std::string::npos)
        << recusa.err;
    EXPECT_NE(recusa.err.find("portal fechado para manutenção"), std::string::npos);
    EXPECT_EQ(recusa.err.find("Atenção: Atenção"), std::string::npos) << recusa.err;
    EXPECT_EQ(recusa.out.find("Publicado"), std::string::npos) << recusa.out;
}

}  // namespace
}  // namespace ensino
