// The db layer against real embedded databases created in temporary folders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "db/banco.h"
#include "tests/apoio/apoio.h"

using namespace ensino::db;
using ensino::teste::PastaTemporaria;

namespace {

// Googletest builds a new fixture for each test, so every test starts with a new folder and an
// empty table T and none sees another's rows.
class BancoTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        con = ensino::teste::criarBanco(pasta / "t.fdb");
        // Only ID is mandatory, so an insert that names ID alone yields a row whose other columns
        // are all null. The remaining columns cover the types the tests read back.
        con.executar(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, VALOR NUMERIC(14,2), NOME "
            "VARCHAR(60), SIGLA CHAR(5), DIA DATE, MOMENTO TIMESTAMP, TEXTO BLOB SUB_TYPE TEXT, "
            "BIN BLOB SUB_TYPE BINARY, REAL_ DOUBLE PRECISION, PEQUENO SMALLINT, GRANDE BIGINT)");
    }
    // Declared before con because members are destroyed in reverse order: the connection goes
    // first, and the folder holding its file after it.
    PastaTemporaria pasta;
    Conexao con;
};

}  // namespace

TEST_F(BancoTeste, SomasNumericasSaoExatas) {
    {
        auto t = con.iniciar();
        // One prepared statement serves all the inserts; only the parameters change between
        // executions.
        Comando ins(t, "INSERT INTO T (ID, VALOR) VALUES (?, ?)");
        // 0.1 + 0.2 and friends: a double sum would drift; NUMERIC must not.
        for (int i = 0; i < 1000; ++i) {
            // Decimal holds an unscaled integer and its scale, so {10, 2} is 0.10 and {20, 2} is
            // 0.20. The 500 even and 500 odd turns add 100.00 + 50.00 = 150.00, and the -0.01
            // posted afterwards brings the total to 149.99 over 1001 rows.
            ins.parametros({int64_t{i}, Decimal{i % 2 ? 10 : 20, 2}});
            ins.executar();
        }
        ins.parametros({int64_t{1000}, Decimal::deTexto("-0.01")});
        ins.executar();
        t.commit();
    }
    auto t = con.iniciar(Isolamento::InstantaneoSomenteLeitura);
    // The CAST fixes the type of the sum at two decimal places, so the text compared below does
    // not depend on the type SUM would give by itself.
    Comando q(t, "SELECT CAST(SUM(VALOR) AS NUMERIC(14,2)) AS S, COUNT(*) AS N FROM T");
    q.executar();
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.decimal("S")->texto(), "149.99");
    // The alias is N and the lookup says "n": column names are found whatever their case.
    EXPECT_EQ(*q.inteiro("n"), 1001);
    EXPECT_DOUBLE_EQ(*q.real(0), 149.99);
    EXPECT_FALSE(q.proxima());
}

TEST_F(BancoTeste, TiposNulosTextosEBlobs) {
    // Zero bytes at both ends and an apostrophe in the middle would show up any handling of the
    // blob as a terminated or quoted string.
    Bytes binario = {0, 1, 2, 0xFF, '\'', 0};
    con.executar(
        "INSERT INTO T (ID, VALOR, NOME, SIGLA, DIA, MOMENTO, TEXTO, BIN, REAL_, PEQUENO, GRANDE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{1}, Decimal{-8000, 2}, std::string("DEDUÇÕES"), std::string("AB"),
         Data{2024, 2, 29}, DataHora{{2024, 3, 31}, 23, 59, 58, 1234},
         BlobParam{Bytes{'a', 0xC3, 0xA7, 'b'}, true}, BlobParam{binario, false}, 12.345,
         int64_t{-7}, int64_t{9000000000LL}});
    // The second row carries nothing but its key, to read nulls of each type further down.
    con.executar("INSERT INTO T (ID) VALUES (?)", {int64_t{2}});

    auto t = con.iniciar();
    Comando q(t, "SELECT * FROM T ORDER BY ID");
    q.executar();
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.decimal("VALOR")->texto(), "-80.00");
    EXPECT_EQ(*q.texto("NOME"), "DEDUÇÕES");
    EXPECT_EQ(*q.texto("SIGLA"), "AB");  // CHAR padding trimmed
    EXPECT_EQ(*q.data("DIA"), (Data{2024, 2, 29}));
    EXPECT_EQ(*q.dataHora("MOMENTO"), (DataHora{{2024, 3, 31}, 23, 59, 58, 1234}));
    EXPECT_EQ(*q.texto("TEXTO"), "açb");
    EXPECT_EQ(*q.bytes("BIN"), binario);
    EXPECT_DOUBLE_EQ(*q.real("REAL_"), 12.345);
    EXPECT_EQ(*q.inteiro("PEQUENO"), -7);
    EXPECT_EQ(*q.inteiro("GRANDE"), 9000000000LL);
    ASSERT_TRUE(q.proxima());
    // A null has to come back from texto() as an empty optional, not as an empty string, whatever
    // the type of the column.
    for (const char* c : {"VALOR", "NOME", "SIGLA", "DIA", "MOMENTO", "TEXTO", "BIN", "REAL_"}) {
        EXPECT_TRUE(q.nulo(c)) << c;
        EXPECT_FALSE(q.texto(c).has_value()) << c;
    }
    EXPECT_FALSE(q.proxima());

    // The text survives the round trip through WIN1252 in the database too.
    Comando tam(t, "SELECT CHAR_LENGTH(NOME) AS C, OCTET_LENGTH(NOME) AS O FROM T WHERE ID = 1");
    tam.executar();
    ASSERT_TRUE(tam.proxima());
    // In UTF-8 the name takes 10 bytes, since Ç and Õ need two each. Equal counts of 8 characters
    // and 8 octets show that the column stores it in one byte per character.
    EXPECT_EQ(*tam.inteiro("C"), 8);
    EXPECT_EQ(*tam.inteiro("O"), 8);
}

// An attachment of the object API fetches queries into its message buffer: every value reads
// as the classic calls read it; statements with parameters, commits and errors work the same.
TEST_F(BancoTeste, ApiDeObjetosLeComoAClassica) {
    con.executar(
        "INSERT INTO T (ID, VALOR, NOME, SIGLA, DIA, MOMENTO, TEXTO, BIN, REAL_, PEQUENO, GRANDE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{1}, Decimal{-8000, 2}, std::string("DEDUÇÕES"), std::string("AB"),
         Data{2024, 2, 29}, DataHora{{2024, 3, 31}, 23, 59, 58, 1234},
         BlobParam{Bytes{'a', 0xC3, 0xA7, 'b'}, true}, BlobParam{Bytes{0, 1, 0xFF}, false}, 12.5,
         int64_t{-7}, int64_t{9000000000LL}});
    // Takes con's own parameters, so both attachments open the same database and differ only in
    // the options set here.
    auto p = con.parametros();
    p.interfaces = true;
    p.paginasCache = 64;
    Conexao obj(p);
    ASSERT_NE(obj.interfaceInterna(), nullptr);
    {
        auto t = obj.iniciar();
        t.executar("INSERT INTO T (ID) VALUES (?)", {int64_t{2}});
        // Committed before the two snapshots below begin, so that both of them see this row as
        // well as the first.
        t.commit();
    }
    auto tc = con.iniciar(Isolamento::InstantaneoSomenteLeitura);
    auto to = obj.iniciar(Isolamento::InstantaneoSomenteLeitura);
    // Besides the plain columns, J is a computed text, null on the second row because SIGLA is
    // null there, and N is null on every row. The ORDER BY lets the two cursors be compared row by
    // row.
    const std::string sql =
        "SELECT T.*, SIGLA || '-' AS J, CAST(NULL AS INTEGER) AS N FROM T ORDER BY ID";
    Comando c(tc, sql), o(to, sql);
    c.executar();
    o.executar();
    ASSERT_EQ(o.colunas(), c.colunas());
    int linhas = 0;
    // The classic cursor leads and the other must keep pace; the check after the loop makes sure
    // it has no extra row either.
    while (c.proxima()) {
        ASSERT_TRUE(o.proxima());
        ++linhas;
        for (int i = 0; i < c.colunas(); ++i) {
            SCOPED_TRACE(c.nomeColuna(i));
            EXPECT_EQ(o.nomeColuna(i), c.nomeColuna(i));
            EXPECT_EQ(o.tipo(i), c.tipo(i));
            EXPECT_EQ(o.nulo(i), c.nulo(i));
            EXPECT_EQ(o.texto(i), c.texto(i));
            // The raw values of the two blob columns are left out; what they hold has already been
            // compared through texto() above.
            if (c.nomeColuna(i) != "TEXTO" && c.nomeColuna(i) != "BIN") {
                EXPECT_EQ(o.valorBruto(i), c.valorBruto(i));
            }
        }
    }
    EXPECT_EQ(linhas, 2);
    EXPECT_FALSE(o.proxima());
    o.executar();  // the cursor opens again
    EXPECT_TRUE(o.proxima());
    try {
        // The bad statement is refused while the command is being built, without a call to
        // executar(). The code -104 is Firebird's for a syntax error.
        Comando(to, "SELECT FROM T");
        FAIL() << "comando inválido aceito";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.sqlcode(), -104);
    }
}

// The reservation for protected read is refused at once while another transaction has written
// the table, and taken when none has.
TEST_F(BancoTeste, ReservaParaLeituraSemEspera) {
    // A second attachment to the same file, so that the writer and the reservation belong to
    // different connections.
    Conexao outra(con.parametros());
    {
        // First the case without a writer. The commit ends the reservation, which would otherwise
        // stand in the way of the insert below.
        auto r = con.reservarParaLeitura("T");
        EXPECT_TRUE(r.ativa());
        r.commit();
    }
    auto escrita = outra.iniciar();
    // Left uncommitted on purpose: the open transaction keeps its hold on the table until the
    // rollback further down.
    escrita.executar("INSERT INTO T (ID) VALUES (?)", {int64_t{9}});
    const auto inicio = std::chrono::steady_clock::now();
    try {
        con.reservarParaLeitura("T");
        FAIL() << "reserva aceita com uma escrita aberta";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.conflitoDeBloqueio()) << e.what();
    }
    // A generous bound that only tells an immediate refusal from a wait for the lock; it measures
    // nothing.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2));
    escrita.rollback();
    // With the writer rolled back the same request succeeds, so the refusal came from the open
    // write and not from the reservation itself.
    EXPECT_NO_THROW(con.reservarParaLeitura("T").commit());
}

TEST_F(BancoTeste, ParametroComApostrofosESqlContinuaDado) {
    // Pasted into the SQL, the first apostrophe would end the literal and the rest would be read
    // as commands. As a parameter it is stored as it stands and found again by equality, hence the
    // count of 1.
    const std::string malicioso = "x'); DROP TABLE T; --' OR '1'='1";
    con.executar("INSERT INTO T (ID, NOME) VALUES (?, ?)", {int64_t{1}, malicioso});
    auto t = con.iniciar();
    Comando q(t, "SELECT COUNT(*) FROM T WHERE NOME = ?");
    q.parametro(0, malicioso);
    q.executar();
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(*q.inteiro(0), 1);
    // If this text were parsed as SQL, the condition would hold for every row and count 1. As data
    // it equals no name, so the count is 0.
    Comando nada(t, "SELECT COUNT(*) FROM T WHERE NOME = ?");
    nada.parametro(0, std::string("' OR '1'='1"));
    nada.executar();
    ASSERT_TRUE(nada.proxima());
    EXPECT_EQ(*nada.inteiro(0), 0);
}

TEST_F(BancoTeste, ProcedimentosETransacoes) {
    con.executar(
        "CREATE PROCEDURE DOBRO (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X * 2; SUSPEND; END");
    {
        auto t = con.iniciar();
        // The procedure's output parameters are read like a row of a query: after executar(),
        // proxima() moves to it and Y holds 21 * 2 = 42.
        Comando p(t, "EXECUTE PROCEDURE DOBRO(?)");
        p.parametro(0, int64_t{21});
        p.executar();
        ASSERT_TRUE(p.proxima());
        EXPECT_EQ(*p.inteiro("Y"), 42);
    }
    {
        // Rolled back by the destructor: nothing stays.
        auto t = con.iniciar();
        t.executar("INSERT INTO T (ID) VALUES (1)");
    }
    auto t = con.iniciar();
    Comando q(t, "SELECT COUNT(*) FROM T");
    q.executar();
    q.proxima();
    EXPECT_EQ(*q.inteiro(0), 0);
    // The table is empty after the rollback, so the update matches no row; that is a count of 0
    // and not an error.
    Comando u(t, "UPDATE T SET NOME = 'x'");
    u.executar();
    EXPECT_EQ(u.linhasAfetadas(), 0);
}

TEST_F(BancoTeste, CodigosDeErro) {
    // Runs a statement that must fail and hands back its error. The rows are fetched to the end
    // because some errors, such as a failed conversion, may only appear when a row is computed. If
    // nothing fails, the test is marked as failed and an empty error is returned so that the
    // remaining checks still run.
    auto erroDe = [&](const std::string& sql) -> ErroBanco {
        try {
            auto t = con.iniciar();
            Comando c(t, sql);
            c.executar();
            while (c.proxima()) {
            }
        } catch (const ErroBanco& e) {
            return e;
        }
        ADD_FAILURE() << "sem erro: " << sql;
        return ErroBanco("", {}, 0, "");
    };
    auto tabela = erroDe("SELECT * FROM NAO_EXISTE");
    EXPECT_TRUE(tabela.tabelaDesconhecida());
    EXPECT_NE(std::string(tabela.what()).find("Table unknown"), std::string::npos);
    EXPECT_NE(std::string(tabela.what()).find("NAO_EXISTE"), std::string::npos);
    EXPECT_EQ(tabela.sqlstate(), "42S02");

    auto coluna = erroDe("SELECT NAO_EXISTE FROM T");
    EXPECT_TRUE(coluna.colunaDesconhecida());
    // A missing column must not also pass for a missing table: callers can tell the two apart.
    EXPECT_FALSE(coluna.tabelaDesconhecida());
    EXPECT_NE(std::string(coluna.what()).find("Column unknown"), std::string::npos);

    // Already committed when erroDe opens its own transaction, so the second insert meets an
    // existing key.
    con.executar("INSERT INTO T (ID) VALUES (1)");
    auto chave = erroDe("INSERT INTO T (ID) VALUES (1)");
    EXPECT_TRUE(chave.violacaoDeChaveUnica());
    EXPECT_EQ(chave.sqlstate(), "23000");

    // RDB$DATABASE is Firebird's system table with a single row, so the CAST is evaluated once.
    auto conversao = erroDe("SELECT CAST('abc' AS INTEGER) FROM RDB$DATABASE");
    EXPECT_TRUE(conversao.erroDeConversao());
}

TEST(Conexao, ArquivoInexistenteFalhaSemCriarNada) {
    PastaTemporaria pasta;
    auto caminho = pasta / "nao-existe.fdb";
    ParametrosConexao p;
    p.banco = caminho.string();
    try {
        Conexao c(p);
        FAIL() << "conectou a um arquivo inexistente";
    } catch (const ErroBanco& e) {
        EXPECT_NE(e.gds(), 0);
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    // Opening must not fall back on creating: the path is still free after the failed attempt.
    EXPECT_FALSE(std::filesystem::exists(caminho));
}

// The suite's other modules live in folders such as "Prefeitura de São …": a database there is
// created, opened and named in messages as the file system spells it (UTF-8).
TEST(Conexao, PastaComAcentosCriaEAbre) {
    PastaTemporaria pasta;
    const auto dir = pasta.caminho() / "Prefeitura de São João" / "ARQ2024";
    std::filesystem::create_directories(dir);
    ParametrosConexao p;
    p.banco = (dir / "VORA2024.FDB").string();
    {
        // The block ends the creating connection, so the one opened below has to find the database
        // on disk by its accented path.
        Conexao c = Conexao::criar(p);
        c.executar("CREATE TABLE T (NOME VARCHAR(20))");
        c.executar("INSERT INTO T VALUES (?)", {std::string("Conceição")});
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "VORA2024.FDB"));
    Conexao c(p);
    auto t = c.iniciar();
    // Both tables have one row, so the join gives one. MON$DATABASE_NAME is the path as the engine
    // knows it, which must match the UTF-8 path given to the connection.
    Comando q(t, "SELECT NOME, MON$DATABASE_NAME FROM T, MON$DATABASE");
    q.executar();
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(0), "Conceição");
    EXPECT_EQ(q.texto(1), p.banco);

    // The folder exists and only the year in the file name differs, so the message must blame the
    // file and still spell the accented path correctly.
    ParametrosConexao falta;
    falta.banco = (dir / "VORA2023.FDB").string();
    try {
        Conexao nunca(falta);
        FAIL() << "conectou a um arquivo inexistente";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.causa(), "O arquivo do banco não existe.") << e.what();
        EXPECT_NE(std::string(e.what()).find(falta.banco), std::string::npos) << e.what();
    }
}

TEST(Conexao, ServidorRecusado) {
    ParametrosConexao p;
    // Nothing listens on this port on loopback.
    p.banco = "127.0.0.1/1:/nao/existe.fdb";
    p.usuario = "SYSDBA";
    p.senha = "x";
    try {
        Conexao c(p);
        FAIL() << "conectou";
    } catch (const ErroBanco& e) {
        // The connection is refused before any login takes place, so the user and password given
        // above play no part in the error.
        EXPECT_TRUE(e.falhaDeRede()) << e.what();
        EXPECT_NE(std::string(e.what()).find("Unable to complete network request"),
                  std::string::npos);
    }
}

TEST(Conexao, VersaoDoMotorEmbutido) {
    PastaTemporaria pasta;
    auto con = ensino::teste::criarBanco(pasta / "v.fdb");
    std::string v = versaoServidor(con.parametros());
    // Only the 3.0 series is required, so a different point release of the engine does not break
    // the test.
    EXPECT_NE(v.find("3.0"), std::string::npos) << v;
}
