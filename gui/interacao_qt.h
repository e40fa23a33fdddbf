// The engine's questions and messages answered with the program's dialogs, and its wait window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/interacao.h"

namespace ensino::gui {

class Aguarde;

class InteracaoQt : public framework::Interacao {
  public:
    // `janela` owns the message boxes; `assinaturas` opens the signature settings (may be empty).
    explicit InteracaoQt(QWidget* janela, std::function<void(QWidget*)> assinaturas = {});
    ~InteracaoQt() override;

    void mensagem(const std::string& texto, const std::string& titulo,
                  framework::Icone icone) override;
    bool pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) override;
    void configurarAssinaturas() override;
    void mostrarEspera() override;
    void esconderEspera() override;

  private:
    QPointer<QWidget> janela_;
    std::function<void(QWidget*)> assinaturas_;
    std::unique_ptr<Aguarde> espera_;
    int profundidadeEspera_ = 0;
};

}  // namespace ensino::gui
