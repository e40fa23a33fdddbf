// The window hook on the offscreen platform, against a real HTTP server on 127.0.0.1: the
// signature settings window sends one page view naming its class; the wait window (excluded) and
// windows outside the form base send nothing; without a measurement id nothing is made, sent or
// written; a silent server delays neither the window nor the end.
#include "gui/analytics_janelas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "framework/saidas/assinaturas.h"
#include "gui/aguarde.h"
#include "gui/define_assina.h"
#include "shell/ini.h"
#include "tests/apoio/banco_suite.h"
#include "tests/apoio/servidor_http.h"

namespace ensino::gui {
namespace {

using namespace std::chrono_literals;
constexpr auto kLimite = 20s;  // against a hang, never a measurement
using teste::lerArquivo;

// An installation: its VORA.INI (with the given `ENSINO` lines) and the program's analytics as
// main() installs it, with a login the test can change.
struct Instalacao {
    teste::PastaTemporaria pasta;
    teste::ServidorHttp servidor;
    std::shared_ptr<std::string> login = std::make_shared<std::string>("ana");
    std::unique_ptr<AnalyticsJanelas> analytics;

    Instalacao(bool calado, const std::string& secaoEnsino) : servidor(calado) {
        std::string texto = "[VORA]\nano=2024\n" + secaoEnsino;
        const std::string marca = "{URL}";
        if (auto p = texto.find(marca); p != std::string::npos)
            texto.replace(p, marca.size(), servidor.endereco());
        std::ofstream(arquivoIni(), std::ios::binary) << texto;
        const shell::Configuracao cfg(
            arquivoIni(),
            shell::Ambiente(pasta.caminho().string(), {{analytics::kVariavelHttpTeste, "S"}}));
        AnalyticsJanelas::Fontes f;
        f.arquivoIni = arquivoIni();
        f.login = [l = login] { return *l; };
        f.cidade = [] { return std::string("São José & Cia"); };
        f.estado = [] { return std::string("SP"); };
        analytics = instalarAnalytics(cfg, std::move(f));
    }
    std::filesystem::path arquivoIni() const { return pasta / "VORA.INI"; }
};

// The signature settings window on a small suite database.
struct Assinaturas {
    teste::BancoSuite banco{teste::Variante{}};
    framework::CdsAssinatura cds{
        banco.con, framework::arquivoAssinaturas(banco.pasta.caminho().string() + "/")};
    TFDefineAssina janela{cds, banco.con};
};

TEST(AnalyticsJanelas, JanelaDoFormularioEnviaUmaPageViewEAsOutrasNada) {
    Instalacao inst(false, "[ENSINO]\nGA_TID=G-TESTE12345\nGA_URL={URL}\n");
    ASSERT_NE(inst.analytics, nullptr);
    EXPECT_EQ(AnalyticsJanelas::doAplicativo(), inst.analytics.get());
    const std::string iniAntes = lerArquivo(inst.arquivoIni());

    {
        TfrmAguardeVista aguarde;  // form base, on the exclusion list
        aguarde.mostrarAgora();
        aguarde.hide();
        QDialog comum;  // not from the form base
        comum.show();
        QApplication::processEvents();
        comum.hide();
    }
    EXPECT_EQ(inst.analytics->cliente(), nullptr);  // nothing made, nothing counted
    EXPECT_EQ(lerArquivo(inst.arquivoIni()), iniAntes);

    Assinaturas a;
    a.janela.show();
    ASSERT_TRUE(inst.servidor.esperarPedidos(1, kLimite));
    *inst.login = "bia";  // the user id follows the login at every page view
    a.janela.hide();
    a.janela.show();
    ASSERT_TRUE(inst.servidor.esperarPedidos(2, kLimite));
    analytics::TGoogleAnalytics* cliente = inst.analytics->cliente();
    ASSERT_NE(cliente, nullptr);
    ASSERT_TRUE(cliente->aguardarEnvios(kLimite));
    EXPECT_EQ(cliente->contador(), 2u);

    const auto p = inst.servidor.pedidos();
    ASSERT_EQ(p.size(), 2u);
    const QSize tela = QGuiApplication::primaryScreen()->size();
    for (const auto& pedido : p) {
        EXPECT_EQ(pedido.caminho, "/g/collect");
        EXPECT_EQ(pedido.valor("en"), "page_view");
        EXPECT_EQ(pedido.valor("dl"), "TFDefineAssina");
        EXPECT_EQ(pedido.valor("dt"), "TFDefineAssina");
        EXPECT_EQ(pedido.valor("tid"), "G-TESTE12345");
        EXPECT_EQ(pedido.valor("cid"), cliente->ClienteID());
        EXPECT_EQ(pedido.valor("an"),
                  std::string(analytics::kAplicacaoPadrao) + " " + shell::textoVersao());
        EXPECT_EQ(pedido.valor("geoid"), "São José & Cia,SP,Brasil");
        EXPECT_EQ(pedido.valor("sr"),
                  std::to_string(tela.width()) + "x" + std::to_string(tela.height()));
    }
    std::set<std::pair<std::string, std::string>> usuarios;
    for (const auto& pedido : p) usuarios.emplace(pedido.valor("seg"), pedido.valor("uid"));
    EXPECT_EQ(usuarios,
              (std::set<std::pair<std::string, std::string>>{{"1", "ana"}, {"2", "bia"}}));

    // The first page view made the client, which wrote the installation's `analytics` keys.
    EXPECT_EQ(shell::lerIni(inst.arquivoIni(), "analytics", "first_open"), "N");
    EXPECT_EQ(shell::lerIni(inst.arquivoIni(), "analytics", "cidade"), "São José & Cia");
    EXPECT_EQ(shell::lerIni(inst.arquivoIni(), "VORA", "ano"), "2024");
}

// The administrator's login, whatever its case, sends nothing and writes nothing.
TEST(AnalyticsJanelas, LoginMasterNadaEnviaNemEscreve) {
    Instalacao inst(false, "[ENSINO]\nGA_TID=G-TESTE12345\nGA_URL={URL}\n");
    ASSERT_NE(inst.analytics, nullptr);
    *inst.login = "master";
    const std::string iniAntes = lerArquivo(inst.arquivoIni());
    Assinaturas a;
    a.janela.show();
    QApplication::processEvents();
    a.janela.hide();
    analytics::TGoogleAnalytics* cliente = inst.analytics->cliente();
    ASSERT_NE(cliente, nullptr);
    ASSERT_TRUE(cliente->aguardarEnvios(kLimite));
    EXPECT_EQ(cliente->contador(), 1u);
    EXPECT_TRUE(inst.servidor.pedidos().empty());
    EXPECT_EQ(inst.servidor.abandonos(), 0u);
    EXPECT_EQ(lerArquivo(inst.arquivoIni()), iniAntes);
}

TEST(AnalyticsJanelas, SemMedicaoNadaECriadoEnviadoOuEscrito) {
    Assinaturas a;
    for (const std::string secao :
         {"", "[ENSINO]\nGA_URL={URL}\n", "[ENSINO]\nGA_TID=   \nGA_URL={URL}\n"}) {
        Instalacao inst(false, secao);
        EXPECT_EQ(inst.analytics, nullptr) << secao;
        EXPECT_EQ(AnalyticsJanelas::doAplicativo(), nullptr);
        const std::string iniAntes = lerArquivo(inst.arquivoIni());
        a.janela.show();  // shows as always: no message about a missing measurement id
        QApplication::processEvents();
        EXPECT_TRUE(a.janela.isVisible());
        a.janela.hide();
        EXPECT_EQ(lerArquivo(inst.arquivoIni()), iniAntes) << secao;
        EXPECT_TRUE(inst.servidor.pedidos().empty()) << secao;
        EXPECT_EQ(inst.servidor.abandonos(), 0u) << secao;  // not even a connection
    }
}

TEST(AnalyticsJanelas, ServidorCaladoNaoAtrasaAJanelaNemOFim) {
    Instalacao inst(true, "[ENSINO]\nGA_TID=G-TESTE12345\nGA_URL={URL}\n");
    ASSERT_NE(inst.analytics, nullptr);
    Assinaturas a;
    a.janela.show();
    EXPECT_TRUE(a.janela.isVisible());
    ASSERT_TRUE(inst.servidor.esperarPedidos(1, kLimite));
    // The window is up and working while its page view still hangs on the silent server.
    EXPECT_FALSE(inst.analytics->cliente()->aguardarEnvios(0ms));
    a.janela.reject();
    EXPECT_FALSE(a.janela.isVisible());

    const auto inicio = std::chrono::steady_clock::now();
    inst.analytics.reset();  // the program's end
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, analytics::kEsperaConexao);
    EXPECT_EQ(AnalyticsJanelas::doAplicativo(), nullptr);
    EXPECT_TRUE(inst.servidor.esperarAbandonos(1, kLimite));  // the hit let go of its request
}

}  // namespace
}  // namespace ensino::gui
