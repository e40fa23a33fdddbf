// Colours and small building blocks shared by the windows.
#pragma once

#include <QColor>
#include <QString>

class QWidget;
class QLabel;
class QFrame;

namespace ensino::gui {

inline const QColor kTealBanner(0, 123, 123);       // main window banner
inline const QColor kTealTitulo(0, 127, 127);       // dialog title panels and group strips
inline const QColor kVerdeDinheiro(192, 220, 192);  // focused edit fields

// Application-wide style: focused edit fields painted light green.
QString folhaDeEstilo();

// A panel with a solid background colour.
QFrame* painelColorido(const QColor& cor, QWidget* pai);

// A group whose caption sits on a teal strip in white text; returns the frame and, through
// `corpo`, the widget that receives the group's controls.
QFrame* grupoComFaixa(const QString& titulo, QWidget* pai, QWidget** corpo);

}  // namespace ensino::gui
