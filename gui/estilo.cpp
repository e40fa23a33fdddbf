/*
 * Supplies the application's style sheet and builds the coloured strips and captioned groups from
 * plain Qt frames, which belong to the parent passed in.
 */
#include "gui/estilo.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace ensino::gui {

QString folhaDeEstilo() {
    // The green is kVerdeDinheiro written out as text, so a change of colour must be made in both
    // places.
    return QStringLiteral(
        "QLineEdit:focus, QAbstractSpinBox:focus, QPlainTextEdit:focus, QTextEdit:focus "
        "{ background-color: rgb(192, 220, 192); } "
        // A text to read (help, formatted messages) is no field being typed in.
        "QTextBrowser:focus { background-color: white; }");
}

QFrame* painelColorido(const QColor& cor, QWidget* pai) {
    auto* p = new QFrame(pai);
    // Without this a child widget does not paint its palette's Window colour, and the parent's
    // background would show through.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, cor);
    pal.setColor(QPalette::WindowText, Qt::white);
    p->setPalette(pal);
    return p;
}

QFrame* grupoComFaixa(const QString& titulo, QWidget* pai, QWidget** corpo) {
    auto* grupo = new QFrame(pai);
    grupo->setFrameShape(QFrame::StyledPanel);
    auto* coluna = new QVBoxLayout(grupo);
    coluna->setContentsMargins(1, 1, 1, 1);
    coluna->setSpacing(0);
    auto* faixa = painelColorido(kTealTitulo, grupo);
    auto* linha = new QVBoxLayout(faixa);
    linha->setContentsMargins(6, 2, 6, 2);
    auto* rotulo = new QLabel(titulo, faixa);
    rotulo->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    linha->addWidget(rotulo);
    coluna->addWidget(faixa);
    *corpo = new QWidget(grupo);
    // The stretch of 1 gives spare height to the body, keeping the strip at its natural height.
    // The body has no layout yet; the caller adds one.
    coluna->addWidget(*corpo, 1);
    return grupo;
}

}  // namespace ensino::gui
