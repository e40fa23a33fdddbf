// ensino-cli's start-up: missing database, missing session, and the summary of a small ledger.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"
#include "tests/shell/fixture.h"

using namespace ensino;
using ensino::teste::PastaTemporaria;
namespace fs = std::filesystem;

namespace {

// A loopback port whose listener takes each connection and closes it at once, as a server killed
// while it answers does.
class OuvinteQueFecha {
  public:
    OuvinteQueFecha() {
        s_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port was left at zero, so the system picks a free port; getsockname below reads back
        // which one. Tests running side by side therefore do not compete for a fixed number.
        if (bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s_, 8) != 0)
            throw std::runtime_error("porta local indisponível");
        socklen_t n = sizeof a;
        getsockname(s_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        // Started after listen(), so accept() has a listening socket from its first call. The loop
        // ends when accept() returns a negative value, which the destructor brings about.
        linha_ = std::thread([this] {
            for (int c; (c = accept(s_, nullptr, nullptr)) >= 0;) close(c);
        });
    }
    ~OuvinteQueFecha() {
        // The order matters. shutdown() wakes the thread blocked in accept(), join() waits for it
        // to leave the loop, and then the descriptor is closed. Closing first could leave the
        // thread blocked and join() waiting forever.
        shutdown(s_, SHUT_RDWR);
        linha_.join();
        close(s_);
    }
    // The thread holds a pointer to this object and the object owns the socket, so a copy would
    // close the same descriptor a second time.
    OuvinteQueFecha(const OuvinteQueFecha&) = delete;
    OuvinteQueFecha& operator=(const OuvinteQueFecha&) = delete;
    // In host byte order, ready to be written into a connection string.
    int porta() const { return porta_; }

  private:
    int s_ = -1;
    int porta_ = 0;
    std::thread linha_;
};

// Writes the VORA.INI for each test but leaves the database to criarBanco(), so that a test can
// also run the program with the file missing.
class CliTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        ini = (pasta / "VORA.INI").string();
        std::ofstream(ini) << "[VORA]\nano=2024\nSO_Servidor=LINUX\nCaminho_Base_Dados="
                           << pasta.caminho().string() << "/\n";
    }
    void criarBanco() {
        fs::create_directories(pasta / "ARQ2024");
        auto c = teste::criarBancoCliente(pasta / "ARQ2024" / "VORA2024.FDB");
        c.executar(
            "CREATE TABLE CONDIA_TCE (BALCO VARCHAR(20), DEBIT NUMERIC(14,2), "
            "CREDI NUMERIC(14,2))");
        // Grouped by the first digit of BALCO: group 1 has 1,000,000.10 + 234,567.80 =
        // 1,234,567.90 debit and 0.05 credit, group 6 has 1,234,567.85 credit, group 5 has 500.01
        // debit and 100,000.00 credit. Changing a row changes the sums expected in
        // ResumoDoClienteEDoDiario.
        struct {
            const char* balco;
            const char* d;
            const char* c;
        } lanc[] = {{"111110100", "1000000.10", "0"},
                    {"111110100", "234567.80", "0.05"},
                    {"621200000", "0", "1234567.85"},
                    {"521100000", "500.00", "0"},
                    {"521100000", "0.01", "100000.00"}};
        // The amounts go in as decimals made from text, so 0.10 and 0.05 reach the NUMERIC columns
        // without passing through a binary floating-point number.
        for (auto& l : lanc)
            c.executar(
                "INSERT INTO CONDIA_TCE VALUES (?, ?, ?)",
                {std::string(l.balco), db::Decimal::deTexto(l.d), db::Decimal::deTexto(l.c)});
    }
    // A name with a leading "-" takes that variable out of the program's environment, so a session
    // or database password of whoever runs the tests does not leak in. XDG_CONFIG_HOME points into
    // the temporary folder for the same reason.
    std::vector<std::pair<std::string, std::string>> semSessao() {
        return {{"-VORA_CODIGO", ""},        {"-VORA_LOGIN", ""},
                {"-VORA_USUARIO", ""},       {"-VORA_DB", ""},
                {"-ISC_USER", ""},           {"-ISC_PASSWORD", ""},
                {"-ENSINO_CREDENCIAIS", ""}, {"XDG_CONFIG_HOME", (pasta / "cfg").string()}};
    }
    std::vector<std::pair<std::string, std::string>> comSessao() {
        auto env = semSessao();
        // Added at the end, after the entries that remove the same names.
        env.insert(env.end(), {{"VORA_CODIGO", "ANA"},
                               {"VORA_LOGIN", "ana"},
                               {"VORA_USUARIO", "Ana Souza"},
                               {"VORA_DB", "3"}});
        return env;
    }
    PastaTemporaria pasta;
    std::string ini;
};

}  // namespace

TEST_F(CliTeste, BaseNaoEncontrada) {
    // criarBanco() was not called, so the INI leads to a path where there is no file; the message
    // has to show that whole path.
    auto s = teste::executarCli({"resumo", "--ini", ini}, comSessao());
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err, "Base de Dados do sistema não encontrada !!! O Sistema será finalizado.\n" +
                         (pasta / "ARQ2024" / "VORA2024.FDB").string() +
                         ": O arquivo do banco não existe.\n");
    EXPECT_EQ(s.out, "");
}

TEST_F(CliTeste, SemSessaoTerminaSemMensagem) {
    // The database is there, so the missing session is the one thing wrong. It has a status of its
    // own, 3, and leaves both outputs empty.
    criarBanco();
    auto s = teste::executarCli({"resumo", "--ini", ini}, semSessao());
    EXPECT_EQ(s.status, 3);
    EXPECT_EQ(s.err, "");
    EXPECT_EQ(s.out, "");
}

TEST_F(CliTeste, ResumoDoClienteEDoDiario) {
    criarBanco();
    auto s = teste::executarCli({"resumo", "--ini", ini}, comSessao());
    ASSERT_EQ(s.status, 0) << s.err;
    // VORA_DB is 3 in comSessao(), hence the name of the third entity.
    EXPECT_NE(s.out.find("Município Três"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("Banco da entidade: 3"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("Ana Souza (ana)"), std::string::npos) << s.out;
    // Group 1: 1,234,567.90 debit, 0.05 credit; exact sums in Brazilian form.
    EXPECT_NE(s.out.find("1.234.567,90"), std::string::npos) << s.out;
    // The balance of group 1, 1,234,567.90 - 0.05, which is also the credit of group 6.
    EXPECT_NE(s.out.find("1.234.567,85"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("-99.499,99"), std::string::npos) << s.out;  // group 5: 500.01 - 100000
    // Totals: debit 1,235,067.91, credit 1,334,567.90.
    EXPECT_NE(s.out.find("1.235.067,91"), std::string::npos) << s.out;
    // Groups 1 and 6 cancel each other out, so the overall difference, 1,235,067.91 -
    // 1,334,567.90, is again the -99,499.99 of group 5.
    EXPECT_NE(s.out.find("1.334.567,90"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("-99.499,99"), std::string::npos) << s.out;
}

TEST_F(CliTeste, ErroDeBancoViraMensagem) {
    // A database without the ledger: Firebird's "Table unknown" in Portuguese, status 1.
    fs::create_directories(pasta / "ARQ2024");
    // criarBancoCliente() alone: the client record loads, and the failure comes later, when the
    // summary asks for CONDIA_TCE.
    teste::criarBancoCliente(pasta / "ARQ2024" / "VORA2024.FDB").fechar();
    auto s = teste::executarCli({"resumo", "--ini", ini}, comSessao());
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("A Tabela \"CONDIA_TCE\" não foi encontrada no banco de dados !! \n"),
              std::string::npos)
        << s.err;
}

// A database file the user may not write, and an embedded database opened by an operating-system
// user the database grants nothing: the engine's text, then the cause and what to do.
TEST(CliMensagens, PermissoesDoArquivoEDoUsuarioEmPortugues) {
    PastaTemporaria pasta;
    // The program may run below as another system user, who has to be able to enter this folder
    // and reach the database.
    fs::permissions(pasta.caminho(), fs::perms::owner_all | fs::perms::group_exec |
                                         fs::perms::others_exec | fs::perms::group_read |
                                         fs::perms::others_read);
    const fs::path trava = pasta / "trava";
    fs::create_directory(trava);
    // The engine keeps its lock files here through FIREBIRD_LOCK, so the other user needs write
    // access. In a folder closed to that user the run would fail for a reason other than the one
    // under test.
    fs::permissions(trava, fs::perms::all);
    const std::string banco = (pasta / "VORA2024.FDB").string();
    teste::criarBancoCliente(banco).fechar();
    // Run as another user when this one is the administrator, whom no permission stops.
    const bool raiz = geteuid() == 0;
    auto rodar = [&](const teste::Ambiente& extra) {
        std::vector<std::string> argv;
        // Drops to the unprivileged user and group 65534. The supplementary groups go too, since
        // one of root's could still grant access to the file.
        if (raiz) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        argv.push_back(ENSINO_CLI_PATH);
        for (const char* a : {"quadro", "1", "--trimestre", "1", "--banco"}) argv.push_back(a);
        argv.push_back(banco);
        teste::Ambiente env{{"FIREBIRD_LOCK", trava.string()},
                            {"HOME", pasta.caminho().string()},
                            {"XDG_CONFIG_HOME", pasta.caminho().string()},
                            {"-ENSINO_CREDENCIAIS", ""},
                            {"-ISC_PASSWORD", ""}};
        // Last in the list, so each case decides about ISC_USER for itself.
        env.insert(env.end(), extra.begin(), extra.end());
        return teste::executar(argv, env);
    };
    auto linhas = [](const teste::Saida& s, const std::string& motor, const std::string& causa) {
        EXPECT_EQ(s.status, 1) << s.err;
        // The cause is looked for from the engine's text onwards and right after a line break: it
        // must follow that text and start its own line. ASSERT_NE leaves this lambda but not the
        // test that called it.
        const auto m = s.err.find(motor);
        ASSERT_NE(m, std::string::npos) << s.err;
        EXPECT_NE(s.err.find("\n" + causa, m), std::string::npos) << s.err;
    };

    // Nobody may write to the file now. Connecting as SYSDBA keeps the rights inside the database
    // out of the way, so the file protection is what fails.
    fs::permissions(banco, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    linhas(rodar({{"ISC_USER", "SYSDBA"}}), "no permission for read-write access to database",
           "O arquivo do banco está protegido contra gravação para este usuário do sistema");

    // The second case needs a system user other than the one who created the database, and the
    // test can switch to one when it runs as root.
    if (!raiz) GTEST_SKIP() << "sem outro usuário do sistema para o caso sem direitos";
    // The file is open to all again, so what is missing now is a right inside the database.
    // Without ISC_USER the embedded engine takes the system user as the database user.
    fs::permissions(banco, fs::perms::all);
    linhas(rodar({{"-ISC_USER", ""}}), "no permission for SELECT access to TABLE VERSAO",
           "O usuário do banco de dados não tem permissão de acesso a essa tabela");
}

// The suite's modules live in folders such as "Prefeitura de São …": the demo database is built
// there and its Quadros computed through its VORA.INI, whatever the user's locale.
TEST(CliAcentos, DemoEQuadroNumaPastaComAcentos) {
    PastaTemporaria pasta;
    const fs::path raiz = pasta / "Prefeitura de São João";
    const std::string banco = (raiz / "ARQ2024" / "VORA2024.FDB").string();
    // The C locale knows ASCII alone, so a path converted through the locale would fail on the "ã"
    // of the folder name.
    const teste::Ambiente ambiente{{"LC_ALL", "C"}, {"LANG", "C"}};
    // Neither the accented folder nor ARQ2024 exists yet, and the test writes no VORA.INI: demo
    // has to create all three, since the next command finds the database through that INI.
    auto demo = teste::executarCli(
        {"demo", "--banco", banco, "--lancamentos", "7000", "--silencioso"}, ambiente);
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_TRUE(fs::is_regular_file(banco));
    auto q = teste::executarCli(
        {"quadro", "7", "--ini", (raiz / "VORA.INI").string(), "--trimestre", "4", "--json", "-"},
        ambiente);
    ASSERT_EQ(q.status, 0) << q.err;
    // With "-" as the target the JSON goes to standard output. The data set looked for in Quadro 7
    // is cdsQ8.
    EXPECT_NE(q.out.find("\"cdsQ8\""), std::string::npos) << q.out;
}

// Two programs on one embedded file: while this one holds the file open, writing to it, a script
// prints from it, and a second copy of the script at the same time.
TEST(CliEmbutido, DoisProgramasNoMesmoArquivo) {
    PastaTemporaria pasta;
    const std::string banco = (pasta / "VORA2024.FDB").string();
    auto c = teste::criarBancoCliente(banco);
    teste::criarDiario(c);
    teste::lancar(c, {"62120101", "171151", "0", "10", {2024, 3, 10}});
    auto escrita = c.iniciar();
    // Sets the column to its own value: the data stays the same, but the open transaction now
    // holds uncommitted row versions that both programs have to read past.
    escrita.executar("UPDATE CADCLI SET CLNT1 = CLNT1");
    const std::vector<std::string> quadro = {"quadro",      "1", "--banco", banco,
                                             "--trimestre", "1", "--json",  "-"};
    // Started without waiting, so it overlaps with the run of executarCli below.
    teste::Processo outro(
        {ENSINO_CLI_PATH, "quadro", "1", "--banco", banco, "--trimestre", "1", "--json", "-"});
    auto s = teste::executarCli(quadro);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("\"cdsQ1\""), std::string::npos) << s.out;
    // The wait has a limit: two programs blocking each other give an empty result and a failed
    // ASSERT_TRUE instead of a test that hangs.
    auto o = outro.esperarNoMaximo(300);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->status, 0) << o->err;
    // Both read the same committed data, so the texts must be identical.
    EXPECT_EQ(o->out, s.out);
    // Committed after both programs have ended, so the write was pending during the whole of their
    // work.
    escrita.commit();
}

// The embedded engine's configuration root of a program killed before it removed its own is
// removed by the next program; that of a program still running is not.
TEST(CliEmbutido, RaizDeUmProgramaQueMorreuERemovida) {
    const pid_t morto = fork();
    // _exit leaves the child without running the exit handlers and buffers it inherited from the
    // test program.
    if (morto == 0) _exit(0);
    // Collects the child. Until then it would remain as a zombie whose process number still
    // exists, and the folder named after it would seem to have an owner.
    waitpid(morto, nullptr, 0);
    const fs::path orfa = "/tmp/ensino-motor-" + std::to_string(morto) + "-teste";
    // Carries the number of this test's own process, which is running while the program below does
    // its cleaning.
    const fs::path viva = "/tmp/ensino-motor-" + std::to_string(getpid()) + "-teste";
    for (const auto& p : {orfa, viva}) {
        fs::create_directory(p);
        std::ofstream(p / "firebird.conf") << "ServerMode = Classic\n";
    }
    PastaTemporaria pasta;
    std::ofstream(pasta / "lixo.fdb") << std::string(20000, 'x');  // the engine opens it
    auto s = teste::executarCli(
        {"quadro", "1", "--banco", (pasta / "lixo.fdb").string(), "--trimestre", "1"});
    // The run itself fails, since the file is no database; what counts is the cleaning done on the
    // way.
    EXPECT_EQ(s.status, 1) << s.err;
    EXPECT_FALSE(fs::exists(orfa));
    EXPECT_TRUE(fs::exists(viva / "firebird.conf"));
    // It lies outside the temporary folder, so the test has to remove it itself.
    fs::remove_all(viva);
}

// VORA_DB picks the client record for every command, with or without the rest of the session:
// a value that is not an entity number, or one the database has no client for, is refused before
// anything is computed or written.
TEST(CliSessao, VoraDbInvalidoOuSemClienteERecusado) {
    PastaTemporaria pasta;
    const std::string banco = (pasta / "VORA2024.FDB").string();
    {
        // c ends with this block, so the test holds no connection of its own while the programs
        // run.
        auto c = teste::criarBancoCliente(banco);  // entities 1 and 3, exercise 2024
        teste::criarDiario(c);
        teste::lancar(c, {"62120101", "171151", "0", "10", {2024, 3, 10}});
    }
    const std::string pacote = (pasta / "pacote").string();
    // One command that prints and one that writes a folder, so a refusal that comes too late would
    // show in the output or on the disk.
    const std::vector<std::vector<std::string>> comandos = {
        {"quadro", "1", "--banco", banco, "--trimestre", "1", "--json", "-"},
        {"pacote", "--banco", banco, "--trimestre", "1", "--pasta", pacote}};
    const std::string naoNumero =
        "não é um número inteiro de 0 em diante: confira a variável VORA_DB";
    // The first two are refused for their form. "7" is a good number, and it takes a look into the
    // database to find that it has no client.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"abc", "(VORA_DB = \"abc\") " + naoNumero},
        {"-5", "(VORA_DB = \"-5\") " + naoNumero},
        {"7", "O banco de dados não tem o cadastro do cliente (CADCLI) da entidade de número 7"}};
    for (const auto& comando : comandos)
        for (const auto& [db, mensagem] : casos) {
            // VORA_CODIGO is taken out, so the number is checked even when the rest of the session
            // is missing.
            auto s = teste::executarCli(comando, {{"VORA_DB", db}, {"-VORA_CODIGO", ""}});
            EXPECT_EQ(s.status, 1) << comando[0] << " " << db << ": " << s.err;
            EXPECT_NE(s.err.find(mensagem), std::string::npos)
                << comando[0] << " " << db << ": " << s.err;
            EXPECT_EQ(s.out, "") << comando[0] << " " << db;
            EXPECT_FALSE(fs::exists(pacote)) << db;
        }
    // The same command with an entity that exists succeeds, so the refusals above come from the
    // number and not from the command or the database.
    auto s = teste::executarCli(comandos[0], {{"VORA_DB", "3"}});
    EXPECT_EQ(s.status, 0) << s.err;
}

// Usage mistakes are told in Portuguese, with status 2, before anything else happens.
TEST(CliUso, ErrosDeUsoEmPortugues) {
    struct Caso {
        std::vector<std::string> args;
        std::string trecho;
    } casos[] = {
        {{}, "Informe um comando: quadro, pacote, resumo ou demo."},
        {{"quadro", "1", "--banco"}, "Uma opção ficou sem o seu valor"},
        {{"nao-existe"}, "Informe um comando"},
        // An empty value is a mistake, not an output left out.
        {{"quadro", "1", "--trimestre", "1", "--pdf", ""}, "A opção --pdf recebeu um valor vazio"},
        {{"quadro", "1", "--csv", "", "--png", "p"}, "A opção --csv recebeu um valor vazio"},
        {{"quadro", "1", "--xlsx", ""}, "A opção --xlsx recebeu um valor vazio"},
        {{"quadro", "1", "--png", ""}, "A opção --png recebeu um valor vazio"},
        {{"quadro", "1", "--assinaturas", ""}, "A opção --assinaturas recebeu um valor vazio"},
        {{"pacote", "--trimestre", "1", "--pasta", ""}, "A opção --pasta recebeu um valor vazio"},
        {{"pacote", "--xlsx", ""}, "A opção --xlsx recebeu um valor vazio"},
        {{"demo", "--banco", ""}, "A opção --banco recebeu um valor vazio"},
    };
    for (const auto& c : casos) {
        auto s = teste::executarCli(c.args);
        EXPECT_EQ(s.status, 2) << s.err;
        EXPECT_NE(s.err.find(c.trecho), std::string::npos) << s.err;
        // Whatever the mistake, the message also points to the help.
        EXPECT_NE(s.err.find("ensino-cli --help"), std::string::npos) << s.err;
    }
    auto ajuda = teste::executarCli({"--help"});
    EXPECT_EQ(ajuda.status, 0);
    for (const char* comando : {"quadro", "resumo", "demo"})
        EXPECT_NE(ajuda.out.find(comando), std::string::npos) << ajuda.out;
    auto ajudaResumo = teste::executarCli({"resumo", "--help"});
    EXPECT_NE(ajudaResumo.out.find("Opções:"), std::string::npos) << ajudaResumo.out;
    // The heading must be the Portuguese one alone, with no English "Options" beside it.
    EXPECT_EQ(ajudaResumo.out.find("Options"), std::string::npos) << ajudaResumo.out;
}

// Each failure keeps the text the program always showed and adds, on a line of its own, what
// went wrong in Portuguese.
TEST(CliMensagens, CausaEmPortuguesNumaLinhaPropria) {
    PastaTemporaria pasta;
    const std::string lixo = (pasta / "lixo.fdb").string();
    {
        std::ofstream f(lixo, std::ios::binary);
        // A fixed pattern, the same in each run: 0, 131, 262 % 251 = 11 and so on, repeating after
        // 251 bytes.
        for (int i = 0; i < 20000; ++i) f.put(static_cast<char>((i * 131) % 251));
    }
    const std::string truncado = (pasta / "truncado.fdb").string();
    const std::string emUso = (pasta / "em-uso.fdb").string();
    teste::criarBanco(truncado).fechar();
    // Cuts a real database short. Its beginning is intact, so the engine recognises it and
    // complains about the size, not about the kind of file.
    fs::resize_file(truncado, 16384);
    teste::criarBanco(emUso).fechar();
    const std::string semChave = (pasta / "sem-chave.ini").string();
    std::ofstream(semChave) << "[VORA]\nano=2024\n";
    const std::string iniLixo = (pasta / "lixo.ini").string();
    // The length is given because the text starts with a NUL byte; without it the string would end
    // there and the file would be empty.
    std::ofstream(iniLixo, std::ios::binary) << std::string("\x00\x01\xff\xfe lixo \x80", 11);

    // Another program holds the embedded file: it answers once it is connected.
    teste::Processo outro({"/usr/bin/isql-fb", "-q", emUso}, {}, true);
    outro.escrever("SELECT 'CONECTADO' FROM RDB$DATABASE;\n");
    // Up to 6000 waits of 50 ms, about five minutes, ending as soon as the answer appears. Going
    // on earlier could let the program under test open the file first, and the "in use" case would
    // not arise.
    for (int i = 0; i < 6000 && outro.saidaAteAgora().find("CONECTADO") == std::string::npos; ++i)
        usleep(50'000);
    ASSERT_NE(outro.saidaAteAgora().find("CONECTADO"), std::string::npos) << outro.errosAteAgora();

    // A loopback port nobody listens on.
    int porta = 0;
    {
        // Binding to port zero gets a free number from the system. The socket never listens and is
        // closed again, so a connection to that number is refused.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t n = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        porta = ntohs(a.sin_port);
        close(s);
    }

    // Here the connection is accepted and then dropped, which the engine reports differently from
    // a refused one. It must live until the loop below has run.
    const OuvinteQueFecha fecha;

    const std::string semBase =
        "Base de Dados do sistema não encontrada !!! O Sistema será finalizado.\n";
    struct Caso {
        std::vector<std::string> args;
        std::vector<std::string> linhas;  // consecutive lines of the message
    } casos[] = {
        {{"--banco", lixo}, {"is not a valid database", "O arquivo não é um banco de dados"}},
        {{"--banco", truncado},
         {"File size is less than expected", "O arquivo do banco está incompleto"}},
        {{"--banco", emUso},
         {"Database already opened",
          "O banco está em uso por outro programa, que o abriu só para si"}},
        {{"--banco", "127.0.0.1/" + std::to_string(porta) + ":/srv/vora/VORA2024.FDB"},
         {"FALHA DE CONEXÃO. TENTE NOVAMENTE!!", "Unable to complete network request",
          "O servidor recusou a conexão"}},
        {{"--banco", "127.0.0.1/" + std::to_string(fecha.porta()) + ":/srv/vora/VORA2024.FDB"},
         {"connection rejected by remote interface",
          "O servidor do banco de dados rejeitou a conexão: ele pode ter sido parado"}},
        {{"--ini", semChave},
         {semBase + "Falta a chave Caminho_Base_Dados na seção [VORA] de " + semChave + "."}},
        {{"--ini", iniLixo},
         {semBase + "Falta a chave Caminho_Base_Dados na seção [VORA] de " + iniLixo + "."}},
    };
    for (const auto& c : casos) {
        std::vector<std::string> args{"quadro", "1", "--trimestre", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto s = teste::executarCli(args);
        // args[1] is the file or address of the case and serves as its label; args[0] is just the
        // option name.
        EXPECT_EQ(s.status, 1) << c.args[1] << "\n" << s.err;
        // The pieces come in order, each after the first starting a line of its own.
        size_t pos = 0;
        for (const auto& l : c.linhas) {
            const auto achado = s.err.find(l, pos);
            ASSERT_NE(achado, std::string::npos) << "falta \"" << l << "\" em:\n" << s.err;
            // The first piece may stand inside a line, as "is not a valid database" does after the
            // engine's own words. From the second on, pos is above zero and the character before
            // the piece must be a line break.
            EXPECT_TRUE(pos == 0 || s.err[achado - 1] == '\n') << "\"" << l << "\" colado em:\n"
                                                               << s.err;
            // The next search starts behind this piece, so the right texts in the wrong order
            // fail.
            pos = achado + l.size();
        }
    }
    // The end of its input makes isql finish and release the file. This comes after the loop
    // because the "in use" case needs the file held until then.
    outro.fecharEntrada();
    outro.esperar();

    // A usage mistake is told in Portuguese alone.
    const auto repetida =
        teste::executarCli({"quadro", "1", "--banco", lixo, "--banco", lixo, "--trimestre", "1"});
    // Status 2, not 1: lixo is no database, yet the repeated option is what gets reported, so the
    // arguments are checked before the file is opened.
    EXPECT_EQ(repetida.status, 2);
    // rfind with position 0 tests the very start of the text, so nothing may come before the
    // Portuguese sentence.
    EXPECT_EQ(repetida.err.rfind("Informe a opção --banco uma só vez", 0), 0u) << repetida.err;
    EXPECT_EQ(repetida.err.find("At Most"), std::string::npos) << repetida.err;
}
