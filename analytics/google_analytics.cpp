/*
 * Builds usage hits and hands them to background threads. Each hit method goes through enviar,
 * which copies the client's current fields into a Hit; on the sending thread, preparar numbers it,
 * drops it for a login that is not reported, and otherwise turns it into a URL and headers. The
 * constructor makes the ids and loads the place names and first-open mark used later. The time of
 * the last hit links one hit to the next, and ending a session resets it.
 */
#include "analytics/google_analytics.h"

#include <cctype>
#include <ctime>
#include <mutex>
#include <random>
#include <utility>

#ifndef _WIN32
#include <sys/utsname.h>
#endif

#include "base/erros.h"
#include "base/texto.h"
#include "shell/ini.h"

namespace ensino::analytics {

namespace {

// Everything one hit sends, copied when the hit is made: the thread reads nothing else but the
// shared counter.
struct Hit {
    std::string tid, cid, uid, sr, uap, uapv, an, geoid, sd, sid;
    int64_t anterior = 0;  // time of the previous hit
    // Called on the sending thread as well as by the client, so a supplied clock must bear
    // concurrent calls.
    std::function<int64_t()> relogio;
    std::string en;
    Parametros proprios;
    Parametros eventos;  // sent as "ep." + name
    std::string url;
    std::string host;
    std::string appName;
    std::string appVersion;
    bool permiteHttp = false;
    bool local = false;
};

// An empty value leaves the parameter out altogether; "0" is text and stays.
void definir(Parametros& p, std::string nome, std::string valor) {
    if (!valor.empty()) p.emplace_back(std::move(nome), std::move(valor));
}

std::optional<Requisicao> preparar(const Hit& h, std::atomic<uint64_t>& contador) {
    // The increment is atomic, so no two hits of a client share a number, but numbers follow the
    // order in which threads arrive here, not the order of the calls.
    const uint64_t seg = ++contador;  // also for hits that are not sent
    Parametros p;
    definir(p, "v", "2");
    definir(p, "tid", h.tid);
    definir(p, "cid", h.cid);
    definir(p, "uid", h.uid);
    definir(p, "ul", "pt-br");
    definir(p, "sr", h.sr);
    definir(p, "uap", h.uap);
    definir(p, "uapv", h.uapv);
    definir(p, "an", h.an);
    definir(p, "ds", "app");
    definir(p, "geoid", h.geoid);
    definir(p, "de", "UTF-8");
    definir(p, "sd", h.sd);
    definir(p, "gtm", "2oeb90");
    definir(p, "uaw", "0");
    definir(p, "_s", "1");
    definir(p, "sid", h.sid);
    definir(p, "sct", "1");
    definir(p, "seg", std::to_string(seg));
    definir(p, "_ee", "1");
    // The clock is read here, at sending, in whole seconds: with a previous hit at 1700000000, a
    // reading of 1700000000 gives "0" and 1700000001 gives "1". A previous time of 0, before the
    // first hit or after EndSession, gives "1".
    definir(p, "_ss", h.relogio() > h.anterior ? "1" : "0");
    definir(p, "en", h.en);
    for (const auto& [nome, valor] : h.proprios) definir(p, nome, valor);

    if (loginSemMedicao(h.uid)) return std::nullopt;
    for (const auto& [nome, valor] : h.eventos) definir(p, "ep." + nome, valor);

    Requisicao r;
    r.url = h.url + "?" + montarConsulta(p);
    r.permiteHttp = h.permiteHttp;
    r.local = h.local;
    // The application's name and version could break the quoting, hence limparCabecalho;
    // plataformaDoCabecalho returns one of four fixed words and needs none.
    r.cabecalhos = {
        "authority: " + limparCabecalho(h.host),
        "accept: */*",
        "accept-language: pt-BR,pt;q=0.9,en-US;q=0.8,en;q=0.7",
        "content-length: 0",
        "sec-ch-ua: \"" + limparCabecalho(h.appName) + "\";v=\"" + limparCabecalho(h.appVersion) +
            "\"",
        "sec-ch-ua-mobile: ?0",
        "sec-ch-ua-platform: \"" + plataformaDoCabecalho(h.uap) + "\"",
        "sec-fetch-mode: no-cors",
        "sec-fetch-site: cross-site",
    };
    return r;
}

// Ten digits, the first from 1-7 and the others from 0-8, from a generator seeded once from the
// clock.
std::string digitosCliente() {
    static std::mutex m;
    static std::mt19937 gerador(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    // The generator is shared by the whole process and changes with each draw, so draws are
    // serialised.
    std::lock_guard trava(m);
    std::string r(1, static_cast<char>('1' + std::uniform_int_distribution<int>(0, 6)(gerador)));
    std::uniform_int_distribution<int> resto(0, 8);
    for (int i = 0; i < 9; ++i) r += static_cast<char>('0' + resto(gerador));
    return r;
}

}  // namespace

// At 09:00 in a UTC-3 zone the result is 10800 below the real Unix time, so it must not be
// compared with true Unix times.
int64_t segundosUnixLocais() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &agora);
    return static_cast<int64_t>(_mkgmtime(&local));
#else
    localtime_r(&agora, &local);
    return static_cast<int64_t>(timegm(&local));
#endif
}

bool loginSemMedicao(std::string_view login) {
    std::string u = base::aparado(login);
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u.empty() || u == "MASTER";
}

std::string plataformaDoCabecalho(std::string_view nomeSistema) {
    if (nomeSistema == "Windows" || nomeSistema == "Linux") return std::string(nomeSistema);
    if (nomeSistema == "Darwin") return "macOS";
    return "Unknown";
}

Plataforma plataformaDoSistema() {
    Plataforma p;
#ifdef _WIN32
    p.nome = "Windows";
#else
    utsname u{};
    // If uname fails, both texts stay empty: a hit then carries no uap or uapv, and the platform
    // header says "Unknown".
    if (uname(&u) == 0) {
        p.nome = u.sysname;
        // The release's leading number ("6.1.0" of "6.1.0-18-amd64").
        const std::string versao = u.release;
        p.versao = versao.substr(0, versao.find_first_not_of("0123456789."));
    }
#endif
    return p;
}

TGoogleAnalytics::TGoogleAnalytics(const ConfiguracaoAnalytics& configuracao, std::string userId,
                                   DadosCriacao dados)
    : tid_(configuracao.medicao),
      uid_(std::move(userId)),
      plataforma_(std::move(dados.plataforma)),
      url_(configuracao.endereco + "/g/collect"),
      host_(configuracao.host),
      permiteHttp_(configuracao.permiteHttp),
      local_(configuracao.local),
      relogio_(dados.relogio ? std::move(dados.relogio) : segundosUnixLocais) {
    // One reading serves both ids: at 1700000000 the session id is 1700000000 and the client id
    // something like 3052817460.1700000000.
    const int64_t agora = relogio_();
    cid_ = digitosCliente() + "." + std::to_string(agora);
    sid_ = agora;

    // The `analytics` keys: a missing one is written (keeping the file's other lines), unless
    // the login is one that is never reported; a read error leaves the value empty and counts
    // as a first open.
    const bool grava = !loginSemMedicao(uid_);
    primeiraAbertura_ = true;
    try {
        shell::ArquivoIni ini(dados.arquivoIni);
        auto chave = [&](const char* nome, const std::string& padrao) -> std::string {
            try {
                if (ini.tem(kSecaoAnalytics, nome)) return ini.ler(kSecaoAnalytics, nome);
                if (!grava) return padrao;
                try {
                    ini.gravar(kSecaoAnalytics, nome, padrao);
                } catch (...) {
                    // A file that cannot be written: the value still holds for this run.
                }
                return padrao;
            } catch (...) {
                return {};
            }
        };
        cidade_ = chave("cidade", comoUtf8(dados.cidade));
        regiao_ = chave("estado", comoUtf8(dados.estado));
        pais_ = chave("pais", "Brasil");
        // Must be asked before chave, which may write the key as "N" and make it look as if it had
        // been there. A first run thus gives true, the next reads "N" and gives false, and "S" in
        // the file gives true again.
        const bool tinha = ini.tem(kSecaoAnalytics, "first_open");
        const std::string primeira = chave("first_open", "N");
        primeiraAbertura_ = !tinha || primeira == "S";
    } catch (...) {
    }
}

TGoogleAnalytics::~TGoogleAnalytics() = default;

TGoogleAnalytics& TGoogleAnalytics::GooglePropertyID(std::string v) {
    tid_ = std::move(v);
    return *this;
}
TGoogleAnalytics& TGoogleAnalytics::ClienteID(std::string v) {
    cid_ = std::move(v);
    return *this;
}
TGoogleAnalytics& TGoogleAnalytics::UserID(std::string v) {
    uid_ = std::move(v);
    return *this;
}
TGoogleAnalytics& TGoogleAnalytics::URL(std::string v) {
    // Used whole, up to the "?", so it needs its own path and no query; the authority header and
    // the http permission stay as set at creation.
    url_ = std::move(v);
    return *this;
}

std::string TGoogleAnalytics::ScreenResolution() const {
    return std::to_string(plataforma_.largura) + "x" + std::to_string(plataforma_.altura);
}

void TGoogleAnalytics::enviar(std::string en, Parametros proprios, Parametros eventos) {
    // Checked before anything changes: a refused hit is not counted and does not move ultimoHit_.
    if (base::aparado(tid_).empty()) throw base::ErroUsuario(kSemMedicao);
    Hit h;
    h.tid = tid_;
    h.cid = cid_;
    h.uid = uid_;
    h.sr = ScreenResolution();
    h.uap = plataforma_.nome;
    h.uapv = plataforma_.versao;
    h.an = app_.AppName + " " + app_.AppVersion;
    h.geoid = cidade_ + "," + regiao_ + "," + pais_;
    h.sd = std::to_string(plataforma_.bitsCor) + "-bits";
    h.sid = std::to_string(sid_);
    h.anterior = ultimoHit_;
    h.relogio = relogio_;
    h.en = std::move(en);
    h.proprios = std::move(proprios);
    h.eventos = std::move(eventos);
    h.url = url_;
    h.host = host_;
    h.appName = app_.AppName;
    h.appVersion = app_.AppVersion;
    h.permiteHttp = permiteHttp_;
    h.local = local_;
    // The thread gets its own Hit and nothing of this object, so later setters do not alter a hit
    // already made.
    envios_.disparar(
        [h = std::move(h)](std::atomic<uint64_t>& contador) { return preparar(h, contador); });
    // Comes after the copy above, which needs the time of the hit before this one.
    ultimoHit_ = relogio_();
}

TGoogleAnalytics& TGoogleAnalytics::PageView(const std::string& page, const std::string& title) {
    enviar("page_view", {{"dl", page}, {"dt", title}}, {});
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::FormOpen(const std::string& formName) {
    enviar("page_view", {{"dl", formName}}, {});
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::FirstVisit(const std::string& page, const std::string& title) {
    enviar("first_visit", {{"dl", page}, {"dt", title}}, {});
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::ScreenView(const std::string& screenName) {
    // As event parameters these leave as "ep.app_name" and "ep.screen_name"; the second argument
    // would send them unprefixed.
    enviar("screen_view", {}, {{"app_name", app_.AppName}, {"screen_name", screenName}});
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::Exception(const std::string& description, bool isFatal) {
    enviar("error", {}, {{"description", description}, {"fatal", isFatal ? "-1" : "0"}});
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::Event(const std::string& action, const Parametros& parametros) {
    enviar(action, {}, parametros);
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::StartSession(const std::string& page,
                                                 const std::string& title) {
    enviar("session_start", {},
           {{"user_city", cidade_},
            {"user_region", regiao_},
            {"user_country", pais_},
            {"app_version", app_.AppVersion},
            {"user_login", uid_}});
    if (primeiraAbertura_) {
        // The mark is cleared after the hit, so if FirstVisit throws, a later StartSession tries
        // again.
        FirstVisit(page, title);
        primeiraAbertura_ = false;
    }
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::EndSession() {
    enviar("session_end", {}, {});
    // Must follow enviar, which sets this time itself. The session id is not renewed, so later
    // hits carry the same sid.
    ultimoHit_ = 0;
    return *this;
}

}  // namespace ensino::analytics
