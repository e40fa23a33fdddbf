/*
 * Lists the Quadros of the catalogue with a check box each and starts the work on them: a row
 * opens its dialog, the checked rows go into the quarter's package, and the footer offers the
 * check of the quarter, the help and the AUDESP page. Rows are tied to the catalogue by position
 * alone, both when a dialog opens and when the marks are read, so the list must keep the
 * catalogue's order and never be sorted or filtered. Toggling a box and clicking a row reach the
 * window as separate signals, which `marcaAlternada_` keeps apart.
 */
#include "gui/catalogo.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "gui/mensagens.h"
#include "gui/pacote.h"
#include "gui/quadro_geral.h"
#include "gui/tratador_erros.h"
#include "gui/verificacao.h"
#include "quadros/catalogo.h"

namespace ensino::gui {

namespace {

// URL_AUDESP comes from VORA.INI, and the system's opener would also run a program or open a
// local file: only a web address (http:// or https://, with a host) is opened.
std::optional<QUrl> enderecoDaWeb(const QString& texto) {
    // Surrounding blanks are tolerated, but strict parsing rejects a malformed address instead of
    // repairing it. A bare host name fails because it has no scheme, and an address with a user
    // name or password in front of the host is refused too.
    const QUrl url(texto.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

const QString kTextoLink = QStringLiteral(
    "Clique aqui para abrir página de download da Planilha disponibilizada no site da AUDESP "
    "[Demonstrativo do Ensino - 2025]");

}  // namespace

TFrmImprime::TFrmImprime(const Servicos& servicos, QWidget* pai)
    : QWidget(pai), servicos_(servicos) {
    setObjectName(QStringLiteral("FrmImprime"));
    setWindowTitle(QStringLiteral("Relação de Quadros do Ensino"));
    // The window deletes itself when closed, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("ListView1"));
    lista_->setColumnCount(3);
    lista_->setHeaderLabels(
        {QStringLiteral("Nº"), QStringLiteral("QUADRO"), QStringLiteral("DEMONSTRATIVO")});
    lista_->setRootIsDecorated(false);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setAllColumnsShowFocus(true);
    // The families are tried in this order, so a system without the first one falls back to the
    // next serif font.
    QFont fonte;
    fonte.setFamilies(QStringList{QStringLiteral("Bookman Old Style"),
                                  QStringLiteral("URW Bookman"), QStringLiteral("DejaVu Serif")});
    fonte.setPixelSize(12);
    lista_->setFont(fonte);
    // Room above the capitals for their accents.
    lista_->setStyleSheet(QStringLiteral("QTreeView::item { padding: 3px 0px; }"));
    // Otherwise the last column would stretch to the window's edge and the width of 520 set for it
    // below would have no effect.
    lista_->header()->setStretchLastSection(false);
    for (const auto& q : quadros::catalogoQuadros()) {
        auto* item = new QTreeWidgetItem(
            lista_, {QString::fromStdString(q.numeroNaLista()), QString::fromStdString(q.caption),
                     QString::fromStdString(q.demonstrativoNaLista())});
        // This replaces the item's default flags. The box appears only once a check state is set,
        // which is why each row starts explicitly unchecked; `itemChanged` is not connected yet,
        // so filling the list does not count as toggling.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    lista_->setColumnWidth(0, 70);
    lista_->setColumnWidth(1, 100);
    lista_->setColumnWidth(2, 520);
    coluna->addWidget(lista_, 1);

    auto* rodape = new QWidget(this);
    auto* linha = new QHBoxLayout(rodape);
    auto* ajuda = new QToolButton(rodape);
    ajuda->setObjectName(QStringLiteral("btnAjuda"));
    ajuda->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    ajuda->setToolTip(QStringLiteral("Ajuda"));
    link_ = new QLabel(rodape);
    link_->setObjectName(QStringLiteral("lbLink"));
    link_->setCursor(Qt::PointingHandCursor);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    pacote_ = new QToolButton(rodape);
    pacote_->setObjectName(QStringLiteral("btnPacote"));
    pacote_->setText(QStringLiteral("Gerar pacote…"));
    pacote_->setToolTip(QStringLiteral(
        "Gera o pacote do trimestre dos Quadros marcados (de todos, sem marca): PDF, JSON, CSV, "
        "planilha e indicadores numa pasta"));
    verificar_ = new QToolButton(rodape);
    verificar_->setObjectName(QStringLiteral("btnVerificar"));
    verificar_->setText(QStringLiteral("Verificar trimestre…"));
    verificar_->setToolTip(QStringLiteral(
        "Verifica o trimestre antes da publicação: lançamentos fora do exercício, códigos sem "
        "cadastro, despesas fora dos Quadros, mínimos em risco"));
    linha->addWidget(ajuda);
    linha->addWidget(link_, 1);
    linha->addWidget(verificar_);
    linha->addWidget(pacote_);
    coluna->addWidget(rodape);

    connect(lista_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int coluna) {
        // Only column 0 carries a box; changes in the other columns must not suppress a click.
        if (coluna != 0) return;
        // A click on a box toggles it and then reports the click: that click opens nothing.
        // A toggle from the keyboard reports none, so the mark lasts only this event.
        marcaAlternada_ = true;
        QTimer::singleShot(0, this, [this] { marcaAlternada_ = false; });
    });
    // A click on a box arrives here with the mark set, clears it and stops; a click elsewhere in
    // the row changes no state, finds the mark false and opens the dialog.
    connect(lista_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (marcaAlternada_) {
            marcaAlternada_ = false;
            return;
        }
        ListView1Click(item);
    });
    connect(pacote_, &QToolButton::clicked, this,
            [this] { executarProtegido(this, [this] { btnPacoteClick(); }); });
    connect(verificar_, &QToolButton::clicked, this,
            [this] { verificarTrimestreNaJanela(this, servicos_); });
    // Enter on a row activates it without a click. A double click can report both signals; the
    // test of `dialogo_` in `ListView1Click` then keeps a second dialog from opening over the
    // first.
    connect(lista_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ListView1Click(item); });
    connect(link_, &QLabel::linkActivated, this, [this] {
        // The address is asked for at each click, so a changed setting takes effect without
        // reopening the window.
        const QString endereco = servicos_.enderecoAudesp ? servicos_.enderecoAudesp() : QString();
        // Emitted before any check: listeners receive the raw text, even when it is empty or will
        // be refused below.
        Q_EMIT abrirEndereco(endereco);
        if (endereco.isEmpty()) return;
        if (const auto url = enderecoDaWeb(endereco)) {
            // An opener supplied in `servicos_` takes the place of the desktop's; in either case
            // false means that nothing was opened and leads to the warning, which gives the user
            // the address to open by hand.
            const bool abriu = servicos_.abrirNavegador ? servicos_.abrirNavegador(*url)
                                                        : QDesktopServices::openUrl(*url);
            if (!abriu)
                MostraMensagem(this,
                               QStringLiteral("Não foi possível abrir um navegador para a página "
                                              "da AUDESP. Abra-a num navegador: %1")
                                   .arg(url->toString().toHtmlEscaped()),
                               TipoMensagem::Aviso);
            return;
        }
        // The address is shown as typed, unless it would be taken for markup.
        const QString qual = endereco.contains(QLatin1Char('<'))
                                 ? QString()
                                 : QStringLiteral(": ") + endereco.trimmed();
        MostraMensagem(this,
                       QStringLiteral("O endereço da documentação da AUDESP (chave URL_AUDESP da "
                                      "seção [ENSINO] do VORA.INI) não é um endereço da internet "
                                      "(http:// ou https://)") +
                           qual + QStringLiteral(".\rNada foi aberto."),
                       TipoMensagem::Aviso);
    });
    connect(ajuda, &QToolButton::clicked, this, [this] {
        MostraMensagem(
            this,
            QStringLiteral("<p>Clique em um quadro da lista para escolher o trimestre ou o "
                           "período e a unidade dos valores.</p><p>No diálogo, "
                           "<b>Imprimir</b> gera o quadro e abre a visualização, de onde ele "
                           "pode ser impresso ou salvo em PDF.</p><p>As caixas ao lado dos "
                           "quadros escolhem os que entram no <b>pacote do trimestre</b>: marque "
                           "os quadros (nenhuma marca: todos) e use <b>Gerar pacote…</b> para "
                           "gravar numa pasta os PDFs, as tabelas (JSON e CSV), a planilha e os "
                           "indicadores do trimestre.</p>"),
            TipoMensagem::Informacao);
    });
}

void TFrmImprime::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The href "audesp" is only a marker that makes the label clickable. The handler of
    // `linkActivated` ignores it and takes the real address from `servicos_`, and the label opens
    // nothing by itself because external links are off by default.
    link_->setText(QStringLiteral("<a href=\"audesp\" style=\"color: blue; "
                                  "text-decoration: underline;\">%1</a>")
                       .arg(kTextoLink.toHtmlEscaped()));
}

void TFrmImprime::ListView1Click(QTreeWidgetItem* item) {
    // `exec` below runs its own event loop, so this method can be entered again while a dialog is
    // open; that second call ends here. Nothing in this file resets `dialogo_`, so the test relies
    // on it becoming null when the dialog is destroyed.
    if (!item || dialogo_) return;
    // The clicked row opens; the boxes are the package's marks and stay as the user left them.
    // The dialog belongs to this call: it is freed when it closes, whatever happens inside.
    auto* dialogo = new TFrmQuadroGeral(servicos_, lista_->indexOfTopLevelItem(item), this);
    // With this attribute `exec` deletes the dialog before it returns. The local pointer is
    // therefore dangling afterwards, and the line after `exec` goes through `dialogo_` instead.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo_ = dialogo;
    dialogo->exec();
    if (dialogo_) dialogo_->close();
}

// Row i stands for catalogue entry i. With rows 0 and 2 checked the result holds the numbers of
// entries 0 and 2, in list order whatever the order of marking; `at` throws if the list ever had
// more rows than the catalogue.
std::vector<std::string> TFrmImprime::quadrosMarcados() const {
    std::vector<std::string> r;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i)
        if (lista_->topLevelItem(i)->checkState(0) == Qt::Checked)
            r.push_back(quadros::catalogoQuadros().at(static_cast<std::size_t>(i)).numero);
    return r;
}

// The marks are collected at the moment of the click. With none set the vector is empty, which the
// button's tooltip describes as all Quadros.
void TFrmImprime::btnPacoteClick() {
    gerarPacoteNaJanela(this, servicos_, quadrosMarcados());
}

}  // namespace ensino::gui
