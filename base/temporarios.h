// Files and folders being made, registered while they exist so that an ending on a signal
// removes them (the command line and the desktop end through shell/sinais).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ensino::base {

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

}  // namespace ensino::base
