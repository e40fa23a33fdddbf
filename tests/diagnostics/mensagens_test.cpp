// Error -> Portuguese message: the text patterns row by row, the kinds of error, Firebird's own
// errors raised by a real database, and the reconnection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "diagnostics/mensagens.h"
#include "shell/configuracao.h"
#include "shell/dados.h"
#include "shell/sessao.h"
#include "tests/apoio/apoio.h"
#include "tests/shell/fixture.h"

using namespace ensino;
using namespace ensino::diagnostics;
using ensino::teste::PastaTemporaria;

namespace {

const std::string Q = "\"";
// Instruction shared by the expected texts for a missing field, table and column, so a change of
// its wording shows up in both chains.
const std::string kComo =
    "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base "
    "de Dados\" !!!";

// Wraps the exception under its static type E, as if it had been thrown as E. Pass the concrete
// class: an object passed through a base type would be sliced and take the branch of the base.
template <class E>
Mensagem de(E e, const ContextoMensagem& ctx = {}) {
    return mensagemDe(std::make_exception_ptr(std::move(e)), ctx);
}

// Runs a statement that has to fail and translates the live exception, so the engine's real codes
// and text reach mensagemDe. If the statement succeeds, the failure is recorded and an empty
// Mensagem returned, and the test goes on to its next check. Exceptions other than ErroBanco pass
// through.
Mensagem erroDoBanco(db::Conexao& c, const std::string& sql) {
    try {
        c.executar(sql);
    } catch (const db::ErroBanco&) {
        return mensagemDe(std::current_exception());
    }
    ADD_FAILURE() << "sem erro: " << sql;
    return {};
}

}  // namespace

// Several inputs fit more than one pattern, so the order of the rows matters. "Record locked by
// another user. Key violation" must give the lock text and not the key text, and a bare "Key
// violation" gives a warning, while the longer form with "Problem:" gives the primary key message
// with the original text appended.
TEST(CadeiaBanco, LinhasNaOrdem) {
    const std::string faltaCampo =
        "O Campo \"NOMEX\" não foi encontrado na tabela qrx!! \rAtualize a estrutura dos "
        "arquivos!!!\r" +
        kComo +
        "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
        "tabelas\"-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site.";
    // Rows that leave out titulo and icone get the defaults given here. An empty texto means that
    // the text is not compared in the loop. In the percentage rows the value is copied as it was
    // typed: 150 with a range of 1 to 99 gives <150%>, <1> and <99%>, and 'ABC' keeps its quotes.
    struct Caso {
        std::string M;
        std::string texto;
        std::string titulo = "Atenção";
        Icone icone = Icone::Informacao;
    } casos[] = {
        {"qrx: Field 'NOMEX' not found", faltaCampo, "ERRO DE ESTRUTURA"},
        {"qrx: Field 'NOMEX not found", "", "ERRO DE ESTRUTURA"},  // text checked below
        {"cds: Field 'VALOR' is not of the expected type",
         "O Tipo do Campo \"VALOR\" foi modificado !!  \rAtualize a estrutura dos arquivos!!!\r"
         "Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - "
         "\"Correção da Estrutura\"!!!\r\rCaso a atualização não resolver o problema, atualize a "
         "\"Definição das tabelas\" pela internet no site.",
         "ERRO DE ESTRUTURA"},
        {"Key violation", "Não foi possível inserir este Registro. Violação de Chave!!", "Atenção",
         Icone::Aviso},
        {"Key violation.\rProblem: Key violation (PK_X)",
         "Violação de chave primária! Código já existe! Verifique! \rKey violation.\rProblem: Key "
         "violation (PK_X)"},
        {"Master has detail records. Cannot delete or modify.",
         "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) "
         "cadastro(s).\r\rVerifique e tente novamente..."},
        {"'31/02/2024' is not a valid date", "Data inválida, favor redigitá-la."},
        {"Field 'NOME' must have a value", "O Campo 'NOME' deve ser preenchido!!"},
        {"Record locked by another user. Key violation",
         "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, "
         "ou tente mais tarde."},
        {"Record/Key deleted", "Este registro foi excluído por outro usuário!!"},
        {"Field value required. Field: NOME", "O Campo NOME deve ser preenchido!!"},
        {"Cannot perform this operation on a closed dataset",
         "Um Arquivo utilizado por esta janela não está Aberto!!"},
        {"There is no default printer currently selected",
         "ATENÇÃO! Não existe impressora instala ou definida como padrão."},
        {"Table does not exist. File: CLIENTES.DB", "O Arquivo não existe. -> CLIENTES.DB"},
        {"Dataset not in edit or insert mode", "O Arquivo não está em modo edição ou inserção!!"},
        {"Cannot focus a disabled or invisible window",
         "Não é possível focar uma janela invisível ou inexistente!!"},
        {"Cannot perform this operation on an empty dataset",
         "Operação inválida em uma tabela vazia!!"},
        {"Circular datalinks are not allowed", "Ocorreu um Circular Datalink!!"},
        {"'1,2.3' is not a valid floating point value", "Número inválido favor redigitá-lo!"},
        {"Invalid input value.  Use escape key to abandon changes",
         "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o "
         "conteúdo anterior"},
        {"'ABC' is not a valid value for field 'PercPerda'. The allowed range is 0 to 100",
         "O Valor Informado de: <'ABC'%> é Inválido!!  O Valor do Campo  <Percentual da Perda>  "
         "deve estar entre  <0>  e  <100%>"},
        {"150 is not a valid value for field 'PercConsumo'. The allowed range is 1 to 99",
         "O Valor Informado de: <150%> é Inválido!!  O Valor do Campo  <Percentual de Consumo>  "
         "deve estar entre  <1>  e  <99%>"},
        {"Algo inesperado", "Algo inesperado"},
    };
    for (const auto& c : casos) {
        // The second argument only switches on the row about the client library. These messages
        // must come out the same with it on or off, so each case runs both ways.
        for (bool primeira : {true, false}) {
            Mensagem m = cadeiaBanco(c.M, primeira);
            EXPECT_TRUE(m.mostrar) << c.M;
            if (!c.texto.empty()) {
                EXPECT_EQ(m.texto, c.texto) << c.M;
            }
            EXPECT_EQ(m.titulo, c.titulo) << c.M;
            EXPECT_EQ(m.icone, c.icone) << c.M;
            // Structure, key and input errors must not ask for a reconnection; that is kept for
            // network failures.
            EXPECT_FALSE(m.reconectar) << c.M;
        }
    }
    // Without the closing apostrophe the rest of the message is the field name.
    EXPECT_EQ(cadeiaBanco("qrx: Field 'NOMEX not found", true).texto.substr(0, 40),
              "O Campo \"NOMEX not found\" não foi encon");
    // An empty error text yields a message that is not to be shown, instead of a blank box.
    EXPECT_FALSE(cadeiaBanco("", true).mostrar);
}

TEST(CadeiaBanco, BibliotecaDoClienteEFalhaDeRede) {
    // Mixed case is deliberate here: the library row has to recognise the text whatever its case,
    // and must append the original unchanged after the explanation.
    const std::string dll =
        "Cannot load vendor library [fbclient.dll]. The specified module "
        "has a wrong ARCHITECTURE";
    Mensagem m = cadeiaBanco(dll, true);
    EXPECT_EQ(m.texto,
              "DLL de conexão “FBCLIENT.DLL” do Firebird instalado no servidor deve ser de mesma "
              "versão e 32 bits (x86).\r\r" +
                  dll);
    EXPECT_EQ(m.icone, Icone::Erro);
    // With the row switched off, no other pattern takes this text, and it falls through to the end
    // of the chain, which returns it as it came.
    EXPECT_EQ(cadeiaBanco(dll, false).texto, dll);  // the first row is only for the library's

    // The same kind of failure asks for a reconnection in both modes, but only the call with false
    // also asks for the box with the connection parameters.
    const std::string rede = "Unable to complete network request to host \"srv\".";
    Mensagem r1 = cadeiaBanco(rede, true);
    EXPECT_EQ(r1.texto, "FALHA DE CONEXÃO. TENTE NOVAMENTE!!\r" + rede);
    EXPECT_TRUE(r1.reconectar);
    EXPECT_FALSE(r1.mostrarParametros);
    // Neither the word "network" nor the case of the letters is needed for a match: this text has
    // "unable to COMPLETE" and still counts as a network failure.
    Mensagem r2 = cadeiaBanco("connection lost: unable to COMPLETE the request", false);
    EXPECT_TRUE(r2.reconectar);
    EXPECT_TRUE(r2.mostrarParametros);
}

TEST(CadeiaGenerica, EstruturaRedeEOResto) {
    Mensagem t = cadeiaGenerica("Table unknown\nCLIENTES\nAt line 1, column 15");
    EXPECT_EQ(t.titulo, "ERRO DE ESTRUTURA");
    EXPECT_EQ(
        t.texto,
        "A Tabela \"CLIENTES\" não foi encontrada no banco de dados !! \rAtualize a estrutura "
        "dos arquivos!!!\r" +
            kComo +
            "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
            "tabelas\"-\"TABDEF\" pelo atualizador automático ou pela internet no site. ");
    // Firebird gives no table name here, so the sentence goes from "na tabela" straight to the
    // exclamation marks. The database chain fills that place with the dataset's name, as in "na
    // tabela qrx!!".
    Mensagem c = cadeiaGenerica("Column unknown\nNOMEX\nAt line 1, column 8");
    EXPECT_EQ(c.titulo, "ERRO DE ESTRUTURA");
    EXPECT_EQ(c.texto,
              "O Campo \"NOMEX\" não foi encontrado na tabela !! \rAtualize a estrutura dos "
              "arquivos!!!\r" +
                  kComo +
                  "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
                  "tabelas\"-\"TABDEF\" através do módulo \"atualizador automático via internet\" "
                  "ou pelo site.");
    Mensagem r = cadeiaGenerica("Unable to complete network request");
    EXPECT_TRUE(r.reconectar);
    EXPECT_TRUE(r.mostrarParametros);
    // Text that fits no pattern gets a fixed introduction here, whereas the database chain returns
    // such text bare.
    EXPECT_EQ(cadeiaGenerica("Falhou").texto, "O seguinte erro ocorreu...\rErro:Falhou");
}

// Goes through the exception classes to see which path mensagemDe picks for each: silence, the
// exception's own text, a fixed wording or one of the two pattern chains.
TEST(MensagemDe, PorTipoDeErro) {
    // Both exceptions mean that there is nothing to tell the user, so callers must look at mostrar
    // before they use the text.
    EXPECT_FALSE(de(base::AbortoSilencioso()).mostrar);
    EXPECT_FALSE(de(shell::SessaoAusente()).mostrar);

    Mensagem u = de(base::ErroUsuario("O diário só foi lançado até a data de 31/01/2024."));
    EXPECT_EQ(u.texto, "O diário só foi lançado até a data de 31/01/2024.");
    EXPECT_EQ(u.titulo, "Atenção");

    Mensagem b = de(shell::BaseDadosNaoEncontrada());
    EXPECT_EQ(b.texto, "Base de Dados do sistema não encontrada !!! O Sistema será finalizado.");
    EXPECT_EQ(b.titulo, "Erro na Base de Dados");

    // Without a Tipo the message cannot say whether a date or a number was wrong, so it names both
    // and appends the original text.
    EXPECT_EQ(de(base::ErroConversao("'3x' não é um número")).texto,
              "Data ou Número Inválido.\rVerifique se os dados digitados estão dentro da faixa "
              "permitida! O seguinte Erro Ocorreu: '3x' não é um número");
    // A conversion that knows what it read names it.
    EXPECT_EQ(de(base::ErroConversao("\"31/02/2024\" não é uma data válida",
                                     base::ErroConversao::Tipo::Data))
                  .texto.substr(0, 16),
              "Data Inválida.\r");
    // The lengths given to substr count bytes, not letters. "Número Inválido." with its carriage
    // return has 17 characters, but ú and á take two bytes each in UTF-8, which makes 19. The date
    // version has one such letter: 15 characters, 16 bytes.
    EXPECT_EQ(de(base::ErroConversao("'x' não é um valor inteiro válido",
                                     base::ErroConversao::Tipo::Numero))
                  .texto.substr(0, 19),
              "Número Inválido.\r");

    // An invalid memory access is shown only under a debugger.
    EXPECT_FALSE(de(AcessoInvalidoMemoria("Access violation at 0x0")).mostrar);
    // The debugger state comes in through the context, so both outcomes can be tested without
    // attaching one.
    ContextoMensagem depurando;
    depurando.depuradorAnexado = true;
    EXPECT_EQ(de(AcessoInvalidoMemoria("Access violation at 0x0"), depurando).texto,
              "Erro de violação de compartilhamento de Memória.\rErro interno da aplicação.Anote o "
              "módulo que você está operando\r e contate seu representante...\r\rAccess violation "
              "at 0x0");

    // Dataset errors: the database chain without its first row, parameters with the network.
    Mensagem d = de(ErroDados("cdsQ1: Field 'SEQ' not found"));
    EXPECT_EQ(d.titulo, "ERRO DE ESTRUTURA");
    EXPECT_TRUE(de(ErroDados("unable to complete network request")).mostrarParametros);

    // A plain runtime_error goes to the generic chain, and the table name is found even when no
    // position line follows it.
    EXPECT_EQ(de(std::runtime_error("Table unknown\nFOO\n")).titulo, "ERRO DE ESTRUTURA");
    // A thrown int is no std::exception and has no what(), so a fixed text takes its place inside
    // the generic introduction.
    EXPECT_EQ(mensagemDe(std::make_exception_ptr(42)).texto,
              "O seguinte erro ocorreu...\rErro:Erro interno desconhecido.");
}

// Secrets are masked by field, never by looking for them in texts: a guess of the password
// inside a path is not answered, and a one-letter secret garbles nothing.
TEST(Reconexao, MascaraPorCampoESemTrocaDeTrechos) {
    // The first case has the password as a folder of the path, and the second has a single letter
    // that also occurs in the path and in the labels. The mask is eleven asterisks for one
    // character as for seven, so it does not give away the length. Empty credentials stay empty,
    // which shows that none were set.
    struct Caso {
        std::string banco, usuario, senha, esperado;
    } casos[] = {
        {"srv:/vora/s3gr3d0/VORA2024.FDB", "SYSDBA", "s3gr3d0",
         "Database=srv:/vora/s3gr3d0/VORA2024.FDB\rUser_Name=***********\rPassword=***********"},
        {"srv:/Banco de dados/VORA2024.FDB", "a", "a",
         "Database=srv:/Banco de dados/VORA2024.FDB\rUser_Name=***********\r"
         "Password=***********"},
        {"/local/VORA2024.FDB", "", "", "Database=/local/VORA2024.FDB\rUser_Name=\rPassword="},
    };
    for (const auto& c : casos) {
        db::ParametrosConexao p;
        p.banco = c.banco;
        p.usuario = c.usuario;
        p.senha = c.senha;
        EXPECT_EQ(textoParametros(p),
                  "DriverID=FB\r" + c.esperado + "\rCharacterSet=WIN1252\rSQLDialect=3");
        // The error message of the same failure keeps the path whole.
        const auto m = mensagemDe(
            std::make_exception_ptr(std::runtime_error("Banco de dados " + c.banco + " ausente")),
            contextoPara(shell::Credenciais{c.usuario, c.senha, c.senha}));
        // The context carries the same credentials, and still the path in the error text must not
        // be altered.
        EXPECT_EQ(m.texto,
                  "O seguinte erro ocorreu...\rErro:Banco de dados " + c.banco + " ausente");
    }
}

TEST(MensagemDe, ErrosDoFirebird) {
    PastaTemporaria pasta;
    auto c = teste::criarBanco(pasta / "e.fdb");
    c.executar("CREATE TABLE MESTRE (ID INTEGER NOT NULL PRIMARY KEY)");
    c.executar(
        "CREATE TABLE DETALHE (ID INTEGER NOT NULL PRIMARY KEY, MESTRE INTEGER REFERENCES "
        "MESTRE(ID))");
    // One master with one detail prepares the failures below: a second master with ID 1 breaks the
    // primary key, and deleting the master is refused because the detail refers to it.
    c.executar("INSERT INTO MESTRE VALUES (1)");
    c.executar("INSERT INTO DETALHE VALUES (1, 1)");

    Mensagem tabela = erroDoBanco(c, "SELECT * FROM NAO_EXISTE");
    EXPECT_EQ(tabela.titulo, "ERRO DE ESTRUTURA");
    // rfind with position 0 that returns 0 means "starts with". Only the beginning is compared.
    EXPECT_EQ(tabela.texto.rfind("A Tabela \"NAO_EXISTE\" não foi encontrada no banco", 0), 0u)
        << tabela.texto;

    // The column is qualified with the alias M, and Firebird reports it that way, so the message
    // says "M.NOMEX" and not just the column name.
    Mensagem coluna = erroDoBanco(c, "SELECT M.NOMEX FROM MESTRE M");
    EXPECT_EQ(coluna.titulo, "ERRO DE ESTRUTURA");
    EXPECT_EQ(coluna.texto.rfind("O Campo \"M.NOMEX\" não foi encontrado na tabela !! ", 0), 0u)
        << coluna.texto;

    Mensagem unica = erroDoBanco(c, "INSERT INTO MESTRE VALUES (1)");
    EXPECT_EQ(unica.texto.rfind("Violação de chave primária! Código já existe! Verifique! \r", 0),
              0u)
        << unica.texto;
    // Firebird's text is appended to the translation, so the user can still see which table was
    // hit.
    EXPECT_NE(unica.texto.find("MESTRE"), std::string::npos);

    Mensagem emUso = erroDoBanco(c, "DELETE FROM MESTRE");
    EXPECT_EQ(emUso.texto,
              "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) "
              "cadastro(s).\r\rVerifique e tente novamente...");

    // A detail without its master is not "in use": Firebird's own text is shown.
    Mensagem orfao = erroDoBanco(c, "INSERT INTO DETALHE VALUES (2, 9)");
    // Firebird reports both directions of a broken foreign key as the same kind of violation, so
    // mensagemDe has to tell a delete that is blocked by details from an insert whose master is
    // missing. Here master 9 does not exist.
    EXPECT_NE(orfao.texto.find("FOREIGN KEY"), std::string::npos) << orfao.texto;

    // The cast fails while the statement runs, inside the engine, and must end in the same wording
    // as a conversion error raised by the program without a Tipo.
    Mensagem conv = erroDoBanco(c, "INSERT INTO MESTRE VALUES (CAST('abc' AS INTEGER))");
    EXPECT_EQ(conv.texto.rfind("Data ou Número Inválido.\r", 0), 0u) << conv.texto;

    // A server that does not answer: reconnect, without the parameter box.
    db::ParametrosConexao p;
    p.banco = "127.0.0.1/1:/nao/existe.fdb";
    try {
        // The constructor itself connects, so it is the line that has to throw. Should it succeed,
        // FAIL leaves the test and the checks after it do not run.
        db::Conexao nunca(p);
        FAIL() << "conectou";
    } catch (const db::ErroBanco&) {
        Mensagem rede = mensagemDe(std::current_exception());
        EXPECT_EQ(rede.texto.rfind("FALHA DE CONEXÃO. TENTE NOVAMENTE!!", 0), 0u) << rede.texto;
        EXPECT_TRUE(rede.reconectar);
        EXPECT_FALSE(rede.mostrarParametros);
    }

    // A server stopped while it took the login (isc_login_error): the engine's text, then why.
    const std::string login =
        "Error occurred during login, please check server firebird.log for details";
    // The error is built by hand with its code, SQLCODE and SQLSTATE, so no server has to be
    // stopped. The engine's text stays first and the explanation follows after a carriage return.
    EXPECT_EQ(mensagemDe(std::make_exception_ptr(db::ErroBanco(login, {335545106L}, -902, "08006")))
                  .texto,
              login +
                  "\rO servidor do banco de dados falhou ao aceitar a conexão (ele pode estar "
                  "sendo parado ou reiniciado; os detalhes ficam no firebird.log do servidor): "
                  "verifique o servidor e tente novamente.");

    // A lock conflict (isc_lock_conflict, isc_update_conflict), as a waiting transaction gets it.
    db::ErroBanco bloqueio(
        "lock conflict on no wait transaction\nupdate conflicts with "
        "concurrent update",
        {335544345L, 335544451L}, -913, "40001");
    // The user must read the same text as for "Record locked by another user" in the database
    // chain, whichever way the conflict was reported.
    EXPECT_EQ(mensagemDe(std::make_exception_ptr(bloqueio)).texto,
              "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\r"
              "Verifique, ou tente mais tarde.");
}

// Follows reportar from the first message to the open connection, then the cases where it must
// stay quiet or where reconnecting fails.
TEST(Reconexao, ParametrosMascaradosEReconexao) {
    db::ParametrosConexao p;
    p.banco = "srv:/dados/ARQ2024/VORA2024.FDB";
    p.usuario = "SYSDBA";
    p.senha = "masterkey";
    EXPECT_EQ(textoParametros(p),
              "DriverID=FB\rDatabase=srv:/dados/ARQ2024/VORA2024.FDB\rUser_Name=***********\r"
              "Password=***********\rCharacterSet=WIN1252\rSQLDialect=3");

    PastaTemporaria pasta;
    auto c = teste::criarBanco(pasta / "r.fdb");
    // This is a copy, so changes to it reach the connection only through definirParametros, here
    // and again further down with another path.
    auto params = c.parametros();
    params.usuario = "SYSDBA";
    params.senha = "s3gr3d0";
    c.definirParametros(params);

    // A dataset error with the network text: message, parameter box, then reconnection.
    std::vector<Mensagem> mostradas;
    // Stands in for the message window and keeps what would be shown, in order.
    auto mostrar = [&](const Mensagem& m) { mostradas.push_back(m); };
    reportar(std::make_exception_ptr(ErroDados("Unable to complete network request")), {}, &c,
             mostrar);
    // ASSERT and not EXPECT, because the next lines index the second message, which is the
    // parameter box.
    ASSERT_EQ(mostradas.size(), 2u);
    EXPECT_EQ(mostradas[1].texto.find("s3gr3d0"), std::string::npos);
    EXPECT_NE(mostradas[1].texto.find("Password=***********"), std::string::npos);
    EXPECT_TRUE(c.aberta());

    // A silent abort shows nothing and leaves the connection alone.
    mostradas.clear();
    reportar(std::make_exception_ptr(base::AbortoSilencioso()), {}, &c, mostrar);
    EXPECT_TRUE(mostradas.empty());

    // A reconnection that fails is reported once, asking for no further reconnection.
    c.fechar();
    // Points to a database file that was not created, so the attempt has to fail.
    params.banco = (pasta / "sumiu.fdb").string();
    c.definirParametros(params);
    // The result holds a message only when the reconnection failed. Its reconectar flag must be
    // false, or a caller acting on it would try again without end.
    auto falha = reconectar(c);
    ASSERT_TRUE(falha);
    EXPECT_TRUE(falha->mostrar);
    EXPECT_FALSE(falha->reconectar);

    // Messages separate lines with a bare carriage return, which on a terminal would overwrite the
    // line. Each one becomes a line feed, and double ones stay double, so blank lines are kept.
    EXPECT_EQ(paraTerminal("a\rb\r\rc"), "a\nb\n\nc");
}

TEST(Reconexao, DadosCompartilhadosRelemOVoraIni) {
    PastaTemporaria pasta;
    // Creates one database per year, as ARQ2024/VORA2024.FDB and ARQ2025/VORA2025.FDB, so that
    // changing the year alone leads to a different file. Each is closed after creation, before the
    // shared data opens its own connection.
    for (const char* ano : {"2024", "2025"}) {
        std::filesystem::create_directories(pasta / (std::string("ARQ") + ano));
        teste::criarBancoCliente(pasta / (std::string("ARQ") + ano) /
                                 ("VORA" + std::string(ano) + ".FDB"))
            .fechar();
    }
    auto escreverIni = [&](const char* ano) {
        // The stream is a temporary that is destroyed at the end of the statement, so the file is
        // written and closed before anyone reads it. Opening it again replaces the old content.
        std::ofstream(pasta / "VORA.INI")
            << "[VORA]\nano=" << ano
            << "\nSO_Servidor=LINUX\nCaminho_Base_Dados=" << pasta.caminho().string() << "/\n";
    };
    // Has to come before DadosCompartilhados is built, which starts from the configuration in this
    // file and opens the 2024 database.
    escreverIni("2024");
    shell::Ambiente amb(
        pasta.caminho().string(),
        {{"VORA_CODIGO", "A"}, {"VORA_LOGIN", "a"}, {"VORA_USUARIO", "A"}, {"VORA_DB", "3"}},
        false);
    shell::DadosCompartilhados dm(shell::Configuracao(pasta / "VORA.INI", amb));

    // The year changed while the program ran: the reconnection follows VORA.INI.
    escreverIni("2025");
    std::vector<Mensagem> mostradas;
    reportar(std::make_exception_ptr(std::runtime_error("Unable to complete network request")),
             contextoPara(dm.credenciais()), &dm,
             [&](const Mensagem& m) { mostradas.push_back(m); });
    // The first message is the error and the second is the parameter box, which the generic chain
    // asks for on network failures.
    ASSERT_EQ(mostradas.size(), 2u);
    EXPECT_NE(mostradas[1].texto.find("ARQ2024"), std::string::npos);  // the box: before
    EXPECT_TRUE(dm.Conexao().aberta());
    // The connection being open is not enough: the path proves that the INI was read again and
    // that the old parameters were not simply reused.
    EXPECT_NE(dm.caminhoBanco().find("ARQ2025/VORA2025.FDB"), std::string::npos);

    // Before the start-up data exists nothing is reconnected.
    mostradas.clear();
    // The cast gives the null pointer its type, so the call goes to the reportar that takes the
    // shared data and not a bare connection.
    reportar(std::make_exception_ptr(std::runtime_error("unable to complete")), {},
             static_cast<shell::DadosCompartilhados*>(nullptr),
             [&](const Mensagem& m) { mostradas.push_back(m); });
    // Only the error itself is shown. With no shared data there are no parameters to display, so
    // the box is left out as well.
    EXPECT_EQ(mostradas.size(), 1u);
}
