// The error handler of the desktop program: every error that reaches the event loop is shown
// in Portuguese through the program's message mapping; a silent abort is not shown; a lost
// connection reconnects the shared connection.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <exception>
#include <functional>
#include <vector>

#include "gui/mensagens.h"
#include "gui/servicos.h"

namespace ensino::gui {

// What one message box of the handler shows.
struct MensagemMostrada {
    QString texto;
    QString titulo;
    TipoMensagem tipo;
};

class TratadorErros : public QObject {
    Q_OBJECT
  public:
    // Lives as a child of the application; windows find it there.
    TratadorErros(const Servicos& servicos, QApplication& app);

    // Shows the error (and, when the mapping asks for it, the connection parameters and the
    // reconnection). Never throws.
    void relatar(std::exception_ptr erro, QWidget* janela = nullptr);

    // When set, messages go here instead of message boxes (tests, batch use).
    std::function<void(const MensagemMostrada&)> aoMostrar;

    static TratadorErros* doAplicativo();

  private:
    void mostrar(QWidget* janela, const MensagemMostrada& m);
    const Servicos& servicos_;
};

// Runs an action of a window; whatever it throws is handed to the handler (a silent abort is
// dropped). The windows call the engine only through this, so no exception crosses Qt's frames.
void executarProtegido(QWidget* janela, const std::function<void()>& acao);

// Qt's own Portuguese texts (standard buttons, file and print dialogs) from the installed
// translations (`qtbase_pt_BR`); returns the translator installed, owned by `app`, or nullptr
// where they are not installed (the dialogs stay in English).
QTranslator* instalarTraducoesQt(QCoreApplication& app);

// The application: anything that still escapes an event handler is reported, not fatal.
class AplicacaoEnsino : public QApplication {
    Q_OBJECT
  public:
    AplicacaoEnsino(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

}  // namespace ensino::gui
