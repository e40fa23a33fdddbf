// Work off the interface thread: the interface keeps painting (the wait window, the package's
// progress with its Cancelar) while the engine computes, and whatever the work must show (its
// messages, questions, the preview) runs on the interface thread, the work waiting for it.
#pragma once

#include <QEventLoop>
#include <functional>

namespace ensino::gui {

// Runs `trabalho` on a thread of its own and returns when it ends, the interface thread's events
// processed meanwhile (`eventos`, as QEventLoop::exec takes them); what the work threw is thrown
// again here. Called off the interface thread, runs it in place. One piece of work at a time:
// the caller keeps the interface from starting another (modal windows, input held back).
void emSegundoPlano(const std::function<void()>& trabalho,
                    QEventLoop::ProcessEventsFlags eventos = QEventLoop::AllEvents);

// Runs `acao` on the interface thread and waits for it; what it throws is thrown again in the
// caller's thread. On the interface thread, runs it in place.
void naInterface(const std::function<void()>& acao);

}  // namespace ensino::gui
