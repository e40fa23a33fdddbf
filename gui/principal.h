// The main window `TFrmPrincipalEnsino`: banner, group bar with "&Demonstrativos", the settings
// menu, the status bar and the multi-document area where the catalogue opens.
#pragma once

#include <QMainWindow>

#include "gui/servicos.h"

class QLabel;
class QMdiArea;
class QToolButton;
class QAction;

namespace ensino::gui {

class TFrmImprime;

class TFrmPrincipalEnsino : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFrmPrincipalEnsino(const Servicos& servicos, QWidget* pai = nullptr);

    QMdiArea* areaMdi() const { return mdi_; }
    QToolButton* btnAnexos() const { return btnAnexos_; }
    QToolButton* SpeedButton1() const { return btnSair_; }
    QLabel* painelStatus(int i) const { return paineis_[i]; }
    QAction* acaoQuadro2() const { return acQuadro2_; }
    QAction* AcDefineAssina() const { return acAssina_; }
    // "Painel do exercício" in the group bar, under "&Demonstrativos".
    QToolButton* btnPainel() const { return btnPainel_; }
    // The catalogue window while it is open.
    TFrmImprime* catalogo() const;
    // " - Planilha Ensino - Versão " + the client's exercise year.
    const QString& sufixoVersao() const { return sufixoVersao_; }

    void btnAnexosClick();
    void SpeedButton1Click();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void FormShow();
    const Servicos& servicos_;
    QMdiArea* mdi_;
    QToolButton* btnAnexos_;
    QToolButton* btnSair_;
    QLabel* paineis_[5];
    QAction* acQuadro2_;
    QAction* acAssina_;
    QToolButton* btnPainel_;
    QString sufixoVersao_;
};

// Caption of the main window: with the update file's date when that file exists.
QString legendaPrincipal(const QString& pastaExecutavel, const QString& versao);

}  // namespace ensino::gui
