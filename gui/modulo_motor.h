// The selection dialog's module for a Quadro whose engine is in the program: the engine's report
// data module, its messages and wait window through the program's dialogs, and its print shown
// in the preview.
#pragma once

#include <memory>

#include "framework/impressao/modulo_relatorio.h"
#include "gui/interacao_qt.h"
#include "gui/modulo_quadro.h"

namespace ensino::gui {

class ModuloMotor : public ModuloQuadro {
  public:
    // `criar` builds the engine's module with the interaction it must use.
    ModuloMotor(
        QString nome, QWidget* janela, AbrirAssinaturas assinaturas,
        const std::function<std::unique_ptr<framework::ModuloRelatorio>(framework::Interacao&)>&
            criar);
    ~ModuloMotor() override;

    QString nome() const override { return nome_; }
    bool imprime(const QString& dataIniText, const QString& dataFimText,
                 const db::Data& dataIniDate, const db::Data& dataFimDate, bool imprimir,
                 const QString& MesRef) override;

    framework::ModuloRelatorio& motor() { return *modulo_; }

  private:
    QString nome_;
    QWidget* janela_;
    InteracaoQt interacao_;  // declared before the module, which keeps a reference to it
    std::unique_ptr<framework::ModuloRelatorio> modulo_;
};

}  // namespace ensino::gui
