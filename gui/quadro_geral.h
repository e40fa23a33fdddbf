// Selection dialog `TFrmQuadroGeral` (period and unit for one Quadro) and the Quadro 2 setting
// dialog `TfrmParamentros`.
#pragma once

#include <QDialog>
#include <memory>

#include "gui/modulo_quadro.h"
#include "gui/servicos.h"

// Two dialogs that reach the engine through the `Servicos` handed to them. The report dialog owns
// the module it prints with and shows it, like its widgets, to callers through plain pointers. The
// settings dialog offers a choice between two radio buttons and handles show, close and reject
// itself. Both keep a reference to the services, so that value must outlive the windows.
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ensino::gui {

class CampoData;

class TFrmQuadroGeral : public QDialog {
    Q_OBJECT
  public:
    TFrmQuadroGeral(const Servicos& servicos, int indiceCatalogo, QWidget* pai = nullptr);
    ~TFrmQuadroGeral() override;

    int tag() const { return tag_; }
    // The dialog keeps ownership: the pointer is valid only while the dialog lives, and is null as
    // long as `modulo_` is empty.
    ModuloQuadro* FDMQuadroReferencia() const { return modulo_.get(); }
    // Reads 0 until an exercise year has been stored.
    int FClienteExercicio() const { return exercicio_; }

    QLabel* lbTitulo() const { return lbTitulo_; }
    QComboBox* cbMesRef() const { return cbMesRef_; }
    CampoData* evDataIni() const { return evDataIni_; }
    CampoData* evDataFim() const { return evDataFim_; }
    QRadioButton* unidade(int i) const;
    QPushButton* btnImprimir() const { return btnImprimir_; }
    QPushButton* btnSair() const { return btnSair_; }

    void BtnImprimirClick();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void FormShow();
    void cbMesRefChange();
    const Servicos& servicos_;
    int tag_;
    int exercicio_ = 0;
    std::unique_ptr<ModuloQuadro> modulo_;
    QLabel* lbTitulo_;
    QComboBox* cbMesRef_;
    CampoData* evDataIni_;
    CampoData* evDataFim_;
    QButtonGroup* grUnid_;
    QPushButton* btnImprimir_;
    QPushButton* btnSair_;
};

class TfrmParamentros : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmParamentros(const Servicos& servicos, QWidget* pai = nullptr);

    QRadioButton* porOrcamento() const { return porOrcamento_; }
    QRadioButton* porCronograma() const { return porCronograma_; }
    QPushButton* btnSair() const { return btnSair_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Esc arrives here, while the title-bar button arrives through closeEvent, so both ways out
    // are overridden.
    void reject() override;

  private:
    void Button1Click();
    const Servicos& servicos_;
    QRadioButton* porOrcamento_;
    QRadioButton* porCronograma_;
    QPushButton* btnSair_;
};

}  // namespace ensino::gui
