// Ending on SIGINT/SIGTERM. The signals are blocked in every thread and taken by one thread of
// our own, so that no library (the embedded database engine installs handlers of its own)
// turns them into errors in the middle of work. Files and folders being made are registered
// while they exist: the command line removes them before it ends.
#pragma once

#include <functional>

namespace ensino::shell {

// Ends the process quietly with 128 + `sinal`: the embedded database engine's calls under way
// return first (at most 30 s; no new call of any kind starts; a server's call is not waited
// for), then the registered temporaries are removed.
[[noreturn]] void encerrarPorSinal(int sinal);

// Ends the process at once, quietly, with 128 + `sinal`: the registered temporaries are
// removed, nothing else is waited for.
[[noreturn]] void encerrarJa(int sinal);

// To be called first thing in main(), before any thread exists. The first signal is answered on
// a thread of its own: `aoSinal` with the signal's number; without it, encerrarPorSinal (status
// 130 for SIGINT, 143 for SIGTERM). A second signal ends the process at once (encerrarJa),
// whatever the first one's answer was waiting for.
void tratarSinaisDeTermino(std::function<void(int)> aoSinal = {});

}  // namespace ensino::shell
