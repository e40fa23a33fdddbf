// A Firebird server that stops answering (SIGSTOP: the machine still acknowledges the packets,
// the server never replies). The test starts a server of its own on a free loopback port, so
// that freezing it disturbs no other test, and makes the program's wait short through its
// setting ENSINO_ESPERA_SERVIDOR.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/banco.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"

namespace ensino::teste {
namespace {

namespace fs = std::filesystem;

int portaLivre() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// The project's own server script, on a port and folder of this test; stopped (and thawed
// first) however the test ends.
class ServidorProprio {
  public:
    ServidorProprio() : porta_(portaLivre()) {
        const auto s =
            executar({"/bin/bash", std::string(ENSINO_SOURCE_DIR) + "/scripts/servidor-firebird.sh",
                      "iniciar", pasta_.caminho().string()},
                     {{"ENSINO_PORTA_FIREBIRD", std::to_string(porta_)}});
        if (s.status != 0) throw std::runtime_error("servidor não iniciou: " + s.err);
        senha_ = valor(s.out, "ISC_PASSWORD='");
        usuario_ = valor(s.out, "ISC_USER='");
        pid_ = std::stoi(lerArquivo(pasta_ / "servidor.pid"));
    }
    ~ServidorProprio() {
        kill(pid_, SIGCONT);
        executar({"/bin/bash", std::string(ENSINO_SOURCE_DIR) + "/scripts/servidor-firebird.sh",
                  "parar", pasta_.caminho().string()});
        // A server whose clients vanished may linger over its shutdown: it must not outlive
        // the test.
        for (int i = 0; i < 200 && kill(pid_, 0) == 0; ++i) usleep(50'000);
        if (kill(pid_, 0) == 0) kill(pid_, SIGKILL);
    }
    void congelar() { ASSERT_EQ(kill(pid_, SIGSTOP), 0); }

    db::ParametrosConexao parametros(const std::string& nome) const {
        db::ParametrosConexao p;
        p.banco = banco(nome);
        p.usuario = usuario_;
        p.senha = senha_;
        return p;
    }
    std::string banco(const std::string& nome) const {
        return "127.0.0.1/" + std::to_string(porta_) + ":" + (pasta_ / "bancos" / nome).string();
    }
    Ambiente ambiente() const { return {{"ISC_USER", usuario_}, {"ISC_PASSWORD", senha_}}; }

  private:
    static std::string valor(const std::string& texto, const std::string& marca) {
        const auto i = texto.find(marca) + marca.size();
        return texto.substr(i, texto.find('\'', i) - i);
    }
    PastaTemporaria pasta_;
    int porta_;
    int pid_ = -1;
    std::string usuario_, senha_;
};

TEST(ModoServidor, ServidorQueParaDeResponderEncerraAImpressaoComAMensagemDeConexao) {
    if (getuid() != 0 || !fs::exists("/usr/sbin/firebird"))
        GTEST_SKIP() << "sem o servidor Firebird instalado (scripts/dependencias.sh test)";
    ServidorProprio servidor;
    {
        db::Conexao con = db::Conexao::criar(servidor.parametros("quadro.fdb"));
        criarDiario(con);
        criarCliente(con, "2024");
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

}  // namespace
}  // namespace ensino::teste
