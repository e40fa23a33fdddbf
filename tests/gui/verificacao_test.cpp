// "Verificar trimestre…" in the catalogue on the demo database: the trimester asked, the findings
// shown in their gravity's colour with message, amount and references, a figure's line handing
// the figure on; "Gerar pacote…" showing the findings first and going on only when allowed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <optional>

#include "gui/catalogo.h"
#include "gui/origem.h"
#include "gui/pacote.h"
#include "gui/verificacao.h"
#include "gui/visualizador.h"
#include "tests/gui/apoio_gui.h"
#include "tests/gui/apoio_perguntas.h"

using namespace ensino;
namespace fs = std::filesystem;

namespace {

// The window a click opens stays up until someone closes it, so the click returns only afterwards.
// The fixture therefore answers from a timer that ticks meanwhile. A test first calls `responder`,
// then clicks in the catalogue, and checks `janelas`, `mensagens` and `destino` once the click has
// returned.
class VerificacaoJanela : public ::testing::Test {
  protected:
    // Answers the windows as they open: the trimester dialogs choose `trimestre`; the findings
    // window is read and handed to `aoVerAchados`.
    void responder(int trimestre, std::function<void(gui::TFrmVerificacao*)> aoVerAchados) {
        relogio.setInterval(10);
        // Each call adds one more connection to the same timer, so a test calls `responder` once;
        // a second call would leave two answers acting on the same windows.
        QObject::connect(&relogio, &QTimer::timeout, [this, trimestre, aoVerAchados] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Dialogs already answered may still exist as hidden top-level widgets. Skipping
                // them keeps a window from being answered or counted twice.
                if (!w->isVisible()) continue;
                if (auto* e = qobject_cast<gui::TFrmEscolheVerificacao*>(w)) {
                    // Trimesters count from 1 and the combo's entries from 0: trimester 1 is index
                    // 0.
                    e->cbTrimestre()->setCurrentIndex(trimestre - 1);
                    e->btnVerificar()->click();
                } else if (auto* d = qobject_cast<gui::TFrmPacote*>(w)) {
                    d->cbTrimestre()->setCurrentIndex(trimestre - 1);
                    d->edPasta()->setText(QString::fromStdString(destino.string()));
                    d->btnGerar()->click();
                } else if (auto* v = qobject_cast<gui::TFrmVerificacao*>(w)) {
                    // The callback has to close the window itself, by one of its buttons. A window
                    // left visible is read and counted again on the next tick.
                    ++janelas;
                    aoVerAchados(v);
                } else if (auto* m = qobject_cast<QMessageBox*>(w);
                           m && !m->button(QMessageBox::Yes)) {
                    // Only boxes without a Yes button come here; questions are left to
                    // `perguntas`. The text is kept so that a test can show which message came up.
                    mensagens.push_back(m->text());
                    teste::fecharCaixa(m);
                } else if (auto* p = qobject_cast<gui::TfrmVisualizador*>(w)) {
                    p->close();
                }
            }
        });
        relogio.start();
    }

    teste::BaseSuite base{2024, teste::BaseSuite::Demo{}};
    teste::ResponderPerguntas perguntas;  // signatures: No
    teste::PastaTemporaria saida;
    // Built from `saida`, so it must stay declared after it. The fixture never creates this
    // folder, which lets a test tell from its existence whether a package was written.
    fs::path destino = saida / "pacote";
    QTimer relogio;
    int janelas = 0;
    std::vector<QString> mensagens;
};

TEST_F(VerificacaoJanela, MostraOsAchadosNaCorDaGravidadeEEntregaAFigura) {
    gui::Servicos& servicos = base.servicos();
    gui::TFrmImprime catalogo{servicos};
    catalogo.show();
    EXPECT_EQ(catalogo.btnVerificar()->text(), QStringLiteral("Verificar trimestre…"));
    std::optional<quadros::ReferenciaFigura> escolhida;
    QString tituloOrigem;
    int linhas = -1;
    responder(1, [&](gui::TFrmVerificacao* v) {
        // Rows and findings are matched by index, so the list has to keep the order of `achados`:
        // column 0 carries the colour, 1 the code, 3 the message.
        const auto& r = v->resultado();
        linhas = v->lista()->topLevelItemCount();
        ASSERT_EQ(static_cast<std::size_t>(linhas), r.achados.size());
        ASSERT_GT(linhas, 0);
        // The button to go on is absent when only a check was asked; the package tests below find
        // it in the same window.
        EXPECT_EQ(v->btnContinuar(), nullptr);
        for (int i = 0; i < linhas; ++i) {
            const auto* item = v->lista()->topLevelItem(i);
            const auto& a = r.achados[static_cast<std::size_t>(i)];
            EXPECT_EQ(item->text(1).toStdString(), a.codigo);
            EXPECT_EQ(item->text(3).toStdString(), a.mensagem);
            EXPECT_EQ(item->background(0).color(),
                      gui::TFrmVerificacao::corDaGravidade(a.gravidade));
            EXPECT_FALSE(item->text(2).isEmpty());
        }
        // The chosen finding's whole message is read below the list.
        EXPECT_EQ(v->detalhe()->text().section(QLatin1Char('\n'), 0, 0).toStdString(),
                  r.achados[0].codigo + " — " + r.achados[0].mensagem);
        // The demo's first trimester misses its own-resources minimum: an alerta with figures.
        auto* primeiro = v->lista()->topLevelItem(0);
        EXPECT_EQ(primeiro->text(0), QStringLiteral("alerta"));
        EXPECT_EQ(primeiro->text(1), QStringLiteral("MINIMO_NAO_ATINGIDO"));
        ASSERT_GT(primeiro->childCount(), 0);
        // As the program wires it, the figure opens its origin window.
        const auto origem = teste::aoAbrirModalQue(
            [](QWidget* w) { return qobject_cast<gui::TfrmOrigem*>(w) != nullptr; },
            [&](QWidget* w) {
                tituloOrigem = w->findChild<QLabel*>(QStringLiteral("lbFigura"))->text();
                qobject_cast<QDialog*>(w)->accept();
            });
        // `responder` has no branch for the origin window, so the helper above must be waiting
        // before this signal is emitted. The emission returns once that window is accepted.
        Q_EMIT v->lista()->itemDoubleClicked(primeiro->child(0), 3);
        EXPECT_TRUE(*origem);
        // Replaces the handler that opened the origin window. The same double click now hands its
        // reference to the test, whose `quadro` is later compared with the title read from the
        // first one.
        v->aoEscolherFigura = [&](const quadros::ReferenciaFigura& f) { escolhida = f; };
        Q_EMIT v->lista()->itemDoubleClicked(primeiro->child(0), 3);
        v->btnFechar()->click();
    });
    catalogo.btnVerificar()->click();
    EXPECT_EQ(janelas, 1);
    ASSERT_TRUE(escolhida);
    EXPECT_FALSE(escolhida->quadro.empty());
    EXPECT_TRUE(tituloOrigem.startsWith(QStringLiteral("Quadro ") +
                                        QString::fromStdString(escolhida->quadro) +
                                        QStringLiteral(" — tabela ")))
        << tituloOrigem.toStdString();
    // The streamed part runs only when the check fails, so `front()` is never called on an empty
    // list.
    EXPECT_TRUE(mensagens.empty()) << mensagens.front().toStdString();
}

TEST_F(VerificacaoJanela, PacoteComImpeditivoNaoPodeSeguir) {
    // An entry dated 2023 in the 2024 database. It must be there before the button is clicked, as
    // the findings come from what the database then holds.
    base.conexao().executar(
        "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
        "VALUES ('621200000', '171151', 0, 50, '2023-05-05', 10, 1)");
    gui::Servicos& servicos = base.servicos();
    gui::TFrmImprime catalogo{servicos};
    catalogo.show();
    // Starts as the opposite of what is expected, so the test fails if the window never opens.
    bool habilitado = true;
    QString resumo;
    responder(1, [&](gui::TFrmVerificacao* v) {
        habilitado = v->btnContinuar()->isEnabled();
        resumo = v->resumo()->text();
        // Without the inserted entry, the first row for this trimester is MINIMO_NAO_ATINGIDO, as
        // the test above shows. The blocking finding has to come ahead of it.
        EXPECT_EQ(v->lista()->topLevelItem(0)->text(1),
                  QStringLiteral("LANCAMENTO_FORA_DO_EXERCICIO"));
        v->btnFechar()->click();
    });
    catalogo.btnPacote()->click();
    EXPECT_EQ(janelas, 1);
    EXPECT_FALSE(habilitado);
    EXPECT_TRUE(resumo.contains(QStringLiteral("Corrija os impeditivos"))) << resumo.toStdString();
    EXPECT_FALSE(fs::exists(destino));
}

TEST_F(VerificacaoJanela, PacoteSegueDepoisDosAchados) {
    gui::Servicos& servicos = base.servicos();
    gui::TFrmImprime catalogo{servicos};
    catalogo.show();
    catalogo.ListView1()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    responder(1, [&](gui::TFrmVerificacao* v) {
        ASSERT_NE(v->btnContinuar(), nullptr);
        // The demo's first trimester still has its alerta, and that alone does not disable the
        // button.
        EXPECT_TRUE(v->btnContinuar()->isEnabled());
        v->btnContinuar()->click();
    });
    catalogo.btnPacote()->click();
    EXPECT_EQ(janelas, 1);
    // The findings travel with the package as a PDF of their own.
    EXPECT_TRUE(fs::exists(destino / "verificacao.pdf"));
}

}  // namespace
