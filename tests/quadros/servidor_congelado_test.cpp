// A Firebird server that stops answering (SIGSTOP: the machine still acknowledges the packets,
// the server never replies). The tests start a server of their own on a free loopback port, so
// that freezing it disturbs no other test, and make the program's wait short through its
// setting ENSINO_ESPERA_SERVIDOR.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/banco.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"
#include "tests/apoio/servidor_firebird.h"

namespace ensino::teste {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

double segundosDesde(Relogio::time_point t) {
    return std::chrono::duration<double>(Relogio::now() - t).count();
}

// True once `condicao` holds, tried every tenth of a second for at most `segundos`.
bool aguardar(const std::function<bool()>& condicao, int segundos) {
    for (int i = 0; i < segundos * 10; ++i) {
        if (condicao()) return true;
        usleep(100'000);
    }
    return condicao();
}

// True while the process holds a socket (its connection to the server is being made).
bool temSoquete(int pid) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const auto alvo = fs::read_symlink(fd.path(), ec);
        if (!ec && alvo.string().rfind("socket:", 0) == 0) return true;
    }
    return false;
}

// Relays one connection to the server and freezes the server as soon as its first answer went
// through: the connection being made (its login) then waits on a server that never answers.
class RetransmissorQueCongela {
  public:
    RetransmissorQueCongela(int portaServidor, std::function<void()> congelar)
        : ouvinte_(soqueteNoLoopback(porta_)), congelar_(std::move(congelar)) {
        listen(ouvinte_, 1);
        linha_ = std::thread([this, portaServidor] { retransmitir(portaServidor); });
    }
    ~RetransmissorQueCongela() {
        fim_ = true;
        linha_.join();
        close(ouvinte_);
    }
    int porta() const { return porta_; }
    bool congelou() const { return congelou_; }

  private:
    void retransmitir(int portaServidor) {
        pollfd p{ouvinte_, POLLIN, 0};
        while (!fim_ && poll(&p, 1, 100) == 0) {
        }
        if (fim_) return;
        const int cliente = accept(ouvinte_, nullptr, nullptr);
        const int servidor = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(portaServidor));
        connect(servidor, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd fds[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
        char buf[65536];
        while (!fim_) {
            if (poll(fds, 2, 100) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t lido = read(fds[i].fd, buf, sizeof buf);
                if (lido <= 0) {
                    fds[i].fd = -1;
                    continue;
                }
                if (write(fds[1 - i].fd, buf, static_cast<size_t>(lido)) != lido) continue;
                if (i == 1 && !congelou_) {
                    congelar_();
                    congelou_ = true;
                }
            }
        }
        close(cliente);
        close(servidor);
    }

    int porta_ = 0;  // before the socket, which sets it
    int ouvinte_;
    std::function<void()> congelar_;
    std::atomic<bool> fim_ = false, congelou_ = false;
    std::thread linha_;
};

// Each test with a server of its own.
class ModoServidor : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!podeIniciarServidor())
            GTEST_SKIP() << "sem o servidor Firebird instalado (scripts/dependencias.sh test)";
        servidor_.emplace();
    }
    // A database of the server with the ledger's tables and the client of 2024.
    db::Conexao bancoComDiario(const std::string& nome) {
        db::Conexao con = db::Conexao::criar(servidor_->parametros(nome));
        criarDiario(con);
        criarCliente(con, "2024");
        return con;
    }
    std::optional<ServidorProprio> servidor_;
};

TEST_F(ModoServidor, ServidorQueParaDeResponderEncerraAImpressaoComAMensagemDeConexao) {
    ServidorProprio& servidor = *servidor_;
    {
        db::Conexao con = bancoComDiario("quadro.fdb");
        catalogar(con, "1711.51.00.00", "Cota-Parte do FPM");
        lancar(con, {"62120101", "171151", "0", "1234567.89", {2024, 3, 28}});
    }

    // In the middle of the work: a connection already open, its next statement never answered.
    db::Conexao aberta(servidor.parametros("quadro.fdb"));
    auto curta = aberta.parametros();  // short from now on, connecting on a busy machine aside
    curta.esperaServidorSegundos = 3;
    aberta.definirParametros(curta);
    servidor.congelar();
    try {
        aberta.executar("UPDATE RECTAB SET NOMRE = NOMRE");
        FAIL() << "o servidor congelado respondeu";
    } catch (const db::ErroBanco& e) {
        EXPECT_TRUE(e.semResposta()) << e.what();
        EXPECT_TRUE(e.falhaDeRede());
        EXPECT_NE(e.causa().find("não respondeu em 3 segundos"), std::string::npos) << e.causa();
    }
    aberta.fechar();  // closing a dead connection does not wait either

    // A print started against the frozen server ends with the connection message.
    auto ambiente = servidor.ambiente();
    ambiente.emplace_back("ENSINO_ESPERA_SERVIDOR", "3");
    Processo cli({ENSINO_CLI_PATH, "quadro", "1", "--banco", servidor.banco("quadro.fdb"),
                  "--trimestre", "1"},
                 ambiente);
    const auto fim = cli.esperarNoMaximo(300);  // a bound against hanging, not a measurement
    ASSERT_TRUE(fim) << "a impressão continuou esperando o servidor congelado";
    EXPECT_EQ(fim->status, 1);
    EXPECT_EQ(fim->err.rfind("FALHA DE CONEXÃO. TENTE NOVAMENTE!!\n", 0), 0u) << fim->err;
    EXPECT_NE(fim->err.find("\nO servidor do banco de dados não respondeu em 3 segundos"),
              std::string::npos)
        << fim->err;
}

// Frozen in the middle of the login, after its first answer: the connection being made has no
// handle the call could be cut by, and still ends within the bound.
TEST_F(ModoServidor, CongeladoDuranteOLoginEncerraAConexaoNoPrazo) {
    ServidorProprio& servidor = *servidor_;
    bancoComDiario("login.fdb");
    RetransmissorQueCongela retransmissor(servidor.porta(), [&] { servidor.congelar(); });
    auto ambiente = servidor.ambiente();
    ambiente.emplace_back("ENSINO_ESPERA_SERVIDOR", "3");
    Processo cli({ENSINO_CLI_PATH, "quadro", "1", "--banco",
                  "127.0.0.1/" + std::to_string(retransmissor.porta()) + ":" +
                      servidor.arquivo("login.fdb").string(),
                  "--trimestre", "1"},
                 ambiente);
    const auto fim = cli.esperarNoMaximo(120);  // a bound against hanging, not a measurement
    servidor.descongelar();
    ASSERT_TRUE(fim) << "a conexão continuou esperando o servidor congelado";
    EXPECT_TRUE(retransmissor.congelou());
    EXPECT_EQ(fim->status, 1);
    EXPECT_EQ(fim->err.rfind("FALHA DE CONEXÃO. TENTE NOVAMENTE!!\n", 0), 0u) << fim->err;
    EXPECT_NE(fim->err.find("não respondeu em 3 segundos"), std::string::npos) << fim->err;
}

// Frozen while a print or a package is under way, with connections open and calls to come on
// the way out (the rollbacks, the disconnections): the server is waited for once, not once per
// call or per connection.
TEST_F(ModoServidor, CongeladoNoMeioDaImpressaoOuDoPacoteEsperaUmaVezSo) {
    ServidorProprio& servidor = *servidor_;
    const std::string demo = servidor.criarDemo("demo", 7000);
    constexpr int kEspera = 8;
    auto ambiente = servidor.ambiente();
    ambiente.emplace_back("ENSINO_ESPERA_SERVIDOR", std::to_string(kEspera));
    PastaTemporaria saida;

    db::Conexao teste(servidor.parametros(demo));
    // A revenue code the print's catalogue rewrite must write, its row held by another
    // transaction: the print waits on it, inside a call to the server, when the server freezes.
    teste.executar("UPDATE RECTAB SET CODRENUMERO = NULL ROWS 1");
    auto trava = teste.iniciar();
    trava.executar("UPDATE RECTAB SET NOMRE = NOMRE WHERE CODRENUMERO IS NULL");
    auto esperandoATrava = [&] {
        auto t = teste.iniciar();
        db::Comando c(t,
                      "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                      "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING "
                      "'UPDATE RECTAB'");
        c.executar();
        return c.proxima() && c.inteiro(0) > 0;
    };

    struct Caso {
        std::string nome;
        std::vector<std::string> argumentos;
        // When the server is frozen: the work is under way, connections open.
        std::function<bool(const Processo&)> emAndamento;
    };
    const std::vector<Caso> casos{
        {"quadro",
         {"quadro", "1", "--banco", servidor.banco(demo), "--trimestre", "1", "--pdf",
          (saida / "q1.pdf").string()},
         [&](const Processo&) { return esperandoATrava(); }},
        {"pacote",
         {"pacote", "--banco", servidor.banco(demo), "--trimestre", "1", "--pasta",
          (saida / "pacote").string()},
         [](const Processo& p) {
             return p.errosAteAgora().find("Quadro 2 (2/") != std::string::npos;
         }},
    };
    for (const auto& c : casos) {
        if (c.nome == "pacote") trava.rollback();  // the package waits on nothing of the test
        std::vector<std::string> argv{ENSINO_CLI_PATH};
        argv.insert(argv.end(), c.argumentos.begin(), c.argumentos.end());
        Processo cli(argv, ambiente);
        ASSERT_TRUE(aguardar([&] { return c.emAndamento(cli); }, 120))
            << c.nome << ": " << cli.errosAteAgora();
        servidor.congelar();
        const auto congelado = Relogio::now();
        const auto fim = cli.esperarNoMaximo(300);  // a bound against hanging
        const double espera = segundosDesde(congelado);
        servidor.descongelar();
        ASSERT_TRUE(fim) << c.nome << ": continuou esperando o servidor congelado";
        EXPECT_EQ(fim->status, 1) << c.nome << ": " << fim->err;
        EXPECT_NE(fim->err.find("FALHA DE CONEXÃO. TENTE NOVAMENTE!!\n"), std::string::npos)
            << c.nome << ": " << fim->err;
        EXPECT_NE(fim->err.find("não respondeu em 8 segundos"), std::string::npos)
            << c.nome << ": " << fim->err;
        // One wait of the bound and the way out, with room for a loaded machine; a second
        // wait would take it past twice the bound.
        EXPECT_LT(espera, 1.75 * kEspera) << c.nome;
    }
    // The failed package left nothing beside its target.
    EXPECT_FALSE(fs::exists(saida / "pacote"));
    for (const auto& e : fs::directory_iterator(saida.caminho()))
        EXPECT_EQ(e.path().filename().string().find("pacote"), std::string::npos) << e.path();
}

// Asked to stop while its connection to a frozen server is being made: it ends, quietly, with
// the signal's status, long before the wait for the server would run out.
TEST_F(ModoServidor, SinalDuranteAConexaoComServidorCongeladoEncerraOPrograma) {
    ServidorProprio& servidor = *servidor_;
    bancoComDiario("sinal.fdb");
    auto ambiente = servidor.ambiente();
    ambiente.emplace_back("ENSINO_ESPERA_SERVIDOR", "600");
    PastaTemporaria saida;
    servidor.congelar();
    for (const auto& [sinal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        Processo cli({ENSINO_CLI_PATH, "pacote", "--banco", servidor.banco("sinal.fdb"),
                      "--trimestre", "1", "--pasta", (saida / "pacote").string()},
                     ambiente);
        ASSERT_TRUE(aguardar([&] { return temSoquete(cli.pid()); }, 120)) << cli.errosAteAgora();
        usleep(500'000);
        ASSERT_EQ(kill(cli.pid(), sinal), 0);
        const auto fim = cli.esperarNoMaximo(60);
        ASSERT_TRUE(fim) << "o sinal " << sinal << " não encerrou o programa";
        EXPECT_EQ(fim->status, status);
        EXPECT_EQ(fim->err, "");
    }
    servidor.descongelar();
}

}  // namespace
}  // namespace ensino::teste
