/*
 * One background thread owns the listening socket and the client connections, watching them all
 * with poll. For each client it gathers bytes until the blank line that ends an HTTP head, has
 * them parsed into a PedidoHttp and stores that under m_, then notifies cv_. The calling thread
 * only meets this state through the waiting methods and the copying getters, which take the same
 * mutex. The destructor stops the loop through a pipe, since poll waits without a time limit.
 */
#include "tests/apoio/servidor_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace ensino::teste {

namespace {

// Expects a whole head: rodar calls it only once the blank line has arrived, so the first line end
// is found. "GET /a?x=1&y HTTP/1.1" gives caminho "/a" and consulta {x, "1"}, {y, ""}.
PedidoHttp interpretar(const std::string& texto) {
    PedidoHttp p;
    const auto fimLinha = texto.find("\r\n");
    const std::string linha = texto.substr(0, fimLinha);
    const auto e1 = linha.find(' ');
    const auto e2 = linha.find(' ', e1 + 1);
    p.metodo = linha.substr(0, e1);
    p.alvo = linha.substr(e1 + 1, e2 - e1 - 1);
    const auto q = p.alvo.find('?');
    p.caminho = p.alvo.substr(0, q);
    if (q != std::string::npos) p.consultaCrua = p.alvo.substr(q + 1);
    size_t i = 0;
    // The bound is <= so that a trailing "&" still yields its empty last pair: for "a=1&", i
    // becomes 4, equal to the size. The emptiness test keeps a target without a query from
    // producing such a pair.
    while (i <= p.consultaCrua.size() && !p.consultaCrua.empty()) {
        auto fim = p.consultaCrua.find('&', i);
        if (fim == std::string::npos) fim = p.consultaCrua.size();
        const std::string par = p.consultaCrua.substr(i, fim - i);
        const auto igual = par.find('=');
        p.consulta.emplace_back(decodificarPercentual(par.substr(0, igual)),
                                igual == std::string::npos
                                    ? std::string()
                                    : decodificarPercentual(par.substr(igual + 1)));
        i = fim + 1;
    }
    size_t pos = fimLinha + 2;
    while (pos < texto.size()) {
        const auto fim = texto.find("\r\n", pos);
        // An empty line (fim == pos) ends the headers; a body after it is not parsed.
        if (fim == std::string::npos || fim == pos) break;
        const std::string c = texto.substr(pos, fim - pos);
        const auto dois = c.find(':');
        std::string nome = c.substr(0, dois);
        for (char& ch : nome) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string valor = dois == std::string::npos ? std::string() : c.substr(dois + 1);
        while (!valor.empty() && valor.front() == ' ') valor.erase(0, 1);
        // A repeated header keeps its last value.
        p.cabecalhos[nome] = valor;
        pos = fim + 2;
    }
    return p;
}

struct Cliente {
    int fd;
    std::string lido;
    bool completo = false;
};

}  // namespace

std::string decodificarPercentual(const std::string& texto) {
    std::string r;
    for (size_t i = 0; i < texto.size(); ++i) {
        // Both digits must lie inside the text, so a cut "%4" at the end is copied as it stands.
        if (texto[i] == '%' && i + 2 < texto.size() &&
            std::isxdigit(static_cast<unsigned char>(texto[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(texto[i + 2]))) {
            r += static_cast<char>(std::stoi(texto.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += texto[i];
        }
    }
    return r;
}

std::string PedidoHttp::valor(const std::string& nome) const {
    // The first match wins. An absent name and one sent with an empty value both give ""; tem
    // tells them apart.
    for (const auto& [n, v] : consulta)
        if (n == nome) return v;
    return {};
}

bool PedidoHttp::tem(const std::string& nome) const {
    for (const auto& [n, v] : consulta)
        if (n == nome) return true;
    return false;
}

ServidorHttp::ServidorHttp(bool calado) : calado_(calado) {
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (escuta_ < 0) throw std::runtime_error("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    a.sin_port = 0;
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(escuta_, 16) != 0)
        throw std::runtime_error("bind/listen 127.0.0.1");
    socklen_t n = sizeof a;
    ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    if (::pipe2(acordar_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Started last, because rodar uses escuta_ and both pipe ends at once.
    thread_ = std::thread([this] { rodar(); });
}

ServidorHttp::~ServidorHttp() {
    (void)!::write(acordar_[1], "x", 1);
    // The thread must have ended before its descriptors are closed.
    thread_.join();
    ::close(acordar_[0]);
    ::close(acordar_[1]);
    ::close(escuta_);
}

std::string ServidorHttp::endereco() const {
    return "http://127.0.0.1:" + std::to_string(porta_);
}

void ServidorHttp::rodar() {
    std::vector<Cliente> clientes;
    for (;;) {
        // Rebuilt each round: two fixed entries, then the clients in order, so fds[i] belongs to
        // clientes[i - 2]. A client accepted in this round has no entry yet and is read in the
        // next.
        std::vector<pollfd> fds{{acordar_[0], POLLIN, 0}, {escuta_, POLLIN, 0}};
        for (const auto& c : clientes) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) clientes.push_back({fd, {}});
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Cliente& c = clientes[i - 2];
            char buf[4096];
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(c.fd);
                // Only marked here; erasing inside the loop would shift the indices shared with
                // fds.
                c.fd = -1;
                std::lock_guard trava(m_);
                // A connection lost before its head was complete counts in both modes. After that
                // only a calado server still holds it open.
                if (!c.completo || calado_) ++abandonos_;
                cv_.notify_all();
                continue;
            }
            c.lido.append(buf, static_cast<size_t>(n));
            if (c.completo || c.lido.find("\r\n\r\n") == std::string::npos) continue;
            c.completo = true;
            {
                // Recorded before the answer goes out, so a client that has its 204 finds the
                // request in pedidos().
                std::lock_guard trava(m_);
                pedidos_.push_back(interpretar(c.lido));
                cv_.notify_all();
            }
            if (!calado_) {
                static constexpr char kResposta[] =
                    "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                (void)!::send(c.fd, kResposta, sizeof kResposta - 1, MSG_NOSIGNAL);
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(clientes, [](const Cliente& c) { return c.fd < 0; });
    }
    for (const auto& c : clientes) ::close(c.fd);
}

bool ServidorHttp::esperarPedidos(size_t n, std::chrono::seconds limite) {
    std::unique_lock trava(m_);
    // The condition is checked before waiting too, so earlier requests count; false means the
    // limit passed.
    return cv_.wait_for(trava, limite, [&] { return pedidos_.size() >= n; });
}

bool ServidorHttp::esperarAbandonos(size_t n, std::chrono::seconds limite) {
    std::unique_lock trava(m_);
    return cv_.wait_for(trava, limite, [&] { return abandonos_ >= n; });
}

std::vector<PedidoHttp> ServidorHttp::pedidos() const {
    std::lock_guard trava(m_);
    return pedidos_;
}

size_t ServidorHttp::abandonos() const {
    std::lock_guard trava(m_);
    return abandonos_;
}

}  // namespace ensino::teste
