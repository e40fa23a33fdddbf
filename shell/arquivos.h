// Writing a whole file safely: the content goes to a new file created exclusively in the same
// folder (a link planted there is never followed, an existing name is never reused), and only a
// complete file is renamed over the target. A failure leaves the target as it was.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace ensino::shell {

struct OpcoesGravacao {
    // Permissions of the new file; nullopt: those of a regular file the user creates
    // (0666 less the process's umask).
    std::optional<mode_t> modo;
    bool criarPastas = false;  // create missing parent folders first
    // Flush to the disk before the rename, so that a crash leaves the old file or the new one
    // (settings and credentials); outputs that a run makes again can skip it.
    bool sincronizar = true;
};

// The system's error when the file could not be written; empty on success.
std::error_code gravarArquivoInteiro(const std::filesystem::path& destino,
                                     std::string_view conteudo, const OpcoesGravacao& opcoes = {});

}  // namespace ensino::shell
