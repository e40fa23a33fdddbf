// The ledger read by partitions through a server of the test's own: a Classic server (a process
// per attachment) reads the partitions at once, with the figures of the one statement; a
// SuperServer reads with the one statement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "db/paralelo.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/razao_memoria.h"
#include "framework/saidas/exportacao.h"
#include "quadros/catalogo.h"
#include "tests/apoio/servidor_firebird.h"

namespace ensino::teste {
namespace {

// Each server mode computes the same Quadros with both readers and compares the results as JSON
// text. The number of partitions is checked separately, because equal figures alone do not tell
// which way the ledger was read.
TEST(ModoServidor, PartesConformeOModoDoServidor) {
    if (!podeIniciarServidor()) GTEST_SKIP() << "sem permissão para iniciar um servidor";
    setenv("ENSINO_LEITURA_PARALELA", "3", 1);
    db::definirPonteirosMinimos(0);
    struct Caso {
        std::string modo, leitura;
        // The same request for 3 partitions applies to both modes; only Classic is expected to use
        // them, the default mode stays at 1.
        int partes;
    } casos[] = {{"Classic", "3 partes (Classic", 3}, {"", "servidor SuperServer", 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE("modo " + (c.modo.empty() ? std::string("padrão") : c.modo));
        // Declared before the connection, so the connection is destroyed first and the server
        // outlives it in each round.
        ServidorProprio servidor(c.modo);
        const std::string nome = servidor.criarDemo("p", 7000);
        db::Conexao con(servidor.parametros(nome));
        const framework::Periodo periodo = framework::Periodo::trimestre(2024, 4);
        {
            framework::ContextoImpressao ctx(con, periodo);
            EXPECT_NE(ctx.modoDaLeitura().find(c.leitura), std::string::npos)
                << ctx.modoDaLeitura();
        }
        for (const char* numero : {"1", "8"}) {
            const auto& def = quadros::localizarQuadro(numero)->calculo();
            const auto porSql = framework::calcularQuadro(con, def, periodo, [](db::Transacao& t) {
                return std::make_unique<framework::RazaoSql>(t);
            });
            // Shared with the reader, which is handed over to the calculation, so the counts can
            // still be read here afterwards.
            auto medidas = std::make_shared<framework::RazaoEmUmaLeitura::Medidas>();
            const auto emPartes =
                framework::calcularQuadro(con, def, periodo, [&](db::Transacao& t) {
                    return std::make_unique<framework::RazaoEmUmaLeitura>(t, medidas);
                });
            EXPECT_EQ(framework::paraJson(emPartes).dump(1), framework::paraJson(porSql).dump(1))
                << "Quadro " << numero;
            EXPECT_EQ(medidas->partes, c.partes) << "Quadro " << numero;
        }
    }
    // Both settings belong to the process, not to this test, and would otherwise carry over to
    // later tests.
    unsetenv("ENSINO_LEITURA_PARALELA");
    db::definirPonteirosMinimos(db::kPonteirosMinimos);
}

}  // namespace
}  // namespace ensino::teste
