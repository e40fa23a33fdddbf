// Building the demo database file: the file, VORA.INI and the credentials beside it, through the
// library and through ensino-cli; failures and refusals leave nothing at the target.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/erros.h"
#include "db/banco.h"
#include "demo/construcao.h"
#include "demo/usuario.h"
#include "shell/ambiente.h"
#include "shell/cifra.h"
#include "shell/credenciais.h"
#include "shell/ini.h"
#include "tests/apoio/apoio.h"
#include "tests/demo/consultas.h"

using namespace ensino;
using teste::contar;
using teste::PastaTemporaria;
namespace fs = std::filesystem;

namespace {

// Thrown by a progress callback: no library error can pass for it.
struct Interrompido {};

db::Conexao abrir(const fs::path& arquivo) {
    db::ParametrosConexao p;
    p.banco = arquivo.string();
    return db::Conexao(p);
}

int arquivosEm(const fs::path& pasta) {
    int n = 0;
    for (auto it = fs::recursive_directory_iterator(pasta);
         it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) ++n;
    return n;
}

}  // namespace

TEST(ConstrucaoDemo, GravaBancoIniECredenciaisQueApontamParaEle) {
    PastaTemporaria pasta;
    fs::path banco = pasta / "ARQ2023" / "VORA2023.FDB";
    // An existing VORA.INI keeps its other settings; a server setting is cleared.
    shell::gravarIni(pasta / "VORA.INI", "CORTIVO", "QUADRO2", "C");
    shell::gravarIni(pasta / "VORA.INI", "VORA", "Servidor", "outro-servidor");

    demo::OpcoesBancoDemo o;
    o.banco = banco;
    o.lancamentos = demo::minimoDeLancamentos() + 500;
    o.semente = 5;
    o.multiEntidade = true;
    o.logPorTriggers = true;
    auto r = demo::construirBancoDemo(o);

    EXPECT_EQ(r.banco, banco);
    EXPECT_EQ(r.exercicio, 2023);
    EXPECT_TRUE(r.caminhoPadrao);
    EXPECT_TRUE(r.aviso.empty());
    EXPECT_EQ(r.resumo.lancamentos, o.lancamentos);
    EXPECT_TRUE(r.resumo.debitos == r.resumo.creditos);
    EXPECT_EQ(arquivosEm(pasta / "ARQ2023"), 1);  // no temporary file left behind

    shell::ArquivoIni ini(pasta / "VORA.INI");
    EXPECT_EQ(ini.ler("VORA", "Caminho_Base_Dados"), pasta.caminho().string() + "/");
    EXPECT_EQ(ini.ler("VORA", "ano"), "2023");
    EXPECT_EQ(ini.ler("VORA", "SO_Servidor"), "LINUX");
    EXPECT_EQ(ini.ler("VORA", "Servidor", "?"), "");
    EXPECT_EQ(ini.ler("CORTIVO", "QUADRO2"), "C");
    // What the program will open: Caminho_Base_Dados + "ARQ" + ano + "/VORA" + ano + ".FDB".
    EXPECT_TRUE(fs::exists(ini.ler("VORA", "Caminho_Base_Dados") + "ARQ" + ini.ler("VORA", "ano") +
                           "/VORA" + ini.ler("VORA", "ano") + ".FDB"));

    // The credentials file: owner-only, read by the program's own reader.
    EXPECT_EQ(r.credenciais, pasta / demo::kArquivoCredenciais);
    struct stat st {};
    ASSERT_EQ(::stat(r.credenciais.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    shell::Ambiente amb(pasta.caminho().string(), {{"ENSINO_CREDENCIAIS", r.credenciais.string()}},
                        false);
    auto cred = shell::credenciaisInstalacao(amb);
    ASSERT_EQ(cred.chaveCifra.size(), 4u);

    auto con = abrir(banco);
    // The portal user, found the way the program looks for it, with the portal right.
    shell::TEvCriptografa cifra(cred.chaveCifra);
    std::string codigo = cifra.cifrar(demo::kUsuarioDemo);
    std::string permissao = teste::valor(
        con, "SELECT PERMISSAO FROM SENHA WHERE CODIGO = ? AND DB = ?", {codigo, int64_t{1}});
    ASSERT_FALSE(permissao.empty());
    std::string direitos = cifra.decifrar(permissao);
    ASSERT_GE(direitos.size(), 20u);
    EXPECT_EQ(direitos[19], 'S');
    EXPECT_EQ(teste::valor(con, "SELECT TRANSP_WEB FROM CADCLI WHERE DB = 1"), "S");
    EXPECT_EQ(teste::valor(con, "SELECT MEXER FROM CADCLI"), "2023");
    EXPECT_EQ(
        contar(con, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TLOG_CADCLI'"), 1);
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM TABEMPRESA"), 3);
    {
        auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
        db::Comando c(t, "SELECT LOGO FROM LOGO WHERE MOSTRA = 'S'");
        c.executar();
        ASSERT_TRUE(c.proxima());
        auto png = c.bytes(0).value_or(db::Bytes{});
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    }
    // Loaded without synchronous writes, handed over with them.
    EXPECT_EQ(contar(con, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), 1);
    // The ledger indexes exist (made after the load).
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = "
                     "'CONDIA_TCE' AND RDB$INDEX_NAME STARTING WITH 'IDX_'"),
              5);
}

TEST(ConstrucaoDemo, FalhaNoMeioNaoDeixaBancoNemApagaOAnterior) {
    PastaTemporaria pasta;
    fs::path banco = pasta / "ARQ2024" / "VORA2024.FDB";
    demo::OpcoesBancoDemo o;
    o.banco = banco;
    o.lancamentos = demo::minimoDeLancamentos() + 2000;
    o.progresso = [](std::string_view etapa, double fracao) {
        if (etapa == "Lançamentos" && fracao > 0.6) throw Interrompido{};
    };
    EXPECT_THROW(demo::construirBancoDemo(o), Interrompido);
    EXPECT_FALSE(fs::exists(banco));
    EXPECT_EQ(arquivosEm(pasta.caminho()), 0);

    // Replacing an existing database: the old one stays whole when the new one fails.
    {
        std::ofstream antigo(banco, std::ios::binary);
        antigo << "banco anterior";
    }
    o.substituir = true;
    EXPECT_THROW(demo::construirBancoDemo(o), Interrompido);
    EXPECT_EQ(teste::lerArquivo(banco), "banco anterior");
    EXPECT_EQ(arquivosEm(pasta.caminho()), 1);
}

TEST(ConstrucaoDemo, RecusasNaoCriamNada) {
    PastaTemporaria pasta;
    fs::path existente = pasta / "ARQ2024" / "VORA2024.FDB";
    fs::create_directories(existente.parent_path());
    {
        std::ofstream f(existente);
        f << "meu banco";
    }
    struct Caso {
        fs::path banco;
        std::optional<int> exercicio;
        int64_t lancamentos;
        const char* trecho;
    };
    const int64_t n = demo::minimoDeLancamentos();
    const Caso casos[] = {
        {existente, std::nullopt, n, "já existe"},
        {pasta / "ARQ2025" / "VORA2025.FDB", 2024, n, "exercício 2025"},
        {"servidor:/dados/VORA2024.FDB", std::nullopt, n, "servidor"},
        {pasta / "ARQ2026" / "VORA2026.FDB", std::nullopt, n - 1, "pelo menos"},
        {pasta / "ARQ2024", std::nullopt, n, "pasta"},
    };
    for (const auto& c : casos) {
        demo::OpcoesBancoDemo o;
        o.banco = c.banco;
        o.exercicio = c.exercicio;
        o.lancamentos = c.lancamentos;
        try {
            demo::construirBancoDemo(o);
            ADD_FAILURE() << "aceitou " << c.banco;
        } catch (const base::ErroUsuario& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(teste::lerArquivo(existente), "meu banco");
    EXPECT_EQ(arquivosEm(pasta.caminho()), 1);
}

TEST(ConstrucaoDemo, CaminhoForaDoPadraoAvisaEGravaIniAoLado) {
    PastaTemporaria pasta;
    demo::OpcoesBancoDemo o;
    o.banco = pasta / "outro" / "demo.fdb";
    o.lancamentos = demo::minimoDeLancamentos();
    auto r = demo::construirBancoDemo(o);
    EXPECT_FALSE(r.caminhoPadrao);
    EXPECT_EQ(r.exercicio, 2024);
    EXPECT_NE(r.aviso.find("ARQ2024/VORA2024.FDB"), std::string::npos) << r.aviso;
    EXPECT_EQ(r.voraIni, pasta / "outro" / "VORA.INI");
    EXPECT_EQ(shell::lerIni(r.voraIni, "VORA", "ano"), "2024");
    EXPECT_TRUE(fs::exists(pasta / "outro" / demo::kArquivoCredenciais));
}

// End to end: the command line builds a database that Firebird's own isql reads.
TEST(ConstrucaoDemo, LinhaDeComandoEIsql) {
    PastaTemporaria pasta;
    fs::path banco = pasta / "ARQ2024" / "VORA2024.FDB";
    std::string n = std::to_string(demo::minimoDeLancamentos() + 10);
    auto s = teste::executarCli(
        {"demo", "--banco", banco.string(), "--lancamentos", n, "--semente", "9", "--silencioso"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("Banco de demonstração criado: " + banco.string()), std::string::npos)
        << s.out;
    EXPECT_NE(s.out.find("débitos = créditos"), std::string::npos) << s.out;
    EXPECT_EQ(shell::lerIni(pasta / "VORA.INI", "VORA", "Caminho_Base_Dados"),
              pasta.caminho().string() + "/");

    fs::path sql = pasta / "contar.sql";
    {
        std::ofstream f(sql);
        f << "SELECT 'TOTAL=' || COUNT(*) FROM CONDIA_TCE;\n";
    }
    auto isql = teste::executar({"/usr/bin/isql-fb", "-q", "-i", sql.string(), banco.string()});
    ASSERT_EQ(isql.status, 0) << isql.err;
    EXPECT_NE(isql.out.find("TOTAL=" + n), std::string::npos) << isql.out << isql.err;

    // Refused: the file exists; it is left as it is.
    auto de_novo = teste::executarCli({"demo", "--banco", banco.string(), "--silencioso"});
    EXPECT_EQ(de_novo.status, 1);
    EXPECT_NE(de_novo.err.find("--substituir"), std::string::npos) << de_novo.err;
    auto isql2 = teste::executar({"/usr/bin/isql-fb", "-q", "-i", sql.string(), banco.string()});
    EXPECT_NE(isql2.out.find("TOTAL=" + n), std::string::npos);
}

// Someone who can write in the folder plants links where a careless writer would put its
// temporary files: the credentials (cipher key included) and VORA.INI must not go through them.
TEST(ConstrucaoDemo, LinksPlantadosNaPastaNaoSaoSeguidos) {
    PastaTemporaria pasta;
    const fs::path alvo = pasta / "alvo-do-intruso";
    std::ofstream(alvo) << "intocado\n";
    for (const char* nome :
         {"ensino-demo.ini.novo", "VORA.INI.novo", ".ensino-demo.ini.novo", ".VORA.INI.novo"})
        fs::create_symlink(alvo, pasta / nome);

    demo::OpcoesBancoDemo o;
    o.banco = pasta / "ARQ2024" / "VORA2024.FDB";
    o.lancamentos = demo::minimoDeLancamentos();
    auto r = demo::construirBancoDemo(o);

    EXPECT_EQ(teste::lerArquivo(alvo), "intocado\n");
    EXPECT_FALSE(fs::is_symlink(r.credenciais));
    EXPECT_NE(teste::lerArquivo(r.credenciais).find("chave_cifra="), std::string::npos);
    EXPECT_EQ(fs::status(r.credenciais).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::is_symlink(pasta / "VORA.INI"));
    EXPECT_EQ(shell::lerIni(pasta / "VORA.INI", "VORA", "ano"), "2024");
}

// Ctrl+C or a stop request in the middle of a long build: no engine message, the conventional
// status, and the half-built file gone.
TEST(ConstrucaoDemo, SinalDeTerminoEncerraEmSilencioSemDeixarTemporario) {
    for (const auto& [sinal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        PastaTemporaria pasta;
        const fs::path banco = pasta / "ARQ2024" / "VORA2024.FDB";
        teste::Processo cli({ENSINO_CLI_PATH, "demo", "--banco", banco.string(), "--lancamentos",
                             "3000000", "--silencioso"});
        auto temporarios = [&] {
            return fs::exists(pasta / "ARQ2024") ? arquivosEm(pasta.caminho()) : 0;
        };
        for (int i = 0; i < 6000 && temporarios() == 0; ++i) usleep(50'000);
        ASSERT_EQ(temporarios(), 1) << cli.errosAteAgora();  // the database under its building name

        ASSERT_EQ(kill(cli.pid(), sinal), 0);
        const auto fim = cli.esperarNoMaximo(300);
        ASSERT_TRUE(fim) << "o comando não terminou com o sinal " << sinal;
        EXPECT_EQ(fim->status, status);
        EXPECT_EQ(fim->err, "");
        EXPECT_EQ(arquivosEm(pasta.caminho()), 0);

        // The engine's locks shared by every Firebird process were let go: another program
        // still opens a database.
        const auto outro = pasta / "outro.fdb";
        teste::Processo isql({"/usr/bin/isql-fb", "-q"}, {}, true);
        isql.escrever("CREATE DATABASE '" + outro.string() + "'; QUIT;\n");
        isql.fecharEntrada();
        const auto criado = isql.esperarNoMaximo(120);
        ASSERT_TRUE(criado) << "outro programa ficou esperando o motor do banco";
        EXPECT_TRUE(fs::exists(outro)) << criado->err;
    }
}
