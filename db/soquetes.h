// The process's own sockets, for the watchdog of server calls (banco.cpp): the client library
// gives a connection being made no handle to cancel it by, so a connection a server never
// answers is cut through its socket. Linux lists a process's sockets under /proc/self/fd; where
// they cannot be listed nothing is cut, and the connect timeout is the only bound.
#pragma once

#include <string_view>
#include <vector>

namespace ensino::db::soquetes {

// The TCP port a server connection string names: "host/3051:path" 3051, a service name through
// the system's services, "host:path" the Firebird default 3050; 0 when it cannot be told.
int portaDoServidor(std::string_view banco);

// Identities (inode numbers) of this process's TCP sockets connected to `porta` (0: any port).
std::vector<unsigned long> conectados(int porta);

// Shuts down, both ways, this process's TCP sockets connected to `porta` (0: any port) that are
// not among `antes`: a call waiting on one returns with a network error.
void interromperNovos(int porta, const std::vector<unsigned long>& antes);

}  // namespace ensino::db::soquetes
