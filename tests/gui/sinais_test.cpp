// The desktop program asked to stop (SIGTERM, as a session ending or a supervisor sends it):
// it closes as its exit button does, with a normal exit status.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/apoio/apoio.h"

namespace ensino::teste {
namespace {

namespace fs = std::filesystem;

// True once the process has the file open: its start-up has connected.
bool temAberto(int pid, const std::string& trecho) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const auto alvo = fs::read_symlink(fd.path(), ec);
        if (!ec && alvo.string().find(trecho) != std::string::npos) return true;
    }
    return false;
}

TEST(Sinais, SigtermFechaOProgramaDeMesaComoASaida) {
    PastaTemporaria pasta;
    const auto demo = executarCli({"demo", "--banco", (pasta / "ARQ2024" / "VORA2024.FDB").string(),
                                   "--lancamentos", "7000", "--silencioso"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    // The program reads the VORA.INI beside its executable.
    const fs::path programa = pasta / "ensino";
    std::error_code ec;
    fs::create_hard_link(ENSINO_GUI_PATH, programa, ec);
    if (ec) fs::copy_file(ENSINO_GUI_PATH, programa);

    Processo ensino({programa.string(), "ensino", "DEMO", "Usuário de Demonstração"},
                    {{"QT_QPA_PLATFORM", "offscreen"},
                     {"VORA_CODIGO", "DEMO"},
                     {"VORA_LOGIN", "demo"},
                     {"VORA_USUARIO", "Usuário de Demonstração"},
                     {"ENSINO_CREDENCIAIS", (pasta / "ensino-demo.ini").string()}});
    for (int i = 0; i < 6000 && !temAberto(ensino.pid(), "VORA2024.FDB"); ++i) usleep(50'000);
    ASSERT_TRUE(temAberto(ensino.pid(), "VORA2024.FDB")) << ensino.errosAteAgora();

    ASSERT_EQ(kill(ensino.pid(), SIGTERM), 0);
    // Bounded, so that a program that ignores the request fails the test instead of hanging it.
    const auto fim = ensino.esperarNoMaximo(300);
    ASSERT_TRUE(fim) << "o programa continuou aberto depois do SIGTERM";
    EXPECT_EQ(fim->status, 0) << fim->err;  // 143 would be the signal's default: killed
}

}  // namespace
}  // namespace ensino::teste
