// Answers the engine's Yes/No questions during a print ("Definir Assinaturas?", "PUBLICAR WEB ?")
// as soon as their box shows, so that a test can wait for the windows it is about.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ensino::teste {

class ResponderPerguntas : public QObject {
  public:
    // Answers by title; a question not listed gets No.
    explicit ResponderPerguntas(std::map<QString, bool> respostas = {})
        : respostas_(std::move(respostas)) {
        qApp->installEventFilter(this);
    }
    ~ResponderPerguntas() override { qApp->removeEventFilter(this); }

    std::vector<QString> titulos;  // the questions answered, in order
    // Called as each question shows, before it is answered.
    std::function<void(QMessageBox*)> aoPerguntar;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        auto* caixa = qobject_cast<QMessageBox*>(o);
        if (!caixa || !caixa->button(QMessageBox::Yes) || !caixa->button(QMessageBox::No))
            return false;
        QPointer<QMessageBox> p(caixa);
        const QString titulo = caixa->windowTitle();
        const auto it = respostas_.find(titulo);
        const bool sim = it != respostas_.end() && it->second;
        titulos.push_back(titulo);
        if (aoPerguntar) aoPerguntar(caixa);
        QTimer::singleShot(0, caixa, [p, sim] {
            if (p) p->button(sim ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        return false;
    }

  private:
    std::map<QString, bool> respostas_;
};

}  // namespace ensino::teste
