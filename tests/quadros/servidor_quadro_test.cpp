// Quadro 1 printed by several users at once through a Firebird server on loopback (started by
// scripts/test.sh, which exports ENSINO_SERVIDOR_PASTA and the server's ISC_USER/ISC_PASSWORD).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"

namespace ensino::teste {
namespace {

namespace fs = std::filesystem;

TEST(ModoServidor, ImpressoesSimultaneasDoQuadro1TodasTerminam) {
    const char* pastaServidor = std::getenv("ENSINO_SERVIDOR_PASTA");
    if (!pastaServidor) GTEST_SKIP() << "servidor Firebird não iniciado (scripts/test.sh o inicia)";
    const std::string arquivo =
        std::string(pastaServidor) + "/simultaneas-" + std::to_string(::getpid()) + ".fdb";
    {
        db::Conexao con = criarBanco(arquivo);
        criarDiario(con);
        criarCliente(con, "2024");
        // A catalogue large enough that one print's rewrite is still going on when the next
        // one starts its own.
        for (int i = 0; i < 3000; ++i) {
            char codigo[32];
            std::snprintf(codigo, sizeof codigo, "1%03d.%02d.%02d.00", i % 1000, i / 1000, i % 97);
            catalogar(con, codigo, "Receita " + std::to_string(i));
        }
        catalogar(con, "1711.51.00.00", "Cota-Parte do FPM");
        lancar(con, {"52110101", "171151", "2000000", "0", {2024, 1, 2}});
        lancar(con, {"62120101", "171151", "0", "1234567.89", {2024, 3, 28}});
    }

    PastaTemporaria saida;
    constexpr int kUsuarios = 6;
    for (int rodada = 0; rodada < 2; ++rodada) {  // before and after the codes are filled
        std::vector<std::unique_ptr<Processo>> impressoes;
        for (int u = 0; u < kUsuarios; ++u) {
            const auto pdf =
                saida / ("q" + std::to_string(rodada) + "-" + std::to_string(u) + ".pdf");
            impressoes.push_back(std::make_unique<Processo>(std::vector<std::string>{
                ENSINO_CLI_PATH, "quadro", "1", "--banco", "localhost:" + arquivo, "--trimestre",
                "1", "--pdf", pdf.string()}));
        }
        for (int u = 0; u < kUsuarios; ++u) {
            const Saida s = impressoes[static_cast<size_t>(u)]->esperar();
            EXPECT_EQ(s.status, 0) << "rodada " << rodada << ", usuário " << u << ": " << s.err;
            EXPECT_TRUE(fs::exists(
                saida / ("q" + std::to_string(rodada) + "-" + std::to_string(u) + ".pdf")));
        }
    }

    db::ParametrosConexao p;
    p.banco = "localhost:" + arquivo;
    p.usuario = std::getenv("ISC_USER") ? std::getenv("ISC_USER") : "";
    p.senha = std::getenv("ISC_PASSWORD") ? std::getenv("ISC_PASSWORD") : "";
    db::Conexao(p).apagarBanco();
}

}  // namespace
}  // namespace ensino::teste
