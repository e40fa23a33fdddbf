// ensino: the desktop program. Start-up order: the shared data (connection, client record,
// session), the main window, then the event loop until the main window closes.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gui/analytics_janelas.h"
#include "gui/principal.h"
#include "gui/servicos_shell.h"
#include "gui/tratador_erros.h"
#include "shell/dados.h"
#include "shell/sessao.h"
#include "shell/sinais.h"

namespace {

// Why no window system could be reached, from the settings Qt chose it by.
std::string semTela() {
    auto variavel = [](const char* nome) {
        const char* v = std::getenv(nome);
        return std::string(v ? v : "");
    };
    const std::string plataforma = variavel("QT_QPA_PLATFORM");
    const std::string x = variavel("DISPLAY"), wayland = variavel("WAYLAND_DISPLAY");
    std::string motivo;
    if (!plataforma.empty() && !plataforma.starts_with("xcb") && !plataforma.starts_with("wayland"))
        motivo =
            "a plataforma gráfica \"" + plataforma + "\" (QT_QPA_PLATFORM) não pôde ser iniciada";
    else if (x.empty() && wayland.empty())
        motivo = "não há tela gráfica nesta sessão (DISPLAY e WAYLAND_DISPLAY não estão definidas)";
    else
        motivo = "a tela gráfica " +
                 (x.empty() ? "\"" + wayland + "\" (WAYLAND_DISPLAY)" : "\"" + x + "\" (DISPLAY)") +
                 " não respondeu";
    return "ensino: o programa de mesa não pôde abrir suas janelas: " + motivo +
           ". Rode-o numa sessão gráfica, ou use o ensino-cli para calcular e imprimir os Quadros "
           "sem janelas.\n";
}

// While the application object is being made, Qt ends the process (a fatal message, then abort)
// when it reaches no window system, after warnings of its own in English. Those messages are
// held here meanwhile (Qt's handler is a plain function): a fatal one becomes our message and
// status 1; otherwise they go on to Qt's handler once the application exists.
struct MensagemRetida {
    QtMsgType tipo;
    std::string categoria;
    QString texto;
};
std::vector<MensagemRetida>* retidas = nullptr;

void reterMensagem(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (tipo == QtFatalMsg) {
        const std::string m = semTela();
        std::fputs(m.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    retidas->push_back({tipo, contexto.category ? contexto.category : "", texto});
}

std::unique_ptr<ensino::gui::AplicacaoEnsino> criarAplicacao(int& argc, char** argv) {
    std::vector<MensagemRetida> mensagens;
    retidas = &mensagens;
    const QtMessageHandler anterior = qInstallMessageHandler(reterMensagem);
    auto app = std::make_unique<ensino::gui::AplicacaoEnsino>(argc, argv);
    qInstallMessageHandler(anterior);
    retidas = nullptr;
    for (const auto& m : mensagens) {
        const QMessageLogContext contexto(nullptr, 0, nullptr, m.categoria.c_str());
        if (anterior)
            anterior(m.tipo, contexto, m.texto);
        else
            qt_message_output(m.tipo, contexto, m.texto);
    }
    return app;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ensino;
    // A stop request (SIGTERM, or Ctrl+C in a terminal) closes the program as its exit button
    // does: every window closes and every event loop ends, so a print in progress is abandoned
    // at its next step (its questions answer No) and nothing half-done is committed.
    shell::tratarSinaisDeTermino([](int sinal) {
        QCoreApplication* aplicacao = QCoreApplication::instance();
        if (aplicacao == nullptr) shell::encerrarPorSinal(sinal);
        QMetaObject::invokeMethod(
            aplicacao,
            [] {
                QApplication::closeAllWindows();
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    });
    const auto aplicacao = criarAplicacao(argc, argv);
    gui::AplicacaoEnsino& app = *aplicacao;
    QApplication::setApplicationName(QStringLiteral("Módulo Ensino (Plano de Contas Audesp)"));
    const std::vector<std::string> argumentos(argv, argv + argc);

    // The handler exists before anything can fail; it learns the services once they exist.
    gui::Servicos servicos;
    gui::TratadorErros tratador(servicos, app);

    std::unique_ptr<shell::DadosCompartilhados> dm;
    try {
        dm = std::make_unique<shell::DadosCompartilhados>(
            shell::Configuracao(shell::Ambiente::doProcesso()));
    } catch (const shell::SessaoAusente&) {
        return shell::kStatusSemSessao;  // no session: end without a message of our own
    } catch (...) {
        // Database missing ("Erro na Base de Dados"), settings or connection failures: the
        // message, then the end of the program.
        tratador.relatar(std::current_exception());
        return 1;
    }
    servicos = gui::servicosDoShell(*dm, argumentos);
    // Usage analytics when the installation has a measurement id (otherwise nothing at all).
    // Declared after the shared data it reads, so it ends first: its end gives hits in flight
    // their grace.
    const auto analytics = gui::instalarAnalytics(dm->configuracao(), gui::fontesDoPrograma(*dm));

    gui::TFrmPrincipalEnsino principal(servicos);
    if (QScreen* tela = QGuiApplication::primaryScreen())
        principal.setGeometry(tela->availableGeometry());
    principal.showMaximized();
    // The audit log (`TdmLog`) lives with the services' signature and portal resources, made
    // with them above, for the whole run.
    return app.exec();
}
