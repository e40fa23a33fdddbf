// The installation's analytics settings, in section `ENSINO` of VORA.INI beside the catalogue's
// link address. Without a measurement id analytics is off: no client, no hit, nothing written.
#pragma once

#include <optional>
#include <string>

#include "shell/configuracao.h"

namespace ensino::analytics {

inline constexpr const char* kSecaoConfiguracao = "ENSINO";
inline constexpr const char* kChaveMedicao = "GA_TID";          // measurement id; empty: off
inline constexpr const char* kChaveEndereco = "GA_URL";         // collection base address
inline constexpr const char* kChaveHost = "GA_HOST";            // host named in `authority`
inline constexpr const char* kChaveAplicacao = "GA_APLICACAO";  // application label
inline constexpr const char* kEnderecoPadrao = "https://www.google-analytics.com";
inline constexpr const char* kAplicacaoPadrao = "VORA Contabilidade Pública";
// Tests only: "S" lets the base address be plain http:// on this machine (127.0.0.1, ::1,
// localhost). Never an http:// address elsewhere: hits carry the user's login.
inline constexpr const char* kVariavelHttpTeste = "ENSINO_ANALYTICS_HTTP_TESTE";

struct ConfiguracaoAnalytics {
    std::string medicao;   // measurement id (`tid`)
    std::string endereco;  // base address, no trailing "/"; hits go to endereco + "/g/collect"
    std::string host;      // `authority` header
    std::string aplicacao;
    bool permiteHttp = false;  // the test setting was on and the address is http:// on loopback
    bool local = false;        // the address is this machine's (needs no network)
};

// The settings, or nullopt when analytics is off: no measurement id, or a base address that is
// not https:// (http:// only with the test setting, on loopback) or is not a plain address.
std::optional<ConfiguracaoAnalytics> lerConfiguracaoAnalytics(const shell::Configuracao& cfg);

// The same rule on given values; `httpTeste`: the test setting is on.
std::optional<ConfiguracaoAnalytics> configuracaoAnalytics(std::string medicao,
                                                           std::string endereco, std::string host,
                                                           std::string aplicacao, bool httpTeste);

}  // namespace ensino::analytics
