/*
 * Turns the showing of a window into a page view. `instalarAnalytics` builds the
 * `AnalyticsJanelas` object only when the configuration can be read and is present; its
 * constructor hangs it under the application, so the application must exist first. From then on
 * `formularioMostrado` looks it up there, reduces the Qt class name to its last part and hands it
 * to `mostrado`, which drops the excluded classes and sends the rest through the client that
 * `GetGoogleAnalytics` creates once and refreshes on each call.
 */
#include "gui/analytics_janelas.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <string_view>

#include "gui/formulario.h"

namespace ensino::gui {

namespace {

// Utility windows of the suite (wait, loading, connecting, background, password, directory,
// module update, company search, entity selection), the default form class and the main windows
// of the suite's other modules: their showing is not a use worth reporting.
constexpr std::array<std::string_view, 23> kExcluidas = {
    "TfrmAguardeVista",
    "TfrmAguarde",
    "TfrmCarregando",
    "TfrmConectando",
    "TfrmFundo",
    "TfrmSenha",
    "TfrmTrocaSenha",
    "TfrmDiretorio",
    "TfrmSelecionaDiretorio",
    "TfrmAtualizaModulo",
    "TfrmAtualizacao",
    "TfrmPesquisaEmpresa",
    "TfrmSelecionaEntidade",
    "TfrmSplash",
    "TForm1",
    "TFrmPrincipal",
    "TFrmPrincipalContabil",
    "TFrmPrincipalTesouraria",
    "TFrmPrincipalCompras",
    "TFrmPrincipalPessoal",
    "TFrmPrincipalPatrimonio",
    "TFrmPrincipalAlmoxarifado",
    "TFrmPrincipalTributos",
};

// A source that was not set and one that throws both give empty text, so a failing client record
// or session does not stop the client from being made.
template <class F>
std::string ouVazio(const F& fonte) {
    try {
        return fonte ? fonte() : std::string();
    } catch (...) {
        return {};
    }
}

}  // namespace

// The application as parent is what lets `doAplicativo` find the object. The caller also owns it
// through a unique_ptr, so it must be released before the application is destroyed; otherwise both
// would delete it.
AnalyticsJanelas::AnalyticsJanelas(analytics::ConfiguracaoAnalytics configuracao, Fontes fontes)
    : QObject(QCoreApplication::instance()),
      configuracao_(std::move(configuracao)),
      fontes_(std::move(fontes)) {}

AnalyticsJanelas::~AnalyticsJanelas() = default;

AnalyticsJanelas* AnalyticsJanelas::doAplicativo() {
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->findChild<AnalyticsJanelas*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The match is on the whole bare name: "TfrmAguardeVista" is excluded, while
// "ensino::gui::TfrmAguardeVista" would not be, so callers strip the namespace first.
bool AnalyticsJanelas::excluida(const std::string& classe) {
    for (std::string_view nome : kExcluidas)
        if (nome == classe) return true;
    return false;
}

// City, state and screen are read once, when the client is made; a later change of the client
// record does not reach it.
analytics::TGoogleAnalytics& AnalyticsJanelas::GetGoogleAnalytics() {
    if (!cliente_) {
        analytics::DadosCriacao dados;
        dados.arquivoIni = fontes_.arquivoIni;
        dados.cidade = ouVazio(fontes_.cidade);
        dados.estado = ouVazio(fontes_.estado);
        dados.plataforma = analytics::plataformaDoSistema();
        // Without a screen the values from `plataformaDoSistema` stay as they are.
        if (QScreen* tela = QGuiApplication::primaryScreen()) {
            dados.plataforma.largura = tela->size().width();
            dados.plataforma.altura = tela->size().height();
            dados.plataforma.bitsCor = tela->depth();
        }
        if (fontes_.relogio) dados.relogio = fontes_.relogio;
        // Made with the login of the moment: a login never reported writes nothing either.
        cliente_ = std::make_unique<analytics::TGoogleAnalytics>(
            configuracao_, ouVazio(fontes_.login), std::move(dados));
    }
    // Set again on each call, so a login made after the first window counts from the next page
    // view on.
    cliente_->AppInfo().AppName = configuracao_.aplicacao;
    cliente_->AppInfo().AppVersion = shell::textoVersao();
    cliente_->UserID(ouVazio(fontes_.login));
    return *cliente_;
}

void AnalyticsJanelas::mostrado(const std::string& classe) {
    // Tested before the client is requested: an excluded window shown first, such as the splash,
    // must not create it with the login of that early moment.
    if (excluida(classe)) return;
    GetGoogleAnalytics().PageView(classe, classe);
}

void formularioMostrado(const QWidget& janela) noexcept {
    try {
        AnalyticsJanelas* analytics = AnalyticsJanelas::doAplicativo();
        if (analytics == nullptr) return;
        std::string classe = janela.metaObject()->className();
        // "ensino::gui::TfrmAguardeVista" has its last "::" at position 11, so 13 characters go
        // and "TfrmAguardeVista" remains.
        if (const auto p = classe.rfind("::"); p != std::string::npos) classe.erase(0, p + 2);
        analytics->mostrado(classe);
    } catch (...) {
        // Analytics never breaks a window.
    }
}

std::unique_ptr<AnalyticsJanelas> instalarAnalytics(const shell::Configuracao& configuracao,
                                                    AnalyticsJanelas::Fontes fontes) {
    std::optional<analytics::ConfiguracaoAnalytics> lida;
    try {
        lida = analytics::lerConfiguracaoAnalytics(configuracao);
    } catch (...) {
        return nullptr;  // an unreadable VORA.INI: off, as without a measurement id
    }
    if (!lida) return nullptr;
    return std::make_unique<AnalyticsJanelas>(std::move(*lida), std::move(fontes));
}

// The INI path is taken now, but the three lambdas keep a reference to `dm` and read it when
// called.
AnalyticsJanelas::Fontes fontesDoPrograma(shell::DadosCompartilhados& dm) {
    AnalyticsJanelas::Fontes f;
    f.arquivoIni = dm.configuracao().arquivoIni();
    f.login = [&dm] { return dm.getVORA_Login(); };
    f.cidade = [&dm] { return dm.CADCLI().CIDADE; };
    f.estado = [&dm] { return dm.CADCLI().Estado; };
    return f;
}

}  // namespace ensino::gui
