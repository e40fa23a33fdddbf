// "Gerar pacote…" in the catalogue on the demo database: the checked Quadros, the trimester and
// folder asked, the progress with its cancel button, the folder opened and the indicators page
// previewed at the end; a cancelled package leaves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <set>

#include "gui/catalogo.h"
#include "gui/pacote.h"
#include "gui/verificacao.h"
#include "gui/visualizador.h"
#include "tests/gui/apoio_gui.h"
#include "tests/gui/apoio_perguntas.h"

using namespace ensino;
namespace fs = std::filesystem;

namespace {

class PacoteJanela : public ::testing::Test {
  protected:
    PacoteJanela() {
        servicos.abrirPasta = [this](const QString& p) {
            abertas.push_back(p);
            return pastaAbre;
        };
        catalogo.show();
    }

    // Answers the windows the package opens, as they open, until the test ends.
    void responder(std::function<void(QProgressDialog*)> aoProgredir) {
        relogio.setInterval(10);
        QObject::connect(&relogio, &QTimer::timeout, [this, aoProgredir] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                if (auto* d = qobject_cast<gui::TFrmPacote*>(w)) {
                    d->cbTrimestre()->setCurrentIndex(1);
                    d->edPasta()->setText(QString::fromStdString(destino.string()));
                    d->btnGerar()->click();
                } else if (auto* v = qobject_cast<gui::TFrmVerificacao*>(w)) {
                    // The findings before the package: go on.
                    v->btnContinuar()->click();
                } else if (auto* p = qobject_cast<QProgressDialog*>(w)) {
                    if (aoProgredir) aoProgredir(p);
                } else if (auto* m = qobject_cast<QMessageBox*>(w);
                           m && !m->button(QMessageBox::Yes)) {
                    // A message: read over no progress window, and its OK closes it.
                    mensagens.push_back(m->text());
                    mensagemSobreProgresso.push_back(progressoVisivel());
                    teste::fecharCaixa(m);
                } else if (auto* v = qobject_cast<gui::TfrmVisualizador*>(w)) {
                    paginasDosIndicadores = v->quantidadePaginas();
                    v->close();
                }
            }
        });
        relogio.start();
    }

    static bool progressoVisivel() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) return true;
        return false;
    }

    teste::BaseSuite base{2024, teste::BaseSuite::Demo{}};
    gui::Servicos& servicos = base.servicos();
    gui::TFrmImprime catalogo{servicos};
    teste::ResponderPerguntas perguntas;  // signatures: No
    teste::PastaTemporaria saida;
    fs::path destino = saida / "pacote";
    QTimer relogio;
    std::vector<QString> abertas;
    bool pastaAbre = true;
    std::vector<QString> mensagens;
    std::vector<bool> mensagemSobreProgresso;
    int paginasDosIndicadores = 0;
};

TEST_F(PacoteJanela, GeraOsQuadrosMarcadosAbreAPastaEMostraOsIndicadores) {
    // A click on a box marks it and opens no dialog.
    auto* lista = catalogo.ListView1();
    for (int linha : {0, 6}) {
        auto* item = lista->topLevelItem(linha);
        item->setCheckState(0, Qt::Checked);
        Q_EMIT lista->itemClicked(item, 0);
        EXPECT_EQ(catalogo.dialogoAberto(), nullptr);
        EXPECT_EQ(item->checkState(0), Qt::Checked);
    }
    EXPECT_EQ(catalogo.quadrosMarcados(), (std::vector<std::string>{"1", "6"}));

    responder({});
    catalogo.btnPacote()->click();

    std::set<std::string> arquivos;
    for (const auto& e : fs::directory_iterator(destino)) arquivos.insert(e.path().filename());
    EXPECT_EQ(arquivos,
              (std::set<std::string>{
                  "pacote.json", "pacote.xlsx", "indicadores.pdf", "verificacao.pdf",
                  "quadro-1.pdf", "quadro-1.json", "quadro-1.csv", "quadro-6.pdf", "quadro-6.json",
                  "quadro-6_cdsQ6A.csv", "quadro-6_cdsQ6B.csv", "quadro-6_cdsQ6C.csv"}));
    EXPECT_NE(teste::lerArquivo(destino / "pacote.json").find("\"fim\": \"30/06/2024\""),
              std::string::npos);
    EXPECT_EQ(abertas, (std::vector<QString>{QString::fromStdString(destino.string())}));
    EXPECT_GE(paginasDosIndicadores, 1);
}

TEST_F(PacoteJanela, AssinaturasPerguntadasUmaVezAntesDoProgresso) {
    // No signatures on the demo database: asked once, with no progress window over the question
    // (it would take the question's clicks), and the package is written without them.
    std::vector<bool> sobreProgresso;
    perguntas.aoPerguntar = [&](QMessageBox*) { sobreProgresso.push_back(progressoVisivel()); };
    responder({});
    catalogo.btnPacote()->click();
    EXPECT_EQ(perguntas.titulos, (std::vector<QString>{QStringLiteral("Definir Assinaturas?")}));
    EXPECT_EQ(sobreProgresso, (std::vector<bool>{false}));
    EXPECT_TRUE(fs::exists(destino / "quadro-1.pdf"));
    EXPECT_EQ(abertas.size(), 1u);
    // Without a main window, the word after the package is a message.
    EXPECT_EQ(mensagens,
              (std::vector<QString>{QStringLiteral("Pacote gravado em %1.")
                                        .arg(QString::fromStdString(destino.string()))}));
}

TEST_F(PacoteJanela, MensagensSemJanelaDeProgressoPorCima) {
    // A folder that exists: the refusal is read with the progress window gone, nothing opened.
    fs::create_directory(destino);
    responder({});
    catalogo.btnPacote()->click();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("já existe"))) << mensagens[0].toStdString();
    EXPECT_EQ(mensagemSobreProgresso, (std::vector<bool>{false}));
    EXPECT_TRUE(abertas.empty());
}

TEST_F(PacoteJanela, PastaQueNaoAbreDizOndeFicou) {
    pastaAbre = false;
    responder({});
    catalogo.btnPacote()->click();
    const QString pasta = QString::fromStdString(destino.string());
    ASSERT_EQ(abertas, (std::vector<QString>{pasta}));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0],
              QStringLiteral("O pacote foi gravado na pasta %1, mas ela não pôde ser aberta no "
                             "gerenciador de arquivos.")
                  .arg(pasta));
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
