// The usage-analytics client: page views (and the other hit kinds of the collection format) sent
// to a Google Analytics 4 property as HTTP GET requests, each on a thread of its own, fire and
// forget. Setters and hits return the client, so calls chain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "analytics/codificacao.h"
#include "analytics/configuracao_analytics.h"
#include "analytics/envio.h"

namespace ensino::analytics {

// Facts about the workstation sent with every hit.
struct Plataforma {
    std::string nome;    // `uap`
    std::string versao;  // `uapv`: the system's build number as decimal text
    int largura = 0;     // screen, pixels
    int altura = 0;
    int bitsCor = 0;  // bits per pixel of the desktop
};

// Name and build of the running system (screen left at zero: the windows know it).
Plataforma plataformaDoSistema();

// A login that is never reported: empty, or the suite's administrator "MASTER" in any case (as
// user codes compare). Its hits are counted but not sent, and nothing is written for it.
bool loginSemMedicao(std::string_view login);

// The `sec-ch-ua-platform` value for a system name (`uap`), as browsers say it: "Windows",
// "Linux", "macOS"; "Unknown" for any other.
std::string plataformaDoCabecalho(std::string_view nomeSistema);

// Unix seconds of the local wall clock read as if it were UTC.
int64_t segundosUnixLocais();

// Application data; only name and version go into hits.
struct TGoogleAppInfo {
    std::string AppName;
    std::string AppVersion;
    std::string AppID;
    std::string AppInstalerID;
    std::string AppLicense;
    std::string AppEdition;
};

// What the creation reads besides the settings.
struct DadosCriacao {
    std::filesystem::path arquivoIni;  // VORA.INI: section `analytics`
    std::string cidade;                // client record `CIDADE`, written when missing
    std::string estado;                // client record `Estado`, written when missing
    Plataforma plataforma;
    // Unix seconds now (local wall clock as UTC); tests fix it.
    std::function<int64_t()> relogio = segundosUnixLocais;
};

inline constexpr const char* kSecaoAnalytics = "analytics";
inline constexpr const char* kSemMedicao = "Google Property ID \"TID\" não informado!";

class TGoogleAnalytics {
  public:
    // Reads (and writes when missing, unless `userId` is a login never reported) the
    // `analytics` keys of VORA.INI, makes the client and session ids. Never fails:
    // configuration-file errors leave city, region or country empty.
    TGoogleAnalytics(const ConfiguracaoAnalytics& configuracao, std::string userId,
                     DadosCriacao dados);
    // Gives hits in flight the grace to finish, then abandons them.
    ~TGoogleAnalytics();
    TGoogleAnalytics(const TGoogleAnalytics&) = delete;
    TGoogleAnalytics& operator=(const TGoogleAnalytics&) = delete;

    const std::string& GooglePropertyID() const { return tid_; }
    TGoogleAnalytics& GooglePropertyID(std::string v);
    const std::string& ClienteID() const { return cid_; }
    TGoogleAnalytics& ClienteID(std::string v);
    const std::string& UserID() const { return uid_; }
    TGoogleAnalytics& UserID(std::string v);
    const std::string& SystemPlatform() const { return plataforma_.nome; }
    std::string ScreenResolution() const;
    const std::string& URL() const { return url_; }
    TGoogleAnalytics& URL(std::string v);
    TGoogleAppInfo& AppInfo() { return app_; }

    // Hits. Each throws base::ErroUsuario with kSemMedicao when the measurement id is
    // blank; otherwise it returns at once, whatever becomes of the request.
    TGoogleAnalytics& PageView(const std::string& page, const std::string& title);
    TGoogleAnalytics& FormOpen(const std::string& formName);
    TGoogleAnalytics& FirstVisit(const std::string& page, const std::string& title);
    TGoogleAnalytics& ScreenView(const std::string& screenName);
    TGoogleAnalytics& Exception(const std::string& description, bool isFatal);
    TGoogleAnalytics& Event(const std::string& action, const Parametros& parametros);
    // A session start; on the installation's first run also a first visit.
    TGoogleAnalytics& StartSession(const std::string& page, const std::string& title);
    TGoogleAnalytics& EndSession();

    // Read at creation.
    const std::string& cidade() const { return cidade_; }
    const std::string& regiao() const { return regiao_; }
    const std::string& pais() const { return pais_; }
    bool primeiraAbertura() const { return primeiraAbertura_; }
    int64_t sessao() const { return sid_; }

    // Hits prepared so far (also those not sent).
    uint64_t contador() const { return envios_.contador(); }
    // True when no hit is in flight, waiting at most `limite`.
    bool aguardarEnvios(std::chrono::milliseconds limite) { return envios_.aguardar(limite); }

  private:
    void enviar(std::string en, Parametros proprios, Parametros eventos);

    std::string tid_;
    std::string cid_;
    std::string uid_;
    int64_t sid_ = 0;
    Plataforma plataforma_;
    std::string cidade_;
    std::string regiao_;
    std::string pais_;
    bool primeiraAbertura_ = false;
    int64_t ultimoHit_ = 0;
    std::string url_;
    std::string host_;
    bool permiteHttp_ = false;
    bool local_ = false;
    TGoogleAppInfo app_;
    std::function<int64_t()> relogio_;
    Envios envios_;  // last: its end waits while the rest still stands
};

}  // namespace ensino::analytics
