// The wait window `TfrmAguardeVista` shown while the engine works on the interface thread.
#pragma once

#include <QWidget>
#include <memory>

#include "gui/formulario.h"

class QLabel;
class QProgressBar;

namespace ensino::gui {

// Derives from the form base; its class is on the analytics exclusion list.
class TfrmAguardeVista : public TForm<QWidget> {
    Q_OBJECT
  public:
    explicit TfrmAguardeVista(QWidget* pai = nullptr);
    ~TfrmAguardeVista() override;

    QLabel* texto() const { return texto_; }
    QProgressBar* progresso() const { return progresso_; }

    // 99 lets the progress bar appear when its maximum exceeds 1.
    int tag = 0;

    // Shows the window and paints it at once: no events are processed while the engine runs.
    void mostrarAgora();

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    QLabel* texto_;
    QProgressBar* progresso_;
    bool cursorTrocado_ = false;
};

// Shows a wait window for as long as it lives, also when the work throws.
class Aguarde {
  public:
    Aguarde();
    ~Aguarde();
    Aguarde(const Aguarde&) = delete;
    Aguarde& operator=(const Aguarde&) = delete;
    TfrmAguardeVista* janela() const { return janela_.get(); }

  private:
    std::unique_ptr<TfrmAguardeVista> janela_;
};

}  // namespace ensino::gui
