// "Gerar pacote…": the trimester package of the Quadros checked in the catalogue (all of them
// when none is checked), with its workbook — the trimester, unit and folder asked in
// `TFrmPacote`, the progress
// shown with a cancel button, the folder opened at the end and the indicators page previewed.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "gui/servicos.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ensino::gui {

class TFrmPacote : public QDialog {
    Q_OBJECT
  public:
    // `exercicio` names the default folder ("Pacote 2024 - 1º trimestre" in the home folder);
    // `trimestre` (1-4) is the one shown first.
    TFrmPacote(int exercicio, QWidget* pai = nullptr, int trimestre = 1);

    QComboBox* cbTrimestre() const { return trimestre_; }
    QComboBox* cbUnidade() const { return unidade_; }
    QLineEdit* edPasta() const { return pasta_; }
    QPushButton* btnGerar() const { return gerar_; }

    int trimestre() const;  // 1-4
    int divisor() const;    // 1 or 1000
    QString pasta() const;

  private:
    void sugerirPasta();
    int exercicio_;
    QComboBox* trimestre_;
    QComboBox* unidade_;
    QLineEdit* pasta_;
    QPushButton* gerar_;
    bool pastaEditada_ = false;
};

// Asks for the package's settings and generates it for the Quadros `numeros` (empty: all).
// Returns the folder written, or an empty text when cancelled or refused (after its message).
QString gerarPacoteNaJanela(QWidget* janela, const Servicos& servicos,
                            const std::vector<std::string>& numeros);

}  // namespace ensino::gui
