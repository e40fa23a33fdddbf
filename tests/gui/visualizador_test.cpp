// The print preview on a small laid-out report: where the keys go after a zoom is chosen, the
// zoom it opens at, a toolbar that stays put, and printing that keeps the pages as vectors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/visualizador.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/interacao_teste.h"

using namespace ensino;

namespace {

// An A4 portrait report of `n` pages, each with its number, a rule and a framed box.
report::Documento documento(int n) {
    report::Documento doc;
    // Page size and item boxes are in millimetres; a text's box is left, top, width and height.
    doc.largura = 210;
    doc.altura = 297;
    doc.titulo = "Teste";
    for (int i = 1; i <= n; ++i) {
        report::Pagina p;
        // The order of the items matters: the frame is 0, the caption 1, the figure 2 and the rule
        // 3. The caption's link is set further down through index 1, and `std::get` throws if
        // another kind of item stands there.
        p.itens.push_back(
            report::ItemCaixa{{10, 10, 190, 20}, report::Cor{230, 230, 230}, report::kPreto, 0.3});
        report::ItemTexto t;
        t.caixa = {12, 14, 120, 5};
        t.texto = "Página " + std::to_string(i) + " de Ação Educação";
        p.itens.push_back(t);
        // Copied before the caption gets its link, so the two texts share their look but never
        // their link.
        report::ItemTexto direita = t;
        direita.caixa = {100, 40, 100, 5};
        direita.alinhamento = report::Alinhamento::Direita;
        direita.texto = "1.234.567,89";
        // The link differs from page to page: page 1 carries 0 and 1, page 2 carries 1 and 2. The
        // origin test recognises the page it clicked by these numbers.
        direita.vinculo =
            report::Vinculo{report::Vinculo::Tipo::Campo, "Dados", "VALOR",
                            static_cast<std::size_t>(i - 1), static_cast<std::size_t>(i)};
        p.itens.push_back(direita);
        // A named caption: linked, yet no figure.
        std::get<report::ItemTexto>(p.itens[1]).vinculo =
            report::Vinculo{report::Vinculo::Tipo::Rotulo, "", "ppTitulo"};
        p.itens.push_back(report::ItemLinha{10, 50, 200, 50, 0.2, report::kPreto});
        doc.paginas.push_back(std::move(p));
    }
    return doc;
}

// Opens the preview on a generated report and finds its controls by object name. `preview` is
// declared after `doc`, so it is destroyed first.
class Visualizador : public ::testing::Test {
  protected:
    void abrir(int paginas) {
        doc = documento(paginas);
        preview = std::make_unique<gui::TfrmVisualizador>(doc, QStringLiteral("Teste"));
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        // Qt reports a focus widget only for the active window, and the key test sends its keys to
        // that widget. Activation therefore comes after the window is exposed, and the events are
        // processed before a test goes on.
        QApplication::setActiveWindow(preview.get());
        QApplication::processEvents();
    }
    template <class T>
    T* filho(const char* nome) {
        return preview->findChild<T*>(QString::fromLatin1(nome));
    }
    report::Documento doc;
    std::unique_ptr<gui::TfrmVisualizador> preview;
};

}  // namespace

TEST_F(Visualizador, DepoisDeEscolherOZoomAsTeclasVoltamParaAPagina) {
    abrir(5);
    auto* zoom = filho<QComboBox>("campoZoom");
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Down);  // chooses the next zoom in the list
    const double escolhido = preview->zoom();
    // The keys below go to whatever has the focus. A combo box that kept it would take Page Down
    // as a change of zoom, so the test stops here in that case.
    ASSERT_NE(QApplication::focusWidget(), zoom);
    // The page keys turn pages and leave the zoom alone.
    const struct {
        // Pages count from 0, so End on five pages gives 4. The cases form one walk, each starting
        // where the last one stopped: 0, 1, 2, 4, 3, 0.
        Qt::Key tecla;
        int pagina;
    } casos[] = {{Qt::Key_PageDown, 1},
                 {Qt::Key_PageDown, 2},
                 {Qt::Key_End, 4},
                 {Qt::Key_PageUp, 3},
                 {Qt::Key_Home, 0}};
    for (const auto& c : casos) {
        QTest::keyClick(QApplication::focusWidget(), c.tecla);
        EXPECT_EQ(preview->paginaAtual(), c.pagina) << c.tecla;
        EXPECT_EQ(preview->zoom(), escolhido) << c.tecla;
    }
}

TEST_F(Visualizador, AbreNaLarguraDaPagina) {
    abrir(2);
    // -1.0 is not a scale but the mark for fitting the page's width; the combo shows the same
    // choice in words.
    EXPECT_EQ(preview->zoom(), -1.0);
    EXPECT_EQ(filho<QComboBox>("campoZoom")->currentText(), QStringLiteral("Largura da página"));
    auto* rolagem = filho<QScrollArea>("rolagem");
    QApplication::processEvents();
    // The page fills the view's width (a whole page would leave it narrower than tall).
    EXPECT_GE(filho<QLabel>("folha")->width(), rolagem->viewport()->width() - 30);
}

TEST_F(Visualizador, ONumeroDaPaginaNaoMoveABarra) {
    abrir(120);
    // Pending events are processed before measuring, so that a layout change caused by the new
    // page number would already show in the geometry.
    const auto posicoes = [&] {
        QApplication::processEvents();
        return std::make_pair(filho<QSpinBox>("campoPagina")->geometry(),
                              filho<QComboBox>("campoZoom")->geometry());
    };
    const auto antes = posicoes();
    // Counted from 0, these are pages 10, 100, 120 and 1: the number grows to two and three digits
    // and shrinks back to one.
    for (int pagina : {9, 99, 119, 0}) {
        preview->irPara(pagina);
        EXPECT_EQ(posicoes(), antes) << pagina;
    }
    // The box holds the largest page number in full.
    auto* campo = filho<QSpinBox>("campoPagina");
    EXPECT_GE(campo->width(), campo->fontMetrics().horizontalAdvance(QStringLiteral("120")));
}

TEST_F(Visualizador, ImprimeAsPaginasComoVetoresNaoComoImagens) {
    doc = documento(3);
    teste::PastaTemporaria saida;
    const auto arquivo = saida / "impresso.pdf";
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(QString::fromStdString(arquivo.string()));
    // The range counts from 1 and includes both ends: 2 to 3 of three pages prints two, and page 1
    // must be missing from the text.
    gui::imprimirDocumento(doc, impressora, 2, 3);

    const auto info = teste::executar({"/usr/bin/pdfinfo", arquivo.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    const auto pos = info.out.find("Pages:");
    ASSERT_NE(pos, std::string::npos) << info.out;
    // "Pages:" is six characters long; `stoul` skips the blanks that follow it.
    EXPECT_EQ(std::stoul(info.out.substr(pos + 6)), 2u) << info.out;
    EXPECT_NE(info.out.find("595 x 842 pts (A4)"), std::string::npos) << info.out;
    const auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", arquivo.string(), "-"});
    EXPECT_EQ(texto.out.find("Página 1 de"), std::string::npos);
    // Finding the accented words and the amount by text extraction shows that they were printed as
    // text, not as a picture of the page.
    EXPECT_NE(texto.out.find("Página 2 de Ação Educação"), std::string::npos) << texto.out;
    EXPECT_NE(texto.out.find("Página 3 de Ação Educação"), std::string::npos) << texto.out;
    EXPECT_NE(texto.out.find("1.234.567,89"), std::string::npos) << texto.out;
    const auto imagens = teste::executar({"/usr/bin/pdfimages", "-list", arquivo.string()});
    ASSERT_EQ(imagens.status, 0) << imagens.err;
    // `pdfimages -list` prints two heading lines and then one line per image, so exactly two line
    // breaks mean no image at all.
    EXPECT_EQ(std::count(imagens.out.begin(), imagens.out.end(), '\n'), 2) << imagens.out;
}

// A double click on a figure, or the context menu's "De onde vem este valor?", asks for its
// origin with the page and the figure's link; a caption that is no figure asks nothing.
TEST_F(Visualizador, DuploCliqueOuMenuPedemAOrigemDaFiguraSobOPonteiro) {
    abrir(2);
    std::vector<std::pair<int, report::Vinculo>> pedidos;
    // The first function decides whether a link is a figure, the second receives the request. The
    // caption does have a link, so it is this filter that keeps it from asking.
    preview->definirOrigens(
        [](const report::Vinculo& v) { return v.campo != "ppTitulo"; },
        [&](int pagina, const report::Vinculo& v) { pedidos.emplace_back(pagina, v); });
    preview->definirZoom(1.0);
    QLabel* folha = preview->folha();
    // Turns millimetres on the page into a point on the sheet, at 96 pixels per inch. This holds
    // only at zoom 1.0, set above: (150, 42) becomes (566, 158), plus the offset of the label's
    // contents.
    auto ponto = [&](double xMm, double yMm) {
        const double k = 96.0 / 25.4;
        return QPoint(static_cast<int>(xMm * k), static_cast<int>(yMm * k)) +
               folha->contentsRect().topLeft();
    };
    const report::Vinculo valor2{report::Vinculo::Tipo::Campo, "Dados", "VALOR", 1, 2};

    QTest::mouseDClick(folha, Qt::LeftButton, {}, ponto(60, 16));   // the caption
    QTest::mouseDClick(folha, Qt::LeftButton, {}, ponto(150, 60));  // nothing there
    EXPECT_TRUE(pedidos.empty());
    preview->irPara(1);
    // The figure's box runs from 100 to 200 mm across and from 40 to 45 mm down, so (150, 42)
    // falls inside it; (150, 60) lies below the rule at 50.
    QTest::mouseDClick(folha, Qt::LeftButton, {}, ponto(150, 42));
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].first, 1);
    EXPECT_EQ(pedidos[0].second, valor2);

    // The context menu: its item is offered over a figure only.
    for (const auto& [xy, ativo] :
         {std::pair{std::pair{150.0, 42.0}, true}, {{150.0, 60.0}, false}}) {
        // `habilitado` starts as the opposite of the expected state, so a menu that never appeared
        // cannot pass for a right answer.
        bool visto = false, habilitado = !ativo;
        // Scheduled before the event is sent, because the open menu holds up `sendEvent` until it
        // is closed from here.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            auto* acao = menu->findChild<QAction*>(QStringLiteral("acOrigem"));
            // An action can be shown in a menu without being its child, so the menu's own list is
            // searched when the lookup among children finds nothing.
            if (!acao)
                for (QAction* a : menu->actions())
                    if (a->objectName() == QStringLiteral("acOrigem")) acao = a;
            ASSERT_NE(acao, nullptr);
            visto = true;
            habilitado = acao->isEnabled();
            EXPECT_EQ(acao->text(), QStringLiteral("De onde vem este valor?"));
            if (habilitado) {
                menu->setActiveAction(acao);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        const QPoint p = ponto(xy.first, xy.second);
        QContextMenuEvent evento(QContextMenuEvent::Mouse, p, folha->mapToGlobal(p));
        QApplication::sendEvent(folha, &evento);
        EXPECT_TRUE(visto);
        EXPECT_EQ(habilitado, ativo);
    }
    // One request from the double click and one from the menu; the menu opened over the empty spot
    // adds none.
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].second, valor2);
}
