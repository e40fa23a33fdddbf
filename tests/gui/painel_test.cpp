// "Painel do exercício" from the main window on the demo database: a card per indicator for the
// month picked, with the minimum and its source and the projection from that month; a card's
// figure asks for its origin; the charts drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include "gui/origem.h"
#include "gui/painel.h"
#include "gui/principal.h"
#include "report/formato.h"
#include "tests/gui/apoio_gui.h"

using namespace ensino;

namespace {

gui::TFrmPainelExercicio* painelAberto() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<gui::TFrmPainelExercicio*>(w); p && p->isVisible()) return p;
    return nullptr;
}

QString reais(double v) {
    return QStringLiteral("R$ ") +
           QString::fromStdString(report::formatarNumero(v, "#,0.00;-#,0.00"));
}

TEST(PainelExercicio, CartoesDoMesEscolhidoGraficosEOrigemDosValores) {
    teste::BaseSuite base{2024, teste::BaseSuite::Demo{}};
    gui::TFrmPrincipalEnsino principal(base.servicos());
    principal.btnPainel()->click();
    gui::TFrmPainelExercicio* painel = painelAberto();
    ASSERT_NE(painel, nullptr);
    const auto& e = painel->evolucao();
    ASSERT_EQ(painel->quantidadeCartoes(), 6);
    // The demo ledger is posted to December: every month to pick, December first shown.
    ASSERT_EQ(painel->cbMes()->count(), 12);
    EXPECT_EQ(painel->cbMes()->currentIndex(), 11);
    EXPECT_EQ(painel->cbMes()->itemText(2), QStringLiteral("mar/2024 (até 31/03/2024)"));

    // Every card's title is read whole, a long one over two lines.
    painel->show();
    QApplication::processEvents();
    for (const auto& ei : e.indicadores)
        for (auto* rotulo : painel->findChildren<QLabel*>())
            if (rotulo->text() == QString::fromStdString(ei.titulo) &&
                rotulo != painel->tituloGraficoIndicador()) {
                EXPECT_GE(rotulo->height(), rotulo->heightForWidth(rotulo->width())) << ei.titulo;
            }
    painel->cbMes()->setCurrentIndex(2);
    for (int i = 0; i < 6; ++i) {
        const auto& x = e.indicadores[static_cast<std::size_t>(i)].meses[2];
        const QStringList t = painel->textosDoCartao(i);
        SCOPED_TRACE(t.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(t[1], QStringLiteral("Aplicado: ") + reais(x.valor));
        EXPECT_EQ(t[2], QStringLiteral("Base: ") + reais(x.base));
        EXPECT_TRUE(t[3].endsWith(reais(x.minimo)));
        EXPECT_EQ(t[5], x.atingido ? QStringLiteral("Mínimo atingido")
                                   : QStringLiteral("Mínimo não atingido"));
        EXPECT_EQ(t[6], QStringLiteral("Falta: ") + reais(x.falta));
        EXPECT_TRUE(t[7].startsWith(QStringLiteral("Projeção para 31/12 pelo ritmo: ")));
    }
    EXPECT_TRUE(
        painel->textosDoCartao(0)[3].startsWith(QStringLiteral("Mínimo: 25 % (CF, art. 212)")));
    EXPECT_TRUE(painel->textosDoCartao(1)[3].startsWith(
        QStringLiteral("Mínimo: 70 % (Lei 14.113/2020, art. 26)")));
    // March's projection differs from December's: it is the picked month's own.
    const QString marco = painel->textosDoCartao(0)[7];
    painel->cbMes()->setCurrentIndex(11);
    EXPECT_NE(painel->textosDoCartao(0)[7], marco);

    QSignalSpy origem(painel, &gui::TFrmPainelExercicio::origemPedida);
    painel->cbMes()->setCurrentIndex(4);
    // The figure opens its origin: the sum of the Quadro's rows the indicator reads, for May.
    QString figura, valor;
    const auto abriu = teste::aoAbrirModalQue(
        [](QWidget* w) { return qobject_cast<gui::TfrmOrigem*>(w) != nullptr; },
        [&](QWidget* w) {
            figura = w->findChild<QLabel*>(QStringLiteral("lbFigura"))->text();
            valor = w->findChild<QLabel*>(QStringLiteral("lbValor"))->text();
            qobject_cast<QDialog*>(w)->accept();
        });
    painel->valorDoCartao(1)->click();
    EXPECT_TRUE(*abriu);
    EXPECT_TRUE(figura.startsWith(QStringLiteral("Quadro 5 — tabela cdsQ5C")))
        << figura.toStdString();
    EXPECT_EQ(QStringLiteral("R$ ") + valor, reais(e.indicadores[1].meses[4].valor));
    ASSERT_EQ(origem.count(), 1);
    EXPECT_EQ(origem[0][0].toString(), QStringLiteral("fundebProfissionais70"));
    EXPECT_EQ(origem[0][1].toString(), QStringLiteral("valor"));
    EXPECT_EQ(origem[0][2].toDate(), QDate(2024, 5, 31));
    EXPECT_EQ(painel->indicadorEscolhido(), 1);
    EXPECT_EQ(painel->tituloGraficoIndicador()->text(),
              QString::fromStdString(e.indicadores[1].titulo));

    // The charts: 150 × 85 mm at 110 dpi.
    for (QLabel* g : {painel->graficoResumo(), painel->graficoIndicador()}) {
        const QPixmap p = g->pixmap();
        EXPECT_EQ(p.width(), 650);
        EXPECT_EQ(p.height(), 368);
    }
    painel->close();
}

}  // namespace
