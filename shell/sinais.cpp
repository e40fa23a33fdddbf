#include "shell/sinais.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "base/temporarios.h"
#include "db/banco.h"

namespace ensino::shell {

namespace {

sigset_t sinaisDeTermino() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    return s;
}

// The database engine first: its calls under way return (and no new one starts) before the
// process ends, so that none of the locks it shares with other processes stays held.
constexpr int kEsperaMotorSegundos = 30;

}  // namespace

void encerrarPorSinal(int sinal) {
    db::encerrarChamadasLocais(kEsperaMotorSegundos);
    base::removerTemporariosRegistrados();
    ::_exit(128 + sinal);
}

void encerrarJa(int sinal) {
    base::removerTemporariosRegistrados();
    ::_exit(128 + sinal);
}

void tratarSinaisDeTermino(std::function<void(int)> aoSinal) {
    const sigset_t s = sinaisDeTermino();
    // Every thread started from now on inherits the mask: only sigwait below sees the signals.
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    std::thread([s, aoSinal = std::move(aoSinal)] {
        bool avisado = false;
        for (;;) {
            int sinal = 0;
            if (sigwait(&s, &sinal) != 0) continue;
            if (avisado) encerrarJa(sinal);
            avisado = true;
            // Answered on a thread of its own: the ending may wait on the database, and this
            // one stays free to take a second signal.
            std::thread([sinal, aoSinal] {
                if (aoSinal)
                    aoSinal(sinal);
                else
                    encerrarPorSinal(sinal);
            }).detach();
        }
    }).detach();
}

}  // namespace ensino::shell
