/*
 * Builds a small Firebird client database whose tables and columns depend on flags, so that tests
 * can meet schemas with parts left out. The tables are created first, then filled by an INSERT
 * chosen to fit the columns that exist, and the open connection is returned. A separate query on
 * Firebird's system tables lets a test ask whether a column is there.
 */
#include "tests/shell/fixture.h"

#include "tests/apoio/apoio.h"

namespace ensino::teste {

db::Conexao criarBancoCliente(const std::filesystem::path& arquivo, const ClienteFixture& f) {
    db::Conexao c = criarBanco(arquivo);
    std::string colunas = "ENDERE VARCHAR(200), ORDCRE VARCHAR(10)";
    if (f.comDB) colunas += ", DB INTEGER";
    if (f.comColunasCliente)
        colunas +=
            ", EST VARCHAR(2), MEXER VARCHAR(4), CGC VARCHAR(18), CLNT1 VARCHAR(80), "
            "CONTROLE_RESERVA VARCHAR(1), CID VARCHAR(30), SEMXML VARCHAR(1), CICLO_PPA INTEGER, "
            "PCASP VARCHAR(1), CIDADE_IBGE VARCHAR(7), CARREGA_XML VARCHAR(1), EMPRESA INTEGER";
    c.executar("CREATE TABLE CADCLI (" + colunas + ")");
    c.executar("CREATE TABLE VERSAO (NROSCRIPT INTEGER)");
    if (f.nroscript) c.executar("INSERT INTO VERSAO VALUES (?)", {*f.nroscript});
    if (f.comTabempresa)
        c.executar("CREATE TABLE TABEMPRESA (EMPRESA INTEGER NOT NULL, NOME VARCHAR(60))");
    if (f.comSetContexto)
        c.executar(
            "CREATE PROCEDURE SET_CONTEXTO (NOME VARCHAR(80), VALOR VARCHAR(255)) AS "
            "DECLARE VARIABLE R INTEGER; "
            "BEGIN R = RDB$SET_CONTEXT('USER_SESSION', :NOME, :VALOR); END");
    if (f.comColunasCliente) {
        // Both statements take name, address, city, CGC and entity in the same order, so one list
        // of rows serves both. The first only adds DB in front; a change to either order must also
        // be made in linhas.
        const char* insere = f.comDB
                                 ? "INSERT INTO CADCLI (DB, CLNT1, ENDERE, CID, EST, MEXER, CGC, "
                                   "CIDADE_IBGE, CICLO_PPA, PCASP, SEMXML, CARREGA_XML, EMPRESA) "
                                   "VALUES (?, ?, ?, ?, 'SP', '2024', ?, '3550308', 2022, 'S', "
                                   "'N', 'S', ?)"
                                 : "INSERT INTO CADCLI (CLNT1, ENDERE, CID, CGC, EMPRESA) "
                                   "VALUES (?, ?, ?, ?, ?)";
        std::vector<std::vector<db::Parametro>> linhas = {
            {std::string("Município Um"), std::string("Rua Um, 1"), std::string("Cidade Um"),
             std::string("11.111.111/0001-11"), int64_t{10}},
            {std::string("Município Três"), std::string("Rua Três, 3"), std::string("Cidade Três"),
             std::string("33.333.333/0001-33"), int64_t{30}}};
        int db = 1;
        for (auto& l : linhas) {
            if (f.comDB) l.insert(l.begin(), int64_t{db});
            c.executar(insere, l);
            // Steps by two, so the rows get DB 1 and 3.
            db += 2;
            // Without a DB column nothing would number the rows, so only the first client, entity
            // 10, is inserted.
            if (!f.comDB) break;
        }
    } else {
        // This row leaves DB null when that column exists.
        c.executar("INSERT INTO CADCLI (ENDERE, ORDCRE) VALUES ('Rua Velha', '1')");
    }
    return c;
}

// Firebird stores unquoted names in upper case, so both arguments must be upper case to match. A
// table that doesn't exist gives false too. COUNT returns one row, so a single proxima is enough.
bool temColuna(db::Conexao& c, const std::string& tabela, const std::string& coluna) {
    auto t = c.iniciar();
    db::Comando q(t,
                  "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                  "RDB$FIELD_NAME = ?");
    q.parametros({tabela, coluna});
    q.executar();
    q.proxima();
    return q.inteiro(0).value_or(0) > 0;
}

}  // namespace ensino::teste
