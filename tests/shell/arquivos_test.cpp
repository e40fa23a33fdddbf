// What sits at the target of a whole-file write decides how it is written: pipes and devices
// an output names receive the text in place, links are followed only when the user may have
// made them, and nothing but a regular file (or a link) is ever renamed over.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/arquivos.h"
#include "tests/apoio/apoio.h"

namespace ensino::base {
namespace {

namespace fs = std::filesystem;
using teste::LeitorDePipe;
using teste::PastaTemporaria;

constexpr uid_t kOutroUsuario = 65534;

OpcoesGravacao deSaida() {
    OpcoesGravacao o;
    o.saida = true;
    o.sincronizar = false;
    return o;
}

bool dispositivoNulo(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

TEST(GravarArquivoInteiro, PipeEDispositivoDeUmaSaidaRecebemOTextoNoLugar) {
    PastaTemporaria pasta;
    LeitorDePipe leitor(pasta / "pipe");
    ASSERT_FALSE(base::gravarArquivoInteiro(pasta / "pipe", "conteúdo\n", deSaida()));
    EXPECT_EQ(leitor.recebido(), "conteúdo\n");
    // Nothing was renamed over it, so a broken writer stops here, before /dev/null.
    ASSERT_TRUE(fs::is_fifo(fs::symlink_status(pasta / "pipe")));
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()), 1);

    if (teste::criarDispositivoNulo(pasta / "nulo")) {
        ASSERT_FALSE(base::gravarArquivoInteiro(pasta / "nulo", "conteúdo\n", deSaida()));
        ASSERT_TRUE(dispositivoNulo(pasta / "nulo"));
    }
    ASSERT_FALSE(base::gravarArquivoInteiro("/dev/null", "conteúdo\n", deSaida()));
    EXPECT_TRUE(dispositivoNulo("/dev/null"));
}

TEST(GravarArquivoInteiro, LinkDoUsuarioLevaAoSeuDestinoLinkAlheioESubstituido) {
    PastaTemporaria pasta;
    std::ofstream(pasta / "real.json") << "antigo\n";
    fs::create_symlink(pasta / "real.json", pasta / "atalho.json");
    ASSERT_FALSE(base::gravarArquivoInteiro(pasta / "atalho.json", "novo\n", deSaida()));
    EXPECT_TRUE(fs::is_symlink(pasta / "atalho.json"));
    EXPECT_EQ(teste::lerArquivo(pasta / "real.json"), "novo\n");

    LeitorDePipe leitor(pasta / "pipe");
    fs::create_symlink(pasta / "pipe", pasta / "atalho-pipe");
    ASSERT_FALSE(base::gravarArquivoInteiro(pasta / "atalho-pipe", "pelo link\n", deSaida()));
    EXPECT_EQ(leitor.recebido(), "pelo link\n");
    EXPECT_TRUE(fs::is_fifo(pasta / "pipe"));

    // Settings never follow a link: it is replaced, what it pointed at untouched.
    base::OpcoesGravacao configuracao;
    ASSERT_FALSE(base::gravarArquivoInteiro(pasta / "atalho.json", "config\n", configuracao));
    EXPECT_FALSE(fs::is_symlink(pasta / "atalho.json"));
    EXPECT_EQ(teste::lerArquivo(pasta / "atalho.json"), "config\n");
    EXPECT_EQ(teste::lerArquivo(pasta / "real.json"), "novo\n");

    // A link someone else planted in a folder that is not theirs is replaced, never followed.
    fs::create_symlink(pasta / "real.json", pasta / "plantado.json");
    if (::geteuid() != 0 || ::lchown((pasta / "plantado.json").c_str(), kOutroUsuario, -1) != 0)
        GTEST_SKIP() << "links de outro usuário pedem root";
    ASSERT_FALSE(base::gravarArquivoInteiro(pasta / "plantado.json", "saída\n", deSaida()));
    EXPECT_FALSE(fs::is_symlink(pasta / "plantado.json"));
    EXPECT_EQ(teste::lerArquivo(pasta / "plantado.json"), "saída\n");
    EXPECT_EQ(teste::lerArquivo(pasta / "real.json"), "novo\n");
}

TEST(GravarArquivoInteiro, DestinosQueNaoSaoArquivosSaoRecusadosEmPortugues) {
    PastaTemporaria pasta;
    fs::create_directory(pasta / "pasta.json");
    LeitorDePipe leitor(pasta / "pipe");
    const bool root = ::geteuid() == 0;
    if (root) {
        ::mkfifo((pasta / "pipe-alheio").c_str(), 0666);
        ASSERT_EQ(::chown((pasta / "pipe-alheio").c_str(), kOutroUsuario, -1), 0);
    }
    // A link to a file that was deleted while open: its name resolves to no file.
    { std::ofstream(pasta / "apagado") << "x"; }
    const int aberto = ::open((pasta / "apagado").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(aberto, 0);
    fs::remove(pasta / "apagado");
    fs::create_symlink("/proc/self/fd/" + std::to_string(aberto), pasta / "fd");

    struct Caso {
        fs::path destino;
        bool saida;
        std::string motivo;
        fs::file_type tipo;  // what stays at the target
    };
    std::vector<Caso> casos = {
        {pasta / "pasta.json", true, "é uma pasta", fs::file_type::directory},
        {pasta / "pipe", false, "não é um arquivo comum", fs::file_type::fifo},
        {pasta / "fd", true, "link que não leva a um arquivo existente", fs::file_type::symlink},
    };
    if (root)
        casos.push_back({pasta / "pipe-alheio", true, "de outro usuário", fs::file_type::fifo});
    for (const auto& c : casos) {
        base::OpcoesGravacao o = deSaida();
        o.saida = c.saida;
        const auto erro = base::gravarArquivoInteiro(c.destino, "texto\n", o);
        ASSERT_TRUE(erro) << c.destino;
        EXPECT_NE(base::descreverErro(erro).find(c.motivo), std::string::npos)
            << base::descreverErro(erro);
        EXPECT_EQ(fs::symlink_status(c.destino).type(), c.tipo) << c.destino;
    }
    EXPECT_EQ(leitor.recebido(), "");
    ::close(aberto);
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()),
              root ? 4 : 3);
}

}  // namespace
}  // namespace ensino::base
