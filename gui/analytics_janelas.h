// The usage analytics of the running program: one client for the whole run, made when the first
// window of the form base is shown, fed by the window hook (`formularioMostrado`). It lives as a
// child of the application, where the hook finds it; without it (no measurement id configured)
// nothing is created, sent or written.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "analytics/configuracao_analytics.h"
#include "analytics/google_analytics.h"
#include "shell/dados.h"

namespace ensino::gui {

class AnalyticsJanelas : public QObject {
    Q_OBJECT
  public:
    // What the client is made from, read when it is made (first page view).
    struct Fontes {
        std::filesystem::path arquivoIni;     // VORA.INI
        std::function<std::string()> login;   // user id; may throw
        std::function<std::string()> cidade;  // client record `CIDADE`
        std::function<std::string()> estado;  // client record `Estado`
        std::function<int64_t()> relogio = analytics::segundosUnixLocais;
    };

    AnalyticsJanelas(analytics::ConfiguracaoAnalytics configuracao, Fontes fontes);
    // The client's end: the grace for hits in flight.
    ~AnalyticsJanelas() override;

    // The instance the hook uses; nullptr when analytics is off.
    static AnalyticsJanelas* doAplicativo();

    // True for the classes that send no page view (compared case-sensitively).
    static bool excluida(const std::string& classe);

    // `GetGoogleAnalytics`: the client (made on the first call, with the login of that moment),
    // with the application label, the program's version and the current login set.
    analytics::TGoogleAnalytics& GetGoogleAnalytics();

    // The hook's work for a window whose class name (without namespace) is `classe`.
    void mostrado(const std::string& classe);

    // nullptr until the first page view.
    analytics::TGoogleAnalytics* cliente() const { return cliente_.get(); }

  private:
    analytics::ConfiguracaoAnalytics configuracao_;
    Fontes fontes_;
    std::unique_ptr<analytics::TGoogleAnalytics> cliente_;
};

// The analytics of the program when the installation configured it (settings of VORA.INI, see
// analytics/configuracao_analytics.h); nullptr, and nothing else done, when it is off. Keep the
// result alive for the run and end it before the shared data it reads.
std::unique_ptr<AnalyticsJanelas> instalarAnalytics(const shell::Configuracao& configuracao,
                                                    AnalyticsJanelas::Fontes fontes);
// The sources of the running program: its VORA.INI, session login and client record.
AnalyticsJanelas::Fontes fontesDoPrograma(shell::DadosCompartilhados& dm);

}  // namespace ensino::gui
