// Writing a whole file safely: the content goes to a new file created exclusively in the same
// folder (a link planted there is never followed, an existing name is never reused), and only a
// complete file is renamed over the target. A failure leaves the target as it was.
//
// What already sits at the target decides the rest: a regular file, or nothing, is replaced
// that way; a link is replaced itself, never followed (but see OpcoesGravacao::saida); anything
// else (a pipe, a device, a folder) is never renamed over: the write is refused, or for an
// output the user named, written in place as a stream.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ensino::base {

struct OpcoesGravacao {
    // Permissions of the new file; nullopt: those of a regular file the user creates
    // (0666 less the process's umask).
    std::optional<mode_t> modo;
    bool criarPastas = false;  // create missing parent folders first
    // Flush to the disk before the rename, so that a crash leaves the old file or the new one
    // (settings and credentials); outputs that a run makes again can skip it.
    bool sincronizar = true;
    // An output the user named (a report, its data): a named pipe or a character device at the
    // target (/dev/null, a terminal) is written in place, as standard output would be, and so
    // is one reached through a link — provided the node or the link belongs to the user or to
    // the owner of its folder (one planted by someone else is refused, or for a link replaced);
    // a regular file reached through such a link is replaced whole where it lies, the link
    // kept. Settings and credentials never go into a pipe or a device: they are refused there.
    bool saida = false;
};

// The system's error when the file could not be written; empty on success. A target the write
// refuses gives an error of its own category, described in Portuguese by descreverErro.
std::error_code gravarArquivoInteiro(const std::filesystem::path& destino,
                                     std::string_view conteudo, const OpcoesGravacao& opcoes = {});

// What went wrong, in Portuguese and in lower case, for a message that names the file first
// ("Não foi possível gravar o arquivo x: " + descreverErro(e)).
std::string descreverErro(const std::error_code& erro);

// Renames a file or a folder without replacing what holds the new name: the error
// std::errc::file_exists when the name is taken (the source then stays where it was).
std::error_code renomearSemSubstituir(const std::filesystem::path& de,
                                      const std::filesystem::path& para);

// The folder for temporary files (TMPDIR, else /tmp). One that does not exist, or is not a
// folder, raises base::ErroUsuario naming it and the variable that chose it.
std::filesystem::path pastaTemporaria();

}  // namespace ensino::base
