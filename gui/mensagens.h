// Message boxes of the program: `MostraMensagem` and the HTML message dialog
// `TVORAMsgDlgHTMLUtil::Show`, with the pure parts (line estimate, page text, sizes) exposed
// so that they can be checked without a screen.
#pragma once

#include <QMessageBox>
#include <QSize>
#include <QString>

class QWidget;

namespace ensino::gui {

// The kinds of message: the word each one shows and the icon it carries.
enum class TipoMensagem { Aviso, Erro, Informacao, Confirmacao, Personalizada };

// "Atenção", "Erro", "Informação", "Confirme", "Mensagem".
QString palavraDoTipo(TipoMensagem tipo);
QMessageBox::Icon iconeDoTipo(TipoMensagem tipo);

// Texts with markup ("<" and "</" or "/>") that ask for the OK button alone go to the HTML
// dialog; the rest to a standard message box with the kind's word as caption. Returns the
// button pressed (QMessageBox::Ok for the HTML dialog).
int MostraMensagem(QWidget* pai, const QString& texto, TipoMensagem tipo = TipoMensagem::Aviso,
                   QMessageBox::StandardButtons botoes = QMessageBox::Ok,
                   const QString& titulo = {});

// One line after an action ("Relatório publicado…", "PDF gravado em …"): in the status bar of
// the main window `janela` opens over (up its parents), or a message where there is none.
void informarNaJanela(QWidget* janela, const QString& texto);

// True when the text is written with markup and would be shown by the HTML dialog.
bool ehTextoHtml(const QString& texto);

class TVORAMsgDlgHTMLUtil {
  public:
    // Shows the dialog modally; returns 0 when it is closed.
    static int Show(const QString& ACorpoMsg, TipoMensagem ATipo, QWidget* pai = nullptr);

    // Estimated number of text lines the markup produces (each marker rounded on its own,
    // halves to the even neighbour).
    static int estimaLinhas(const QString& texto);

    // The document loaded into the browser: the message wrapped in the module's page, or the
    // message unchanged when it already is a whole page.
    static QString textoPagina(const QString& texto);

    // Client size for N lines on a screen whose work area is alturaTrabalho high; molduraAltura
    // is the height the window frame adds to the client area.
    static QSize tamanhoCliente(int linhas, int alturaTrabalho, int molduraAltura = 0);
};

}  // namespace ensino::gui
