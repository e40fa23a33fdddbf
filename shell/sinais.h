// Ending on SIGINT/SIGTERM. The signals are blocked in every thread and taken by one thread of
// our own, so that no library (the embedded database engine installs handlers of its own)
// turns them into errors in the middle of work. Files and folders being made are registered
// while they exist: the command line removes them before it ends.
#pragma once

#include <filesystem>
#include <functional>

namespace ensino::shell {

// Registers a temporary file or folder for as long as it lives.
class TemporarioRegistrado {
  public:
    explicit TemporarioRegistrado(std::filesystem::path caminho);
    ~TemporarioRegistrado();
    TemporarioRegistrado(const TemporarioRegistrado&) = delete;
    TemporarioRegistrado& operator=(const TemporarioRegistrado&) = delete;

  private:
    std::filesystem::path caminho_;
};

// Removes every registered file or folder (with what it holds).
void removerTemporariosRegistrados();

// Ends the process quietly with 128 + `sinal`: the database engine's calls under way return
// first (at most 30 s; no new one starts), then the registered temporaries are removed.
[[noreturn]] void encerrarPorSinal(int sinal);

// To be called first thing in main(), before any thread exists. `aoSinal` runs on the signal
// thread with the signal's number; without it, the process removes its registered temporaries
// and ends at once, quietly, with status 128 + the signal (130 for SIGINT, 143 for SIGTERM).
// With it, a second signal ends the process that way (encerrarPorSinal), whatever `aoSinal` was
// doing.
void tratarSinaisDeTermino(std::function<void(int)> aoSinal = {});

}  // namespace ensino::shell
