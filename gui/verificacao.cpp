/*
 * Has a trimester verified and shows the findings as a tree, either on request or as a gate before
 * a package is generated. Both entry functions at the end get their result from verificar and give
 * a copy of it to TFrmVerificacao; the one on request first asks for the trimester and unit in
 * TFrmEscolheVerificacao. Lines for findings and figures hold positions in the window's
 * resultado_, not the data itself, and abrirFigura turns these back into a figure. ligarOrigens
 * has to run before exec(), so that a chosen figure reaches servicos.explicarFigura.
 */
#include "gui/verificacao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "framework/calculo/periodo.h"
#include "gui/aguarde.h"
#include "gui/segundo_plano.h"
#include "gui/tratador_erros.h"
#include "quadros/comum.h"
#include "report/formato.h"

namespace ensino::gui {

namespace {

// The item's data: the finding's position and, on a figure's line, the figure's.
constexpr int kAchado = Qt::UserRole;
// Set on a figure's line alone, so abrirFigura knows such a line by this value being valid.
constexpr int kFigura = Qt::UserRole + 1;

QString valorEmTexto(double v) {
    return QString::fromStdString(report::formatarNumero(v, quadros::kFormatoValor));
}

// Empty parts are left out together with their comma. Key and value go through one arg() call with
// two arguments, which fills both places in a single pass, so a "%2" inside a key stays plain
// text.
QString textoDaFigura(const quadros::ReferenciaFigura& f) {
    QString t = QStringLiteral("Quadro %1").arg(QString::fromStdString(f.quadro));
    if (!f.tabela.empty()) t += QStringLiteral(", ") + QString::fromStdString(f.tabela);
    for (const auto& [k, v] : f.linha)
        t += QStringLiteral(", %1 %2").arg(QString::fromStdString(k), QString::fromStdString(v));
    if (!f.campo.empty()) t += QStringLiteral(", ") + QString::fromStdString(f.campo);
    if (!f.descricao.empty()) t += QStringLiteral(" — ") + QString::fromStdString(f.descricao);
    return t;
}

// A missing IE or amount becomes "-", which keeps it apart from a real zero, and the receita part
// goes with its label when codre is empty. The six texts are filled in by one arg() call, so a
// percent sign in the data is not taken for a place.
QString textoDoLancamento(const quadros::LancamentoExemplo& l) {
    auto valor = [](const std::optional<double>& v) {
        return v ? valorEmTexto(*v) : QStringLiteral("-");
    };
    return QStringLiteral("Lançamento de %1, conta %2%3, IE %4: débito %5, crédito %6")
        .arg(l.data ? QString::fromStdString(l.data->ddmmaaaa()) : QStringLiteral("data em branco"),
             QString::fromStdString(l.balco),
             l.codre.empty() ? QString()
                             : QStringLiteral(", receita ") + QString::fromStdString(l.codre),
             l.ie ? QString::number(*l.ie) : QStringLiteral("-"), valor(l.debito),
             valor(l.credito));
}

// The trimester combo box of the dialogs, `trimestre` (1-4) chosen.
QComboBox* comboTrimestre(QWidget* pai, int trimestre) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QStringLiteral("cbTrimestre"));
    for (const char* t : framework::kTrimestres) c->addItem(QString::fromUtf8(t));
    // An out-of-range trimester is pulled to the nearest valid one before it becomes an index: 0
    // gives index 0 and 7 gives index 3.
    c->setCurrentIndex(std::clamp(trimestre, 1, 4) - 1);
    return c;
}

// Verifies off the interface thread under the wait window; nullopt after an error's message.
std::optional<quadros::ResultadoVerificacao> verificar(QWidget* janela, const Servicos& servicos,
                                                       int trimestre, int divisor) {
    // Filled by reference from the background work, so emSegundoPlano must not return before that
    // work has ended. If the work throws, r stays empty, which is how callers tell a failure from
    // a result without findings.
    std::optional<quadros::ResultadoVerificacao> r;
    executarProtegido(janela, [&] {
        // Lives inside the protected lambda: an exception destroys the wait window while
        // unwinding, before executarProtegido can show a message.
        TfrmAguardeVista espera(janela);
        espera.texto()->setText(QStringLiteral("Verificando o trimestre…"));
        espera.mostrarAgora();
        emSegundoPlano([&] { r = servicos.verificarTrimestre(trimestre, divisor); });
    });
    return r;
}

}  // namespace

TFrmEscolheVerificacao::TFrmEscolheVerificacao(QWidget* pai, int trimestre) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmEscolheVerificacao"));
    setWindowTitle(QStringLiteral("Verificar trimestre"));
    auto* coluna = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    trimestre_ = comboTrimestre(this, trimestre);
    unidade_ = new QComboBox(this);
    unidade_->setObjectName(QStringLiteral("cbUnidade"));
    // divisor() depends on this order: index 1 stands for thousands.
    unidade_->addItems({QStringLiteral("R$ 1"), QStringLiteral("R$ 1000")});
    form->addRow(QStringLiteral("Trimestre:"), trimestre_);
    form->addRow(QStringLiteral("Unidade:"), unidade_);
    coluna->addLayout(form);
    auto* botoes = new QHBoxLayout;
    verificar_ = new QPushButton(QStringLiteral("&Verificar"), this);
    verificar_->setObjectName(QStringLiteral("btnVerificar"));
    verificar_->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(verificar_);
    botoes->addWidget(cancelar);
    coluna->addLayout(botoes);
    // Both buttons only end exec(); the caller reads trimestre() and divisor() afterwards, while
    // the dialog object still exists.
    connect(verificar_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The combo box counts from 0 and the services from 1, so index 2 is the 3rd trimester.
int TFrmEscolheVerificacao::trimestre() const {
    return trimestre_->currentIndex() + 1;
}

// Anything but the second entry, even no selection (-1), falls back to single units.
int TFrmEscolheVerificacao::divisor() const {
    return unidade_->currentIndex() == 1 ? 1000 : 1;
}

QColor TFrmVerificacao::corDaGravidade(quadros::Gravidade g) {
    switch (g) {
        case quadros::Gravidade::Impeditivo:
            return QColor(0xF8, 0xC8, 0xC8);  // red
        case quadros::Gravidade::Alerta:
            return QColor(0xFD, 0xE2, 0xB8);  // orange
        case quadros::Gravidade::Aviso:
            return QColor(0xFF, 0xF6, 0xC8);  // yellow
    }
    // Reached only by a value outside the enumeration; the colour returned is then invalid.
    return {};
}

TFrmVerificacao::TFrmVerificacao(quadros::ResultadoVerificacao resultado, bool antesDoPacote,
                                 QWidget* pai)
    : QDialog(pai), resultado_(std::move(resultado)) {
    // The parameter has been moved from by now, so the body must read resultado_ and not
    // resultado.
    setObjectName(QStringLiteral("FrmVerificacao"));
    setWindowTitle(QStringLiteral("Verificação do %1º trimestre de %2")
                       .arg(resultado_.trimestre)
                       .arg(QString::fromStdString(resultado_.periodo.vExercicio)));
    auto* coluna = new QVBoxLayout(this);
    using quadros::Gravidade;
    resumo_ = new QLabel(this);
    resumo_->setObjectName(QStringLiteral("lbResumo"));
    resumo_->setWordWrap(true);
    QString resumo = QStringLiteral("%1 impeditivo(s), %2 alerta(s), %3 aviso(s).")
                         .arg(resultado_.quantos(Gravidade::Impeditivo))
                         .arg(resultado_.quantos(Gravidade::Alerta))
                         .arg(resultado_.quantos(Gravidade::Aviso));
    // The empty case replaces the line of zero counts; the question for a package is appended
    // afterwards, to whichever text was chosen.
    if (resultado_.achados.empty())
        resumo = QStringLiteral("Nenhuma verificação encontrou problema no trimestre.");
    if (antesDoPacote)
        resumo += resultado_.impeditivo()
                      ? QStringLiteral(" Corrija os impeditivos antes de gerar o pacote.")
                      : QStringLiteral(" Gerar o pacote assim mesmo?");
    resumo_->setText(resumo);
    coluna->addWidget(resumo_);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("lvAchados"));
    lista_->setColumnCount(4);
    lista_->setHeaderLabels({QStringLiteral("Gravidade"), QStringLiteral("Verificação"),
                             QStringLiteral("Valor"), QStringLiteral("Mensagem")});
    lista_->setWordWrap(true);
    lista_->header()->setStretchLastSection(true);
    lista_->setColumnWidth(0, 90);
    lista_->setColumnWidth(1, 260);
    lista_->setColumnWidth(2, 110);
    // The positions stored below stay right only while resultado_.achados keeps its order and
    // size, so the result must not be changed once the list is built.
    for (std::size_t i = 0; i < resultado_.achados.size(); ++i) {
        const auto& a = resultado_.achados[i];
        auto* item = new QTreeWidgetItem(lista_);
        item->setText(0, QString::fromStdString(quadros::textoGravidade(a.gravidade)));
        item->setText(1, QString::fromStdString(a.codigo));
        item->setText(2, valorEmTexto(a.valor));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, QString::fromStdString(a.mensagem));
        item->setToolTip(3, QString::fromStdString(a.mensagem));
        item->setData(0, kAchado, static_cast<int>(i));
        for (int c = 0; c < 4; ++c) item->setBackground(c, corDaGravidade(a.gravidade));
        // Figures hang below their finding and carry both positions: the first figure of the third
        // finding holds kAchado 2 and kFigura 0. Their text goes in the message column, and they
        // are left without the gravity's colour.
        for (std::size_t f = 0; f < a.figuras.size(); ++f) {
            auto* filho = new QTreeWidgetItem(item);
            filho->setText(3, textoDaFigura(a.figuras[f]));
            filho->setToolTip(3, QStringLiteral("Clique duas vezes para ver de onde vem o valor"));
            filho->setData(0, kAchado, static_cast<int>(i));
            filho->setData(0, kFigura, static_cast<int>(f));
        }
        for (const auto& l : a.lancamentos) {
            auto* filho = new QTreeWidgetItem(item);
            filho->setText(3, textoDoLancamento(l));
        }
    }
    coluna->addWidget(lista_, 1);
    connect(lista_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { abrirFigura(item); });
    // The chosen finding's whole message: a line of the list shows only its beginning.
    detalhe_ = new QLabel(this);
    detalhe_->setObjectName(QStringLiteral("lbDetalhe"));
    detalhe_->setWordWrap(true);
    detalhe_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Reserves four text lines even while the label is empty, so that short messages do not make
    // the list above change its height.
    detalhe_->setMinimumHeight(fontMetrics().lineSpacing() * 4);
    detalhe_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    coluna->addWidget(detalhe_);
    connect(lista_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The current item is null when the list loses its selection, for instance when it is
        // emptied.
        if (!item) return detalhe_->clear();
        const auto& a =
            resultado_.achados.at(static_cast<std::size_t>(item->data(0, kAchado).toInt()));
        detalhe_->setText(QString::fromStdString(a.codigo + " — " + a.mensagem) +
                          (a.figuras.empty()
                               ? QString()
                               : QStringLiteral("\nClique duas vezes num valor abaixo do achado "
                                                "para ver de onde ele vem.")));
    });
    // Has to come after the connection above: the change of current item is what fills lbDetalhe
    // with the first finding's message.
    if (lista_->topLevelItemCount() > 0) lista_->setCurrentItem(lista_->topLevelItem(0));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    // Outside the package case continuar_ keeps its null from the class definition, so users of
    // btnContinuar() must check it.
    if (antesDoPacote) {
        continuar_ = new QPushButton(QStringLiteral("&Gerar o pacote"), this);
        continuar_->setObjectName(QStringLiteral("btnContinuar"));
        // With an impeditivo standing the button is neither enabled nor the default, which leaves
        // rejecting as the way out of the dialog.
        continuar_->setEnabled(!resultado_.impeditivo());
        continuar_->setDefault(!resultado_.impeditivo());
        botoes->addWidget(continuar_);
        connect(continuar_, &QPushButton::clicked, this, &QDialog::accept);
    }
    fechar_ = new QPushButton(
        antesDoPacote ? QStringLiteral("&Cancelar") : QStringLiteral("&Fechar"), this);
    fechar_->setObjectName(QStringLiteral("btnFechar"));
    botoes->addWidget(fechar_);
    // Closing by this button or by Escape rejects the dialog, and verificarAntesDoPacote reads
    // that as not going on.
    connect(fechar_, &QPushButton::clicked, this, &QDialog::reject);
    coluna->addLayout(botoes);
    resize(1000, 520);
}

// Null and lines without a figure are ignored, so a double click on a finding or a posting does
// nothing here. The figure is passed as a reference into resultado_ and is valid only as long as
// this window; a receiver that keeps it longer needs a copy.
void TFrmVerificacao::abrirFigura(QTreeWidgetItem* item) {
    if (!item || !item->data(0, kFigura).isValid()) return;
    const auto& a = resultado_.achados.at(static_cast<std::size_t>(item->data(0, kAchado).toInt()));
    const auto& f = a.figuras.at(static_cast<std::size_t>(item->data(0, kFigura).toInt()));
    Q_EMIT figuraEscolhida(f);
    if (aoEscolherFigura) aoEscolherFigura(f);
}

namespace {

// A finding's figure opens its origin, computed for the verified period.
void ligarOrigens(TFrmVerificacao& janela, const Servicos& servicos) {
    // Without the service aoEscolherFigura stays empty; abrirFigura checks for that and still
    // emits its signal.
    if (!servicos.explicarFigura) return;
    // Both captures are references. That holds because the callback is stored in janela itself and
    // the callers run exec() while servicos is still in their scope.
    janela.aoEscolherFigura = [&janela, &servicos](const quadros::ReferenciaFigura& f) {
        // Keeps an exception of the service from passing through Qt's event loop, and gives the
        // findings window as parent for what is shown.
        executarProtegido(&janela, [&] {
            servicos.explicarFigura(&janela, janela.resultado().periodo, enderecoDaFigura(f));
        });
    };
}

}  // namespace

void verificarTrimestreNaJanela(QWidget* janela, const Servicos& servicos) {
    if (!servicos.verificarTrimestre) return;
    // Without ultimoTrimestre the dialog starts at the 1st trimester.
    TFrmEscolheVerificacao escolha(janela,
                                   servicos.ultimoTrimestre ? servicos.ultimoTrimestre() : 1);
    if (escolha.exec() != QDialog::Accepted) return;
    const auto r = verificar(janela, servicos, escolha.trimestre(), escolha.divisor());
    // The error has already been shown by verificar, so there is nothing more to tell the user.
    if (!r) return;
    TFrmVerificacao janelaAchados(*r, false, janela);
    ligarOrigens(janelaAchados, servicos);
    janelaAchados.exec();
}

bool verificarAntesDoPacote(QWidget* janela, const Servicos& servicos, int trimestre, int divisor) {
    // A program without the verification service does not hold the package back: the answer is
    // true and no window appears.
    if (!servicos.verificarTrimestre) return true;
    const auto r = verificar(janela, servicos, trimestre, divisor);
    // A verification that failed counts as a refusal, so an error never lets the package through.
    if (!r) return false;
    TFrmVerificacao janelaAchados(*r, true, janela);
    ligarOrigens(janelaAchados, servicos);
    return janelaAchados.exec() == QDialog::Accepted;
}

}  // namespace ensino::gui
