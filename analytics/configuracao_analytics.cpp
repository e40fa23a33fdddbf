/*
 * Decides whether analytics is on and with which address, host and label. The reader takes raw
 * values from the settings file and the environment and passes them to the rule function, which
 * fills in defaults, checks the scheme and then the host, and gives nullopt at the first check
 * that fails. Nothing is kept between calls.
 */
#include "analytics/configuracao_analytics.h"

#include <algorithm>
#include <cctype>

#include "analytics/codificacao.h"
#include "base/texto.h"

namespace ensino::analytics {

namespace {

std::string minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The host of "scheme://host[:port][/path]" ("[::1]" keeps its brackets); empty when the address
// has characters that do not belong in a base address.
std::string hostDe(const std::string& endereco, size_t inicio) {
    for (unsigned char c : endereco)
        if (c <= ' ' || c == '?' || c == '#' || c == '"' || c == '\'' || c == '\\' || c >= 0x7F)
            return {};
    const std::string resto = endereco.substr(inicio);
    if (resto.find('@') != std::string::npos) return {};  // no credentials in the address
    // Brackets come before the colon search, which would stop inside the IPv6 address:
    // "[::1]:8080/x" gives "[::1]", and a missing "]" gives an empty host, which the caller
    // refuses.
    if (!resto.empty() && resto.front() == '[') {
        const auto fecha = resto.find(']');
        return fecha == std::string::npos ? std::string() : resto.substr(0, fecha + 1);
    }
    return resto.substr(0, resto.find_first_of(":/"));
}

bool loopback(const std::string& host) {
    const std::string h = minusculas(host);
    return h == "127.0.0.1" || h == "localhost" || h == "[::1]";
}

}  // namespace

std::optional<ConfiguracaoAnalytics> configuracaoAnalytics(std::string medicao,
                                                           std::string endereco, std::string host,
                                                           std::string aplicacao, bool httpTeste) {
    medicao = base::aparado(medicao);
    if (medicao.empty()) return std::nullopt;
    endereco = base::aparado(endereco);
    if (endereco.empty()) endereco = kEnderecoPadrao;
    while (!endereco.empty() && endereco.back() == '/') endereco.pop_back();

    const std::string esquema = minusculas(endereco.substr(0, endereco.find("://") + 3));
    bool http = false;
    std::string hostEndereco;
    if (esquema == "https://") {
        hostEndereco = hostDe(endereco, esquema.size());
    } else if (esquema == "http://" && httpTeste) {
        hostEndereco = hostDe(endereco, esquema.size());
        // The host is compared whole, so "localhost.exemplo" is refused although it begins like a
        // local name.
        if (!loopback(hostEndereco)) return std::nullopt;
        http = true;
    } else {
        return std::nullopt;
    }
    if (hostEndereco.empty()) return std::nullopt;

    host = limparCabecalho(base::aparado(host));
    if (host.empty()) host = hostEndereco;
    aplicacao = base::aparado(aplicacao);
    if (aplicacao.empty()) aplicacao = kAplicacaoPadrao;
    return ConfiguracaoAnalytics{medicao, endereco, host, aplicacao, http, loopback(hostEndereco)};
}

std::optional<ConfiguracaoAnalytics> lerConfiguracaoAnalytics(const shell::Configuracao& cfg) {
    const shell::ArquivoIni ini = cfg.ini();
    return configuracaoAnalytics(
        ini.ler(kSecaoConfiguracao, kChaveMedicao), ini.ler(kSecaoConfiguracao, kChaveEndereco),
        ini.ler(kSecaoConfiguracao, kChaveHost), ini.ler(kSecaoConfiguracao, kChaveAplicacao),
        base::aparado(cfg.ambiente().variavel(kVariavelHttpTeste)) == "S");
}

}  // namespace ensino::analytics
