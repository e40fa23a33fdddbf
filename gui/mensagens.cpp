/*
 * Shows the program's messages, choosing between a standard message box, an HTML dialog and the
 * main window's status bar. MostraMensagem is the entry: marked-up text that asks for OK alone
 * goes to TVORAMsgDlgHTMLUtil::Show, and other text becomes a plain-text box with Portuguese
 * captions. Show wraps the text in a page, counts its markers to guess how many lines it needs,
 * and turns that count into a window size that fits the screen. informarNaJanela falls back on
 * MostraMensagem when no main window is found among the parents. No state is kept between calls.
 */
#include "gui/mensagens.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cmath>

namespace ensino::gui {

// Personalizada leaves the switch and takes the general word. With no default case, a compiler
// that checks switches over enums can point out a kind added later and left out here.
QString palavraDoTipo(TipoMensagem tipo) {
    switch (tipo) {
        case TipoMensagem::Aviso:
            return QStringLiteral("Atenção");
        case TipoMensagem::Erro:
            return QStringLiteral("Erro");
        case TipoMensagem::Informacao:
            return QStringLiteral("Informação");
        case TipoMensagem::Confirmacao:
            return QStringLiteral("Confirme");
        case TipoMensagem::Personalizada:
            break;
    }
    return QStringLiteral("Mensagem");
}

QMessageBox::Icon iconeDoTipo(TipoMensagem tipo) {
    switch (tipo) {
        case TipoMensagem::Aviso:
            return QMessageBox::Warning;
        case TipoMensagem::Erro:
            return QMessageBox::Critical;
        case TipoMensagem::Informacao:
            return QMessageBox::Information;
        case TipoMensagem::Confirmacao:
            return QMessageBox::Question;
        case TipoMensagem::Personalizada:
            break;
    }
    return QMessageBox::NoIcon;
}

// Long enough to be read after the window that did the work closes.
constexpr int kSegundosNaBarra = 15;

// A null janela skips the loop and ends in a message box without a parent. The two outcomes differ
// for the caller: the status bar returns at once, while the box blocks until the user closes it.
void informarNaJanela(QWidget* janela, const QString& texto) {
    // The dialogs open over the catalogue: the main window is up their parent chain.
    for (QWidget* w = janela; w; w = w->parentWidget()) {
        if (auto* principal = qobject_cast<QMainWindow*>(w)) {
            // statusBar() creates the bar when the window has none yet. showMessage takes
            // milliseconds, so 15 becomes 15000.
            principal->statusBar()->showMessage(texto, kSegundosNaBarra * 1000);
            return;
        }
    }
    MostraMensagem(janela, texto, TipoMensagem::Informacao);
}

// A lone "<" is not enough, so "a < b" stays plain text. "<b>x</b>" and "x<br/>" count as markup,
// but "x<br>" does not, for want of a closing mark.
bool ehTextoHtml(const QString& texto) {
    return texto.contains(QLatin1Char('<')) &&
           (texto.contains(QLatin1String("</")) || texto.contains(QLatin1String("/>")));
}

int MostraMensagem(QWidget* pai, const QString& texto, TipoMensagem tipo,
                   QMessageBox::StandardButtons botoes, const QString& titulo) {
    // The HTML dialog has just an OK button, so a question with Yes and No must stay in the
    // standard box even when its text has markup. The titulo is not used on this path; the caption
    // is the kind's word.
    if (ehTextoHtml(texto) && botoes == QMessageBox::Ok) {
        TVORAMsgDlgHTMLUtil::Show(texto, tipo, pai);
        return QMessageBox::Ok;
    }
    // The program's texts break lines with a carriage return alone.
    QString linhas = texto;
    // The pair is replaced before the single character. In the other order "\r\n" would become
    // "\n\n" and each such break would show an empty line.
    linhas.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox caixa(iconeDoTipo(tipo), titulo.isEmpty() ? palavraDoTipo(tipo) : titulo, linhas,
                      botoes, pai);
    // Qt would otherwise guess the format, and markup that reached this box because of its buttons
    // would be rendered instead of shown as written.
    caixa.setTextFormat(Qt::PlainText);
    // Portuguese captions for the buttons the program asks for.
    if (auto* b = caixa.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Sim"));
    if (auto* b = caixa.button(QMessageBox::No)) b->setText(QStringLiteral("&Não"));
    if (auto* b = caixa.button(QMessageBox::Cancel)) b->setText(QStringLiteral("Cancelar"));
    if (auto* b = caixa.button(QMessageBox::Ok)) b->setText(QStringLiteral("OK"));
    return caixa.exec();
}

namespace {

// Non-overlapping, case-sensitive occurrences.
int ocorrencias(const QString& texto, QLatin1String marca) {
    int n = 0;
    // The search resumes after the whole match, which keeps matches from overlapping. marca must
    // not be empty: a match of size zero would be found at the same place again and the loop would
    // not end.
    for (qsizetype i = texto.indexOf(marca); i >= 0; i = texto.indexOf(marca, i + marca.size()))
        ++n;
    return n;
}

// Nearest integer, halves to the even neighbour (the default rounding mode).
int arredondaPar(double v) {
    // 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// Adds up the height of each marker in lines: a break counts 1, a block end 2, a list item a half,
// and headings more the larger they are. One "</h1>" gives 1 * 2 * 2.5 = 5 lines and one "</h2>"
// gives 3.2, rounded to 3. Rounding is done per marker over all its occurrences, so three "</li>"
// give 1.5, rounded to 2, while a single one gives 0.
int TVORAMsgDlgHTMLUtil::estimaLinhas(const QString& t) {
    int n = 0;
    for (auto m : {"<br/>", "<br>", "</tr>"}) n += ocorrencias(t, QLatin1String(m));
    for (auto m : {"<hr/>", "<hr>", "</ul>", "</ol>", "</p>", "</table>"})
        n += 2 * ocorrencias(t, QLatin1String(m));
    for (auto m : {"</li>", "padding: 5", "padding-top:", "padding-bottom:"})
        n += arredondaPar(ocorrencias(t, QLatin1String(m)) * 0.5);
    n += ocorrencias(t, QLatin1String("padding: 10"));
    n += arredondaPar(ocorrencias(t, QLatin1String("</h1>")) * 2 * 2.5);
    n += arredondaPar(ocorrencias(t, QLatin1String("</h2>")) * 2 * 1.6);
    n += arredondaPar(ocorrencias(t, QLatin1String("</h3>")) * 2 * 1.5);
    n += arredondaPar(ocorrencias(t, QLatin1String("</h4>")) * 2 * 1.1);
    n += arredondaPar(ocorrencias(t, QLatin1String("</h5>")) * 2.0);
    return n;
}

QString TVORAMsgDlgHTMLUtil::textoPagina(const QString& texto) {
    // Only the exact tag, in lower case and without attributes, marks a whole page.
    if (texto.contains(QLatin1String("<body>"))) return texto;
    const QStringList linhas{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"pt-br\">"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"),
        QStringLiteral(
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">"),
        QStringLiteral("    <title>Mensagem</title>"),
        QStringLiteral("<style>* { font-family: 'Segoe UI', Tahoma, Geneva, Verdana, sans-serif; "
                       "font-size: small; }</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        texto,
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return linhas.join(QStringLiteral("\r\n"));
}

// Four lines or fewer give the minimum height, since 25 * 4 + 50 = 150. Seven lines give 225 high
// and 570 wide. When the window would come within 50 pixels of the work area's height it is
// widened to 900 and cut: 40 lines ask for 1050, which on a work area of 768 with a frame of 30
// becomes 768 - 50 - 30 = 688, and the browser scrolls the rest.
QSize TVORAMsgDlgHTMLUtil::tamanhoCliente(int linhas, int alturaTrabalho, int molduraAltura) {
    int altura = std::max(25 * linhas + 50, 150);
    int largura = 470;
    if (linhas >= 10)
        largura = 700;
    else if (linhas >= 6)
        largura = 570;
    else if (linhas >= 4)
        largura = 520;
    if (altura + molduraAltura > alturaTrabalho - 50) {
        largura = 900;
        altura = alturaTrabalho - 50 - molduraAltura;
    }
    return {largura, altura};
}

int TVORAMsgDlgHTMLUtil::Show(const QString& ACorpoMsg, TipoMensagem ATipo, QWidget* pai) {
    QDialog dlg(pai);
    dlg.setObjectName(QStringLiteral("TVORAMsgDlgHTML"));
    dlg.setWindowTitle(palavraDoTipo(ATipo));
    // CustomizeWindowHint turns off the default title bar buttons, so just the title and the close
    // button asked for here remain.
    dlg.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);

    auto* grade = new QGridLayout(&dlg);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(0);

    // White strip on the left with the kind's standard icon centred at its top.
    auto* painelIcone = new QWidget(&dlg);
    painelIcone->setObjectName(QStringLiteral("painelIcone"));
    painelIcone->setFixedWidth(50);
    // Without the automatic fill a plain child widget does not paint its palette's Window colour,
    // and the strip would not turn white.
    painelIcone->setAutoFillBackground(true);
    QPalette branco = painelIcone->palette();
    branco.setColor(QPalette::Window, Qt::white);
    painelIcone->setPalette(branco);
    auto* colunaIcone = new QVBoxLayout(painelIcone);
    colunaIcone->setContentsMargins(0, 9, 0, 0);
    auto* icone = new QLabel(painelIcone);
    icone->setObjectName(QStringLiteral("icone"));
    icone->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A Personalizada message keeps the strip but leaves the label without a picture.
    if (ATipo != TipoMensagem::Personalizada) {
        QStyle::StandardPixmap padrao = QStyle::SP_MessageBoxInformation;
        switch (ATipo) {
            case TipoMensagem::Aviso:
                padrao = QStyle::SP_MessageBoxWarning;
                break;
            case TipoMensagem::Erro:
                padrao = QStyle::SP_MessageBoxCritical;
                break;
            case TipoMensagem::Confirmacao:
                padrao = QStyle::SP_MessageBoxQuestion;
                break;
            // Informacao comes here and keeps the information icon set above.
            default:
                break;
        }
        icone->setPixmap(dlg.style()->standardIcon(padrao).pixmap(QSize(32, 32)));
    }
    colunaIcone->addWidget(icone);
    colunaIcone->addStretch();

    auto* navegador = new QTextBrowser(&dlg);
    navegador->setObjectName(QStringLiteral("navegador"));
    // Links open in the system's browser instead of replacing the message inside the dialog.
    navegador->setOpenExternalLinks(true);
    navegador->setFrameShape(QFrame::NoFrame);
    navegador->setHtml(textoPagina(ACorpoMsg));

    // Bottom strip with the OK button centred.
    auto* painelBotao = new QWidget(&dlg);
    painelBotao->setFixedHeight(40);
    auto* linhaBotao = new QHBoxLayout(painelBotao);
    auto* ok = new QPushButton(QStringLiteral("&OK"), painelBotao);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    linhaBotao->addStretch();
    linhaBotao->addWidget(ok);
    linhaBotao->addStretch();

    grade->addWidget(painelIcone, 0, 0);
    grade->addWidget(navegador, 0, 1);
    grade->addWidget(painelBotao, 1, 0, 1, 2);

    // The parent's screen is preferred, so that the dialog opens on the monitor the user is
    // working on. The fixed rectangle serves when there is no screen at all.
    QScreen* tela = pai && pai->screen() ? pai->screen() : QGuiApplication::primaryScreen();
    const QRect area = tela ? tela->availableGeometry() : QRect(0, 0, 1024, 768);
    // The real frame is not known before the window is shown, so the style's title bar height
    // stands in for it.
    const int moldura = dlg.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize tamanho = tamanhoCliente(estimaLinhas(ACorpoMsg), area.height(), moldura);
    dlg.resize(tamanho);
    dlg.move(area.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2));
    dlg.exec();
    return 0;
}

}  // namespace ensino::gui
