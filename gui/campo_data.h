// Date field of the dialogs: day/month/four-digit year typed or picked from a calendar,
// empty until the user fills it.
#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QCalendarWidget;

namespace ensino::gui {

class CampoData : public QWidget {
    Q_OBJECT
  public:
    explicit CampoData(QWidget* pai = nullptr);

    bool vazio() const;     // nothing typed (only the mask is left)
    QString texto() const;  // as shown, "dd/mm/aaaa"
    QDate data() const;     // invalid when the text is not a date
    void definirData(const QDate& d);
    void definirTexto(const QString& ddmmaaaa);
    void limpar();
    QLineEdit* edicao() const { return edicao_; }
    QToolButton* botaoCalendario() const { return botao_; }
    // The pop-up calendar (created on first use).
    QCalendarWidget* calendario();
    // The exercise the field's dates belong to: an empty field's calendar opens on today when
    // today lies in it, else on the exercise's first or last day, whichever is nearer today.
    void definirExercicio(int ano) { exercicio_ = ano; }
    // Where the calendar opens: the field's date, else a date of the exercise (above).
    QDate dataDoCalendario() const;

  private:
    void abrirCalendario();
    QLineEdit* edicao_;
    QToolButton* botao_;
    QWidget* popup_ = nullptr;
    QCalendarWidget* calendario_ = nullptr;
    int exercicio_ = 0;
};

}  // namespace ensino::gui
