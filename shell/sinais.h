// Ending on SIGINT/SIGTERM. The signals are blocked in every thread and taken by one thread of
// our own, so that no library (the embedded database engine installs handlers of its own)
// turns them into errors in the middle of work. Files and folders being made are registered
// while they exist: the command line removes them before it ends.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// A folder made for the work under way: `pai`/<nome><process number>-<six random characters>,
// private (0700), registered before it exists, so that a signal between its creation and its
// registration leaves nothing; removed with what it holds on destruction unless soltar() was
// called. The process number in its name lets a later run recognise one a killed process left
// (removerPastasAbandonadas). Throws std::system_error when it cannot be made.
class PastaDoProcesso {
  public:
    PastaDoProcesso(const std::filesystem::path& pai, const std::string& nome);
    ~PastaDoProcesso();
    PastaDoProcesso(const PastaDoProcesso&) = delete;
    PastaDoProcesso& operator=(const PastaDoProcesso&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    // No longer removed nor registered (it was renamed into place).
    void soltar();

  private:
    std::filesystem::path caminho_;
    std::optional<TemporarioRegistrado> registro_;
};

// Removes this user's folders in `pai` that processes no longer running left: folders (not
// links) named as PastaDoProcesso names them, beginning with `inicio` and ending in `marca` +
// <process number> + "-" + six characters (with an empty `marca`, nothing between `inicio` and
// the number). What cannot be removed is left.
void removerPastasAbandonadas(const std::filesystem::path& pai, std::string_view inicio,
                              std::string_view marca = {});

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
