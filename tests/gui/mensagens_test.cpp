// The HTML message dialog: line estimate, sizes, page text, icon panel; `MostraMensagem`'s
// choice between the HTML dialog and a standard message box.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>

#include "gui/mensagens.h"
#include "gui/tratador_erros.h"
#include "tests/gui/apoio_gui.h"

using ensino::gui::MostraMensagem;
using ensino::gui::TipoMensagem;
using ensino::gui::TVORAMsgDlgHTMLUtil;
using ensino::teste::AoAbrirModal;

// One row of the estimate table: an HTML fragment, as UTF-8 bytes, and the whole number of lines
// it must be estimated at.
struct CasoLinhas {
    const char* texto;
    int linhas;
};

// The estimate counts the occurrences of one kind of mark, multiplies by that mark's weight,
// rounds the product with halves to even, and only then adds the kinds together. Five "</li>" at
// 0.5 give 2.5 and so 2: rounding each occurrence would give 0, rounding halves up would give 3. A
// single rounding of the grand total would turn the two padding halves into 1 instead of 0.
TEST(EstimativaLinhas, CadaMarcaArredondadaSozinhaComMeiosParaOPar) {
    const CasoLinhas casos[] = {
        {"sem marcas", 0},
        {"a<br>b<br>c", 2},
        {"<br/><br><tr></tr>", 3},                            // "<tr>" counts nothing, "</tr>" one
        {"<h2>T</h2><ul><li>a</li><li>b</li><li>c</li>", 5},  // 3.2 -> 3, 1.5 -> 2
        {"<li>a</li>", 0},                                    // 0.5 -> 0
        {"</li></li></li></li></li>", 2},                     // 2.5 -> 2
        {"<p>a</p><hr><hr/>", 6},
        {"</ul></ol></table>", 6},
        {"<h1>a</h1>", 5},
        {"<h3>a</h3><h4>b</h4>", 5},        // 3 + 2.2 -> 2
        {"</h4></h4></h4></h4></h4>", 11},  // 11.0
        {"<h5>a</h5>", 2},
        {"padding: 5px; padding: 5px; padding: 5px", 2},  // 1.5 -> 2
        {"padding: 10px", 1},
        {"padding-top: 1px; padding-bottom: 1px", 0},  // 0.5 -> 0 each, not 1 together
        {"padding-top:1;padding-top:1;padding-top:1", 2},
        {"<BR><Br>", 0},  // case-sensitive
        {"<br><br><br><br>", 4},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVORAMsgDlgHTMLUtil::estimaLinhas(QString::fromUtf8(c.texto)), c.linhas)
            << c.texto;
}

// Height is 50 plus 25 for each line, never under 150: 3 lines would give 125 and get 150, 9 lines
// give 50 + 225 = 275. Width goes up in steps, and the rows 3 and 4, 5 and 6, 9 and 10 stand on
// either side of each step.
TEST(EstimativaLinhas, TamanhosPorQuantidadeDeLinhas) {
    struct Caso {
        int linhas, largura, altura;
    };
    const Caso casos[] = {{0, 470, 150}, {2, 470, 150},  {3, 470, 150},
                          {4, 520, 150}, {5, 520, 175},  {6, 570, 200},
                          {9, 570, 275}, {10, 700, 300}, {20, 700, 550}};
    for (const auto& c : casos) {
        // A work area of 1000 leaves 950, so even the 550 of the 20-line row stays clear of the
        // limit.
        const QSize s = TVORAMsgDlgHTMLUtil::tamanhoCliente(c.linhas, 1000, 30);
        EXPECT_EQ(s.width(), c.largura) << c.linhas;
        EXPECT_EQ(s.height(), c.altura) << c.linhas;
    }
    // Taller than the work area less 50: width 900 and the whole window work area less 50.
    const QSize alta = TVORAMsgDlgHTMLUtil::tamanhoCliente(40, 800, 30);
    // 40 lines ask for 50 + 1000 = 1050, over the 750 available, so the line-based width of 700
    // gives way to 900.
    EXPECT_EQ(alta.width(), 900);
    // The third argument is height the window needs beyond its client area, so it comes off as
    // well: 720 here.
    EXPECT_EQ(alta.height(), 800 - 50 - 30);
}

TEST(PaginaMensagem, EmbrulhaSoQuandoNaoHaBody) {
    const QString pagina = TVORAMsgDlgHTMLUtil::textoPagina(QStringLiteral("<b>Oi</b><br>"));
    const QStringList linhas = pagina.split(QStringLiteral("\r\n"));
    // The fixed positions read below need this many lines, so a shorter page ends the test here.
    ASSERT_GE(linhas.size(), 12);
    EXPECT_EQ(linhas.first(), QStringLiteral("<!DOCTYPE html>"));
    EXPECT_EQ(linhas[1], QStringLiteral("<html lang=\"pt-br\">"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("    <title>Mensagem</title>")));
    EXPECT_TRUE(pagina.contains(
        QStringLiteral("font-family: 'Segoe UI', Tahoma, Geneva, Verdana, sans-serif;")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("font-size: small")));
    // The fragment goes in unchanged on a line of its own, with exactly one line between it and
    // the closing "</html>"; no line break follows that last tag.
    EXPECT_EQ(linhas[linhas.size() - 3], QStringLiteral("<b>Oi</b><br>"));
    EXPECT_EQ(linhas.last(), QStringLiteral("</html>"));

    // A text that brings its own body comes back identical, so a complete page is not nested
    // inside a second one.
    const QString inteira = QStringLiteral("<html><body><p>pronta</p></body></html>");
    EXPECT_EQ(TVORAMsgDlgHTMLUtil::textoPagina(inteira), inteira);
}

namespace {

// Copies of what the dialog showed, taken while it was open, so that tests can check them after it
// has closed. A text or button that was not found leaves its string empty.
struct DialogoVisto {
    QString titulo;
    QSize tamanho;
    bool temIcone = false;
    QString texto;
    QString botao;
};

// Show blocks until the dialog closes, so the watcher has to exist before the call; its callback
// reads the widgets first and closes the dialog last. The checks are EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
DialogoVisto mostrarEVer(const QString& texto, TipoMensagem tipo) {
    DialogoVisto visto;
    AoAbrirModal ao([&](QWidget* w) {
        visto.titulo = w->windowTitle();
        visto.tamanho = w->size();
        auto* icone = w->findChild<QLabel*>(QStringLiteral("icone"));
        // A label without a picture counts as no icon, the same as a missing label.
        visto.temIcone = icone && !icone->pixmap().isNull();
        if (auto* nav = w->findChild<QTextBrowser*>()) visto.texto = nav->toPlainText();
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("btnOK"));
        if (ok) visto.botao = ok->text();
        ensino::teste::fecharCaixa(w);
    });
    EXPECT_EQ(TVORAMsgDlgHTMLUtil::Show(texto, tipo), 0);
    EXPECT_TRUE(ao.abriu());
    return visto;
}

}  // namespace

TEST(DialogoHtml, TamanhoIconeEBotao) {
    const DialogoVisto erro = mostrarEVer(QStringLiteral("um<br>dois<br>três"), TipoMensagem::Erro);
    EXPECT_EQ(erro.titulo, QStringLiteral("Erro"));
    // Two "<br>" make 2 lines, hence the smallest size. QWidget::size leaves out the window frame,
    // so it compares directly with the client size.
    EXPECT_EQ(erro.tamanho, QSize(470, 150));
    EXPECT_TRUE(erro.temIcone);
    EXPECT_EQ(erro.botao, QStringLiteral("&OK"));
    EXPECT_TRUE(erro.texto.contains(QStringLiteral("três")));

    // One "</h2>" and three "</li>": 3 + 2 = 5 lines.
    const DialogoVisto lista =
        mostrarEVer(QStringLiteral("<h2>Título</h2><li>a</li><li>b</li><li>c</li>"),
                    TipoMensagem::Personalizada);
    EXPECT_EQ(lista.titulo, QStringLiteral("Mensagem"));
    // Five lines take the 520 width and 50 + 5 * 25 = 175 of height.
    EXPECT_EQ(lista.tamanho, QSize(520, 175));
    EXPECT_FALSE(lista.temIcone);
}

// The HTML dialog needs both recognised markup and OK as the sole button: the same bold text with
// Yes and No goes to the standard box, and so does plain text that merely contains "<" and ">".
TEST(MostraMensagem, MarcacaoComOkVaiAoDialogoHtmlORestoACaixaPadrao) {
    struct Caso {
        QString texto;
        QMessageBox::StandardButtons botoes;
        bool html;
    };
    const Caso casos[] = {
        {QStringLiteral("<b>negrito</b>"), QMessageBox::Ok, true},
        {QStringLiteral("linha<br/>"), QMessageBox::Ok, true},
        {QStringLiteral("<b>negrito</b>"), QMessageBox::Yes | QMessageBox::No, false},
        {QStringLiteral("a < b e c > d"), QMessageBox::Ok, false},
        {QStringLiteral("Atenção!\rO relatório não será publicado."), QMessageBox::Ok, false},
    };
    for (const auto& c : casos) {
        bool foiHtml = false;
        QString titulo, texto;
        AoAbrirModal ao([&](QWidget* w) {
            // The text browser tells the two windows apart, and it is looked up before fecharCaixa
            // closes the window.
            foiHtml = w->findChild<QTextBrowser*>() != nullptr;
            ensino::teste::CaixaLida lida;
            ensino::teste::fecharCaixa(w, &lida);
            titulo = lida.titulo;
            texto = lida.texto;
        });
        MostraMensagem(nullptr, c.texto, TipoMensagem::Informacao, c.botoes);
        // With no window opened the captured values would mean nothing, so the test stops at this
        // row.
        ASSERT_TRUE(ao.abriu()) << c.texto.toStdString();
        EXPECT_EQ(foiHtml, c.html) << c.texto.toStdString();
        EXPECT_EQ(titulo, QStringLiteral("Informação"));
        // The standard box shows a carriage return as a line feed; only the last row has one.
        if (!c.html && c.texto.contains(QLatin1Char('\r'))) {
            EXPECT_EQ(texto, QStringLiteral("Atenção!\nO relatório não será publicado."));
        }
    }
}

// The standard buttons (and Qt's file and print dialogs) speak Portuguese once the program's
// translations are in.
TEST(TraducoesQt, BotoesPadraoEmPortugues) {
    // The caller owns the returned translator; null means the Portuguese Qt translation could not
    // be loaded.
    QTranslator* traducao = ensino::gui::instalarTraducoesQt(*qApp);
    ASSERT_NE(traducao, nullptr) << "qtbase_pt_BR não instalado (qt6-translations-l10n)";
    QDialogButtonBox botoes(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // The mnemonic mark is dropped so that only the wording is compared.
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Cancelar"));
    // Taken out again so that later tests in the same process do not run with Portuguese captions,
    // and then freed here.
    QCoreApplication::removeTranslator(traducao);
    delete traducao;
}
