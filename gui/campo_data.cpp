/*
 * Joins a masked line edit and a calendar button into one date field. The text of the line edit is
 * the only place the date is kept: typing, the setters and a pick in the calendar all write it,
 * and `data` parses it anew at each call. The calendar is built on first use and gets its starting
 * date each time it opens.
 */
#include "gui/campo_data.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace ensino::gui {

namespace {
// Used for both parsing and writing, and it must fit the input mask: two digits, two digits, four
// digits.
const QString kFormato = QStringLiteral("dd/MM/yyyy");
}

CampoData::CampoData(QWidget* pai) : QWidget(pai) {
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(1);
    edicao_ = new QLineEdit(this);
    edicao_->setObjectName(QStringLiteral("edicao"));
    edicao_->setInputMask(QStringLiteral("99/99/9999;_"));
    botao_ = new QToolButton(this);
    botao_->setObjectName(QStringLiteral("btnCalendario"));
    botao_->setText(QStringLiteral("..."));
    botao_->setToolTip(QStringLiteral("Abrir calendário"));
    botao_->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(edicao_, 1);
    linha->addWidget(botao_);
    setFocusProxy(edicao_);
    connect(botao_, &QToolButton::clicked, this, &CampoData::abrirCalendario);
}

// The mask's slashes are part of the text even when nothing is typed, so they are removed first. A
// half-typed date is not empty here although `data` returns an invalid one; telling the two apart
// takes both calls.
bool CampoData::vazio() const {
    QString digitos = edicao_->text();
    digitos.remove(QLatin1Char('/'));
    return digitos.trimmed().isEmpty();
}

QString CampoData::texto() const {
    return edicao_->text();
}

QDate CampoData::data() const {
    return QDate::fromString(edicao_->text(), kFormato);
}

// An invalid date formats as empty text, so passing one clears the field.
void CampoData::definirData(const QDate& d) {
    edicao_->setText(d.toString(kFormato));
}

void CampoData::definirTexto(const QString& ddmmaaaa) {
    edicao_->setText(ddmmaaaa);
}

void CampoData::limpar() {
    edicao_->clear();
}

QCalendarWidget* CampoData::calendario() {
    if (!popup_) {
        popup_ = new QWidget(this, Qt::Popup);
        auto* coluna = new QVBoxLayout(popup_);
        coluna->setContentsMargins(0, 0, 0, 0);
        calendario_ = new QCalendarWidget(popup_);
        calendario_->setObjectName(QStringLiteral("calendario"));
        calendario_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        calendario_->setGridVisible(true);
        coluna->addWidget(calendario_);
        // Enter in the calendar reports `activated` without a click, so both signals have to fill
        // the field.
        connect(calendario_, &QCalendarWidget::activated, this, [this](const QDate& d) {
            definirData(d);
            popup_->hide();
            edicao_->setFocus();
        });
        connect(calendario_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            definirData(d);
            popup_->hide();
            edicao_->setFocus();
        });
    }
    return calendario_;
}

// With exercise 2025, a today in 2024 gives 01/01/2025 and one in 2027 gives 31/12/2025; with no
// exercise set (0) it is today.
QDate CampoData::dataDoCalendario() const {
    const QDate atual = data();
    if (atual.isValid()) return atual;
    const QDate hoje = QDate::currentDate();
    if (exercicio_ <= 0 || hoje.year() == exercicio_) return hoje;
    return hoje.year() < exercicio_ ? QDate(exercicio_, 1, 1) : QDate(exercicio_, 12, 31);
}

void CampoData::abrirCalendario() {
    // Must come first: this call creates `popup_`, which the lines below use.
    QCalendarWidget* cal = calendario();
    cal->setSelectedDate(dataDoCalendario());
    popup_->adjustSize();
    // The popup is a window of its own, so the field's lower left corner is converted to screen
    // coordinates.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    cal->setFocus();
}

}  // namespace ensino::gui
