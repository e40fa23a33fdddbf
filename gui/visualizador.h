// Print preview of a laid-out report: its pages, zoom, page navigation, printing through the
// platform's print dialog and saving as PDF.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>

#include "report/documento.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QPainter;
class QPagedPaintDevice;

namespace ensino::gui {

// One page as an image at the given resolution (dots per inch).
QImage imagemDaPagina(const report::Documento& doc, int pagina, double dpi);

// Draws one page with a painter whose unit is the device dot, `k` dots per millimetre, origin
// at the page's top-left corner: vector texts, rules and boxes.
void desenharPaginaComPintor(QPainter& p, const report::Documento& doc, int pagina, double k);

// Prints every page, or pages de..ate (1-based), to a paged device (printer or PDF writer).
void imprimirDocumento(const report::Documento& doc, QPagedPaintDevice& dispositivo, int de = 0,
                       int ate = 0);

class TfrmVisualizador : public QDialog {
    Q_OBJECT
  public:
    // `salvarPdf` writes the report as PDF to a file; when empty, the report engine's PDF
    // renderer writes it.
    TfrmVisualizador(const report::Documento& documento, const QString& titulo,
                     QWidget* pai = nullptr,
                     std::function<void(const std::string& arquivo)> salvarPdf = {});

    int paginaAtual() const { return pagina_; }  // 0-based
    int quantidadePaginas() const;
    double zoom() const { return zoom_; }  // 1.0 = 100 %

    void irPara(int pagina);
    void definirZoom(double fator);  // 0 = whole page, -1 = page width
    void imprimir();
    void salvarComoPdf();
    // Writes the PDF to a file without asking (what "Salvar PDF" does after its dialog).
    void gravarPdf(const QString& arquivo);

    // Where figures can be explained: `explicaveis` tells which links have an origin (a named
    // label may be a mere caption), `explicar` opens the origin of one. Once set, a double
    // click on a figure and the context menu's "De onde vem este valor?" call it.
    using Explicavel = std::function<bool(const report::Vinculo&)>;
    using Explicar = std::function<void(int pagina, const report::Vinculo&)>;
    void definirOrigens(Explicavel explicaveis, Explicar explicar);
    // The figure at a point of the page view (its coordinates), if it can be explained.
    std::optional<report::Vinculo> figuraEm(QPoint pontoNaFolha) const;
    QLabel* folha() const { return folha_; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void atualizar();
    double fatorEfetivo() const;
    bool eventoDaFolha(QEvent* e);
    Explicavel explicaveis_;
    Explicar explicar_;
    const report::Documento& doc_;
    std::function<void(const std::string&)> salvarPdf_;
    int pagina_ = 0;
    double zoom_ = -1;  // page width at first: a whole page is too small to read
    QScrollArea* rolagem_;
    QLabel* folha_;
    QSpinBox* campoPagina_;
    QLabel* totalPaginas_;
    QComboBox* campoZoom_;
    QToolButton* primeira_;
    QToolButton* anterior_;
    QToolButton* proxima_;
    QToolButton* ultima_;
    QLabel* situacao_;  // the word after "Salvar PDF"
};

}  // namespace ensino::gui
