// The analytics client against a real HTTP server on 127.0.0.1: what a hit carries and in which
// order, what is never sent, the `analytics` keys of VORA.INI, and an end that does not wait on a
// silent server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "analytics/codificacao.h"
#include "analytics/configuracao_analytics.h"
#include "analytics/google_analytics.h"
#include "base/erros.h"
#include "shell/ini.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/servidor_http.h"

namespace ensino::analytics {
namespace {

using namespace std::chrono_literals;
using teste::lerArquivo;
using teste::PedidoHttp;
using teste::ServidorHttp;

constexpr auto kLimite = 20s;  // against a hang, never a measurement

void escreverArquivo(const std::filesystem::path& p, const std::string& texto) {
    std::ofstream(p, std::ios::binary) << texto;
}

TEST(CodificacaoAnalytics, CadaValorViraUtf8CodificadoPorInteiro) {
    for (const auto& [texto, esperado] : std::vector<std::pair<std::string, std::string>>{
             {"São José & Cia", "S%C3%A3o%20Jos%C3%A9%20%26%20Cia"},
             {"S\xE3o Jos\xE9", "S%C3%A3o%20Jos%C3%A9"},  // WIN1252 bytes: converted first
             {"a=b#c+d?e/f%", "a%3Db%23c%2Bd%3Fe%2Ff%25"},
             {"Az-09_.~", "Az-09_.~"},
             {"", ""}})
        EXPECT_EQ(codificarComponente(texto), esperado) << texto;
    EXPECT_EQ(montarConsulta({{"dl", "x&y=z"}, {"ep.a b", "1"}}), "dl=x%26y%3Dz&ep.a%20b=1");

    for (const auto& [texto, esperado] : std::vector<std::pair<std::string, std::string>>{
             {"Contab\r\nX-Injetado: 1", "ContabX-Injetado: 1"},
             {"\"Nome\" d'Oeste", "Nome dOeste"},
             {"1.2.3.4", "1.2.3.4"}})
        EXPECT_EQ(limparCabecalho(texto), esperado) << texto;
}

TEST(ConfiguracaoAnalytics, MedicaoEEnderecoDecidemSeHaAnalytics) {
    struct Caso {
        std::string medicao, endereco, host;
        bool httpTeste;
        bool liga;
        std::string enderecoFinal, hostFinal;
    };
    const std::vector<Caso> casos = {
        {"", "https://coleta.exemplo", "", false, false, "", ""},
        {"   ", "https://coleta.exemplo", "", false, false, "", ""},
        {"G-ABC123", "", "", false, true, "https://www.google-analytics.com",
         "www.google-analytics.com"},
        {" G-ABC123 ", "https://Coleta.Exemplo:8443/base/", "", false, true,
         "https://Coleta.Exemplo:8443/base", "Coleta.Exemplo"},
        {"G-ABC123", "https://coleta.exemplo", "outro\r\n.host", false, true,
         "https://coleta.exemplo", "outro.host"},
        {"G-ABC123", "http://127.0.0.1:8080", "", false, false, "", ""},  // http: tests only
        {"G-ABC123", "http://127.0.0.1:8080", "", true, true, "http://127.0.0.1:8080", "127.0.0.1"},
        {"G-ABC123", "http://[::1]:81", "", true, true, "http://[::1]:81", "[::1]"},
        {"G-ABC123", "http://coleta.exemplo", "", true, false, "", ""},  // not this machine
        {"G-ABC123", "ftp://coleta.exemplo", "", true, false, "", ""},
        {"G-ABC123", "https://eu:senha@coleta.exemplo", "", false, false, "", ""},
        {"G-ABC123", "https://coleta.exemplo/?x=1", "", false, false, "", ""},
        {"G-ABC123", "coleta.exemplo", "", false, false, "", ""},
    };
    for (const auto& c : casos) {
        const auto r = configuracaoAnalytics(c.medicao, c.endereco, c.host, "", c.httpTeste);
        ASSERT_EQ(r.has_value(), c.liga) << c.medicao << " " << c.endereco;
        if (!r) continue;
        EXPECT_EQ(r->medicao, "G-ABC123");
        EXPECT_EQ(r->endereco, c.enderecoFinal);
        EXPECT_EQ(r->host, c.hostFinal);
        EXPECT_EQ(r->aplicacao, kAplicacaoPadrao);
        EXPECT_EQ(r->permiteHttp, c.endereco.starts_with("http://"));
        EXPECT_EQ(r->local, c.hostFinal == "127.0.0.1" || c.hostFinal == "[::1]");
    }

    // The keys of VORA.INI and the test setting of the surroundings.
    teste::PastaTemporaria pasta;
    escreverArquivo(pasta / "VORA.INI",
                    "[VORA]\nano=2024\n[ENSINO]\nGA_TID=G-XYZ\nGA_URL=http://localhost:9/\n"
                    "GA_HOST=coleta.teste\nGA_APLICACAO=Linha Contábil\n");
    auto ler = [&](std::map<std::string, std::string> variaveis) {
        return lerConfiguracaoAnalytics(shell::Configuracao(
            pasta / "VORA.INI", shell::Ambiente(pasta.caminho().string(), std::move(variaveis))));
    };
    EXPECT_FALSE(ler({}));
    const auto r = ler({{kVariavelHttpTeste, "S"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->medicao, "G-XYZ");
    EXPECT_EQ(r->endereco, "http://localhost:9");
    EXPECT_EQ(r->host, "coleta.teste");
    EXPECT_EQ(r->aplicacao, "Linha Contábil");
}

// A client on a fresh VORA.INI, talking to a server of the test, with a clock the test moves.
struct Cenario {
    teste::PastaTemporaria pasta;
    ServidorHttp servidor;
    std::shared_ptr<std::atomic<int64_t>> agora =
        std::make_shared<std::atomic<int64_t>>(1700000000);
    std::unique_ptr<TGoogleAnalytics> cliente;

    explicit Cenario(bool calado = false, std::string login = "ana") : servidor(calado) {
        escreverArquivo(pasta / "VORA.INI", "[VORA]\nano=2024\n");
        auto cfg = configuracaoAnalytics("G-TESTE12345", servidor.endereco(), "coleta.teste",
                                         "Contabilidade", true);
        DadosCriacao d;
        d.arquivoIni = pasta / "VORA.INI";
        d.cidade = "São José & Cia";
        d.estado = "SP";
        d.plataforma = {"Linux", "6.1", 1920, 1080, 24};
        d.relogio = [a = agora] { return a->load(); };
        cliente = std::make_unique<TGoogleAnalytics>(*cfg, std::move(login), std::move(d));
        cliente->AppInfo().AppName = "Contabilidade";
        cliente->AppInfo().AppVersion = "1.0.0.7";
    }

    // Runs one hit and waits until it has been handled, so counters follow the order of hits.
    void rodar(const std::function<void(TGoogleAnalytics&)>& hit) {
        hit(*cliente);
        ASSERT_TRUE(cliente->aguardarEnvios(kLimite));
    }
};

// The names after `_ss`: the hit's own parameters.
std::vector<std::pair<std::string, std::string>> proprios(const PedidoHttp& p) {
    std::vector<std::pair<std::string, std::string>> r;
    bool depois = false;
    for (const auto& par : p.consulta) {
        if (depois) r.push_back(par);
        if (par.first == "_ss") depois = true;
    }
    return r;
}

TEST(ClienteAnalytics, PageViewChegaComTodosOsParametrosNaOrdemEOsCabecalhos) {
    Cenario c;
    c.cliente->AppInfo().AppName = "Contabilidade \"Pública\"\r\nX-Injetado: 1";
    c.rodar([](auto& a) { a.PageView("TFDefineAssina", "Título ã & = # + ?"); });
    ASSERT_TRUE(c.servidor.esperarPedidos(1, kLimite));
    const auto pedidos = c.servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const PedidoHttp& p = pedidos[0];
    EXPECT_EQ(p.metodo, "GET");
    EXPECT_EQ(p.caminho, "/g/collect");

    const std::vector<std::pair<std::string, std::string>> esperados = {
        {"v", "2"},
        {"tid", "G-TESTE12345"},
        {"cid", c.cliente->ClienteID()},
        {"uid", "ana"},
        {"ul", "pt-br"},
        {"sr", "1920x1080"},
        {"uap", "Linux"},
        {"uapv", "6.1"},
        {"an", "Contabilidade \"Pública\"\r\nX-Injetado: 1 1.0.0.7"},
        {"ds", "app"},
        {"geoid", "São José & Cia,SP,Brasil"},
        {"de", "UTF-8"},
        {"sd", "24-bits"},
        {"gtm", "2oeb90"},
        {"uaw", "0"},
        {"_s", "1"},
        {"sid", "1700000000"},
        {"sct", "1"},
        {"seg", "1"},
        {"_ee", "1"},
        {"_ss", "1"},
        {"en", "page_view"},
        {"dl", "TFDefineAssina"},
        {"dt", "Título ã & = # + ?"},
    };
    EXPECT_EQ(p.consulta, esperados);
    EXPECT_TRUE(
        std::regex_match(c.cliente->ClienteID(), std::regex(R"([1-7][0-8]{9}\.1700000000)")))
        << c.cliente->ClienteID();
    EXPECT_NE(p.consultaCrua.find("geoid=S%C3%A3o%20Jos%C3%A9%20%26%20Cia%2CSP%2CBrasil"),
              std::string::npos)
        << p.consultaCrua;

    const std::map<std::string, std::string> cabecalhos = {
        {"authority", "coleta.teste"},
        {"accept", "*/*"},
        {"accept-language", "pt-BR,pt;q=0.9,en-US;q=0.8,en;q=0.7"},
        {"content-length", "0"},
        {"sec-ch-ua", "\"Contabilidade PúblicaX-Injetado: 1\";v=\"1.0.0.7\""},
        {"sec-ch-ua-mobile", "?0"},
        {"sec-ch-ua-platform", "\"Linux\""},  // the system the program runs on
        {"sec-fetch-mode", "no-cors"},
        {"sec-fetch-site", "cross-site"},
    };
    for (const auto& [nome, valor] : cabecalhos) EXPECT_EQ(p.cabecalhos.at(nome), valor) << nome;
    EXPECT_EQ(p.cabecalhos.count("x-injetado"), 0u);
}

TEST(ClienteAnalytics, LoginMasterOuVazioNaoEnviaMasAvancaOContador) {
    // The administrator's login in any case, as the suite compares user codes.
    for (const std::string login : {"MASTER", "", "   ", " MASTER ", "master", "Master"}) {
        Cenario c(false, login);
        c.rodar([](auto& a) { a.PageView("TFDefineAssina", "TFDefineAssina"); });
        EXPECT_EQ(c.cliente->contador(), 1u) << "[" << login << "]";
        c.cliente->UserID("ana");
        c.rodar([](auto& a) { a.PageView("Segunda", "Segunda"); });
        ASSERT_TRUE(c.servidor.esperarPedidos(1, kLimite));
        const auto pedidos = c.servidor.pedidos();
        ASSERT_EQ(pedidos.size(), 1u) << "[" << login << "]";
        EXPECT_EQ(pedidos[0].valor("dl"), "Segunda");
        EXPECT_EQ(pedidos[0].valor("seg"), "2");
    }
}

TEST(ClienteAnalytics, SemMedicaoAChamadaDiretaRecusaENadaPrepara) {
    Cenario c;
    c.cliente->GooglePropertyID("  ");
    try {
        c.cliente->PageView("TFDefineAssina", "TFDefineAssina");
        FAIL() << "sem exceção";
    } catch (const base::ErroUsuario& e) {
        EXPECT_STREQ(e.what(), "Google Property ID \"TID\" não informado!");
    }
    EXPECT_TRUE(c.cliente->aguardarEnvios(kLimite));
    EXPECT_EQ(c.cliente->contador(), 0u);
    EXPECT_TRUE(c.servidor.pedidos().empty());
}

TEST(ClienteAnalytics, HitsSeguidosContamNaMesmaSessaoEMarcamOMesmoSegundo) {
    Cenario c;
    c.rodar([](auto& a) { a.PageView("A", "A"); });
    c.rodar([](auto& a) { a.PageView("B", "B"); });  // same second as A
    *c.agora += 1;
    c.rodar([](auto& a) { a.PageView("C", "C"); });
    c.rodar([](auto& a) { a.EndSession(); });  // resets the time of the last hit
    c.rodar([](auto& a) { a.PageView("D", "D"); });
    ASSERT_TRUE(c.servidor.esperarPedidos(5, kLimite));
    const auto p = c.servidor.pedidos();
    ASSERT_EQ(p.size(), 5u);
    const std::vector<std::tuple<std::string, std::string, std::string>> esperados = {
        {"1", "1", "page_view"},
        {"2", "0", "page_view"},
        {"3", "1", "page_view"},
        {"4", "0", "session_end"},
        {"5", "1", "page_view"}};
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(std::tuple(p[i].valor("seg"), p[i].valor("_ss"), p[i].valor("en")), esperados[i])
            << i;
        EXPECT_EQ(p[i].valor("cid"), p[0].valor("cid"));
        EXPECT_EQ(p[i].valor("sid"), "1700000000");
    }
}

TEST(ClienteAnalytics, CadaTipoDeHitLevaOsSeusParametros) {
    using Pares = std::vector<std::pair<std::string, std::string>>;
    Cenario c;
    ASSERT_TRUE(c.cliente->primeiraAbertura());  // the fresh VORA.INI had no `analytics` keys
    const Pares inicioSessao = {{"en", "session_start"},       {"ep.user_city", "São José & Cia"},
                                {"ep.user_region", "SP"},      {"ep.user_country", "Brasil"},
                                {"ep.app_version", "1.0.0.7"}, {"ep.user_login", "ana"}};
    const std::vector<std::pair<std::function<void(TGoogleAnalytics&)>, std::vector<Pares>>> casos =
        {
            {[](auto& a) { a.FormOpen("TFrm Ação"); },
             {{{"en", "page_view"}, {"dl", "TFrm Ação"}}}},
            {[](auto& a) { a.PageView("Página", ""); }, {{{"en", "page_view"}, {"dl", "Página"}}}},
            {[](auto& a) { a.FirstVisit("p", "t"); },
             {{{"en", "first_visit"}, {"dl", "p"}, {"dt", "t"}}}},
            {[](auto& a) { a.ScreenView("Tela 1"); },
             {{{"en", "screen_view"},
               {"ep.app_name", "Contabilidade"},
               {"ep.screen_name", "Tela 1"}}}},
            {[](auto& a) { a.Exception("Falha & erro", true); },
             {{{"en", "error"}, {"ep.description", "Falha & erro"}, {"ep.fatal", "-1"}}}},
            {[](auto& a) { a.Exception("Aviso", false); },
             {{{"en", "error"}, {"ep.description", "Aviso"}, {"ep.fatal", "0"}}}},
            {[](auto& a) {
                 a.Event("imprimir", {{"quadro", "1"}, {"vazio", ""}});
             },
             {{{"en", "imprimir"}, {"ep.quadro", "1"}}}},
            // First run of the installation: the session start brings a first visit, once.
            {[](auto& a) { a.StartSession("Inicio", "Início"); },
             {inicioSessao, {{"en", "first_visit"}, {"dl", "Inicio"}, {"dt", "Início"}}}},
            {[](auto& a) { a.StartSession("Inicio", "Início"); }, {inicioSessao}},
            {[](auto& a) { a.EndSession(); }, {{{"en", "session_end"}}}},
        };
    size_t total = 0;
    for (size_t i = 0; i < casos.size(); ++i) {
        c.rodar(casos[i].first);
        total += casos[i].second.size();
        ASSERT_TRUE(c.servidor.esperarPedidos(total, kLimite)) << i;
        const auto p = c.servidor.pedidos();
        ASSERT_EQ(p.size(), total) << i;
        // Hits of one call may arrive in either order.
        std::vector<Pares> chegados;
        for (size_t k = total - casos[i].second.size(); k < total; ++k)
            chegados.push_back(proprios(p[k]));
        std::sort(chegados.begin(), chegados.end());
        auto esperados = casos[i].second;
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(chegados, esperados) << i;
    }
    EXPECT_FALSE(c.cliente->primeiraAbertura());
}

TEST(ClienteAnalytics, EnderecoHttpSemAConfiguracaoDeTesteNaoEnvia) {
    // The request layer itself refuses plain http unless the test setting allowed it.
    teste::PastaTemporaria pasta;
    ServidorHttp servidor;
    ConfiguracaoAnalytics cfg{
        "G-TESTE12345", servidor.endereco(), "coleta.teste", "App", false, true};
    TGoogleAnalytics cliente(cfg, "ana", DadosCriacao{pasta / "VORA.INI", "", "", {}});
    cliente.PageView("TFDefineAssina", "TFDefineAssina");
    ASSERT_TRUE(cliente.aguardarEnvios(kLimite));
    EXPECT_EQ(cliente.contador(), 1u);
    EXPECT_TRUE(servidor.pedidos().empty());
    EXPECT_EQ(servidor.abandonos(), 0u);  // not even a connection
}

TEST(ClienteAnalytics, CertificadoSemConfiancaNaoRecebeNada) {
    // An HTTPS server on 127.0.0.1 with a self-signed certificate (openssl s_server prints what
    // a client sends it): verification refuses it, so the hit never reaches it.
    const std::string openssl = "/usr/bin/openssl";
    teste::PastaTemporaria pasta;
    const auto gerado = teste::executar(
        {openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", (pasta / "k.pem").string(), "-out", (pasta / "c.pem").string(),
         "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_EQ(gerado.status, 0) << gerado.err;
    int porta = 0;
    {
        ServidorHttp livre;  // a free port on loopback, given back at once
        porta = livre.porta();
    }
    const std::string endereco = "127.0.0.1:" + std::to_string(porta);
    teste::Processo servidor({openssl, "s_server", "-accept", endereco, "-cert",
                              (pasta / "c.pem").string(), "-key", (pasta / "k.pem").string()},
                             {}, true);
    auto espera = [](const std::function<bool()>& pronto) {
        for (int i = 0; i < 1000 && !pronto(); ++i) std::this_thread::sleep_for(20ms);
        return pronto();
    };
    ASSERT_TRUE(espera([&] {
        return servidor.saidaAteAgora().find("ACCEPT") != std::string::npos;
    })) << servidor.errosAteAgora();

    const auto cfg = configuracaoAnalytics("G-TESTE12345", "https://" + endereco, "", "App", false);
    ASSERT_TRUE(cfg);
    TGoogleAnalytics cliente(*cfg, "ana", DadosCriacao{pasta / "VORA.INI", "", "", {}});
    cliente.PageView("TFDefineAssina", "TFDefineAssina");
    ASSERT_TRUE(cliente.aguardarEnvios(kLimite));
    // The handshake took place and our side refused the certificate.
    EXPECT_TRUE(espera([&] {
        return servidor.errosAteAgora().find("unknown ca") != std::string::npos;
    })) << servidor.errosAteAgora();
    EXPECT_EQ(servidor.saidaAteAgora().find("GET "), std::string::npos) << servidor.saidaAteAgora();
}

TEST(ClienteAnalytics, ServidorQueNaoRespondeNaoSeguraOFimAlemDaGraca) {
    Cenario c(true);
    c.cliente->PageView("TFDefineAssina", "TFDefineAssina");  // returns at once
    ASSERT_TRUE(c.servidor.esperarPedidos(1, kLimite));
    EXPECT_FALSE(c.cliente->aguardarEnvios(0ms));  // the request hangs on the silent server

    const auto inicio = std::chrono::steady_clock::now();
    c.cliente.reset();
    // Loosely: well under the request's own timeouts, so the end did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, kEsperaConexao);
    // The hit let go of its connection: no thread lives on with the request.
    EXPECT_TRUE(c.servidor.esperarAbandonos(1, kLimite));
}

TEST(VoraIniAnalytics, PrimeiraExecucaoGravaAsChavesEASeguinteAsLeSemMudar) {
    teste::PastaTemporaria pasta;
    const auto ini = pasta / "VORA.INI";
    const std::string original =
        "[VORA]\r\nano=2024\r\n; linha do suite\r\n[CORTIVO]\r\nQUADRO2=S\r\n";
    escreverArquivo(ini, original);
    const ConfiguracaoAnalytics cfg{"G-T", "https://coleta.exemplo", "coleta.exemplo", "App", false,
                                    false};
    {
        TGoogleAnalytics a(cfg, "ana", DadosCriacao{ini, "São José & Cia", "SP", {}});
        EXPECT_TRUE(a.primeiraAbertura());
        EXPECT_EQ(std::tuple(a.cidade(), a.regiao(), a.pais()),
                  std::tuple("São José & Cia", "SP", "Brasil"));
    }
    const std::string gravado = lerArquivo(ini);
    // Every line of the file is still there, in its place (the writer may add blank lines).
    std::string semVazias = gravado;
    for (size_t p; (p = semVazias.find("\r\n\r\n")) != std::string::npos;) semVazias.erase(p, 2);
    EXPECT_TRUE(semVazias.starts_with(original)) << gravado;
    shell::ArquivoIni lido(ini);
    for (const auto& [chave, valor] :
         std::vector<std::pair<std::string, std::string>>{{"cidade", "São José & Cia"},
                                                          {"estado", "SP"},
                                                          {"pais", "Brasil"},
                                                          {"first_open", "N"}})
        EXPECT_EQ(lido.ler("analytics", chave), valor) << chave;

    TGoogleAnalytics b(cfg, "ana", DadosCriacao{ini, "Outra Cidade", "RJ", {}});
    EXPECT_FALSE(b.primeiraAbertura());
    EXPECT_EQ(std::tuple(b.cidade(), b.regiao(), b.pais()),
              std::tuple("São José & Cia", "SP", "Brasil"));
    EXPECT_EQ(lerArquivo(ini), gravado);
}

// The platform header names the system, as a browser would ("Windows", "Linux", "macOS").
TEST(PlataformaAnalytics, CabecalhoDizOSistemaEmQueOProgramaRoda) {
    for (const auto& [sistema, cabecalho] :
         std::vector<std::pair<std::string, std::string>>{{"Windows", "Windows"},
                                                          {"Linux", "Linux"},
                                                          {"Darwin", "macOS"},
                                                          {"FreeBSD", "Unknown"},
                                                          {"", "Unknown"}})
        EXPECT_EQ(plataformaDoCabecalho(sistema), cabecalho) << sistema;
#ifdef __linux__
    EXPECT_EQ(plataformaDoCabecalho(plataformaDoSistema().nome), "Linux");
#endif
}

// A login that sends nothing leaves nothing behind either: VORA.INI is not touched.
TEST(VoraIniAnalytics, LoginSemMedicaoNaoGravaNada) {
    const ConfiguracaoAnalytics cfg{"G-T", "https://coleta.exemplo", "coleta.exemplo", "App", false,
                                    false};
    for (const std::string login : {"MASTER", "master", ""}) {
        teste::PastaTemporaria pasta;
        const std::string original = "[VORA]\r\nano=2024\r\n";
        escreverArquivo(pasta / "VORA.INI", original);
        TGoogleAnalytics a(cfg, login, DadosCriacao{pasta / "VORA.INI", "Cidade", "SP", {}});
        EXPECT_EQ(lerArquivo(pasta / "VORA.INI"), original) << "[" << login << "]";
    }
}

TEST(VoraIniAnalytics, ChavesExistentesSaoLidasComoEstao) {
    const ConfiguracaoAnalytics cfg{"G-T", "https://coleta.exemplo", "coleta.exemplo", "App", false,
                                    false};
    struct Caso {
        std::string arquivo;
        std::string cidade, regiao, pais;
        bool primeira;
    };
    for (const auto& caso : std::vector<Caso>{
             // WIN1252 file, the suite's own encoding; first_open "S" still counts.
             {"[analytics]\r\ncidade=S\xE3o Paulo\r\nestado=SP\r\npais=Brasil\r\nfirst_open=S\r\n",
              "São Paulo", "SP", "Brasil", true},
             // Keys present but empty stay empty; another first_open value is not a first open.
             {"[ANALYTICS]\ncidade=\nestado=\npais=\nfirst_open=X\n", "", "", "", false}}) {
        teste::PastaTemporaria pasta;
        escreverArquivo(pasta / "VORA.INI", caso.arquivo);
        TGoogleAnalytics a(cfg, "ana", DadosCriacao{pasta / "VORA.INI", "Outra", "RJ", {}});
        EXPECT_EQ(std::tuple(a.cidade(), a.regiao(), a.pais(), a.primeiraAbertura()),
                  std::tuple(caso.cidade, caso.regiao, caso.pais, caso.primeira));
        EXPECT_EQ(lerArquivo(pasta / "VORA.INI"), caso.arquivo);
    }
}

}  // namespace
}  // namespace ensino::analytics
