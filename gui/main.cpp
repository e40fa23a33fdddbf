// ensino: the desktop program. Start-up order: the shared data (connection, client record,
// session), the main window, then the event loop until the main window closes.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <string>
#include <vector>

#include "gui/analytics_janelas.h"
#include "gui/principal.h"
#include "gui/servicos_shell.h"
#include "gui/tratador_erros.h"
#include "shell/dados.h"
#include "shell/sessao.h"
#include "shell/sinais.h"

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
    gui::AplicacaoEnsino app(argc, argv);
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
