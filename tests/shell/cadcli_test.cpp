// The client record, the database test and the start-up data on real embedded databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/erros.h"
#include "shell/cadcli.h"
#include "shell/configuracao.h"
#include "shell/dados.h"
#include "tests/apoio/apoio.h"
#include "tests/shell/fixture.h"

using namespace ensino;
using namespace ensino::shell;
using ensino::teste::ClienteFixture;
using ensino::teste::PastaTemporaria;
namespace fs = std::filesystem;

namespace {

// Reads the session variable _DB back through the same connection the client record used: a
// Firebird USER_SESSION variable belongs to one connection, so another one would not see it. A
// variable that was not set gives "<nulo>", which no entity number can be mistaken for.
std::string contexto(db::Conexao& c) {
    auto t = c.iniciar();
    db::Comando q(t, "SELECT RDB$GET_CONTEXT('USER_SESSION', '_DB') FROM RDB$DATABASE");
    q.executar();
    q.proxima();
    return q.texto(0).value_or("<nulo>");
}

}  // namespace

TEST(TCadCli, EstruturaMultiEntidadeEFiltro) {
    PastaTemporaria pasta;
    auto c = teste::criarBancoCliente(pasta / "c.fdb");
    TCadCli cli(c, 3);
    EXPECT_TRUE(cli.EstruturaDB());
    EXPECT_EQ(cli.DB(), 3);
    // The blanks are part of the expected text. With a keyword there are two in front, without one
    // there is one; the alias is trimmed (" CC " gives "CC.DB") and an empty alias drops the dot
    // as well.
    EXPECT_EQ(cli.FiltraDB("A", "WHERE"), "  WHERE A.DB = 3 ");
    EXPECT_EQ(cli.FiltraDB("", "AND"), "  AND DB = 3 ");
    EXPECT_EQ(cli.FiltraDB(" CC ", ""), " CC.DB = 3 ");
    EXPECT_EQ(cli.CLNT1, "Município Três");
    EXPECT_EQ(cli.ENDERECO, "Rua Três, 3");
    EXPECT_EQ(cli.Exercicio, "2024");
    EXPECT_EQ(cli.Estado, "SP");
    EXPECT_EQ(cli.CNPJ, "33.333.333/0001-33");
    EXPECT_EQ(cli.Cidade_IBGE, "3550308");
    EXPECT_EQ(cli.CICLO_PPA, 2022);
    EXPECT_TRUE(cli.PCASP);
    EXPECT_FALSE(cli.SEMXML);
    EXPECT_TRUE(cli.CARREGAXML);
    EXPECT_EQ(cli.Empresa(), "30");
    // Loading the record also stored the entity number in the database session.
    EXPECT_EQ(contexto(c), "3");

    // A number not yet known: no filter.
    TCadCli semNumero(c, -1);
    // -1 stands for an unknown number. The filter is then empty, not "DB = -1", which would select
    // no rows.
    EXPECT_EQ(semNumero.DB(), -1);
    EXPECT_EQ(semNumero.FiltraDB("A", "WHERE"), "");
}

TEST(TCadCli, Script15343NaoTemMultiEntidade) {
    PastaTemporaria pasta;
    ClienteFixture f;
    // This script number is enough to switch the entity structure off: the 3 passed below is
    // reported as -1 and no filter is made from it.
    f.nroscript = 15343;
    auto c = teste::criarBancoCliente(pasta / "c.fdb", f);
    TCadCli cli(c, 3);
    EXPECT_FALSE(cli.EstruturaDB());
    EXPECT_EQ(cli.DB(), -1);
    EXPECT_EQ(cli.FiltraDB("A", "WHERE"), "");
    EXPECT_EQ(cli.Empresa(), "10");  // the first client row, unfiltered

    // Without a VERSAO row the structure is read again at the next question.
    ClienteFixture semVersao;
    semVersao.nroscript.reset();
    auto c2 = teste::criarBancoCliente(pasta / "c2.fdb", semVersao);
    TCadCli cli2(c2, 3);
    EXPECT_FALSE(cli2.EstruturaDB());
    // cli2 has already answered false once. The next answer must come from the new row, and DB()
    // then gives the 3 handed to the constructor, so the number was kept while the structure was
    // unknown.
    c2.executar("INSERT INTO VERSAO VALUES (20000)");
    EXPECT_TRUE(cli2.EstruturaDB());
    EXPECT_EQ(cli2.DB(), 3);
}

TEST(TCadCli, RefreshConnectionCarregaUmaVezPorNumero) {
    PastaTemporaria pasta;
    auto c = teste::criarBancoCliente(pasta / "c.fdb");
    TCadCli cli(c, 1);
    EXPECT_EQ(cli.CLNT1, "Município Um");
    // Changes the row behind the object's back, so the name tells a kept record from one read
    // again: "Município Um" is the old copy, "Mudou" a fresh read.
    c.executar("UPDATE CADCLI SET CLNT1 = 'Mudou' WHERE DB = 1");

    cli.refreshConnection(1);
    EXPECT_EQ(cli.CLNT1, "Município Um");  // same number: not loaded again

    cli.refreshConnection(3);
    EXPECT_EQ(cli.CLNT1, "Município Três");
    EXPECT_EQ(contexto(c), "3");
    // Going from 3 back to 1 is a change of number, so the row is read again and the update
    // finally shows.
    cli.refreshConnection(1);
    EXPECT_EQ(cli.CLNT1, "Mudou");

    // A number without a client row is refused and leaves nothing of the previous entity behind.
    try {
        cli.refreshConnection(7);
        // ADD_FAILURE lets the test go on, so the checks on the emptied fields below still run.
        ADD_FAILURE() << "entidade 7 aceita sem cadastro";
    } catch (const base::ErroUsuario& e) {
        EXPECT_NE(std::string(e.what()).find("não tem o cadastro do cliente (CADCLI) da entidade "
                                             "de número 7 recebido do Módulo Principal (VORA_DB)"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(cli.CLNT1, "");
    EXPECT_FALSE(cli.PCASP);
    // The refused number must not be remembered as loaded, or this second call would take the
    // same-number shortcut and return quietly with empty fields.
    EXPECT_THROW(cli.refreshConnection(7), base::ErroUsuario);  // every time
    cli.refreshConnection(3);
    EXPECT_EQ(cli.CLNT1, "Município Três");
}

TEST(TCadCli, RefreshConnectionReconectaConexaoFechada) {
    PastaTemporaria pasta;
    auto c = teste::criarBancoCliente(pasta / "c.fdb");
    TCadCli cli(c, -1);
    // With the connection closed, Empresa() answers with an empty text instead of throwing;
    // refreshConnection then has to open the connection before it can load entity 3.
    c.fechar();
    EXPECT_EQ(cli.Empresa(), "");  // closed: no entity
    cli.refreshConnection(3);
    EXPECT_TRUE(c.aberta());
    EXPECT_EQ(cli.CLNT1, "Município Três");
}

TEST(TCadCli, AcrescentaColunasQueFaltam) {
    PastaTemporaria pasta;
    ClienteFixture velho;
    velho.comColunasCliente = false;
    velho.comDB = false;
    velho.nroscript = 100;
    auto c = teste::criarBancoCliente(pasta / "velho.fdb", velho);
    TCadCli cli(c, -1);
    // Nothing was called on cli since its construction, so the constructor itself adds the columns
    // to the old table.
    for (const char* col : {"EST", "MEXER", "CGC", "CLNT1", "CONTROLE_RESERVA", "CID", "SEMXML",
                            "CICLO_PPA", "PCASP", "CIDADE_IBGE", "CARREGA_XML", "EMPRESA"})
        EXPECT_TRUE(teste::temColuna(c, "CADCLI", col)) << col;
    EXPECT_TRUE(teste::temColuna(c, "TABEMPRESA", "TIPO"));
    EXPECT_EQ(cli.ENDERECO, "Rua Velha");
    // A column just added holds no value in the existing row, and it reads as an empty text.
    EXPECT_EQ(cli.CLNT1, "");

    // No TABEMPRESA and no SET_CONTEXTO: those failures are ignored, the rest still works.
    ClienteFixture semTabelas = velho;
    semTabelas.comTabempresa = false;
    semTabelas.comSetContexto = false;
    auto c2 = teste::criarBancoCliente(pasta / "sem.fdb", semTabelas);
    // Number 5 is given to a database built without the DB column. No ErroUsuario comes out and
    // the client row is still loaded.
    TCadCli cli2(c2, 5);
    EXPECT_TRUE(teste::temColuna(c2, "CADCLI", "CLNT1"));
    EXPECT_EQ(cli2.ENDERECO, "Rua Velha");
}

// A folder laid out as the program expects it: VORA.INI at the top, naming that same folder as the
// base, and the 2024 database under ARQ2024.
class InicioTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(pasta / "ARQ2024");
        // Closed at once, so the code under test opens the file itself.
        teste::criarBancoCliente(pasta / "ARQ2024" / "VORA2024.FDB").fechar();
        ini = pasta / "VORA.INI";
        std::ofstream(ini) << "[VORA]\nano=2024\nSO_Servidor=LINUX\nCaminho_Base_Dados="
                           << pasta.caminho().string() << "/\n";
    }
    // The variables come from the map given here, so a test states its whole session instead of
    // inheriting the one of whoever runs it.
    Ambiente ambiente(std::map<std::string, std::string> env) {
        return Ambiente(pasta.caminho().string(), std::move(env), false);
    }
    // A session without VORA_DB; tests that need an entity number add it to a copy.
    std::map<std::string, std::string> sessao{
        {"VORA_CODIGO", "ANA"}, {"VORA_LOGIN", "ana"}, {"VORA_USUARIO", "Ana Souza"}};
    PastaTemporaria pasta;
    fs::path ini;
};

TEST_F(InicioTeste, TestaBaseDadosECaminhoDoAno) {
    Configuracao cfg(ini, ambiente({}));
    // The second argument is accepted in either case, but two letters are refused even though the
    // file exists.
    EXPECT_TRUE(cfg.TestaBaseDados("VORA2024.FDB", "D"));
    EXPECT_TRUE(cfg.TestaBaseDados("VORA2024.FDB", "b"));
    EXPECT_FALSE(cfg.TestaBaseDados("VORA2023.FDB", "D"));
    EXPECT_FALSE(cfg.TestaBaseDados("VORA2024.FDB", "DA"));
    EXPECT_EQ(caminhoBancoDoAno(cfg), pasta.caminho().string() + "/ARQ2024/VORA2024.FDB");

    // Without the key `ano` the file is VORA2005.FDB (and the folder has no year).
    std::ofstream(ini) << "[VORA]\nSO_Servidor=LINUX\nCaminho_Base_Dados="
                       << pasta.caminho().string() << "/\n";
    // cfg is the object built before the INI was rewritten, so the new answer shows that the keys
    // are read from the file at each question.
    fs::create_directories(pasta / "ARQ");
    teste::criarBanco(pasta / "ARQ" / "VORA2005.FDB").fechar();
    EXPECT_EQ(caminhoBancoDoAno(cfg), pasta.caminho().string() + "/ARQ/VORA2005.FDB");

    std::ofstream(ini) << "[VORA]\nano=1999\n";
    EXPECT_THROW(caminhoBancoDoAno(cfg), BaseDadosNaoEncontrada);
}

TEST_F(InicioTeste, DadosCompartilhadosComSessao) {
    auto env = sessao;
    env["VORA_DB"] = "3";
    DadosCompartilhados dm(Configuracao(ini, ambiente(env)));
    EXPECT_TRUE(dm.Conexao().aberta());
    EXPECT_EQ(dm.caminhoBanco(), pasta.caminho().string() + "/ARQ2024/VORA2024.FDB");
    EXPECT_EQ(dm.getVORA_Codigo(), "ANA");
    EXPECT_EQ(dm.getVORA_Login(), "ana");
    EXPECT_EQ(dm.getVORA_Usuario(), "Ana Souza");
    EXPECT_EQ(dm.getVORA_Empresa(), "");
    EXPECT_EQ(dm.getVORA_Pk_Senha(), "");
    EXPECT_EQ(dm.CADCLI().DB(), 3);
    EXPECT_EQ(dm.CADCLI().CLNT1, "Município Três");
    EXPECT_FALSE(dm.vPublicaPortal);

    // A new connection starts without session variables, so reconectar() has to set _DB again, or
    // contexto() would give "<nulo>".
    dm.reconectar();
    EXPECT_TRUE(dm.Conexao().aberta());
    EXPECT_EQ(contexto(dm.Conexao()), "3");
    const std::string versao = textoVersao();
    // Three dots mean a version of four parts.
    EXPECT_EQ(std::count(versao.begin(), versao.end(), '.'), 3) << versao;
}

// The desktop program's start-up refuses an entity number that is not one or names no client.
TEST_F(InicioTeste, NumeroDaEntidadeInvalidoOuSemClienteERecusado) {
    // "-5" and "abc" are not entity numbers; "7" is one, but the test database has no client row
    // for it.
    for (const char* db : {"-5", "abc", "7"}) {
        auto env = sessao;
        env["VORA_DB"] = db;
        EXPECT_THROW(DadosCompartilhados(Configuracao(ini, ambiente(env))), base::ErroUsuario)
            << db;
    }
}

TEST_F(InicioTeste, SemSessaoOuSemBanco) {
    EXPECT_THROW(DadosCompartilhados(Configuracao(ini, ambiente({}))), SessaoAusente);
    // The session is complete this time, so the missing base folder is what stops the start-up.
    std::ofstream(ini) << "[VORA]\nano=2030\n";
    try {
        DadosCompartilhados dm(Configuracao(ini, ambiente(sessao)));
        FAIL();
    } catch (const BaseDadosNaoEncontrada& e) {
        // The text it always had, and under it what the user can fix.
        EXPECT_EQ(std::string(e.what()),
                  "Base de Dados do sistema não encontrada !!! O Sistema será finalizado.\r"
                  "Falta a chave Caminho_Base_Dados na seção [VORA] de " +
                      ini.string() + ".");
    }
}
