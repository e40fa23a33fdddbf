#include "base/arquivos.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/erros.h"
#include "base/temporarios.h"

namespace ensino::base {

namespace fs = std::filesystem;

namespace {

// Why a target is refused.
enum class Recusa {
    Pasta = 1,
    DispositivoDeBlocos,
    Soquete,
    NaoComum,     // a pipe or a device where settings or credentials go
    Alheio,       // a pipe or a device of another user, in someone else's folder
    LinkSemAlvo,  // a link of the user's that leads nowhere a file can be written
    Trocado,      // the target changed between the look and the open
};

class CategoriaRecusa : public std::error_category {
  public:
    const char* name() const noexcept override { return "ensino.destino"; }
    std::string message(int c) const override {
        switch (static_cast<Recusa>(c)) {
            case Recusa::Pasta:
                return "o destino é uma pasta, não um arquivo";
            case Recusa::DispositivoDeBlocos:
                return "o destino é um dispositivo de blocos (um disco ou uma partição), onde o "
                       "programa não grava";
            case Recusa::Soquete:
                return "o destino é um soquete, não um arquivo";
            case Recusa::NaoComum:
                return "o destino existe e não é um arquivo comum (é um pipe ou um dispositivo)";
            case Recusa::Alheio:
                return "o destino é um pipe ou um dispositivo de outro usuário; informe outro "
                       "nome";
            case Recusa::LinkSemAlvo:
                return "o destino é um link que não leva a um arquivo existente";
            case Recusa::Trocado:
                return "o destino foi trocado por outro enquanto era aberto";
        }
        return "destino recusado";
    }
};

const CategoriaRecusa& categoriaRecusa() {
    static const CategoriaRecusa c;
    return c;
}

std::error_code recusa(Recusa r) {
    return {static_cast<int>(r), categoriaRecusa()};
}

mode_t modoPadrao() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return 0666 & ~mascara;
}

std::error_code erroDoSistema() {
    return {errno, std::generic_category()};
}

std::error_code escreverTudo(int fd, std::string_view conteudo) {
    for (size_t escrito = 0; escrito < conteudo.size();) {
        const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? erroDoSistema() : std::make_error_code(std::errc::io_error);
        escrito += static_cast<size_t>(n);
    }
    return {};
}

// A node or a link at `caminho` that the user may have meant: the user's own, or one of the
// owner of the folder holding it (the system's /dev/null and /dev/stdout). Someone else's in a
// folder others can write to may have been planted there.
bool doUsuarioOuDaPasta(const struct stat& st, const fs::path& caminho) {
    if (st.st_uid == ::geteuid()) return true;
    struct stat pasta {};
    const fs::path p = caminho.has_parent_path() ? caminho.parent_path() : fs::path(".");
    return ::stat(p.c_str(), &pasta) == 0 && pasta.st_uid == st.st_uid;
}

// How the target is written.
struct Alvo {
    enum Modo { Substituir, NoLugar, Recusar } modo = Substituir;
    fs::path caminho;         // Substituir: what is replaced; NoLugar: what is opened
    bool seguirLink = false;  // NoLugar through a link
    struct stat esperado {};  // NoLugar: the node that must be the one opened
    Recusa motivo = Recusa::NaoComum;
};

Alvo recusar(Recusa r) {
    Alvo a;
    a.modo = Alvo::Recusar;
    a.motivo = r;
    return a;
}

Recusa recusaDoTipo(mode_t m) {
    if (S_ISDIR(m)) return Recusa::Pasta;
    if (S_ISBLK(m)) return Recusa::DispositivoDeBlocos;
    if (S_ISSOCK(m)) return Recusa::Soquete;
    return Recusa::NaoComum;
}

Alvo examinar(const fs::path& destino, bool saida) {
    struct stat l {};
    // Nothing there (or a path the write itself will report): a new file.
    if (::lstat(destino.c_str(), &l) != 0 || S_ISREG(l.st_mode)) return {Alvo::Substituir, destino};
    if (S_ISLNK(l.st_mode)) {
        // Settings, and links others may have planted: the link is replaced, never followed.
        if (!saida || !doUsuarioOuDaPasta(l, destino)) return {Alvo::Substituir, destino};
        struct stat f {};
        if (::stat(destino.c_str(), &f) != 0) return recusar(Recusa::LinkSemAlvo);
        if (S_ISREG(f.st_mode)) {
            // Replaced where it lies, provided the name the link resolves to is that file
            // (/proc/self/fd/N of a deleted file resolves to a name that is not).
            std::error_code ec;
            const fs::path real = fs::canonical(destino, ec);
            struct stat r {};
            if (ec || ::lstat(real.c_str(), &r) != 0 || !S_ISREG(r.st_mode) ||
                r.st_dev != f.st_dev || r.st_ino != f.st_ino)
                return recusar(Recusa::LinkSemAlvo);
            return {Alvo::Substituir, real};
        }
        if (!S_ISFIFO(f.st_mode) && !S_ISCHR(f.st_mode)) return recusar(recusaDoTipo(f.st_mode));
        Alvo a{Alvo::NoLugar, destino, true};
        a.esperado = f;
        return a;
    }
    if (S_ISFIFO(l.st_mode) || S_ISCHR(l.st_mode)) {
        if (!saida) return recusar(Recusa::NaoComum);
        if (!doUsuarioOuDaPasta(l, destino)) return recusar(Recusa::Alheio);
        Alvo a{Alvo::NoLugar, destino, false};
        a.esperado = l;
        return a;
    }
    return recusar(recusaDoTipo(l.st_mode));
}

// A pipe or a character device: opened as a shell redirection opens it (a pipe waits for its
// reader), never created, and checked to be the node that was looked at.
std::error_code escreverNoLugar(const Alvo& a, std::string_view conteudo) {
    const int fd = ::open(a.caminho.c_str(),
                          O_WRONLY | O_NOCTTY | O_CLOEXEC | (a.seguirLink ? 0 : O_NOFOLLOW));
    if (fd < 0) return erroDoSistema();
    struct stat st {};
    std::error_code erro;
    if (::fstat(fd, &st) != 0)
        erro = erroDoSistema();
    else if ((!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) || st.st_dev != a.esperado.st_dev ||
             st.st_ino != a.esperado.st_ino)
        erro = recusa(Recusa::Trocado);
    else
        erro = escreverTudo(fd, conteudo);
    if (::close(fd) != 0 && !erro) erro = erroDoSistema();
    return erro;
}

std::error_code substituir(const fs::path& destino, std::string_view conteudo,
                           const OpcoesGravacao& opcoes) {
    const fs::path pasta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    // mkstemp creates with O_CREAT | O_EXCL: whatever sits at a name, link or file, makes it
    // pick another, so nothing is ever written through someone else's link.
    std::string modelo = (pasta / ("." + destino.filename().string() + ".novo-XXXXXX")).string();
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) return erroDoSistema();
    const TemporarioRegistrado registro(modelo);
    auto falhar = [&](std::error_code erro) {
        ::close(fd);
        ::unlink(modelo.c_str());
        return erro;
    };
    if (::fchmod(fd, opcoes.modo.value_or(modoPadrao())) != 0) return falhar(erroDoSistema());
    if (auto erro = escreverTudo(fd, conteudo)) return falhar(erro);
    if (opcoes.sincronizar && ::fsync(fd) != 0) return falhar(erroDoSistema());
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

}  // namespace

std::error_code gravarArquivoInteiro(const fs::path& destino, std::string_view conteudo,
                                     const OpcoesGravacao& opcoes) {
    if (opcoes.criarPastas && destino.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(destino.parent_path(), ec);
        if (ec) return ec;
    }
    const Alvo alvo = examinar(destino, opcoes.saida);
    switch (alvo.modo) {
        case Alvo::Recusar:
            return recusa(alvo.motivo);
        case Alvo::NoLugar:
            return escreverNoLugar(alvo, conteudo);
        case Alvo::Substituir:
            break;
    }
    return substituir(alvo.caminho, conteudo, opcoes);
}

std::string descreverErro(const std::error_code& erro) {
    if (erro.category() == categoriaRecusa()) return erro.message();
    if (erro.category() == std::generic_category() || erro.category() == std::system_category()) {
        switch (erro.value()) {
            case ENOSPC:
                return "não há espaço livre no disco";
            case EDQUOT:
                return "a cota de disco do usuário se esgotou";
            case EACCES:
            case EPERM:
                return "permissão negada";
            case EROFS:
                return "o disco só permite leitura";
            case ENOENT:
                return "o arquivo ou a sua pasta não existe";
            case ENOTDIR:
                return "uma parte do caminho não é uma pasta";
            case EISDIR:
                return "o destino é uma pasta, não um arquivo";
            case EEXIST:
            case ENOTEMPTY:
                return "o destino já existe";
            case EIO:
                return "erro de leitura ou gravação no dispositivo";
            case EPIPE:
                return "quem lia a saída deixou de ler";
            case ENAMETOOLONG:
                return "o nome é longo demais";
            case EFBIG:
                return "o arquivo ficou grande demais";
            case ELOOP:
                return "há links demais no caminho";
            case EMFILE:
            case ENFILE:
                return "há arquivos abertos demais";
            case EBUSY:
            case ETXTBSY:
                return "o destino está em uso";
            case EXDEV:
                return "origem e destino estão em discos diferentes";
        }
    }
    return "erro do sistema " + std::to_string(erro.value()) + " (" + erro.message() + ")";
}

std::error_code renomearSemSubstituir(const fs::path& de, const fs::path& para) {
#ifdef _WIN32
    std::error_code erro;
    if (fs::exists(para, erro)) return std::make_error_code(std::errc::file_exists);
    fs::rename(de, para, erro);
    return erro;
#else
    if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return erroDoSistema();
    // A file system without that kind of rename. A file: a second link fails on a taken name
    // too. A folder: the name is taken first as an empty folder of this process, which the
    // rename then replaces.
    struct stat st {};
    if (::lstat(de.c_str(), &st) != 0) return erroDoSistema();
    if (!S_ISDIR(st.st_mode)) {
        if (::link(de.c_str(), para.c_str()) != 0) return erroDoSistema();
        ::unlink(de.c_str());
        return {};
    }
    if (::mkdir(para.c_str(), 0700) != 0) return erroDoSistema();
    if (::rename(de.c_str(), para.c_str()) == 0) return {};
    const std::error_code erro =
        errno == ENOTEMPTY ? std::make_error_code(std::errc::file_exists) : erroDoSistema();
    ::rmdir(para.c_str());
    return erro;
#endif
}

fs::path pastaTemporaria() {
    std::error_code ec;
    const fs::path p = fs::temp_directory_path(ec);
    if (!ec) return p;
    // The variables the system looks at, first set first.
    for (const char* v : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* valor = std::getenv(v); valor && *valor)
            throw base::ErroUsuario(
                std::string("A pasta temporária \"") + valor + "\", indicada pela variável " + v +
                ", não existe ou não é uma pasta: crie-a ou corrija " + v + ".");
    throw base::ErroUsuario(
        "A pasta temporária /tmp não existe ou não é uma pasta: crie-a ou indique outra pasta na "
        "variável TMPDIR.");
}

}  // namespace ensino::base
