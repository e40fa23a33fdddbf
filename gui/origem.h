// "De onde vem este valor?": the window that explains a printed figure. It shows the figure,
// the operation that made it, its terms (other figures, each opened in turn) and its ledger
// parts with their rules and postings in a sortable table with totals, exportable to XLSX and
// CSV; back and forward between the figures visited.
//
// The figures are computed again with their origins, in one snapshot of the window's own for
// every Quadro it reaches: when the ledger changed since the print, the window says so and shows
// both.
#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/calculo/origem.h"
#include "framework/saidas/origens.h"
#include "quadros/verificacao/verificacao.h"
#include "report/documento.h"

class QLabel;
class QTableView;
class QTableWidget;
class QStandardItemModel;
class QToolButton;

namespace ensino::gui {

// A figure to explain: a cell of a Quadro's table (row by its key or "#n"), a report's sum of a
// field over rows of a printed table (positions in its browse order), or the sum of a field over
// rows named by their keys (an indicator's "linhas 30 a 32").
struct EnderecoFigura {
    std::string quadro, tabela, linha, campo;
    std::optional<std::pair<std::size_t, std::size_t>> soma = {};  // rows [inicio, fim)
    std::vector<std::string> linhas = {};                          // keys of the rows summed
    bool operator==(const EnderecoFigura&) const = default;
};

// The keys of the rows a key field's value names: "30 + 31 + 32", "1 a 10" or one value
// ("ORDEM", "1 a 3" gives "ORDEM=1", "ORDEM=2", "ORDEM=3").
std::vector<std::string> chavesDasLinhas(const std::string& campo, const std::string& valores);

// The address of a finding's figure, its row key as the origin reads it.
EnderecoFigura enderecoDaFigura(const quadros::ReferenciaFigura& figura);

// The figure a source of the indicators names ("Quadro 6, cdsQ6C, ORDEM 30 + 31 + 32 (DESPESAS
// LÍQUIDAS), LIQUIDADO"; "Quadro 5, PP_VAAT_ARRECADADO (…)", printed outside the tables, as table
// "valores"); nullopt for a text that names no figure.
std::optional<EnderecoFigura> enderecoDaFonte(const std::string& fonte);

// The figure a link of a print's page stands for (a label showing a figure printed outside the
// tables as table "valores"); nullopt for a caption or a label that is no figure. `impresso` is
// the print's computed Quadro.
std::optional<EnderecoFigura> enderecoDoVinculo(const framework::QuadroCalculado& impresso,
                                                const report::Vinculo& vinculo);

class TfrmOrigem : public QDialog {
    Q_OBJECT
  public:
    // `conexao` (the print's connection), `periodo` and `tipoQ2` as the print had them;
    // `impresso`: the print's computed Quadro, to tell whether the ledger changed since (null:
    // no print to compare with, as for a finding of the verification). All must outlive the
    // window.
    TfrmOrigem(db::Conexao& conexao, const framework::Periodo& periodo, std::string tipoQ2,
               const framework::QuadroCalculado* impresso, QWidget* pai = nullptr);
    ~TfrmOrigem() override;

    // Shows a figure and keeps it in the history (what follows the current one is dropped).
    // An address that names no figure is said in the window; nothing else is lost.
    void abrir(const EnderecoFigura& endereco);
    void voltar();
    void avancar();
    // The term at `indice` of the figure shown, opened as `abrir` does.
    void abrirTermo(int indice);
    // Shows the postings of the part at `indice` (read now, in the window's snapshot).
    void mostrarLancamentos(int indice);
    void exportarXlsx(const QString& arquivo);
    void exportarCsv(const QString& arquivo);

    // What the window shows, for tests and for the keyboard.
    const framework::OrigemDeValor* atual() const;
    QLabel* aviso() const { return aviso_; }
    QTableWidget* termos() const { return termos_; }
    QTableWidget* parcelas() const { return parcelas_; }
    QTableView* lancamentos() const { return lancamentos_; }
    QLabel* totalLancamentos() const { return totalLancamentos_; }

  private:
    struct Explicado;
    // Quadro `numero` computed with origins in the window's snapshot (the first asked starts it).
    const framework::QuadroCalculado& quadro(const std::string& numero);
    framework::OrigemDeValor calcular(const EnderecoFigura& e);
    void mostrar();
    void reabrir();  // the history's current figure, computed again
    void escolherArquivo(bool xlsx);
    // Every part's postings of the figure shown (for the exports).
    framework::LancamentosDasParcelas lancamentosDoAtual();

    db::Conexao& conexao_;
    framework::Periodo periodo_;
    std::string tipoQ2_;
    const framework::QuadroCalculado* impresso_;
    std::unique_ptr<framework::QuadroExplicado> explicacao_;
    std::vector<EnderecoFigura> historico_;
    int posicao_ = -1;
    std::optional<framework::OrigemDeValor> atual_;
    std::optional<double> valorImpresso_;  // the figure on the print, when the ledger changed
    // Postings read for the parts of the figure shown, by part.
    std::map<int, std::vector<framework::LancamentoRazao>> lidos_;

    QLabel* titulo_;
    QLabel* valor_;
    QLabel* calculo_;
    QLabel* aviso_;
    QToolButton* voltar_;
    QToolButton* avancar_;
    QWidget* caixaTermos_;
    QWidget* caixaParcelas_;
    QWidget* caixaLanc_;
    QTableWidget* termos_;
    QTableWidget* parcelas_;
    QTableView* lancamentos_;
    QStandardItemModel* modeloLancamentos_;
    QLabel* totalLancamentos_;
    QLabel* situacao_;  // the word after an export
};

}  // namespace ensino::gui
