// The catalogue `TFrmImprime`: the nine Quadros; a click opens the selection dialog.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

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
    QPointer<TFrmQuadroGeral> dialogo_;
};

}  // namespace ensino::gui
