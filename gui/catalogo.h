// The catalogue `TFrmImprime`: the nine Quadros; a click opens the selection dialog. Their check
// boxes select Quadros for "Gerar pacote…" (a click on a box only marks it).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "gui/quadro_geral.h"
#include "gui/servicos.h"

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QToolButton;

namespace ensino::gui {

class TFrmImprime : public QWidget {
    Q_OBJECT
  public:
    explicit TFrmImprime(const Servicos& servicos, QWidget* pai = nullptr);

    QTreeWidget* ListView1() const { return lista_; }
    QLabel* rotuloLink() const { return link_; }
    QToolButton* btnPacote() const { return pacote_; }
    QToolButton* btnVerificar() const { return verificar_; }
    // The numbers ("1", "5.1") of the Quadros whose boxes are checked, in catalogue order.
    std::vector<std::string> quadrosMarcados() const;
    // "Gerar pacote…": the checked Quadros, or all of them when none is checked.
    void btnPacoteClick();
    // The dialog opened by the last click while it is open (tests look at it).
    TFrmQuadroGeral* dialogoAberto() const { return dialogo_; }

    void ListView1Click(QTreeWidgetItem* item);

  Q_SIGNALS:
    // The link label asks for this address to be opened.
    void abrirEndereco(const QString& endereco);

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    const Servicos& servicos_;
    QTreeWidget* lista_;
    QLabel* link_;
    QToolButton* pacote_;
    QToolButton* verificar_;
    QPointer<TFrmQuadroGeral> dialogo_;
    bool marcaAlternada_ = false;  // the user's click toggled a box: no dialog
};

}  // namespace ensino::gui
