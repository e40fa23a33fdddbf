/*
 * Paints a small frameless window that stays on top and holds a busy cursor for as long as it is
 * visible. Constructing the guard shows and paints the window at once, and destroying it hides the
 * window, so scope alone controls both. The show and hide handlers share one flag that keeps the
 * pushes and pops of the application's cursor stack in pairs.
 */
#include "gui/aguarde.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ensino::gui {

TfrmAguardeVista::TfrmAguardeVista(QWidget* pai)
    : TForm<QWidget>(pai, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmAguardeVista"));
    setFixedSize(400, 100);

    auto* coluna = new QVBoxLayout(this);
    // The 60-pixel left margin keeps the labels clear of the icon, which is painted from x = 14 at
    // a requested 32 pixels, so up to 46.
    coluna->setContentsMargins(60, 14, 14, 8);
    auto* titulo = new QLabel(QStringLiteral("Aguarde..."), this);
    titulo->setObjectName(QStringLiteral("lbAguarde"));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(16);
    fonte.setBold(true);
    titulo->setFont(fonte);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    texto_ = new QLabel(QStringLiteral("..."), this);
    texto_->setObjectName(QStringLiteral("lbTexto"));
    texto_->setAlignment(Qt::AlignCenter);
    texto_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    progresso_ = new QProgressBar(this);
    progresso_->setObjectName(QStringLiteral("progresso"));
    progresso_->setTextVisible(false);
    progresso_->setFixedHeight(10);
    // An explicit hide keeps the bar from appearing together with its parent; only the show
    // handler reveals it.
    progresso_->hide();
    coluna->addWidget(titulo);
    coluna->addWidget(texto_);
    coluna->addStretch();
    coluna->addWidget(progresso_);
}

// By now the hide handler may not have run, so a cursor still pushed is popped here.
TfrmAguardeVista::~TfrmAguardeVista() {
    if (cursorTrocado_) QApplication::restoreOverrideCursor();
}

void TfrmAguardeVista::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(0, 140, 90));
    fundo.setColorAt(1, QColor(0, 96, 60));
    p.fillRect(rect(), fundo);
    const QPixmap relogio = style()->standardIcon(QStyle::SP_BrowserReload).pixmap(QSize(32, 32));
    p.drawPixmap(14, (height() - relogio.height()) / 2, relogio);
}

void TfrmAguardeVista::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Tag and maximum are read only when the window is shown.
    if (tag == 99 && progresso_->maximum() > 1) progresso_->show();
    if (!cursorTrocado_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        cursorTrocado_ = true;
    }
}

void TfrmAguardeVista::hideEvent(QHideEvent* e) {
    if (cursorTrocado_) {
        QApplication::restoreOverrideCursor();
        cursorTrocado_ = false;
    }
    QWidget::hideEvent(e);
}

// The base handler is not called, so keys do nothing here.
void TfrmAguardeVista::keyPressEvent(QKeyEvent* e) {
    e->accept();
}

void TfrmAguardeVista::mostrarAgora() {
    // Centred on the usable screen area: for 1920 x 1040 at the origin, (959, 519) - (199, 49)
    // gives (760, 470).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    show();
    raise();
    repaint();
    // Pending window-system events are handled now, while clicks and keys stay queued, so the user
    // cannot start another action from here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A top-level window of its own, so that no parent can free it under the guard.
Aguarde::Aguarde() : janela_(std::make_unique<TfrmAguardeVista>()) {
    janela_->mostrarAgora();
}

Aguarde::~Aguarde() {
    janela_->hide();
}

}  // namespace ensino::gui
