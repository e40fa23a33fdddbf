/*
 * Replaces a file in one step by preparing a temporary file beside it and renaming that over the
 * target. Sharing a folder keeps both names on one file system, which rename needs. Failures after
 * creation remove the temporary file and return the error.
 */
#include "shell/arquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "shell/sinais.h"

namespace ensino::shell {

namespace fs = std::filesystem;

namespace {

mode_t modoPadrao() {
    // The mask can only be read by setting it, so it is put back at once; 022 gives 0644.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return 0666 & ~mascara;
}

std::error_code erroDoSistema() {
    return {errno, std::generic_category()};
}

}  // namespace

std::error_code gravarArquivoInteiro(const fs::path& destino, std::string_view conteudo,
                                     const OpcoesGravacao& opcoes) {
    std::error_code ec;
    const fs::path pasta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    if (opcoes.criarPastas && destino.has_parent_path()) {
        fs::create_directories(pasta, ec);
        if (ec) return ec;
    }
    // mkstemp creates with O_CREAT | O_EXCL: whatever sits at a name, link or file, makes it
    // pick another, so nothing is ever written through someone else's link.
    std::string modelo = (pasta / ("." + destino.filename().string() + ".novo-XXXXXX")).string();
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) return erroDoSistema();
    const TemporarioRegistrado registro(modelo);
    // The error is taken from errno before this runs, so close and unlink cannot overwrite it.
    auto falhar = [&](std::error_code erro) {
        ::close(fd);
        ::unlink(modelo.c_str());
        return erro;
    };
    // mkostemp creates the file as 0600, so the wanted mode must be set explicitly.
    if (::fchmod(fd, opcoes.modo.value_or(modoPadrao())) != 0) return falhar(erroDoSistema());
    for (size_t escrito = 0; escrito < conteudo.size();) {
        // A write may take only part of the data; the loop continues from there.
        const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            return falhar(n < 0 ? erroDoSistema() : std::make_error_code(std::errc::io_error));
        escrito += static_cast<size_t>(n);
    }
    if (opcoes.sincronizar && ::fsync(fd) != 0) return falhar(erroDoSistema());
    // The descriptor must not be closed twice, so falhar is not used here.
    if (::close(fd) != 0) {
        const auto erro = erroDoSistema();
        ::unlink(modelo.c_str());
        return erro;
    }
    if (::rename(modelo.c_str(), destino.c_str()) != 0) {
        const auto erro = erroDoSistema();
        ::unlink(modelo.c_str());
        return erro;
    }
    return {};
}

}  // namespace ensino::shell
