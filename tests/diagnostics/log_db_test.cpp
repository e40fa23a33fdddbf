/*
 * Checks the database log from its small text helpers up to rows in LOG_DB. TLogDB is driven
 * directly: it opens the connection, publishes the session's data as Firebird context variables
 * and writes message rows. TdmLog is driven with record changes, and what it does depends on the
 * database variant: it either writes the entry itself or only leaves the user name in the context
 * and writes nothing. Context variables belong to one connection, so the checks read them back
 * through the same banco.con that the log was given.
 */
#include "diagnostics/log_db.h"

#include <gtest/gtest.h>

#include "tests/apoio/banco_suite.h"

namespace ensino::diagnostics {
namespace {

using teste::BancoSuite;
using teste::Variante;

// Reads one USER_SESSION variable in a transaction of its own. RDB$DATABASE holds exactly one row,
// so a single proxima() is enough, and a variable that was never set comes back as an empty
// optional.
std::optional<std::string> contexto(db::Conexao& con, const std::string& nome) {
    auto t = con.iniciar();
    db::Comando c(t, "SELECT RDB$GET_CONTEXT('USER_SESSION', ?) FROM RDB$DATABASE");
    c.parametro(0, nome);
    c.executar();
    c.proxima();
    return c.texto(0);
}

// Pins the edges of the helpers: a DLL counts as a web session, and so does an EXE started from a
// network share. A system user of 19 characters is kept, while one of 20 becomes "Unknown", as
// does a missing one.
TEST(LogDB, ValoresDeContexto) {
    EXPECT_EQ(sessaoWeb({"/opt/ensino/ensino", "ensino", "1.0.0.0"}), "N");
    EXPECT_EQ(sessaoWeb({"C:\\VORA\\ENSINO.dll", "ENSINO.dll", ""}), "S");
    EXPECT_EQ(sessaoWeb({"\\\\SERVIDOR\\VORA\\ENSINO.EXE", "ENSINO.EXE", ""}), "S");
    EXPECT_EQ(textoComputador("PC01", "10.0.0.5"), "PC01 (10.0.0.5)");
    EXPECT_EQ(textoComputador("PC01", ""), "PC01");
    EXPECT_EQ(textoComputador("", "10.0.0.5"), "10.0.0.5");
    EXPECT_EQ(usuarioSistema(std::string(19, 'u')), std::string(19, 'u'));
    EXPECT_EQ(usuarioSistema(std::string(20, 'u')), "Unknown");
    EXPECT_EQ(usuarioSistema(std::nullopt), "Unknown");
    EXPECT_EQ(nomeAcao(TAcaoLogDB::TABDEF), "TABDEF");
    EXPECT_THROW(TLogDB::GetInstance(nullptr, {}), base::ErroUsuario);
}

TEST(LogDB, ContextoDaSessaoEMensagensNoBanco) {
    BancoSuite banco({false, true});
    const auto ctx = calcularContextoLog(nullptr, banco.con.parametros(),
                                         {"/opt/x/ensino", "ensino", "1.2.3.4"});
    EXPECT_FALSE(ctx.SESSION_CONECTADO_FB.empty());
    EXPECT_EQ(ctx.SESSION_TIPOCNX, "TERMINAL");
    // A closed connection is opened and told where the work comes from.
    banco.con.fechar();
    auto log = TLogDB::GetInstance(&banco.con, ctx);
    ASSERT_TRUE(banco.con.aberta());
    EXPECT_EQ(contexto(banco.con, "SESSION_PROCESSO_VRS"), "1.2.3.4");
    EXPECT_EQ(contexto(banco.con, "SESSION_CONECTADO_FB"), ctx.SESSION_CONECTADO_FB);
    EXPECT_EQ(contexto(banco.con, "SESSION_USER_SO"), ctx.SESSION_USER_SO);
    // The user name is set before the text is added, because the row counted below must carry it
    // in USUARIO. The outer blanks go, and the apostrophe has to survive both in the context and
    // in the insert. The table name is given in lower case and found in upper case.
    log->logNomeUsuarioVORA(" MARIA D'ÁVILA ")
        .logCpfUsuarioVORA("1")
        .addTabelaIgnoraLog("CADCLI")
        .addTabelaIgnoraLog("SENHA")
        .addTextoLog("   ", 1)  // blank: nothing
        .addTextoLog("Relatório 'publicado'", TAcaoLogDB::EXECUTOU, "tab_transp_web", -1);
    EXPECT_EQ(contexto(banco.con, "SESSION_USER"), "MARIA D'ÁVILA");
    EXPECT_EQ(contexto(banco.con, "SESSION_EXCEPT_TABLES"), "CADCLI;SENHA");
    EXPECT_EQ(banco.contar("SELECT COUNT(*) FROM LOG_DB WHERE ACAO = 'EXECUTOU' AND TABELA = "
                           "'TAB_TRANSP_WEB' AND USUARIO = ?",
                           {std::string("MARIA D'ÁVILA")}),
              1);
    EXPECT_EQ(banco.contar("SELECT COUNT(*) FROM LOG_DB WHERE ACAO = 'MSG'"), 0);
}

class LogRegistro : public ::testing::TestWithParam<Variante> {};

TEST_P(LogRegistro, EntradasDoPrograma) {
    BancoSuite banco(GetParam());
    banco.con.executar("CREATE TABLE SEM_CHAVE (NOME VARCHAR(10), VALOR DOUBLE PRECISION)");
    // Gives the second log entry a CPF to find. The name is stored as 'Ana' and logged as "ana",
    // so the lookup has to ignore case.
    banco.con.executar("INSERT INTO SENHA (" +
                           std::string(GetParam().multiEntidade ? "PK_SENHA, DB, " : "") +
                           "CODIGO, NOME, CPF) VALUES (" +
                           (GetParam().multiEntidade ? "1, 1, " : "") + "'X', 'Ana', '111.222')",
                       {});
    TdmLog log({&banco.con, banco.cadcli.get(), nullptr, "ANA", ProcessoLog::atual()});
    EXPECT_FALSE(log.logPorTriggers());
    // One text set to null and one real number: the log shows the null as "Apagou" and the numbers
    // with two decimals, so 1234.5 becomes 1234.50.
    RegistroLog r = {{"NOME", TipoCampoLog::Texto, ValorLog{std::string("A")}, ValorLog{NuloLog{}}},
                     {"VALOR", TipoCampoLog::Real, ValorLog{1.0}, ValorLog{1234.5}}};
    {
        // The block ends this transaction before the reading one starts, so the reader sees what
        // was committed. The two calls differ in the blanks around the user and in the case of the
        // table name.
        auto mudanca = banco.con.iniciar();
        log.logRegistro(mudanca, " ana ", "", "sem_chave", TipoAtualizacao::Modificacao, r);
        log.logRegistro(mudanca, "ana", "", "SEM_CHAVE", TipoAtualizacao::Modificacao, r);
        mudanca.commit();
    }
    auto t = banco.con.iniciar();
    db::Comando c(t, "SELECT USUARIO, CPF, ACAO, TABELA, LOG, SQL, NOMEARQ, VERSAOARQ" +
                         std::string(GetParam().multiEntidade ? ", DB" : "") +
                         " FROM LOG_DB ORDER BY ID");
    c.executar();
    ASSERT_TRUE(c.proxima());
    EXPECT_EQ(c.texto(0), "ana");
    EXPECT_FALSE(c.texto(1));  // first entry: the log connection was still closed
    EXPECT_EQ(c.texto(2), "ALTEROU");
    EXPECT_EQ(c.texto(3), "SEM_CHAVE");
    EXPECT_EQ(c.texto(4),
              "Tabela não existe... Erro no processo de LOG\r\n\r\n---[ Campo(s) Alterado(s) "
              "]---\r\n\r\nNOME -> Old=A -> New=Apagou\r\nVALOR -> Old=1.00 -> New=1234.50\r\n");
    EXPECT_FALSE(c.texto(5));
    EXPECT_EQ(c.texto(6), ProcessoLog::atual().nome);
    EXPECT_EQ(c.texto(7), ProcessoLog::atual().versao);
    // The DB column is selected only in the multi-entity structure, so index 8 exists only there.
    if (GetParam().multiEntidade) {
        EXPECT_EQ(c.inteiro(8), 1);
    }
    ASSERT_TRUE(c.proxima());
    EXPECT_EQ(c.texto(1), "111.222");  // found in SENHA by name once the connection is open
    EXPECT_TRUE(log.logAberto());
}

INSTANTIATE_TEST_SUITE_P(Estruturas, LogRegistro,
                         ::testing::Values(Variante{false, false}, Variante{true, false}),
                         [](const auto& info) { return info.param.nome(); });

TEST(LogRegistroTrigger, NadaEscritoPeloProgramaEUsuarioNoContexto) {
    BancoSuite banco({true, true});
    TdmLog log({&banco.con, banco.cadcli.get(), nullptr, "JOSÉ", ProcessoLog::atual()});
    // Counted beforehand, since the check is that the number of rows stays the same and not that
    // the table is empty.
    const auto antes = banco.contar("SELECT COUNT(*) FROM LOG_DB");
    auto mudanca = banco.con.iniciar();
    log.logRegistro(mudanca, "JOSÉ", "", "CADCLI", TipoAtualizacao::Insercao, {});
    mudanca.commit();
    EXPECT_EQ(banco.contar("SELECT COUNT(*) FROM LOG_DB"), antes);
    // USER_SESSION variables outlive the commit, so the name can still be read from a new
    // transaction.
    EXPECT_EQ(contexto(banco.con, "SESSION_USER"), "JOSÉ");
    EXPECT_FALSE(log.logAberto());
}

}  // namespace
}  // namespace ensino::diagnostics
