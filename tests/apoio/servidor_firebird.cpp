/*
 * Gives one test a Firebird server of its own by driving the project's shell script. The
 * constructor picks a free loopback port, has the script start the server in the temporary folder,
 * and reads user, password and pid back. The accessors build paths, connection strings and
 * environments from those values. The destructor thaws the server, stops it through the same
 * script and falls back on a signal if the process lingers.
 */
#include "tests/apoio/servidor_firebird.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace ensino::teste {

namespace fs = std::filesystem;

namespace {

std::string script() {
    return std::string(ENSINO_SOURCE_DIR) + "/scripts/servidor-firebird.sh";
}

// The marker already includes the opening quote, so the value runs from just after it to the next
// apostrophe: in ISC_USER='abc', the marker "ISC_USER='" gives abc.
std::string valor(const std::string& texto, const std::string& marca) {
    const auto i = texto.find(marca) + marca.size();
    return texto.substr(i, texto.find('\'', i) - i);
}

}  // namespace

int soqueteNoLoopback(int& porta) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address leaves the port at 0, which asks the kernel to choose a free one;
    // getsockname below reads back which it chose.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    porta = ntohs(a.sin_port);
    return s;
}

int portaLivre() {
    int porta = 0;
    close(soqueteNoLoopback(porta));
    return porta;
}

bool podeIniciarServidor() {
    return getuid() == 0 && fs::exists("/usr/sbin/firebird");
}

ServidorProprio::ServidorProprio(const std::string& modo) : porta_(portaLivre()) {
    Ambiente env{{"ENSINO_PORTA_FIREBIRD", std::to_string(porta_)}};
    env.push_back(modo.empty() ? std::pair<std::string, std::string>{"-ENSINO_MODO_FIREBIRD", ""}
                               : std::pair<std::string, std::string>{"ENSINO_MODO_FIREBIRD", modo});
    const auto s = executar({"/bin/bash", script(), "iniciar", pasta_.caminho().string()}, env);
    if (s.status != 0) throw std::runtime_error("servidor não iniciou: " + s.err);
    senha_ = valor(s.out, "ISC_PASSWORD='");
    usuario_ = valor(s.out, "ISC_USER='");
    // The signals sent by congelar, descongelar and the destructor all go to this pid.
    pid_ = std::stoi(lerArquivo(pasta_ / "servidor.pid"));
}

ServidorProprio::~ServidorProprio() {
    // A process held by SIGSTOP cannot act on a request to shut down, so a frozen server has to be
    // thawed before the script asks it to stop.
    kill(pid_, SIGCONT);
    executar({"/bin/bash", script(), "parar", pasta_.caminho().string()});
    // A server whose clients vanished may linger over its shutdown: it must not outlive the test.
    for (int i = 0; i < 200 && kill(pid_, 0) == 0; ++i) usleep(50'000);
    // Signal 0 only asks whether the process exists. The loop above has already waited up to 200 ×
    // 50 ms, about 10 seconds.
    if (kill(pid_, 0) == 0) kill(pid_, SIGKILL);
}

void ServidorProprio::congelar() {
    if (kill(pid_, SIGSTOP) != 0) throw std::runtime_error("o servidor não parou");
}

void ServidorProprio::descongelar() {
    kill(pid_, SIGCONT);
}

fs::path ServidorProprio::arquivo(const std::string& nome) const {
    return pasta_ / "bancos" / nome;
}

std::string ServidorProprio::endereco() const {
    return "127.0.0.1/" + std::to_string(porta_);
}

std::string ServidorProprio::banco(const std::string& nome) const {
    return endereco() + ":" + arquivo(nome).string();
}

db::ParametrosConexao ServidorProprio::parametros(const std::string& nome) const {
    db::ParametrosConexao p;
    p.banco = banco(nome);
    p.usuario = usuario_;
    p.senha = senha_;
    return p;
}

Ambiente ServidorProprio::ambiente() const {
    return {{"ISC_USER", usuario_}, {"ISC_PASSWORD", senha_}};
}

std::string ServidorProprio::criarDemo(const std::string& nome, int lancamentos) {
    // Kept relative so that arquivo() and banco() can both place it under the server's folder: "x"
    // becomes x/ARQ2024/VORA2024.FDB.
    const std::string relativo = nome + "/ARQ2024/VORA2024.FDB";
    // Built as a local file (no server involved), then reached through the server.
    const auto s = executarCli({"demo", "--banco", arquivo(relativo).string(), "--lancamentos",
                                std::to_string(lancamentos), "--silencioso"});
    if (s.status != 0) throw std::runtime_error("banco de demonstração não criado: " + s.err);
    return relativo;
}

}  // namespace ensino::teste
