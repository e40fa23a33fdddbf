/*
 * Lets work on another thread talk to the user: the public calls pass through naInterface to the
 * interface thread, where the dialogs are built and a question's answer is collected. They share
 * one wait window, espera_, governed by a count of open requests. A message or question takes that
 * window down while it is on screen and puts it back afterwards, leaving the count as it was.
 */
#include "gui/interacao_qt.h"

#include <QPushButton>

#include "gui/aguarde.h"
#include "gui/mensagens.h"
#include "gui/segundo_plano.h"

namespace ensino::gui {

namespace {

// Informacao leaves the switch and shares the final return with a value outside the enumeration.
TipoMensagem tipoDe(framework::Icone icone) {
    switch (icone) {
        case framework::Icone::Aviso:
            return TipoMensagem::Aviso;
        case framework::Icone::Erro:
            return TipoMensagem::Erro;
        case framework::Icone::Pergunta:
            return TipoMensagem::Confirmacao;
        case framework::Icone::Informacao:
            break;
    }
    return TipoMensagem::Informacao;
}

}  // namespace

InteracaoQt::InteracaoQt(QWidget* janela, AbrirAssinaturas assinaturas)
    : janela_(janela), assinaturas_(std::move(assinaturas)) {}

InteracaoQt::~InteracaoQt() = default;

// Each runs on the interface thread, the engine's work (on a thread of its own) waiting for it.
void InteracaoQt::mensagem(const std::string& texto, const std::string& titulo,
                           framework::Icone icone) {
    naInterface([&] { mostrarMensagem(texto, titulo, icone); });
}

bool InteracaoQt::pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) {
    bool sim = false;
    // Capturing sim and the arguments by reference works only because naInterface returns after
    // the lambda has run.
    naInterface([&] { sim = perguntar(texto, titulo, padraoSim); });
    return sim;
}

void InteracaoQt::configurarAssinaturas(const std::string& entidade) {
    // With no function supplied the request is dropped, and the caller carries on without a
    // window.
    if (assinaturas_) naInterface([&] { assinaturas_(janela_, entidade); });
}

void InteracaoQt::mostrarEspera() {
    naInterface([this] {
        // Nested requests share one window: two shows take the count to 1 and 2, and two hides to
        // 1 and 0, where the window goes. Only the first show creates it.
        if (profundidadeEspera_++ == 0) espera_ = std::make_unique<Aguarde>();
    });
}

void InteracaoQt::esconderEspera() {
    naInterface([this] {
        // The test for a positive count makes a surplus hide harmless; a count of -1 would keep
        // the next show from creating the window.
        if (profundidadeEspera_ > 0 && --profundidadeEspera_ == 0) espera_.reset();
    });
}

void InteracaoQt::mostrarMensagem(const std::string& texto, const std::string& titulo,
                                  framework::Icone icone) {
    // A message in the middle of work is read without the wait window over it.
    const bool esperando = espera_ != nullptr;
    if (esperando) espera_.reset();
    MostraMensagem(janela_, QString::fromStdString(texto), tipoDe(icone), QMessageBox::Ok,
                   QString::fromStdString(titulo));
    if (esperando) espera_ = std::make_unique<Aguarde>();
}

bool InteracaoQt::perguntar(const std::string& texto, const std::string& titulo, bool padraoSim) {
    const bool esperando = espera_ != nullptr;
    if (esperando) espera_.reset();
    QString linhas = QString::fromStdString(texto);
    // The pair must be replaced first: "A\r\nB" becomes "A\nB", while replacing the lone carriage
    // return first would leave a blank line between them.
    linhas.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox caixa(QMessageBox::Question, QString::fromStdString(titulo), linhas,
                      QMessageBox::Yes | QMessageBox::No, janela_);
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    caixa.setDefaultButton(padraoSim ? QMessageBox::Yes : QMessageBox::No);
    // Only the Yes button gives true; dismissing the box counts as No, whichever button is the
    // default.
    const bool sim = caixa.exec() == QMessageBox::Yes;
    if (esperando) espera_ = std::make_unique<Aguarde>();
    return sim;
}

}  // namespace ensino::gui
