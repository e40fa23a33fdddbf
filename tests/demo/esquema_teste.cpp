// The suite's schema in its variants: structure version, DB columns, keys and numbers given by
// the database, the context procedure, the log procedure and the log triggers.
#include <gtest/gtest.h>

#include <string>

#include "demo/esquema.h"
#include "tests/apoio/apoio.h"
#include "tests/demo/consultas.h"

using namespace ensino;
using teste::contar;
using teste::PastaTemporaria;

namespace {

// One combination of the two schema switches. The suite is instantiated with all four, so a test
// body has to take its expectations from GetParam() and hold for each of them.
struct Variante {
    bool multiEntidade;
    bool logPorTriggers;
};

// Builds the suffix of the test name. GoogleTest accepts only letters, digits and underscores
// there and wants each name unique, so every switch adds its own word: {true, false} gives
// "MultiEntidadeLogPeloPrograma".
std::string nome(const testing::TestParamInfo<Variante>& i) {
    return std::string(i.param.multiEntidade ? "MultiEntidade" : "EntidadeUnica") +
           (i.param.logPorTriggers ? "LogPorTriggers" : "LogPeloPrograma");
}

// Gives each test a fresh database with the schema of its variant, so what one test inserts or
// does to a generator never reaches another.
class EsquemaVariantes : public testing::TestWithParam<Variante> {
  protected:
    void SetUp() override {
        con = teste::criarBancoRapido(pasta / "esquema.fdb");
        demo::OpcoesEsquema o;
        o.multiEntidade = GetParam().multiEntidade;
        o.logPorTriggers = GetParam().logPorTriggers;
        demo::criarEsquema(con, o);
    }
    // Asks Firebird's own catalogue instead of selecting the column, so an absent column is an
    // answer and not an error. Unquoted names are stored in upper case there, so both arguments
    // must be in upper case.
    bool temColuna(const std::string& tabela, const std::string& coluna) {
        return contar(con,
                      "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                      "RDB$FIELD_NAME = ?",
                      {tabela, coluna}) > 0;
    }
    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection is gone before the folder object that holds its file.
    PastaTemporaria pasta;
    db::Conexao con;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Todas, EsquemaVariantes,
                         testing::Values(Variante{false, false}, Variante{false, true},
                                         Variante{true, false}, Variante{true, true}),
                         nome);

TEST_P(EsquemaVariantes, EstruturaConformeAVariante) {
    bool me = GetParam().multiEntidade;
    EXPECT_EQ(contar(con, "SELECT NROSCRIPT FROM VERSAO"),
              me ? demo::kNroScriptMultiEntidade : demo::kNroScriptSemMultiEntidade);
    // Pins the constants themselves, not just their use: the single-entity number is exactly 15343
    // and the multi-entity one lies above it, so comparing with 15343 tells the two structures
    // apart.
    EXPECT_GT(demo::kNroScriptMultiEntidade, 15343);
    EXPECT_EQ(demo::kNroScriptSemMultiEntidade, 15343);
    // Comparing with the switch checks both directions: the column must exist in the multi-entity
    // variants and must be missing from the others.
    for (const char* tabela : {"CADCLI", "SENHA", "TAB_TRANSP_WEB", "LOG_DB"})
        EXPECT_EQ(temColuna(tabela, "DB"), me) << tabela;
    EXPECT_EQ(temColuna("TAB_TRANSP_WEB", "PK_TAB_TRANSP_WEB"), me);
    EXPECT_EQ(temColuna("LOG_DB", "PK_LOG_DB"), me);
    EXPECT_EQ(
        contar(con, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TLOG_CADCLI'"),
        GetParam().logPorTriggers ? 1 : 0);
    // Columns the program reads everywhere.
    for (auto [tabela, coluna] : {std::pair{"CADCLI", "TRANSP_WEB"},
                                  {"CADCLI", "CIDADE_IBGE"},
                                  {"TABEMPRESA", "TRAVADIARIO"},
                                  {"TABEMPRESA", "BKP_TRAVADIARIO"},
                                  {"TABEMPRESA", "CARGO_CONTADOR"},
                                  {"DESPES", "CFPRO_ANT"},
                                  {"DESDIS", "MODALIDADE"},
                                  {"CONDIA_TCE", "DVCONTA_XML"},
                                  {"DESCON", "DV_CONTA_XML"},
                                  {"XMLFORFILES", "ARQUIVO"}})
        EXPECT_TRUE(temColuna(tabela, coluna)) << tabela << "." << coluna;
}

TEST_P(EsquemaVariantes, PortalRecebeChaveENumeroDoBanco) {
    bool me = GetParam().multiEntidade;
    // The key, DB and number go in as the placeholders -1, -1 and 0. The checks below expect other
    // values, so the database has to replace them while inserting.
    std::string ins = me ? "INSERT INTO TAB_TRANSP_WEB (PK_TAB_TRANSP_WEB, DB, CODIGO, EXERCICIO, "
                           "PERIODO) VALUES (-1, -1, 0, '2024', ?)"
                         : "INSERT INTO TAB_TRANSP_WEB (CODIGO, EXERCICIO, PERIODO) VALUES "
                           "(0, '2024', ?)";
    // Session context lasts as long as the attachment, across transactions.
    auto t = con.iniciar();
    // Must come before the inserts: the 7 set here is the DB that the rows are expected to carry
    // instead of -1.
    t.executar("EXECUTE PROCEDURE SET_CONTEXTO('_DB', '7')");
    t.executar(ins, {std::string("1 - Janeiro - Fevereiro - Março")});
    t.executar(ins, {std::string("2 - Abril - Maio - Junho")});
    t.commit();
    // The inner query sorts the codes before LIST joins them, so the text can be compared whole.
    EXPECT_EQ(teste::valor(con,
                           "SELECT LIST(CODIGO, ',') FROM (SELECT CODIGO FROM TAB_TRANSP_WEB "
                           "ORDER BY CODIGO)"),
              "1,2");
    if (me) {
        // DISTINCT folds equal values, so "7" means that both rows took the context's DB. The next
        // check wants two different positive keys, which a kept -1 or a repeated key would fail.
        EXPECT_EQ(teste::valor(con, "SELECT LIST(DISTINCT DB) FROM TAB_TRANSP_WEB"), "7");
        EXPECT_EQ(contar(con,
                         "SELECT COUNT(DISTINCT PK_TAB_TRANSP_WEB) FROM TAB_TRANSP_WEB "
                         "WHERE PK_TAB_TRANSP_WEB > 0"),
                  2);
    }
    // A generator left behind the highest number collides, as the portal's repair expects.
    con.executar("SET GENERATOR GEN_TAB_TRANSP_WEB_ID TO 1");
    // With the generator at 1 the next number is 2, which the second row already has. The insert
    // has to fail, and precisely as a unique key violation; an insert that succeeds is reported as
    // a failure.
    try {
        con.executar(ins, {std::string("3 - Julho - Agosto - Setembro")});
        ADD_FAILURE() << "número repetido aceito";
    } catch (const db::ErroBanco& e) {
        EXPECT_TRUE(e.violacaoDeChaveUnica()) << e.what();
    }
    // GEN_ID with step 0 reads the generator without moving it. Generators stand outside
    // transactions, so undoing the insert does not take the number back: 2 - 2 = 0.
    EXPECT_EQ(contar(con,
                     "SELECT MAX(CODIGO) - GEN_ID(GEN_TAB_TRANSP_WEB_ID, 0) FROM "
                     "TAB_TRANSP_WEB"),
              0);  // the failed insert still advanced the generator to 2
}

TEST_P(EsquemaVariantes, ContextoELogDoBanco) {
    bool me = GetParam().multiEntidade;
    bool triggers = GetParam().logPorTriggers;
    auto t = con.iniciar();
    // A value longer than a context variable holds is cut, not refused.
    t.executar("EXECUTE PROCEDURE SET_CONTEXTO('SESSION_PROCESSO_CAM', ?)",
               {std::string(600, 'x')});
    // The user has to be in the context before ADDLOG and the changes below, because the log rows
    // are later looked up by USUARIO = 'MARIA'.
    t.executar("EXECUTE PROCEDURE SET_CONTEXTO('SESSION_USER', 'MARIA')");
    t.executar("EXECUTE PROCEDURE SET_CONTEXTO('_DB', '3')");
    // The message travels as a blob of UTF-8 bytes, where 0xC3 0xA1 is "á". Reading it back as
    // "olá" below shows that the accent survives.
    t.executar("EXECUTE PROCEDURE ADDLOG(?, 'MSG', NULL, 3)",
               {db::BlobParam{{'o', 'l', 0xC3, 0xA1}, true}});
    t.executar("INSERT INTO CADCLI (" + std::string(me ? "DB, " : "") +
               "CLNT1, TRANSP_WEB) VALUES (" + (me ? "3, " : "") + "'X', 'S')");
    t.executar("UPDATE CADCLI SET TRANSP_WEB = 'N'");
    // Logging is off for just one update and is then switched on again, so that the silence of the
    // last update can only come from the table list.
    t.executar("EXECUTE PROCEDURE SET_CONTEXTO('SESSION_LOG', 'N')");
    t.executar("UPDATE CADCLI SET TRANSP_WEB = 'S'");
    t.executar("EXECUTE PROCEDURE SET_CONTEXTO('SESSION_LOG', 'S')");
    // CADCLI is the second name in the list, so the exception must be found beyond the first
    // entry.
    t.executar("EXECUTE PROCEDURE SET_CONTEXTO('SESSION_EXCEPT_TABLES', 'XMLFORFILES;CADCLI')");
    t.executar("UPDATE CADCLI SET TRANSP_WEB = 'N'");
    t.commit();

    // CHAR_LENGTH 255 is the proof of the cut: 600 characters were given for the path.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM LOG_DB WHERE ACAO = 'MSG' AND USUARIO = 'MARIA' "
                     "AND ID > 0 AND DATA IS NOT NULL AND CHAR_LENGTH(CAMINHOARQ) = 255"),
              1);
    EXPECT_EQ(teste::valor(con, "SELECT LOG FROM LOG_DB WHERE ACAO = 'MSG'"), "olá");
    if (me) {
        EXPECT_EQ(contar(con, "SELECT DB FROM LOG_DB WHERE ACAO = 'MSG'"), 3);
    }
    // The trigger logs the insert and the first change only (logging off, table excepted).
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM LOG_DB WHERE TABELA = 'CADCLI'"), triggers ? 2 : 0);
    if (triggers) {
        // Ordering by ID puts the entries in the order in which they were logged, so the insert
        // must come before the change.
        EXPECT_EQ(teste::valor(con,
                               "SELECT LIST(ACAO, ',') FROM (SELECT ACAO FROM LOG_DB WHERE "
                               "TABELA = 'CADCLI' AND USUARIO = 'MARIA' ORDER BY ID)"),
                  "INCLUIU,ALTEROU");
    }
}

TEST(EsquemaAntigo, SemAsColunasQueOProgramaAcrescenta) {
    PastaTemporaria pasta;
    auto con = teste::criarBancoRapido(pasta / "antigo.fdb");
    demo::OpcoesEsquema o;
    // Switches off the client columns and sets a structure number by hand, to imitate a database
    // that the program has not yet updated.
    o.colunasDoCliente = false;
    o.nroScript = 15000;
    demo::criarEsquema(con, o);
    EXPECT_EQ(contar(con, "SELECT NROSCRIPT FROM VERSAO"), 15000);
    // One count covers the whole list: a single column present would make it more than 0.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                     "'CADCLI' AND RDB$FIELD_NAME IN ('EST', 'MEXER', 'CGC', 'CLNT1', "
                     "'CONTROLE_RESERVA', 'CID', 'SEMXML', 'CICLO_PPA', 'PCASP', "
                     "'CIDADE_IBGE', 'CARREGA_XML', 'EMPRESA')"),
              0);
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                     "'TABEMPRESA' AND RDB$FIELD_NAME = 'TIPO'"),
              0);
    // What the program does to bring it up to date works on it.
    con.executar("ALTER TABLE CADCLI ADD EST VARCHAR(2)");
    // Firebird refuses to add a column that already exists, so these two statements also confirm
    // that the columns were missing.
    con.executar("ALTER TABLE TABEMPRESA ADD TIPO INTEGER");
}
