// Several packages of the same trimester to the same folder at once, through a server of the
// test's own (an embedded file opens in one process at a time): the folder goes to one of them,
// and only that one publishes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/banco.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/servidor_firebird.h"

namespace ensino::teste {
namespace {

namespace fs = std::filesystem;

int64_t contar(db::Conexao& con, const std::string& sql) {
    auto t = con.iniciar();
    db::Comando c(t, sql);
    c.executar();
    c.proxima();
    return *c.inteiro(0);
}

TEST(ModoServidor, PacotesSimultaneosNaMesmaPastaPublicamSoOQueGravou) {
    if (!podeIniciarServidor())
        GTEST_SKIP() << "sem o servidor Firebird instalado (scripts/dependencias.sh test)";
    ServidorProprio servidor;
    const std::string demo = servidor.criarDemo("demo", 7000);
    auto ambiente = servidor.ambiente();
    ambiente.emplace_back("ENSINO_CREDENCIAIS",
                          (servidor.arquivo("demo") / "ensino-demo.ini").string());
    ambiente.emplace_back("VORA_CODIGO", "DEMO");
    ambiente.emplace_back("VORA_LOGIN", "demo");
    ambiente.emplace_back("VORA_USUARIO", "Usuário de Demonstração");
    PastaTemporaria saida;
    const fs::path destino = saida / "pacote";

    constexpr int kProcessos = 5;
    std::vector<std::unique_ptr<Processo>> pacotes;
    for (int i = 0; i < kProcessos; ++i)
        pacotes.push_back(std::make_unique<Processo>(
            std::vector<std::string>{ENSINO_CLI_PATH, "pacote", "--banco", servidor.banco(demo),
                                     "--trimestre", "1", "--pasta", destino.string(), "--publicar",
                                     "--usuario", "DEMO"},
            ambiente));
    int gravados = 0;
    for (auto& p : pacotes) {
        const Saida s = p->esperar();
        if (s.status == 0) {
            ++gravados;
            continue;
        }
        // The others found the folder taken, before or after their work, and say what they
        // did not do.
        EXPECT_EQ(s.status, 1) << s.err;
        EXPECT_NE(s.err.find("nada foi gravado nem publicado"), std::string::npos) << s.err;
    }
    EXPECT_EQ(gravados, 1);
    EXPECT_TRUE(fs::exists(destino / "pacote.json"));
    for (const auto& e : fs::directory_iterator(saida.caminho()))
        EXPECT_EQ(e.path(), destino) << "sobrou ao lado do pacote";

    // One package published: one row per Quadro and one audit entry each.
    db::Conexao con(servidor.parametros(demo));
    const int64_t quadros = contar(con, "SELECT COUNT(*) FROM TAB_TRANSP_WEB");
    EXPECT_GT(quadros, 0);
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM LOG_DB WHERE TABELA = 'TAB_TRANSP_WEB'"), quadros);
}

}  // namespace
}  // namespace ensino::teste
