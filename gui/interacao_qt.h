// The engine's questions and messages answered with the program's dialogs, and its wait window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/impressao/interacao.h"

namespace ensino::gui {

class Aguarde;

// Opens the signature settings window over `pai`, showing `entidade` first (a normalised entity
// code; empty: the first entity of the list).
using AbrirAssinaturas = std::function<void(QWidget* pai, const std::string& entidade)>;

class InteracaoQt : public framework::Interacao {
  public:
    // `janela` owns the message boxes; `assinaturas` opens the signature settings (may be empty).
    explicit InteracaoQt(QWidget* janela, AbrirAssinaturas assinaturas = {});
    ~InteracaoQt() override;

    // Called from any thread: each is shown on the interface thread, the caller waiting for it.
    void mensagem(const std::string& texto, const std::string& titulo,
                  framework::Icone icone) override;
    bool pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) override;
    void configurarAssinaturas(const std::string& entidade) override;
    // The wait window ("Aguarde..."), shown and hidden in pairs (the preview's destination).
    void mostrarEspera();
    void esconderEspera();
    // Messages and questions are shown over this window from now on (the package's progress).
    void mostrarSobre(QWidget* janela) { janela_ = janela; }

  private:
    void mostrarMensagem(const std::string& texto, const std::string& titulo,
                         framework::Icone icone);
    bool perguntar(const std::string& texto, const std::string& titulo, bool padraoSim);
    QPointer<QWidget> janela_;
    AbrirAssinaturas assinaturas_;
    std::unique_ptr<Aguarde> espera_;
    int profundidadeEspera_ = 0;
};

}  // namespace ensino::gui
