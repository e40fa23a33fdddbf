// A small HTTP server on 127.0.0.1 (never another address) for tests of outgoing requests: it
// records each request (target, headers, decoded query) and answers 204, or, "calado", never
// answers and only notices when the client gives up the connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ensino::teste {

struct PedidoHttp {
    std::string metodo;
    std::string alvo;                                           // path and query as sent
    std::string caminho;                                        // before "?"
    std::string consultaCrua;                                   // after "?", still encoded
    std::vector<std::pair<std::string, std::string>> consulta;  // decoded, in order
    std::map<std::string, std::string> cabecalhos;              // names in lower case
    // The decoded value of a query name; "" when absent.
    std::string valor(const std::string& nome) const;
    bool tem(const std::string& nome) const;
};

// "%XX" turned back into bytes ("+" stays "+").
std::string decodificarPercentual(const std::string& texto);

class ServidorHttp {
  public:
    explicit ServidorHttp(bool calado = false);
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    int porta() const { return porta_; }
    std::string endereco() const;  // "http://127.0.0.1:<porta>"

    // Bounds against a test that would hang, not measurements: true once `n` requests arrived
    // (or `n` connections were given up by the client).
    bool esperarPedidos(size_t n, std::chrono::seconds limite = std::chrono::seconds(20));
    bool esperarAbandonos(size_t n, std::chrono::seconds limite = std::chrono::seconds(20));

    std::vector<PedidoHttp> pedidos() const;
    size_t abandonos() const;

  private:
    void rodar();

    bool calado_;
    int escuta_ = -1;
    int porta_ = 0;
    int acordar_[2] = {-1, -1};
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<PedidoHttp> pedidos_;
    size_t abandonos_ = 0;
    std::thread thread_;
};

}  // namespace ensino::teste
