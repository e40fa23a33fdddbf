// Server mode: a real Firebird server on loopback, started by scripts/test.sh, which exports
// ENSINO_SERVIDOR_PASTA (a folder the server can write) and ISC_USER / ISC_PASSWORD read from
// the server's own password file at run time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "db/banco.h"

using namespace ensino::db;

namespace {

// The "localhost:" prefix sends the client through the network to the server instead of opening
// the file itself. A variable that is not set becomes an empty string, because std::string cannot
// be built from the null pointer getenv returns.
ParametrosConexao parametrosServidor(const std::string& arquivo) {
    ParametrosConexao p;
    p.banco = "localhost:" + arquivo;
    const char* u = std::getenv("ISC_USER");
    const char* s = std::getenv("ISC_PASSWORD");
    p.usuario = u ? u : "";
    p.senha = s ? s : "";
    return p;
}

}  // namespace

TEST(ModoServidor, CriaConsultaEVersaoPeloLocalhost) {
    const char* pasta = std::getenv("ENSINO_SERVIDOR_PASTA");
    if (!pasta) GTEST_SKIP() << "servidor Firebird não iniciado (scripts/test.sh o inicia)";
    // The process id in the name keeps runs that share the server's folder from colliding over the
    // same file.
    std::string arquivo = std::string(pasta) + "/servidor-" + std::to_string(::getpid()) + ".fdb";
    auto p = parametrosServidor(arquivo);
    {
        // This connection closes with the block, so the query below runs on a new attachment to a
        // database already on the server.
        Conexao c = Conexao::criar(p);
        c.executar("CREATE TABLE R (CODRE VARCHAR(13), NOMRE VARCHAR(80))");
        c.executar("INSERT INTO R VALUES (?, ?)",
                   {std::string("1112.50.01"), std::string("IMPOSTO SOBRE A PROPRIEDADE PREDIAL")});
    }
    Conexao c(p);
    {
        auto t = c.iniciar(Isolamento::InstantaneoSomenteLeitura);
        // MON$ATTACHMENTS lists the attachments to the database; the condition keeps only this
        // one, so its join with the single row of R gives one row.
        Comando q(t,
                  "SELECT NOMRE, MON$REMOTE_PROTOCOL AS PROTO FROM R, MON$ATTACHMENTS "
                  "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        q.executar();
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(*q.texto("NOMRE"), "IMPOSTO SOBRE A PROPRIEDADE PREDIAL");
        EXPECT_EQ(q.texto("PROTO").value_or(""), "TCPv4");  // really over the network
    }
    EXPECT_NE(versaoServidor(p).find("Firebird 3.0"), std::string::npos);
    // Dropped through the connection, so it is the server that deletes its file. The inner block
    // has already ended the query and its transaction.
    c.apagarBanco();
}

TEST(ModoServidor, PastaComAcentosCriaEAbre) {
    const char* pasta = std::getenv("ENSINO_SERVIDOR_PASTA");
    if (!pasta) GTEST_SKIP() << "servidor Firebird não iniciado (scripts/test.sh o inicia)";
    const std::filesystem::path dir =
        std::filesystem::path(pasta) / ("Prefeitura de São José " + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::all);  // the server's user writes
    auto p = parametrosServidor((dir / "VORA2024.FDB").string());
    // The temporary connection lasts only for this statement and is closed before the next line
    // attaches again.
    Conexao::criar(p).executar("CREATE TABLE T (N INTEGER)");
    Conexao c(p);
    c.executar("INSERT INTO T VALUES (1)");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "VORA2024.FDB"));
    c.apagarBanco();
    // Removes only an empty folder and throws on a full one, so the database must have been
    // dropped first.
    std::filesystem::remove(dir);
}

TEST(ModoServidor, SenhaErradaERecusada) {
    const char* pasta = std::getenv("ENSINO_SERVIDOR_PASTA");
    if (!pasta) GTEST_SKIP() << "servidor Firebird não iniciado (scripts/test.sh o inicia)";
    // No database of this name is created here; the error expected below is about the password,
    // not about a missing file.
    auto p = parametrosServidor(std::string(pasta) + "/qualquer.fdb");
    p.senha = "senha-errada";
    try {
        Conexao c(p);
        FAIL() << "conectou com senha errada";
    } catch (const ErroBanco& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
        // The password never appears in the error text.
        EXPECT_EQ(std::string(e.what()).find("senha-errada"), std::string::npos);
    }
}
