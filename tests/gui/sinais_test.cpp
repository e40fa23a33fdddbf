// The desktop program asked to stop (SIGTERM, as a session ending or a supervisor sends it):
// it closes as its exit button does, with a normal exit status.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apoio/apoio.h"
#include "tests/apoio/servidor_firebird.h"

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

// Started while its database server is frozen, the program waits in its connection; a stop
// request is taken when that wait ends, but a second one ends it at once.
TEST(Sinais, SegundoSinalEncerraOProgramaPresoNumServidorCongelado) {
    if (!podeIniciarServidor())
        GTEST_SKIP() << "sem o servidor Firebird instalado (scripts/dependencias.sh test)";
    ServidorProprio servidor;
    servidor.criarDemo("demo", 7000);
    const fs::path pasta = servidor.arquivo("demo");
    std::ofstream(pasta / "VORA.INI")
        << "[VORA]\nano=2024\nSO_Servidor=LINUX\nServidor=" << servidor.endereco()
        << "\nCaminho_Base_Dados=" << pasta.string() << "/\n";
    const fs::path programa = pasta / "ensino";
    std::error_code ec;
    fs::create_hard_link(ENSINO_GUI_PATH, programa, ec);
    if (ec) fs::copy_file(ENSINO_GUI_PATH, programa);
    auto ambiente = servidor.ambiente();
    ambiente.insert(ambiente.end(), {{"QT_QPA_PLATFORM", "offscreen"},
                                     {"VORA_CODIGO", "DEMO"},
                                     {"VORA_LOGIN", "demo"},
                                     {"VORA_USUARIO", "Usuário de Demonstração"},
                                     {"ENSINO_ESPERA_SERVIDOR", "600"},
                                     {"ENSINO_CREDENCIAIS", (pasta / "ensino-demo.ini").string()}});
    servidor.congelar();
    Processo ensino({programa.string(), "ensino", "DEMO", "Usuário de Demonstração"}, ambiente);
    for (int i = 0; i < 1200 && !temAberto(ensino.pid(), "socket:"); ++i) usleep(100'000);
    ASSERT_TRUE(temAberto(ensino.pid(), "socket:")) << ensino.errosAteAgora();
    sleep(1);

    ASSERT_EQ(kill(ensino.pid(), SIGTERM), 0);
    ASSERT_FALSE(ensino.esperarNoMaximo(2)) << "a conexão com o servidor congelado terminou";
    ASSERT_EQ(kill(ensino.pid(), SIGTERM), 0);
    const auto fim = ensino.esperarNoMaximo(30);
    ASSERT_TRUE(fim) << "o segundo sinal não encerrou o programa";
    EXPECT_EQ(fim->status, 143);
    servidor.descongelar();
}

}  // namespace
}  // namespace ensino::teste
