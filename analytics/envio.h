// Fire and forget: each request goes out on a detached thread of its own, which owns everything
// it sends and shares with the sender only this state (the hit counter and the count of requests
// in flight). Ending the sender waits a short grace for requests in flight, then abandons the
// rest; no thread reads anything the sender frees.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ensino::analytics {

// One HTTP GET, as the thread sends it.
struct Requisicao {
    std::string url;
    std::vector<std::string> cabecalhos;  // "name: value", values already cleaned
    bool permiteHttp = false;             // otherwise https only (http: loopback, tests)
    bool local = false;                   // to this machine: sent also without a network
};

// Timeouts of one request; no retries.
inline constexpr std::chrono::milliseconds kEsperaConexao{4000};
inline constexpr std::chrono::milliseconds kEsperaTotal{10000};
// How long ending the sender waits for requests in flight.
inline constexpr std::chrono::milliseconds kGraca{500};

class Envios {
  public:
    Envios();
    // Waits at most kGraca (see encerrar).
    ~Envios();
    Envios(const Envios&) = delete;
    Envios& operator=(const Envios&) = delete;

    // Runs `preparar` and then sends what it returns (nothing when nullopt) on a new detached
    // thread. The caller returns at once; failures are swallowed. `preparar` gets the hit
    // counter, the one value it shares.
    void disparar(std::function<std::optional<Requisicao>(std::atomic<uint64_t>&)> preparar);

    // True when no request is in flight, waiting at most `limite` for that.
    bool aguardar(std::chrono::milliseconds limite);

    // Waits for the requests in flight for most of `graca`, then cuts the others off; at most
    // `graca` in all. Later `disparar` calls send nothing.
    void encerrar(std::chrono::milliseconds graca = kGraca);

    uint64_t contador() const;

    struct Estado;

  private:
    std::shared_ptr<Estado> estado_;
};

}  // namespace ensino::analytics
