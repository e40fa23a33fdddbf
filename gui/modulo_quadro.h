// The dialog's view of a Quadro's report data module: the unit of values, the footer's version
// suffix and `imprime` in the dialog's six arguments (gui/modulo_motor.h turns them into the
// engine's period and trimester).
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "db/banco.h"

class QWidget;

namespace ensino::gui {

class ModuloQuadro {
  public:
    virtual ~ModuloQuadro() = default;

    // Class name of the report module ("TdmQuadroEnsino1" ...).
    virtual QString nome() const = 0;
    // 0 = "R$ 1", 1 = "R$ 1000".
    int grUnidIndex = 0;
    // Appended to the report's footer line: " - Planilha Ensino - Versão " + exercise year.
    QString sufixoVersao;

    virtual bool imprime(const QString& dataIniText, const QString& dataFimText,
                         const db::Data& dataIniDate, const db::Data& dataFimDate, bool imprimir,
                         const QString& MesRef) = 0;
};

// Creates the report module of a catalogue index (quadros::catalogoQuadros()) for the dialog
// `janela`. The program's factory is set by main(); tests may set their own.
using FabricaModulo = std::function<std::unique_ptr<ModuloQuadro>(int indice, QWidget* janela)>;

}  // namespace ensino::gui
