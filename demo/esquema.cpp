/*
 * Generates the SQL for the demo schema and runs it on an open connection. comandos() assembles
 * the statements as text, choosing columns, keys and triggers from the options, and criarEsquema()
 * runs them in list order within one transaction. That order matters: tables and generators come
 * before the triggers and procedures that name them. The version row goes in after the commit, and
 * the ledger indexes are separate so that a caller can load the data first. Logging depends on
 * session context variables read inside the generated SQL.
 */
#include "demo/esquema.h"

#include <string>
#include <vector>

namespace ensino::demo {

namespace {

// Context variables the suite's connections set through SET_CONTEXTO.
constexpr const char* kContexto = "RDB$GET_CONTEXT('USER_SESSION', ";

// kContexto is left open after its comma and closed here: "SESSION_LOG" gives
// RDB$GET_CONTEXT('USER_SESSION', 'SESSION_LOG'). A variable that was not set reads as NULL, hence
// the COALESCE around several uses.
std::string contexto(const char* nome) {
    return std::string(kContexto) + "'" + nome + "')";
}

// A log trigger of the trigger-based databases: one LOG_DB row per inserted, changed or deleted
// row, unless the session switched logging off or excepted the table.
std::string triggerDeLog(const std::string& nome, const std::string& tabela,
                         const std::string& chave, bool multiEntidade) {
    // Returns an SQL expression, not a finished text. For key CODIGO and record OLD it gives 'Old
    // PK: CODIGO=' || COALESCE(CAST(OLD.CODIGO AS VARCHAR(40)), ''). The COALESCE is needed
    // because joining a NULL would make the whole text NULL.
    auto texto = [&](const char* rotulo, const char* registro) {
        // A table without a key has no value to quote, so its rows get a fixed text.
        if (chave.empty()) return std::string("'Registro do cliente'");
        return std::string("'") + rotulo + " " + chave + "=' || COALESCE(CAST(" + registro + "." +
               chave + " AS VARCHAR(40)), '')";
    };
    // Logging is on unless SESSION_LOG is 'N'. The table name and the exception list are both
    // wrapped in ';' so that only whole names match: the list "cadcli;descon" becomes
    // ";CADCLI;DESCON;" and excepts CADCLI, while "CADCLI2" would not. NEW is NULL on a delete and
    // OLD on an insert, so COALESCE(NEW.DB, OLD.DB) finds the entity in all three cases. The
    // optional DB column and its value must be added together.
    std::string t = "CREATE TRIGGER " + nome + " FOR " + tabela +
                    " ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100 AS\n"
                    "DECLARE VARIABLE ACAO VARCHAR(20);\n"
                    "DECLARE VARIABLE TEXTO VARCHAR(400);\n"
                    "BEGIN\n"
                    "  IF (COALESCE(" +
                    contexto("SESSION_LOG") +
                    ", 'S') = 'N') THEN EXIT;\n"
                    "  IF (POSITION(';" +
                    tabela + ";' IN ';' || UPPER(COALESCE(" + contexto("SESSION_EXCEPT_TABLES") +
                    ", '')) || ';') > 0) THEN EXIT;\n"
                    "  IF (INSERTING) THEN BEGIN ACAO = 'INCLUIU'; TEXTO = " +
                    texto(" -> New PK:", "NEW") +
                    "; END\n"
                    "  ELSE IF (UPDATING) THEN BEGIN ACAO = 'ALTEROU'; TEXTO = " +
                    texto("Old PK:", "OLD") +
                    "; END\n"
                    "  ELSE BEGIN ACAO = 'EXCLUIU'; TEXTO = " +
                    texto("Old PK:", "OLD") +
                    "; END\n"
                    "  INSERT INTO LOG_DB (" +
                    std::string(multiEntidade ? "DB, " : "") +
                    "USUARIO, CPF, ACAO, TABELA, LOG, CAMINHOARQ, NOMEARQ, VERSAOARQ)\n"
                    "  VALUES (" +
                    std::string(multiEntidade ? "COALESCE(NEW.DB, OLD.DB), " : "") +
                    contexto("SESSION_USER") + ", " + contexto("SESSION_CPF") + ", :ACAO, '" +
                    tabela + "', :TEXTO, " + contexto("SESSION_PROCESSO_CAM") + ", " +
                    contexto("SESSION_PROCESSO_NOME") + ", " + contexto("SESSION_PROCESSO_VRS") +
                    ");\n"
                    "END";
    return t;
}

// Returns the statements in the order they must run. No table declares a foreign key, so rows can
// be loaded in any table order and matching references are up to the code that inserts them.
std::vector<std::string> comandos(const OpcoesEsquema& o) {
    const bool me = o.multiEntidade;
    std::vector<std::string> c;

    // The ledger: one row per posting of the exercise.
    c.push_back(
        "CREATE TABLE CONDIA_TCE (\n"
        "  BALCO VARCHAR(15) NOT NULL,\n"
        "  CODRE VARCHAR(15),\n"
        "  DEBIT NUMERIC(15,2) DEFAULT 0 NOT NULL,\n"
        "  CREDI NUMERIC(15,2) DEFAULT 0 NOT NULL,\n"
        "  DATAE DATE NOT NULL,\n"
        "  IE INTEGER NOT NULL,\n"
        "  UG INTEGER NOT NULL,\n"
        "  CONTA VARCHAR(12),\n"
        "  CONTA_XML VARCHAR(12),\n"
        "  DVCONTA_XML VARCHAR(2),\n"
        "  FONGRUPO VARCHAR(3),\n"
        "  VINGRUPO VARCHAR(3),\n"
        "  VINCODIGO VARCHAR(3),\n"
        "  FICHA_DES INTEGER,\n"
        "  PKEMP INTEGER,\n"
        "  CDCATEC VARCHAR(13),\n"
        "  CDFUNCAO VARCHAR(2),\n"
        "  CDSUBFUNCAO VARCHAR(3))");

    // The key is wider than CONDIA_TCE.CODRE, which holds 15 characters: a longer code stored here
    // could not be used in a posting.
    c.push_back(
        "CREATE TABLE RECTAB (\n"
        "  CODRE VARCHAR(20) NOT NULL PRIMARY KEY,\n"
        "  CODRENUMERO VARCHAR(20),\n"
        "  NOMRE VARCHAR(60))");

    {
        // Built in pieces: the optional parts each end in a comma, and the fixed tail closes the
        // list, so any combination of options gives valid SQL.
        std::string t = "CREATE TABLE CADCLI (\n";
        // Only the multi-entity form has a key here. Without it nothing in the table prevents a
        // second client row.
        if (me) t += "  DB INTEGER NOT NULL PRIMARY KEY,\n";
        if (o.colunasDoCliente)
            t += "  CLNT1 VARCHAR(80),\n"
                 "  CGC VARCHAR(18),\n"
                 "  MEXER VARCHAR(4),\n"
                 "  CID VARCHAR(30),\n"
                 "  EST VARCHAR(2),\n"
                 "  CONTROLE_RESERVA VARCHAR(1),\n"
                 "  SEMXML VARCHAR(1),\n"
                 "  CICLO_PPA INTEGER,\n"
                 "  PCASP VARCHAR(1),\n"
                 "  CIDADE_IBGE VARCHAR(7),\n"
                 "  CARREGA_XML VARCHAR(1),\n"
                 "  EMPRESA INTEGER,\n";
        // Must stay last, as it ends without a comma and closes the statement.
        t += "  ENDERE VARCHAR(200),\n"
             "  ORDCRE VARCHAR(20),\n"
             "  TRANSP_WEB VARCHAR(1))";
        c.push_back(t);
    }

    {
        std::string t =
            "CREATE TABLE TABEMPRESA (\n"
            "  EMPRESA INTEGER NOT NULL PRIMARY KEY,\n"
            "  NOME VARCHAR(80),\n"
            "  ADM VARCHAR(3),\n";
        // Sits in the middle of the list, so its trailing comma is required.
        if (o.colunasDoCliente) t += "  TIPO INTEGER,\n";
        t += "  INCORPORADO VARCHAR(1) DEFAULT 'N',\n"
             "  TRAVADIARIO DATE,\n"
             "  BKP_TRAVADIARIO DATE,\n"
             "  NOME_AUTORID VARCHAR(100), CARGO_AUTORID VARCHAR(100), CPF_AUTORID VARCHAR(14),\n"
             "  NOME_CONT VARCHAR(100), CARGO_CONTADOR VARCHAR(100), CPF_CONT VARCHAR(14),\n"
             "  NOME_TESOU VARCHAR(100), CARGO_TESOU VARCHAR(100), CPF_TESOU VARCHAR(14),\n"
             "  NOME_ORDENA VARCHAR(100), CARGO_ORDENA VARCHAR(100), CPF_ORDENA VARCHAR(14),\n"
             "  NOME_FINAN VARCHAR(100), CARGO_FINAN VARCHAR(100), CPF_FINAN VARCHAR(14))";
        c.push_back(t);
    }

    // SUB_TYPE 0 is binary, so the image bytes are stored without character set conversion.
    c.push_back("CREATE TABLE LOGO (LOGO BLOB SUB_TYPE 0, MOSTRA CHAR(1))");

    // The check digit column is DV_CONTA_XML here but DVCONTA_XML in CONDIA_TCE; a query joining
    // the two needs both spellings.
    c.push_back(
        "CREATE TABLE DESCON (\n"
        "  CONTA VARCHAR(12) NOT NULL PRIMARY KEY,\n"
        "  CONTA_XML VARCHAR(12),\n"
        "  DV_CONTA_XML VARCHAR(2),\n"
        "  BANCO VARCHAR(3),\n"
        "  AGENCIA VARCHAR(6),\n"
        "  RECUR VARCHAR(16),\n"
        "  VINGRUPO VARCHAR(3),\n"
        "  VINCODIGO VARCHAR(3),\n"
        "  EMPRESA INTEGER,\n"
        "  BALCO VARCHAR(15))");

    // FICHA is the key here; the ledger's column for it has another name, FICHA_DES. FUNCAO,
    // SUBFUNCAO and CATEC have the same widths as the ledger's CDFUNCAO, CDSUBFUNCAO and CDCATEC.
    c.push_back(
        "CREATE TABLE DESDIS (\n"
        "  FICHA INTEGER NOT NULL PRIMARY KEY,\n"
        "  EMPRESA INTEGER,\n"
        "  FUNCAO VARCHAR(2),\n"
        "  SUBFUNCAO VARCHAR(3),\n"
        "  PROGRAMA VARCHAR(4),\n"
        "  CATEC VARCHAR(13),\n"
        "  MODALIDADE INTEGER,\n"
        "  FONGRUPO VARCHAR(3),\n"
        "  VINGRUPO VARCHAR(3),\n"
        "  VINCODIGO VARCHAR(3))");

    // PKEMP is the key, while NEMPG has no unique constraint and may repeat.
    c.push_back(
        "CREATE TABLE DESPES (\n"
        "  PKEMP INTEGER NOT NULL PRIMARY KEY,\n"
        "  EMPRESA INTEGER,\n"
        "  FICHA INTEGER,\n"
        "  NEMPG INTEGER,\n"
        "  DATAEMP DATE,\n"
        "  VALOR NUMERIC(15,2),\n"
        "  CATEC VARCHAR(13),\n"
        "  CATEC_ANT VARCHAR(13),\n"
        "  CFPRO_ANT VARCHAR(20))");

    c.push_back(
        "CREATE TABLE FONGRUPO (\n"
        "  FONGRUPO VARCHAR(3) NOT NULL PRIMARY KEY,\n"
        "  FONGRUPODESC VARCHAR(70))");

    // The key is the pair, so the same VINCODIGO may appear under several groups. A lookup by
    // VINCODIGO alone can return more than one row.
    c.push_back(
        "CREATE TABLE VINCODIGO (\n"
        "  VINGRUPO VARCHAR(3) NOT NULL,\n"
        "  VINCODIGO VARCHAR(3) NOT NULL,\n"
        "  VINCODIGONOME VARCHAR(70),\n"
        "  PRIMARY KEY (VINGRUPO, VINCODIGO))");

    // CATEC has the same 13-character width as in DESDIS and DESPES, so their codes fit without
    // being cut.
    c.push_back(
        "CREATE TABLE TABCATEC (\n"
        "  CATEC VARCHAR(13) NOT NULL PRIMARY KEY,\n"
        "  NOME VARCHAR(60))");

    c.push_back(
        "CREATE TABLE TABSUBFUNCAO (\n"
        "  SUBFUNCAO VARCHAR(3) NOT NULL PRIMARY KEY,\n"
        "  NOME VARCHAR(70))");

    // Users: code and rights are kept enciphered with the suite's user-table cipher.
    if (me)
        c.push_back(
            "CREATE TABLE SENHA (\n"
            "  PK_SENHA INTEGER NOT NULL PRIMARY KEY,\n"
            "  DB INTEGER NOT NULL,\n"
            "  CODIGO VARCHAR(30) NOT NULL,\n"
            "  PERMISSAO VARCHAR(100),\n"
            "  LOGIN VARCHAR(30),\n"
            "  NOME VARCHAR(100),\n"
            "  CPF VARCHAR(14),\n"
            "  CONSTRAINT IXU_SENHA UNIQUE (DB, CODIGO))");
    else
        c.push_back(
            "CREATE TABLE SENHA (\n"
            "  CODIGO VARCHAR(30) NOT NULL PRIMARY KEY,\n"
            "  PERMISSAO VARCHAR(100),\n"
            "  LOGIN VARCHAR(30),\n"
            "  NOME VARCHAR(100),\n"
            "  CPF VARCHAR(14))");

    // Created empty; criarEsquema() adds its row once the tables are committed.
    c.push_back("CREATE TABLE VERSAO (NROSCRIPT INTEGER NOT NULL)");

    c.push_back(
        "CREATE TABLE XMLFORFILES (\n"
        "  NOMEARQUIVO VARCHAR(100) NOT NULL PRIMARY KEY,\n"
        "  ARQUIVO BLOB SUB_TYPE 0)");

    // The transparency portal's table: the database gives new rows their key and number.
    {
        // The key depends on the structure: PK_TAB_TRANSP_WEB with several entities, CODIGO
        // otherwise. The log trigger near the end makes the same choice and has to change with it.
        std::string t = "CREATE TABLE TAB_TRANSP_WEB (\n";
        if (me)
            t += "  PK_TAB_TRANSP_WEB INTEGER NOT NULL PRIMARY KEY,\n"
                 "  DB INTEGER NOT NULL,\n"
                 "  CODIGO INTEGER NOT NULL,\n";
        else
            t += "  CODIGO INTEGER NOT NULL PRIMARY KEY,\n";
        t += "  EXERCICIO VARCHAR(4),\n"
             "  ENTIDADE VARCHAR(6),\n"
             "  GRUPO VARCHAR(30),\n"
             "  SUBGRUPO VARCHAR(30),\n"
             "  RELATORIO VARCHAR(120),\n"
             "  CODIGOREL VARCHAR(60),\n"
             "  ITEM VARCHAR(100),\n"
             "  PERIODO VARCHAR(60),\n"
             "  PDF BLOB SUB_TYPE 0";
        // The column list above ends without a comma, so the constraint brings its own. It covers
        // CODIGO alone, not (DB, CODIGO) as in SENHA: one generator numbers the rows of all
        // entities.
        if (me) t += ",\n  CONSTRAINT IXU_TAB_TRANSP_WEB UNIQUE (CODIGO)";
        t += ")";
        c.push_back(t);
    }
    // Generators stand outside transactions, so a rolled-back insert leaves a gap in the numbers.
    // They must exist before the trigger that uses them.
    c.push_back("CREATE GENERATOR GEN_TAB_TRANSP_WEB_ID");
    if (me) c.push_back("CREATE GENERATOR GEN_TAB_TRANSP_WEB_PK");
    {
        // Runs before the row is stored, so an insert may leave the key out although the column is
        // NOT NULL. A positive number given by the caller is kept; NULL, zero and negatives are
        // replaced.
        std::string t =
            "CREATE TRIGGER TAB_TRANSP_WEB_BI FOR TAB_TRANSP_WEB ACTIVE BEFORE INSERT POSITION 0 "
            "AS\n"
            "BEGIN\n"
            "  IF (NEW.CODIGO IS NULL OR NEW.CODIGO <= 0) THEN\n"
            "    NEW.CODIGO = GEN_ID(GEN_TAB_TRANSP_WEB_ID, 1);\n";
        // DB is NOT NULL in this table, so -1 stands in when the session has no _DB value. The log
        // trigger below has no such default, because LOG_DB.DB may be NULL.
        if (me)
            t += "  IF (NEW.PK_TAB_TRANSP_WEB IS NULL OR NEW.PK_TAB_TRANSP_WEB <= 0) THEN\n"
                 "    NEW.PK_TAB_TRANSP_WEB = GEN_ID(GEN_TAB_TRANSP_WEB_PK, 1);\n"
                 "  IF (NEW.DB IS NULL OR NEW.DB < 0) THEN\n"
                 "    NEW.DB = COALESCE(CAST(" +
                 contexto("_DB") + " AS INTEGER), -1);\n";
        t += "END";
        c.push_back(t);
    }

    // The audit log.
    {
        // As in the portal table, the multi-entity form adds its own key and keeps ID as a plain
        // number, with no unique constraint.
        std::string t = "CREATE TABLE LOG_DB (\n";
        if (me)
            t += "  PK_LOG_DB INTEGER NOT NULL PRIMARY KEY,\n"
                 "  DB INTEGER,\n"
                 "  ID INTEGER,\n";
        else
            t += "  ID INTEGER NOT NULL PRIMARY KEY,\n";
        t += "  DATA DATE,\n"
             "  HORA TIME,\n"
             "  WEB VARCHAR(1),\n"
             "  USUARIO VARCHAR(255),\n"
             "  CPF VARCHAR(18),\n"
             "  ACAO VARCHAR(20),\n"
             "  TABELA VARCHAR(60),\n"
             "  LOG BLOB SUB_TYPE TEXT,\n"
             "  SQL BLOB SUB_TYPE TEXT,\n"
             "  CAMINHOARQ VARCHAR(1000),\n"
             "  NOMEARQ VARCHAR(255),\n"
             "  VERSAOARQ VARCHAR(30))";
        c.push_back(t);
    }
    c.push_back("CREATE GENERATOR GEN_LOG_DB_ID");
    if (me) c.push_back("CREATE GENERATOR GEN_LOG_DB_PK");
    {
        // Fills what the log triggers and ADDLOG leave out: number, date, time and the web mark.
        // Values supplied by the insert are kept, except an ID of zero or less. WEB falls back to
        // 'N' when the session did not set it.
        std::string t =
            "CREATE TRIGGER LOG_DB_BI FOR LOG_DB ACTIVE BEFORE INSERT POSITION 0 AS\n"
            "BEGIN\n"
            "  IF (NEW.ID IS NULL OR NEW.ID <= 0) THEN NEW.ID = GEN_ID(GEN_LOG_DB_ID, 1);\n"
            "  IF (NEW.DATA IS NULL) THEN NEW.DATA = CURRENT_DATE;\n"
            "  IF (NEW.HORA IS NULL) THEN NEW.HORA = CURRENT_TIME;\n"
            "  IF (NEW.WEB IS NULL) THEN NEW.WEB = COALESCE(" +
            contexto("SESSION_WEB") + ", 'N');\n";
        // A missing or negative entity is taken from the session's _DB; if that is unset too, the
        // column stays NULL.
        if (me)
            t += "  IF (NEW.PK_LOG_DB IS NULL OR NEW.PK_LOG_DB <= 0) THEN\n"
                 "    NEW.PK_LOG_DB = GEN_ID(GEN_LOG_DB_PK, 1);\n"
                 "  IF (NEW.DB IS NULL OR NEW.DB < 0) THEN\n"
                 "    NEW.DB = CAST(" +
                 contexto("_DB") + " AS INTEGER);\n";
        t += "END";
        c.push_back(t);
    }

    // Session context for the database's own logging. Context values hold at most 255 bytes;
    // a longer value (a deep executable path) is cut rather than refused.
    c.push_back(
        "CREATE PROCEDURE SET_CONTEXTO (VARIAVEL VARCHAR(80), VALOR VARCHAR(1000)) AS\n"
        "BEGIN\n"
        "  RDB$SET_CONTEXT('USER_SESSION', :VARIAVEL, SUBSTRING(:VALOR FROM 1 FOR 255));\n"
        "END");

    {
        // The DB parameter exists in both structures, so callers use one signature; without
        // multiEntidade its value is ignored.
        std::string t =
            "CREATE PROCEDURE ADDLOG (TEXTOLOG BLOB SUB_TYPE TEXT, ACAO VARCHAR(20), "
            "TABELA VARCHAR(60), DB INTEGER) AS\n"
            "BEGIN\n"
            "  INSERT INTO LOG_DB (";
        // Goes with the CASE added below: a column without its value, or the reverse, would make
        // the INSERT invalid.
        if (me) t += "DB, ";
        t += "USUARIO, CPF, ACAO, TABELA, LOG, CAMINHOARQ, NOMEARQ, VERSAOARQ)\n  VALUES (";
        // A negative DB is passed on as NULL, which makes LOG_DB_BI look up the session's entity.
        // DB = 3 is stored as 3, and DB = -1 becomes the value of _DB.
        if (me) t += "CASE WHEN :DB >= 0 THEN :DB ELSE NULL END, ";
        t += contexto("SESSION_USER") + ", " + contexto("SESSION_CPF") +
             ", UPPER(:ACAO), UPPER(:TABELA), :TEXTOLOG, " + contexto("SESSION_PROCESSO_CAM") +
             ", " + contexto("SESSION_PROCESSO_NOME") + ", " + contexto("SESSION_PROCESSO_VRS") +
             ");\nEND";
        c.push_back(t);
    }

    // These come last because they write to LOG_DB, and they name tables created above.
    if (o.logPorTriggers) {
        // Without the multi-entity structure the client record has no key: one row.
        c.push_back(triggerDeLog("TLOG_CADCLI", "CADCLI", me ? "DB" : "", me));
        // The trigger fires after the insert, when TAB_TRANSP_WEB_BI has already filled in the
        // key, so the logged text shows the final number.
        c.push_back(triggerDeLog("TLOG_TAB_TRANSP_WEB", "TAB_TRANSP_WEB",
                                 me ? "PK_TAB_TRANSP_WEB" : "CODIGO", me));
    }
    return c;
}

}  // namespace

void criarEsquema(db::Conexao& con, const OpcoesEsquema& opcoes) {
    // One transaction: every commit of a new database is a synchronous write, and a schema
    // that is there whole or not at all is what the caller wants anyway.
    auto t = con.iniciar();
    for (const auto& sql : comandos(opcoes)) t.executar(sql);
    t.commit();
    // An explicit script number wins; otherwise the default follows the chosen structure.
    int nro = opcoes.nroScript.value_or(opcoes.multiEntidade ? kNroScriptMultiEntidade
                                                             : kNroScriptSemMultiEntidade);
    // Must follow the commit: Firebird lets other statements use a new table only once the
    // transaction that created it is committed.
    con.executar("INSERT INTO VERSAO (NROSCRIPT) VALUES (?)", {int64_t{nro}});
    // A caller that loads many rows turns this off and calls criarIndicesDoRazao() itself after
    // the load, as construirBancoDemo() does.
    if (opcoes.indicesDoRazao) criarIndicesDoRazao(con);
}

// Call it once per database: the index names are fixed, so a second call fails on the first
// statement.
void criarIndicesDoRazao(db::Conexao& con) {
    con.executar("CREATE INDEX IDX_CONDIA_TCE_BALCO ON CONDIA_TCE (BALCO)");
    con.executar("CREATE INDEX IDX_CONDIA_TCE_CODRE ON CONDIA_TCE (CODRE)");
    // Firebird indexes run in one direction only. A descending one serves the latest date and
    // newest-first order, but not an ascending sort.
    con.executar("CREATE DESCENDING INDEX IDX_CONDIA_TCE_DATAE ON CONDIA_TCE (DATAE)");
    con.executar("CREATE INDEX IDX_CONDIA_TCE_CONTA ON CONDIA_TCE (CONTA)");
    // Serves searches by CONTA_XML alone or by both columns, but not by DVCONTA_XML alone, as that
    // is the second part.
    con.executar("CREATE INDEX IDX_CONDIA_TCE_CONTA_XML ON CONDIA_TCE (CONTA_XML, DVCONTA_XML)");
}

}  // namespace ensino::demo
