// A Firebird server of a test's own: the project's server script on a free loopback port and a
// folder of the test, so that freezing or loading it disturbs no other test. Stopped (thawed
// first) however the test ends.
#pragma once

#include <filesystem>
#include <string>

#include "db/banco.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste {

class ServidorProprio {
  public:
    // Throws std::runtime_error when the server does not start. `modo`: the server's
    // ServerMode ("Classic", "SuperClassic"); empty, the installation's (SuperServer).
    explicit ServidorProprio(const std::string& modo = {});
    ~ServidorProprio();
    ServidorProprio(const ServidorProprio&) = delete;
    ServidorProprio& operator=(const ServidorProprio&) = delete;

    // SIGSTOP: the server keeps its connections and answers nothing (the machine still
    // acknowledges the packets). SIGCONT undoes it.
    void congelar();
    void descongelar();

    // Server-side path of a database file in the server's folder (readable by the server).
    std::filesystem::path arquivo(const std::string& nome) const;
    int porta() const { return porta_; }
    // The server as a connection string names it: "127.0.0.1/<porta>".
    std::string endereco() const;
    // The connection string of that file through the server: "127.0.0.1/<porta>:<arquivo>".
    std::string banco(const std::string& nome) const;
    db::ParametrosConexao parametros(const std::string& nome) const;
    // ISC_USER and ISC_PASSWORD of the server, for a program run against it.
    Ambiente ambiente() const;

    // The demo database (`ensino-cli demo`) as <nome>/ARQ2024/VORA2024.FDB of the server's
    // folder, its VORA.INI and ensino-demo.ini beside; returns the name to give banco().
    std::string criarDemo(const std::string& nome, int lancamentos);

  private:
    PastaTemporaria pasta_;
    int porta_;
    int pid_ = -1;
    std::string usuario_, senha_;
};

// A TCP socket bound to a free port of the loopback interface, and that port.
int soqueteNoLoopback(int& porta);
// A TCP port of the loopback interface nobody listens on now.
int portaLivre();

// True where the tests may start a server of their own (root, the server installed).
bool podeIniciarServidor();

}  // namespace ensino::teste
