// "Gerar pacote…" in the catalogue on the demo database: the checked Quadros, the trimester and
// folder asked, the progress with its cancel button, the folder opened and the indicators page
// previewed at the end; a cancelled package leaves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <set>

#include "gui/catalogo.h"
#include "gui/pacote.h"
#include "gui/visualizador.h"
#include "tests/gui/apoio_gui.h"
#include "tests/gui/apoio_perguntas.h"

using namespace ensino;
namespace fs = std::filesystem;

namespace {

// Catalogue window over the demo database, with the folder opener replaced and a timer that plays
// the user. The order of the members matters: servicos refers into base and catalogo is built from
// servicos, so base comes first, and destino is derived from saida.
class PacoteJanela : public ::testing::Test {
  protected:
    PacoteJanela() {
        // Records the path instead of opening the folder on the desktop, so a test can check how
        // often and with what it was asked for.
        servicos.abrirPasta = [this](const QString& p) { abertas.push_back(p); };
        catalogo.show();
    }

    // Answers the windows the package opens, as they open, until the test ends.
    void responder(std::function<void(QProgressDialog*)> aoProgredir) {
        // The click that starts the package returns only when the work is over, so the answers
        // can't come after it. A timer still fires inside the event loops of the windows opened
        // meanwhile.
        relogio.setInterval(10);
        QObject::connect(&relogio, &QTimer::timeout, [this, aoProgredir] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Qt also lists hidden top-level widgets; without this test a dialog already
                // closed would be answered again.
                if (!w->isVisible()) continue;
                if (auto* d = qobject_cast<gui::TFrmPacote*>(w)) {
                    d->cbTrimestre()->setCurrentIndex(1);
                    d->edPasta()->setText(QString::fromStdString(destino.string()));
                    d->btnGerar()->click();
                } else if (auto* p = qobject_cast<QProgressDialog*>(w)) {
                    // An empty function means the progress is left to run to its end.
                    if (aoProgredir) aoProgredir(p);
                } else if (auto* v = qobject_cast<gui::TfrmVisualizador*>(w)) {
                    // The count is read before close(), which lets the package flow go on.
                    paginasDosIndicadores = v->quantidadePaginas();
                    v->close();
                }
            }
        });
        relogio.start();
    }

    teste::BaseSuite base{2024, teste::BaseSuite::Demo{}};
    gui::Servicos& servicos = base.servicos();
    gui::TFrmImprime catalogo{servicos};
    teste::ResponderPerguntas perguntas;  // signatures: No
    teste::PastaTemporaria saida;
    // The folder itself isn't created here, so its presence afterwards shows that the package made
    // it.
    fs::path destino = saida / "pacote";
    QTimer relogio;
    std::vector<QString> abertas;
    int paginasDosIndicadores = 0;
};

TEST_F(PacoteJanela, GeraOsQuadrosMarcadosAbreAPastaEMostraOsIndicadores) {
    // A click on a box marks it and opens no dialog.
    auto* lista = catalogo.ListView1();
    for (int linha : {0, 6}) {
        auto* item = lista->topLevelItem(linha);
        item->setCheckState(0, Qt::Checked);
        // setCheckState doesn't emit itemClicked, so the signal a mouse click would bring is sent
        // by hand.
        Q_EMIT lista->itemClicked(item, 0);
        EXPECT_EQ(catalogo.dialogoAberto(), nullptr);
        EXPECT_EQ(item->checkState(0), Qt::Checked);
    }
    EXPECT_EQ(catalogo.quadrosMarcados(), (std::vector<std::string>{"1", "6"}));

    responder({});
    catalogo.btnPacote()->click();

    // Directory order is unspecified, hence a set. Comparing it whole also catches leftover files.
    // Quadro 6 has three tables, so its CSV names carry the table name, while Quadro 1 needs no
    // suffix.
    std::set<std::string> arquivos;
    for (const auto& e : fs::directory_iterator(destino)) arquivos.insert(e.path().filename());
    EXPECT_EQ(arquivos, (std::set<std::string>{
                            "pacote.json", "pacote.xlsx", "indicadores.pdf", "quadro-1.pdf",
                            "quadro-1.json", "quadro-1.csv", "quadro-6.pdf", "quadro-6.json",
                            "quadro-6_cdsQ6A.csv", "quadro-6_cdsQ6B.csv", "quadro-6_cdsQ6C.csv"}));
    // Index 1 in the dialog is the second trimester, which ends on 30 June.
    EXPECT_NE(teste::lerArquivo(destino / "pacote.json").find("\"fim\": \"30/06/2024\""),
              std::string::npos);
    EXPECT_EQ(abertas, (std::vector<QString>{QString::fromStdString(destino.string())}));
    EXPECT_GE(paginasDosIndicadores, 1);
}

TEST_F(PacoteJanela, CanceladoNaoDeixaPasta) {
    // The cancel button pressed while the first Quadro is being written.
    bool cancelou = false;
    responder([&](QProgressDialog* p) {
        // The timer finds the progress window again on later ticks, so the flag limits the test to
        // one press. It also proves that the window appeared at all.
        if (cancelou) return;
        cancelou = true;
        p->cancel();
    });
    catalogo.btnPacote()->click();
    EXPECT_TRUE(cancelou);
    EXPECT_FALSE(fs::exists(destino));
    // The parent must be empty too: no partial or temporary folder may stay beside the
    // destination.
    EXPECT_TRUE(fs::is_empty(saida.caminho()));
    EXPECT_TRUE(abertas.empty());
    EXPECT_EQ(paginasDosIndicadores, 0);
}

TEST(DialogoPacote, SemPastaAvisaEContinuaAberto) {
    gui::TFrmPacote dlg(2024);
    dlg.show();
    EXPECT_TRUE(dlg.edPasta()->text().endsWith(QStringLiteral("Pacote 2024 - 1º trimestre")));
    dlg.edPasta()->clear();
    teste::CaixaLida lida;
    // Installed before the click, since the warning box holds btnGerar's click until it is closed.
    teste::AoAbrirModal aviso([&](QWidget* w) { teste::fecharCaixa(w, &lida); });
    dlg.btnGerar()->click();
    ASSERT_TRUE(aviso.abriu());
    EXPECT_EQ(lida.texto, QStringLiteral("Informe a pasta onde o pacote será gravado."));
    EXPECT_TRUE(dlg.isVisible());
    // Rejected is the initial result of a QDialog; together with the visible window it shows that
    // the dialog was not accepted.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

}  // namespace
