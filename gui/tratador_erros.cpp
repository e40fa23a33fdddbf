/*
 * Turns exceptions from window code into message boxes. They are caught in executarProtegido,
 * around a window's action, and in the application's notify, around event delivery; both drop a
 * silent abort and pass the rest to the handler found among the application's children. The
 * handler maps the exception to a message, shows it and, when the mapping asks, reconnects. With
 * no handler installed, executarProtegido still shows the message, while notify drops the error.
 */
#include "gui/tratador_erros.h"

#include <QLibraryInfo>
#include <memory>

#include <QWidget>

#include "base/erros.h"
#include "diagnostics/mensagens.h"

namespace ensino::gui {

namespace {

TipoMensagem tipoDoIcone(diagnostics::Icone icone) {
    switch (icone) {
        case diagnostics::Icone::Aviso:
            return TipoMensagem::Aviso;
        case diagnostics::Icone::Erro:
            return TipoMensagem::Erro;
        case diagnostics::Icone::Informacao:
            return TipoMensagem::Informacao;
        // Leaves the switch for the value returned below. With no default label, compilers can
        // warn when a new icon is added and not handled.
        case diagnostics::Icone::Nenhum:
            break;
    }
    return TipoMensagem::Personalizada;
}

MensagemMostrada mostravel(const diagnostics::Mensagem& m) {
    return {QString::fromStdString(m.texto), QString::fromStdString(m.titulo),
            tipoDoIcone(m.icone)};
}

}  // namespace

// The services are kept by reference and must outlive the handler, which is a child of the
// application.
TratadorErros::TratadorErros(const Servicos& servicos, QApplication& app)
    : QObject(&app), servicos_(servicos) {
    setObjectName(QStringLiteral("frmAppException"));
}

TratadorErros* TratadorErros::doAplicativo() {
    // Null before the application exists or when no handler was created. The empty name matches
    // any object name, so the search goes by type, among direct children only.
    return qApp ? qApp->findChild<TratadorErros*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TratadorErros::mostrar(QWidget* janela, const MensagemMostrada& m) {
    if (aoMostrar) {
        aoMostrar(m);
        return;
    }
    // Never the HTML dialog: error texts are shown as they are, markup included.
    QMessageBox caixa(iconeDoTipo(m.tipo), m.titulo,
                      QString(m.texto).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                      QMessageBox::Ok, janela);
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
}

void TratadorErros::relatar(std::exception_ptr erro, QWidget* janela) {
    try {
        // A service that was not bound is an empty function and calling it would throw, hence the
        // default context.
        const diagnostics::ContextoMensagem contexto = servicos_.contextoMensagem
                                                           ? servicos_.contextoMensagem()
                                                           : diagnostics::ContextoMensagem{};
        const diagnostics::Mensagem m = diagnostics::mensagemDe(erro, contexto);
        // An error the mapping keeps quiet ends here, so it does not trigger a reconnection
        // either.
        if (!m.mostrar) return;
        mostrar(janela, mostravel(m));
        if (!m.reconectar || !servicos_.reconectar) return;
        if (m.mostrarParametros && servicos_.parametrosConexaoMascarados)
            mostrar(janela, {servicos_.parametrosConexaoMascarados(), QStringLiteral("Atenção"),
                             TipoMensagem::Informacao});
        // Has its own try because the outer catch shows nothing: a failed reconnection would
        // otherwise pass in silence.
        try {
            servicos_.reconectar();
        } catch (...) {
            // The reconnection failed too: tell why, without another attempt; the program goes
            // on and the next action tries the connection again.
            diagnostics::Mensagem falha =
                diagnostics::mensagemDe(std::current_exception(), contexto);
            if (falha.mostrar) mostrar(janela, mostravel(falha));
        }
    } catch (...) {
        // Showing the message failed (no memory, no screen): nothing more can be said.
    }
}

void executarProtegido(QWidget* janela, const std::function<void()>& acao) {
    try {
        acao();
    } catch (const base::AbortoSilencioso&) {
    } catch (...) {
        if (TratadorErros* t = TratadorErros::doAplicativo()) {
            t->relatar(std::current_exception(), janela);
        } else {
            // Without the handler there is no context to give the mapping and no way to reconnect;
            // the message alone is shown.
            const diagnostics::Mensagem m = diagnostics::mensagemDe(std::current_exception());
            if (m.mostrar)
                MostraMensagem(janela, QString::fromStdString(m.texto), tipoDoIcone(m.icone),
                               QMessageBox::Ok, QString::fromStdString(m.titulo));
        }
    }
}

QTranslator* instalarTraducoesQt(QCoreApplication& app) {
    // The unique_ptr deletes the translator on the early return, which also detaches it from
    // `app`. After release(), the parent is its sole owner.
    auto traducao = std::make_unique<QTranslator>(&app);
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(traducao.get()))
        return nullptr;
    return traducao.release();
}

AplicacaoEnsino::AplicacaoEnsino(int& argc, char** argv) : QApplication(argc, argv) {
    // The base constructor has already run, so the application exists and the translator can be
    // installed on it.
    instalarTraducoesQt(*this);
}

bool AplicacaoEnsino::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const base::AbortoSilencioso&) {
    } catch (...) {
        // The cast gives null when the receiver is not a widget, and the message box then opens
        // without a parent.
        if (TratadorErros* t = TratadorErros::doAplicativo())
            t->relatar(std::current_exception(), qobject_cast<QWidget*>(receptor));
    }
    // Reached only after an exception: the event is reported to Qt as not handled.
    return false;
}

}  // namespace ensino::gui
