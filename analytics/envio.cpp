/*
 * Sends each prepared request through libcurl on a detached thread and discards the answer.
 * disparar counts the hit as in flight, then its thread calls preparar and, if a request comes
 * back, executar drives it with a multi handle. The threads hold a shared_ptr to Estado, so the
 * state outlives Envios when a thread is abandoned. encerrar sets cancelado and wakes the
 * registered multi handles, which makes their loops stop.
 */
#include "analytics/envio.h"

#include <curl/curl.h>

#ifndef _WIN32
#include <ifaddrs.h>
#include <net/if.h>
#endif

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace ensino::analytics {

struct Envios::Estado {
    std::atomic<uint64_t> contador{0};
    // Guards emVoo, cancelado and ativos; contador is atomic and needs no lock.
    std::mutex m;
    std::condition_variable cv;
    int emVoo = 0;
    bool cancelado = false;
    // A handle stays here just while its thread keeps it alive, so encerrar does not wake a
    // destroyed one.
    std::set<CURLM*> ativos;  // woken when the sender ends
};

namespace {

size_t descartar(char*, size_t tamanho, size_t n, void*) {
    // Returning the full size tells curl that all was taken; a smaller number would abort the
    // transfer.
    return tamanho * n;
}

struct Lista {
    curl_slist* p = nullptr;
    ~Lista() { curl_slist_free_all(p); }
};

// The workstation is online: some network interface other than loopback is up and has an
// address. Offline, a hit gives up at once instead of trying a name lookup.
bool conectado() {
#ifdef _WIN32
    return true;
#else
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return true;  // unknown: let the request find out
    bool achou = false;
    for (ifaddrs* i = lista; i != nullptr && !achou; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        achou = i->ifa_addr != nullptr && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(lista);
    return achou;
#endif
}

void executar(const Requisicao& r, Envios::Estado& estado) {
    if (!r.local && !conectado()) return;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> e(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> m(curl_multi_init(), curl_multi_cleanup);
    if (!e || !m) return;
    Lista cabecalhos;
    for (const auto& c : r.cabecalhos) {
        // On failure append returns null and leaves the old list as it was; with that still in p,
        // Lista frees it on the early return.
        curl_slist* novo = curl_slist_append(cabecalhos.p, c.c_str());
        if (novo == nullptr) return;
        cabecalhos.p = novo;
    }
    CURL* h = e.get();
    curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.p);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, r.permiteHttp ? "http,https" : "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kEsperaConexao.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(kEsperaTotal.count()));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // threads: no signals for name lookups
    curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, descartar);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    if (curl_multi_add_handle(m.get(), h) != CURLM_OK) return;
    {
        // Test and insert share one lock with encerrar: a thread either sees cancelado here or is
        // in ativos in time to be woken.
        std::lock_guard trava(estado.m);
        if (estado.cancelado) {
            curl_multi_remove_handle(m.get(), h);
            return;
        }
        estado.ativos.insert(m.get());
    }
    int correndo = 1;
    while (correndo > 0) {
        if (curl_multi_perform(m.get(), &correndo) != CURLM_OK || correndo == 0) break;
        // Sleeps until there is traffic or for up to a second; curl_multi_wakeup ends the wait
        // early, and a wakeup sent before the poll still counts.
        curl_multi_poll(m.get(), nullptr, 0, 1000, nullptr);
        std::lock_guard trava(estado.m);
        if (estado.cancelado) break;
    }
    {
        std::lock_guard trava(estado.m);
        // Must come before the multi handle is destroyed on return.
        estado.ativos.erase(m.get());
    }
    curl_multi_remove_handle(m.get(), h);
    // The response and any error are of no interest: nothing is reported, nothing is logged.
}

}  // namespace

Envios::Envios() : estado_(std::make_shared<Estado>()) {
    static std::once_flag iniciada;
    // curl's global setup runs once per process, before a sending thread makes its first handle.
    std::call_once(iniciada, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Envios::~Envios() {
    encerrar();
}

void Envios::disparar(std::function<std::optional<Requisicao>(std::atomic<uint64_t>&)> preparar) {
    {
        std::lock_guard trava(estado_->m);
        if (estado_->cancelado) return;
        // Counted before the thread exists, so an aguardar right after disparar already waits for
        // it.
        ++estado_->emVoo;
    }
    auto terminar = [](Estado& estado) {
        std::lock_guard trava(estado.m);
        --estado.emVoo;
        estado.cv.notify_all();
    };
    try {
        std::thread([estado = estado_, preparar = std::move(preparar), terminar] {
            try {
                if (auto r = preparar(estado->contador)) executar(*r, *estado);
            } catch (...) {
            }
            terminar(*estado);
        }).detach();
    } catch (...) {
        terminar(*estado_);  // no thread: the hit is lost, silently
    }
}

bool Envios::aguardar(std::chrono::milliseconds limite) {
    std::unique_lock trava(estado_->m);
    return estado_->cv.wait_for(trava, limite, [&] { return estado_->emVoo == 0; });
}

void Envios::encerrar(std::chrono::milliseconds graca) {
    const auto inicio = std::chrono::steady_clock::now();
    // Most of the grace for requests to finish; the rest for the cut-off ones to let go.
    aguardar(graca * 9 / 10);
    // Locked after aguardar, which takes the same mutex itself. With the default 500 ms, the first
    // wait may use 450 and about 50 remain for the second.
    std::unique_lock trava(estado_->m);
    estado_->cancelado = true;
    for (CURLM* m : estado_->ativos) curl_multi_wakeup(m);
    const auto resto = graca - std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - inicio);
    // The wait releases the mutex, which the woken threads need to leave ativos and lower emVoo.
    if (resto.count() > 0) estado_->cv.wait_for(trava, resto, [&] { return estado_->emVoo == 0; });
}

uint64_t Envios::contador() const {
    return estado_->contador.load();
}

}  // namespace ensino::analytics
