// "Painel do exercício": the indicators of the exercise for a month the user picks, as cards —
// amount applied, minimum with its source, percentage, met or not, what is missing, the
// projection to 31 December from that month — with the summary chart and the chart of the card
// picked (the percentage by month against the minimum, the projections dashed to December).
// Every month end is computed once, in one snapshot, when the window opens.
#pragma once

#include <QDate>
#include <QDialog>
#include <QImage>
#include <optional>
#include <vector>

#include "gui/servicos.h"
#include "quadros/evolucao/evolucao.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace ensino::gui {

class TFrmPainelExercicio : public QDialog {
    Q_OBJECT
  public:
    // Computes the evolution through `servicos.calcularEvolucao` off the interface thread (the
    // user's input held back meanwhile); what it throws reaches the caller (executarProtegido
    // shows it) and the window is not made.
    explicit TFrmPainelExercicio(const Servicos& servicos, QWidget* pai = nullptr);

    QComboBox* cbMes() const { return mes_; }
    int quantidadeCartoes() const { return static_cast<int>(cartoes_.size()); }
    // A card's texts (title first), as shown.
    QStringList textosDoCartao(int i) const;
    // The card's applied amount: a click asks for its origin (origemPedida).
    QToolButton* valorDoCartao(int i) const;
    QLabel* graficoResumo() const { return resumo_; }
    QLabel* graficoIndicador() const { return indicador_; }
    QLabel* tituloGraficoIndicador() const { return tituloGrafico_; }
    int indicadorEscolhido() const { return escolhido_; }
    const quadros::Evolucao& evolucao() const { return evolucao_; }

    void mostrarMes(int indice);  // 0 = January
    void escolherIndicador(int i);
    // The origin of a card's figure ("valor" or "base") for the month ending on `fim`, in the
    // program's origin window (Servicos::explicarFigura); said when it cannot be opened.
    void abrirOrigem(const QString& codigo, const QString& figura, const QDate& fim);

  Q_SIGNALS:
    // The figure of a card was clicked: the indicator's code ("recursosProprios25"), which figure
    // ("valor" or "base") and the month end it is for. The window that shows where the figure
    // comes from is wired here by the program.
    void origemPedida(const QString& codigo, const QString& figura, const QDate& fim);

  private:
    struct Cartao {
        QWidget* quadro;
        QLabel* titulo;
        QToolButton* valor;
        QToolButton* base;
        QLabel* minimo;
        QLabel* percentual;
        QLabel* situacao;
        QLabel* falta;
        QLabel* projecao;
    };
    void desenharGraficos();

    const Servicos& servicos_;
    quadros::Evolucao evolucao_;
    QComboBox* mes_;
    std::vector<Cartao> cartoes_;
    QLabel* resumo_;
    QLabel* indicador_;
    QLabel* tituloGrafico_;
    int escolhido_ = 0;
};

// A chart as an image `largura` × `altura` millimetres at `dpi`, drawn as the reports draw it.
QImage imagemDoGrafico(const report::GraficoDesenhado& g, double largura, double altura,
                       double dpi);

}  // namespace ensino::gui
