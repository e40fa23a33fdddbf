/*
 * Finds this process's TCP sockets by walking its open descriptors, so that connections opened
 * inside a library can be told apart and cut. A caller takes the port from the connection string,
 * records with conectados the sockets that exist before a call, and later hands that list to
 * interromperNovos. Both go through paraCadaSoquete, which reads the descriptors afresh each time;
 * nothing is kept between calls, so the list must be taken before the call it guards.
 */
#include "db/soquetes.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace ensino::db::soquetes {

namespace {

constexpr int kPortaPadrao = 3050;

// The inode identifies the socket across two walks, since a descriptor number can be reused once
// closed; the descriptor serves only to act on it during the walk.
struct Soquete {
    int fd;
    unsigned long inode;
};

// The TCP socket behind `fd` connected to `porta` (0: any), as /proc/self/fd names it.
bool conectadoA(int fd, int porta) {
    int tipo = 0;
    socklen_t n = sizeof tipo;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &tipo, &n) != 0 || tipo != SOCK_STREAM) return false;
    sockaddr_storage par{};
    n = sizeof par;
    // Fails for a socket with no peer, so listening and unconnected ones are left out.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&par), &n) != 0) return false;
    int p = 0;
    if (par.ss_family == AF_INET)
        p = ntohs(reinterpret_cast<const sockaddr_in&>(par).sin_port);
    else if (par.ss_family == AF_INET6)
        p = ntohs(reinterpret_cast<const sockaddr_in6&>(par).sin6_port);
    else
        return false;
    return porta == 0 || p == porta;
}

template <typename F>
void paraCadaSoquete(int porta, F&& f) {
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view nome(e->d_name);
        int fd = -1;
        // Drops "." and "..", which are not numbers, and the descriptor that this listing itself
        // holds open.
        if (std::from_chars(nome.data(), nome.data() + nome.size(), fd).ec != std::errc() ||
            fd == ::dirfd(d))
            continue;
        char alvo[64] = {};
        const std::string ligacao = "/proc/self/fd/" + std::string(nome);
        const ssize_t t = ::readlink(ligacao.c_str(), alvo, sizeof alvo - 1);
        constexpr std::string_view kPrefixo = "socket:[";
        // readlink writes no terminator, so its count sets the length; a failure gives an empty
        // view, which the prefix test rejects.
        const std::string_view a(alvo, t > 0 ? static_cast<size_t>(t) : 0);
        if (a.substr(0, kPrefixo.size()) != kPrefixo) continue;
        unsigned long inode = 0;
        if (std::from_chars(a.data() + kPrefixo.size(), a.data() + a.size(), inode).ec !=
            std::errc())
            continue;
        if (conectadoA(fd, porta)) f(Soquete{fd, inode});
    }
    ::closedir(d);
}

}  // namespace

int portaDoServidor(std::string_view banco) {
    const auto dois = banco.find(':');
    if (dois == std::string_view::npos) return 0;
    const std::string_view servidor = banco.substr(0, dois);
    const auto barra = servidor.find('/');
    if (barra == std::string_view::npos) return kPortaPadrao;
    const std::string servico(servidor.substr(barra + 1));
    int porta = 0;
    // The whole text must be digits to count as a port; anything else is looked up as a service
    // name.
    const auto [fim, ec] = std::from_chars(servico.data(), servico.data() + servico.size(), porta);
    if (ec == std::errc() && fim == servico.data() + servico.size()) return porta;
    servent resultado{};
    servent* s = nullptr;
    char buf[1024];
    if (::getservbyname_r(servico.c_str(), "tcp", &resultado, buf, sizeof buf, &s) == 0 && s)
        return ntohs(static_cast<uint16_t>(s->s_port));
    return 0;
}

std::vector<unsigned long> conectados(int porta) {
    std::vector<unsigned long> r;
    paraCadaSoquete(porta, [&r](const Soquete& s) { r.push_back(s.inode); });
    return r;
}

void interromperNovos(int porta, const std::vector<unsigned long>& antes) {
    paraCadaSoquete(porta, [&antes](const Soquete& s) {
        if (std::find(antes.begin(), antes.end(), s.inode) == antes.end())
            ::shutdown(s.fd, SHUT_RDWR);
    });
}

}  // namespace ensino::db::soquetes
