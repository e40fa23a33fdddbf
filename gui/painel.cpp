/*
 * Builds a dialog of indicator cards and two charts from one Evolucao value, computed in the
 * constructor and kept for the window's life. Changing the month only rewrites the card texts from
 * that value, and picking a card only redraws the charts, so neither reads the ledger again. A
 * click on a figure emits origemPedida, which the window itself answers in abrirOrigem by finding
 * the indicator by code and the month by date. cartoes_ runs parallel to evolucao_.indicadores and
 * the month combo parallel to evolucao_.fins, so the order of one cannot change without the other.
 */
#include "gui/painel.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/erros.h"
#include "gui/origem.h"
#include "gui/segundo_plano.h"
#include "gui/tratador_erros.h"
#include "gui/visualizador.h"
#include "report/fontes.h"
#include "report/formato.h"

namespace ensino::gui {

namespace {

// The currency sign is joined outside the mask, so a negative amount has its minus after "R$ ".
QString reais(double v) {
    return QStringLiteral("R$ ") +
           QString::fromStdString(report::formatarNumero(v, "#,0.00;-#,0.00"));
}

// The value is printed without scaling, so it must already be a percentage (25, not 0.25). An
// empty one means there was nothing to divide by, which is not the same as 0 %.
QString porcento(const std::optional<double>& p) {
    return p ? QString::fromStdString(report::formatarNumero(*p, "#,0.00")) + QStringLiteral(" %")
             : QStringLiteral("sem base");
}

QDate emQDate(const db::Data& d) {
    return QDate(d.ano, d.mes, d.dia);
}

}  // namespace

QImage imagemDoGrafico(const report::GraficoDesenhado& g, double largura, double altura,
                       double dpi) {
    report::Documento doc;
    doc.largura = largura;
    doc.altura = altura;
    report::MedidorPango medidor;
    // The chart is inset 2 mm on every side: on a page of 150 × 85 it gets 146 × 81.
    doc.paginas.push_back({report::desenharGrafico(g, {2, 2, largura - 4, altura - 4}, medidor)});
    return imagemDaPagina(doc, 0, dpi);
}

TFrmPainelExercicio::TFrmPainelExercicio(const Servicos& servicos, QWidget* pai)
    : QDialog(pai), servicos_(servicos) {
    setObjectName(QStringLiteral("FrmPainelExercicio"));
    setWindowTitle(QStringLiteral("Painel do exercício"));
    // Off the interface thread, the user's input held back while it reads the ledger.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so the one set above has to be popped on both paths. Without the
    // catch, a failed computation would leave the wait cursor over the whole application after the
    // dialog was given up.
    try {
        emSegundoPlano([&] { evolucao_ = servicos.calcularEvolucao(); },
                       QEventLoop::ExcludeUserInputEvents);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();

    auto* coluna = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Exercício de %1 — mês:").arg(evolucao_.exercicio)));
    mes_ = new QComboBox(this);
    mes_->setObjectName(QStringLiteral("cbMes"));
    // One item per month end, in the order of fins: the combo's index is used directly as the
    // month's index.
    for (const auto& f : evolucao_.fins)
        mes_->addItem(QString::fromStdString(quadros::nomeDoMes(f)) + QStringLiteral(" (até ") +
                      QString::fromStdString(f.ddmmaaaa()) + QStringLiteral(")"));
    topo->addWidget(mes_);
    topo->addStretch();
    coluna->addLayout(topo);

    auto* grade = new QGridLayout;
    for (std::size_t i = 0; i < evolucao_.indicadores.size(); ++i) {
        Cartao c{};
        c.quadro = new QFrame(this);
        auto* q = static_cast<QFrame*>(c.quadro);
        q->setFrameShape(QFrame::StyledPanel);
        q->setObjectName(QStringLiteral("cartao%1").arg(i));
        auto* v = new QVBoxLayout(q);
        c.titulo = new QLabel(QString::fromStdString(evolucao_.indicadores[i].titulo), q);
        c.titulo->setWordWrap(true);
        // Room for two lines in every card: a long title does not push the figures out.
        c.titulo->setMinimumHeight(c.titulo->fontMetrics().lineSpacing() * 2 + 2);
        c.titulo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        c.titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
        v->addWidget(c.titulo);
        c.valor = new QToolButton(q);
        c.valor->setAutoRaise(true);
        c.valor->setToolTip(QStringLiteral("De onde vem o valor aplicado"));
        v->addWidget(c.valor);
        c.base = new QToolButton(q);
        c.base->setAutoRaise(true);
        c.base->setToolTip(QStringLiteral("De onde vem a base"));
        v->addWidget(c.base);
        // The order of this list is the order of the lines down the card.
        for (QLabel** l : {&c.minimo, &c.percentual, &c.situacao, &c.falta, &c.projecao}) {
            *l = new QLabel(q);
            (*l)->setWordWrap(true);
            v->addWidget(*l);
        }
        const QString codigo = QString::fromStdString(evolucao_.indicadores[i].codigo);
        // Copied into both click handlers, because the lambda itself ends with this turn of the
        // loop. The code is fixed per card, but the month is read at the click, so the origin
        // asked for is that of the month then showing.
        auto pedir = [this, codigo](const char* figura) {
            const auto& fim = evolucao_.fins.at(static_cast<std::size_t>(mes_->currentIndex()));
            Q_EMIT origemPedida(codigo, QString::fromLatin1(figura), emQDate(fim));
        };
        // The card is picked first, so the chart on the right already belongs to the figure whose
        // origin opens.
        connect(c.valor, &QToolButton::clicked, this, [pedir, this, i] {
            escolherIndicador(static_cast<int>(i));
            pedir("valor");
        });
        connect(c.base, &QToolButton::clicked, this, [pedir, this, i] {
            escolherIndicador(static_cast<int>(i));
            pedir("base");
        });
        // Three cards to a row: card 4 goes to row 1, column 1.
        grade->addWidget(q, static_cast<int>(i / 3), static_cast<int>(i % 3));
        cartoes_.push_back(c);
    }
    coluna->addLayout(grade);
    auto* graficos = new QHBoxLayout;
    resumo_ = new QLabel(this);
    resumo_->setObjectName(QStringLiteral("graficoResumo"));
    indicador_ = new QLabel(this);
    indicador_->setObjectName(QStringLiteral("graficoIndicador"));
    graficos->addWidget(resumo_);
    auto* direita = new QVBoxLayout;
    tituloGrafico_ = new QLabel(this);
    tituloGrafico_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    direita->addWidget(tituloGrafico_);
    direita->addWidget(indicador_);
    graficos->addLayout(direita);
    coluna->addLayout(graficos);

    // Connected only now, since filling the combo changes its current index and would have called
    // mostrarMes before the cards existed.
    connect(mes_, &QComboBox::currentIndexChanged, this, [this](int i) { mostrarMes(i); });
    connect(this, &TFrmPainelExercicio::origemPedida, this,
            [this](const QString& codigo, const QString& figura, const QDate& fim) {
                // abrirOrigem throws when a figure has no origin to open, and an exception must
                // not leave a Qt slot.
                executarProtegido(this, [&] { abrirOrigem(codigo, figura, fim); });
            });
    mes_->setCurrentIndex(mes_->count() - 1);
    // Called explicitly because setCurrentIndex emits nothing when the index does not change: with
    // January alone the combo already stands at 0. With no months the index is -1 and mostrarMes
    // returns at once.
    mostrarMes(mes_->count() - 1);
    desenharGraficos();
}

void TFrmPainelExercicio::mostrarMes(int indice) {
    if (indice < 0 || static_cast<std::size_t>(indice) >= evolucao_.fins.size()) return;
    const auto m = static_cast<std::size_t>(indice);
    // Depends on the month end alone, so one value serves the projections of all the cards.
    const double decorridos = quadros::mesesDecorridos(evolucao_.fins[m]);
    for (std::size_t i = 0; i < cartoes_.size(); ++i) {
        const auto& ei = evolucao_.indicadores[i];
        const quadros::Indicador& x = ei.meses.at(m);
        Cartao& c = cartoes_[i];
        c.valor->setText(QStringLiteral("Aplicado: ") + reais(x.valor));
        c.base->setText(QStringLiteral("Base: ") + reais(x.base));
        c.minimo->setText(QStringLiteral("Mínimo: %1 % (%2) = ")
                              .arg(ei.percentualMinimo)
                              .arg(QString::fromStdString(ei.fonteMinimo)) +
                          reais(x.minimo));
        c.percentual->setText(QStringLiteral("Percentual: ") + porcento(x.percentual));
        c.situacao->setText(x.atingido ? QStringLiteral("Mínimo atingido")
                                       : QStringLiteral("Mínimo não atingido"));
        c.situacao->setStyleSheet(x.atingido ? QStringLiteral("color: rgb(30, 120, 50);")
                                             : QStringLiteral("color: rgb(180, 30, 30);"));
        c.falta->setText(QStringLiteral("Falta: ") + reais(x.falta));
        // The projection works on amounts passed through centavos, not on the raw doubles shown
        // above.
        const quadros::Projecao p = quadros::projetarPeloRitmo(
            quadros::centavos(x.valor), quadros::centavos(x.base), decorridos, ei.percentualMinimo);
        QString projecao =
            QStringLiteral("Projeção para 31/12 pelo ritmo: ") + porcento(p.percentual) +
            (p.atingido ? QStringLiteral(", atinge") : QStringLiteral(", não atinge"));
        // The monthly amount is mentioned only when something is still to be applied and there are
        // months left to spread it over.
        if (p.aAplicar > 0 && p.mesesRestantes > 0)
            projecao += QStringLiteral("; aplicar ") + reais(p.porMes) +
                        QStringLiteral(" por mês restante");
        c.projecao->setText(projecao + QStringLiteral("."));
    }
}

void TFrmPainelExercicio::escolherIndicador(int i) {
    // Keeps escolhido_ a valid index, which desenharGraficos relies on without checking again.
    if (i < 0 || i >= quantidadeCartoes()) return;
    escolhido_ = i;
    desenharGraficos();
}

void TFrmPainelExercicio::desenharGraficos() {
    // Millimetres and dots per inch: 150 × 85 at 110 dpi comes to about 650 × 368 pixels.
    constexpr double kLargura = 150, kAltura = 85, kDpi = 110;
    resumo_->setPixmap(QPixmap::fromImage(
        imagemDoGrafico(quadros::graficoResumo(evolucao_), kLargura, kAltura, kDpi)));
    // The summary is drawn even without indicators, but escolhido_ starts at 0 and would index an
    // empty list below.
    if (evolucao_.indicadores.empty()) return;
    tituloGrafico_->setText(
        QString::fromStdString(evolucao_.indicadores[static_cast<std::size_t>(escolhido_)].titulo));
    indicador_->setPixmap(QPixmap::fromImage(imagemDoGrafico(
        quadros::graficoDoIndicador(evolucao_, static_cast<std::size_t>(escolhido_)), kLargura,
        kAltura, kDpi)));
}

QStringList TFrmPainelExercicio::textosDoCartao(int i) const {
    const Cartao& c = cartoes_.at(static_cast<std::size_t>(i));
    return {c.titulo->text(),     c.valor->text(),    c.base->text(),  c.minimo->text(),
            c.percentual->text(), c.situacao->text(), c.falta->text(), c.projecao->text()};
}

QToolButton* TFrmPainelExercicio::valorDoCartao(int i) const {
    return cartoes_.at(static_cast<std::size_t>(i)).valor;
}

void TFrmPainelExercicio::abrirOrigem(const QString& codigo, const QString& figura,
                                      const QDate& fim) {
    // The service is optional; when it is not set, the click does nothing.
    if (!servicos_.explicarFigura) return;
    const db::Data data{fim.year(), fim.month(), fim.day()};
    for (const auto& ei : evolucao_.indicadores) {
        if (QString::fromStdString(ei.codigo) != codigo) continue;
        // Bounded by both lists, so an indicator with fewer months than fins is not read past its
        // end. A code or date that matches nothing ends the search silently.
        for (std::size_t m = 0; m < evolucao_.fins.size() && m < ei.meses.size(); ++m) {
            if (!(evolucao_.fins[m] == data)) continue;
            const auto& x = ei.meses[m];
            // Anything other than "base" is taken as the applied amount.
            const std::string& fonte = figura == QLatin1String("base") ? x.fonteBase : x.fonteValor;
            const auto endereco = enderecoDaFonte(fonte);
            if (!endereco)
                throw base::ErroUsuario("Este valor (" + fonte +
                                        ") não é uma linha das tabelas do Quadro: a janela de "
                                        "origem não o pode abrir.");
            // The period runs from 1 January to the month end, not over the month alone: for March
            // 2024 it is 01/01/2024 to 31/03/2024. It carries the divisor of the evolution, so the
            // origin is asked for in the same unit as the card.
            framework::Periodo periodo;
            periodo.vExercicio = std::to_string(evolucao_.exercicio);
            periodo.dataInicial = {evolucao_.exercicio, 1, 1};
            periodo.dataFinal = data;
            periodo.vDivisor = evolucao_.divisor;
            servicos_.explicarFigura(this, periodo, *endereco);
            return;
        }
    }
}

}  // namespace ensino::gui
