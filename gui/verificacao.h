// "Verificar trimestre…": the trimester's findings (quadros/verificacao) in a window — one line
// per finding in its gravity's colour, with its message and amount, its figures and example
// postings beneath it. Before a package the same window asks whether to go on (never while an
// impeditivo finding stands).
#pragma once

#include <QDialog>
#include <functional>

#include "gui/servicos.h"
#include "quadros/verificacao/verificacao.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ensino::gui {

// The trimester and unit of a verification.
class TFrmEscolheVerificacao : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmEscolheVerificacao(QWidget* pai = nullptr, int trimestre = 1);
    QComboBox* cbTrimestre() const { return trimestre_; }
    QComboBox* cbUnidade() const { return unidade_; }
    QPushButton* btnVerificar() const { return verificar_; }
    int trimestre() const;  // 1-4
    int divisor() const;    // 1 or 1000

  private:
    QComboBox* trimestre_;
    QComboBox* unidade_;
    QPushButton* verificar_;
};

class TFrmVerificacao : public QDialog {
    Q_OBJECT
  public:
    // `antesDoPacote`: the window asks whether to go on with the package ("Gerar o pacote",
    // disabled while an impeditivo stands, and "Cancelar"); otherwise only "Fechar".
    TFrmVerificacao(quadros::ResultadoVerificacao resultado, bool antesDoPacote,
                    QWidget* pai = nullptr);

    QTreeWidget* lista() const { return lista_; }
    QLabel* resumo() const { return resumo_; }
    QLabel* detalhe() const { return detalhe_; }              // the chosen finding's whole message
    QPushButton* btnContinuar() const { return continuar_; }  // null without a package
    QPushButton* btnFechar() const { return fechar_; }
    const quadros::ResultadoVerificacao& resultado() const { return resultado_; }

    // The colour a gravity's lines are painted with.
    static QColor corDaGravidade(quadros::Gravidade g);

    // Where a figure leads (its origin window, once the program has one); a double click on a
    // figure's line, or `abrirFigura`, calls it.
    std::function<void(const quadros::ReferenciaFigura&)> aoEscolherFigura;
    void abrirFigura(QTreeWidgetItem* item);

  Q_SIGNALS:
    void figuraEscolhida(const ensino::quadros::ReferenciaFigura& figura);

  private:
    quadros::ResultadoVerificacao resultado_;
    QTreeWidget* lista_;
    QLabel* resumo_;
    QLabel* detalhe_;
    QPushButton* continuar_ = nullptr;
    QPushButton* fechar_;
};

// "Verificar trimestre…": asks the trimester and unit, verifies it off the interface thread and
// shows the findings. Errors show their message.
void verificarTrimestreNaJanela(QWidget* janela, const Servicos& servicos);

// Before a package: verifies the trimester and shows the findings; true when the user goes on.
bool verificarAntesDoPacote(QWidget* janela, const Servicos& servicos, int trimestre, int divisor);

}  // namespace ensino::gui
