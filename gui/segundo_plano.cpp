/*
 * Moves work between the interface thread and a worker, the caller waiting in both directions and
 * getting back any exception. emSegundoPlano keeps a local event loop running while the worker
 * computes. That loop is also what serves naInterface: the worker posts an action to it and blocks
 * until the action has run.
 */
#include "gui/segundo_plano.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>
#include <memory>

namespace ensino::gui {

namespace {

// Without an application object there is no interface thread to post to, so the current thread
// counts as it and naInterface runs the action in place.
bool naLinhaDaInterface() {
    return !QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

void emSegundoPlano(const std::function<void()>& trabalho, QEventLoop::ProcessEventsFlags eventos) {
    if (!QCoreApplication::instance() || !naLinhaDaInterface()) {
        trabalho();
        return;
    }
    // Written by the worker and read here only after wait(), so it needs no lock.
    std::exception_ptr erro;
    QEventLoop laco;
    std::unique_ptr<QThread> linha(QThread::create([&] {
        try {
            trabalho();
        } catch (...) {
            erro = std::current_exception();
        }
    }));
    // Queued to this thread: also an end before the loop starts is seen by it.
    QObject::connect(linha.get(), &QThread::finished, &laco, &QEventLoop::quit,
                     Qt::QueuedConnection);
    linha->start();
    laco.exec(eventos);
    // The loop can quit before the thread has fully ended, and destroying a QThread that is still
    // running aborts the program.
    linha->wait();
    if (erro) std::rethrow_exception(erro);
}

void naInterface(const std::function<void()>& acao) {
    if (naLinhaDaInterface()) {
        acao();
        return;
    }
    std::exception_ptr erro;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                acao();
            } catch (...) {
                erro = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (erro) std::rethrow_exception(erro);
}

}  // namespace ensino::gui
