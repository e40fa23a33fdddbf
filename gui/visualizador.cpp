/*
 * Previews a paged report in a modal dialog and sends it to a printer or a PDF file. Changes of
 * page, zoom and window size end in atualizar, which has imagemDaPagina draw page pagina_ with
 * cairo at the resolution given by fatorEfetivo and puts the picture in folha_. Printing draws the
 * same report items with QPainter instead, through imprimirDocumento and desenharPaginaComPintor.
 * Once definirOrigens has supplied its callbacks, mouse events on folha_ pass through eventFilter
 * to figuraEm, which converts the point back to the report's millimetres to find the linked text.
 */
#include "gui/visualizador.h"

#include <cairo.h>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/erros.h"
#include "gui/mensagens.h"
#include "gui/tratador_erros.h"
#include "report/fontes.h"
#include "report/render.h"

namespace ensino::gui {

// The picture has dpi / 25.4 pixels per millimetre: a 210 x 297 mm page at 96 dpi becomes 794 x
// 1123 pixels. Each side is at least 1 pixel, so a document without a size still gives a usable
// image. A page outside the document comes back as a blank white sheet rather than an error.
QImage imagemDaPagina(const report::Documento& doc, int pagina, double dpi) {
    const double k = dpi / 25.4;
    const int largura = std::max(1, qRound(doc.largura * k));
    const int altura = std::max(1, qRound(doc.altura * k));
    // The premultiplied format has the same memory layout as CAIRO_FORMAT_ARGB32, which lets cairo
    // draw straight into the image's bytes without a copy.
    QImage img(largura, altura, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    if (pagina < 0 || pagina >= static_cast<int>(doc.paginas.size())) return img;
    // The report engine draws the page itself, so that the screen shows what the PDF holds.
    cairo_surface_t* sup = cairo_image_surface_create_for_data(
        img.bits(), CAIRO_FORMAT_ARGB32, largura, altura, static_cast<int>(img.bytesPerLine()));
    // The surface borrows img's memory, so it has to be destroyed before img leaves this function.
    cairo_t* cr = cairo_create(sup);
    // From here on the report draws in millimetres and cairo converts to pixels.
    cairo_scale(cr, k, k);
    try {
        report::desenharPagina(cr, doc, static_cast<std::size_t>(pagina));
    } catch (...) {
        // Cairo's handles are plain C pointers that nothing releases on unwinding, hence this
        // cleanup before the exception goes on.
        cairo_destroy(cr);
        cairo_surface_destroy(sup);
        throw;
    }
    cairo_destroy(cr);
    // Makes cairo finish pending drawing before the bytes are read as a QImage.
    cairo_surface_flush(sup);
    cairo_surface_destroy(sup);
    return img;
}

namespace {

QColor corQt(const report::Cor& c) {
    return QColor(c.r, c.g, c.b);
}

// A report font as Qt finds it: the same installed families the PDF renderer uses, sized in
// points on the painter's device.
QFont fonteQt(const report::Fonte& f) {
    QFont fonte;
    QStringList familias;
    // familiasInstaladas gives one comma-separated text. Its order is kept, since Qt tries the
    // families from first to last.
    for (const QString& nome : QString::fromStdString(report::familiasInstaladas(f.familia))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts))
        familias << nome.trimmed();
    fonte.setFamilies(familias);
    fonte.setPointSizeF(f.tamanho);
    fonte.setBold(f.negrito);
    fonte.setItalic(f.italico);
    fonte.setKerning(true);
    // Without hinting the glyph widths are not adjusted to the device's pixel grid, so lines keep
    // their proportions between resolutions.
    fonte.setHintingPreference(QFont::PreferNoHinting);
    return fonte;
}

}  // namespace

// k is the number of device dots per millimetre and scales positions, boxes and line widths; font
// sizes stay in points, which Qt converts with the device's own resolution. A page outside the
// document draws nothing, and the painter's state is restored at the end.
void desenharPaginaComPintor(QPainter& p, const report::Documento& doc, int pagina, double k) {
    if (pagina < 0 || pagina >= static_cast<int>(doc.paginas.size())) return;
    const auto ret = [k](const report::Retangulo& r) {
        return QRectF(r.x * k, r.y * k, r.largura * k, r.altura * k);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Items are painted in their stored order, so a later one covers an earlier one.
    for (const auto& item : doc.paginas[static_cast<std::size_t>(pagina)].itens) {
        if (const auto* t = std::get_if<report::ItemTexto>(&item)) {
            if (t->texto.empty()) continue;
            const QString texto = QString::fromStdString(t->texto);
            p.setFont(fonteQt(t->fonte));
            // Measured for the painter's device: screen metrics would give another width, and
            // right-aligned or centred text would land in the wrong place.
            const QFontMetricsF m(p.font(), p.device());
            const double w = m.horizontalAdvance(texto);
            const QRectF caixa = ret(t->caixa);
            double x = caixa.x();
            // The width is needed only to shift the start. For a box from 20 to 120 and a text 40
            // wide, right alignment starts at 80 and centring at 50; other alignments keep the
            // left edge.
            if (t->alinhamento == report::Alinhamento::Direita)
                x = caixa.right() - w;
            else if (t->alinhamento == report::Alinhamento::Centro)
                x = caixa.x() + (caixa.width() - w) / 2;
            p.setPen(corQt(t->cor));
            // The box's top is the line's top, as the PDF renderer places it.
            p.drawText(QPointF(x, caixa.y() + m.ascent()), texto);
        } else if (const auto* l = std::get_if<report::ItemLinha>(&item)) {
            QPen caneta(corQt(l->cor), l->espessura * k);
            // A flat cap ends the line exactly at its points; Qt's default square cap would
            // lengthen it by half its width at both ends.
            caneta.setCapStyle(Qt::FlatCap);
            p.setPen(caneta);
            p.drawLine(QPointF(l->x1 * k, l->y1 * k), QPointF(l->x2 * k, l->y2 * k));
        } else if (const auto* c = std::get_if<report::ItemCaixa>(&item)) {
            if (c->borda) {
                QPen caneta(corQt(*c->borda), c->espessura * k);
                caneta.setJoinStyle(Qt::MiterJoin);
                p.setPen(caneta);
            } else {
                // The pen of the previous item is still set, so a box without a border has to
                // switch it off.
                p.setPen(Qt::NoPen);
            }
            p.setBrush(c->preenchimento ? QBrush(corQt(*c->preenchimento)) : QBrush(Qt::NoBrush));
            p.drawRect(ret(c->caixa));
            p.setBrush(Qt::NoBrush);
        } else if (const auto* im = std::get_if<report::ItemImagem>(&item)) {
            if (!im->dados) continue;
            QImage imagem;
            // Data that Qt cannot decode leaves the image out and the rest of the page is still
            // drawn.
            if (imagem.loadFromData(im->dados->data(), static_cast<int>(im->dados->size())))
                p.drawImage(ret(im->caixa), imagem);
        }
    }
    p.restore();
}

// de and ate count from 1 and include both ends. A value below 1 means the first or last page, and
// an ate past the end is cut to the last: with 10 pages, (0, 0) prints 1 to 10 and (3, 99) prints
// 3 to 10.
void imprimirDocumento(const report::Documento& doc, QPagedPaintDevice& dispositivo, int de,
                       int ate) {
    const int total = static_cast<int>(doc.paginas.size());
    if (de < 1) de = 1;
    if (ate < 1 || ate > total) ate = total;
    const QPageLayout::Orientation orientacao =
        doc.paisagem() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The report carries its own margins: print on the whole sheet.
    const QSizeF tamanho =
        doc.paisagem() ? QSizeF(doc.altura, doc.largura) : QSizeF(doc.largura, doc.altura);
    // QPageSize takes the sheet in portrait and the orientation turns it, which is why width and
    // height are swapped for landscape: a 297 x 210 document is passed as 210 x 297 plus
    // Landscape. The layout must be set before the painter begins on the device.
    dispositivo.setPageLayout(QPageLayout(QPageSize(tamanho, QPageSize::Millimeter), orientacao,
                                          QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&dispositivo))
        throw base::ErroUsuario("Não foi possível iniciar a impressão do relatório.");
    // Pages go to the printer as the report's own drawing items, in vectors: the spool stays
    // the size of the saved PDF instead of one large bitmap per page.
    const double k = dispositivo.width() / doc.largura;  // device dots per millimetre
    for (int i = de; i <= ate; ++i) {
        // begin() has already opened the first sheet, so a new one is asked for only between
        // pages; doing it for the first page too would print a blank sheet.
        if (i > de) dispositivo.newPage();
        // Page numbers become positions from 0 here. On a 210 mm sheet that is 9921 dots wide, k
        // is about 47.2.
        desenharPaginaComPintor(p, doc, i - 1, k);
    }
    p.end();
}

// ---------------------------------------------------------------------------------------------

TfrmVisualizador::TfrmVisualizador(const report::Documento& documento, const QString& titulo,
                                   QWidget* pai, std::function<void(const std::string&)> salvarPdf)
    : QDialog(pai), doc_(documento), salvarPdf_(std::move(salvarPdf)) {
    setObjectName(QStringLiteral("frmVisualizador"));
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Visualização") : titulo);
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(1000, 720);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    auto* barra = new QWidget(this);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(6, 4, 6, 4);

    // Adds the button to the bar at once, so the order of the calls is the order on the screen.
    auto botao = [&](const QString& nome, const QString& texto, QStyle::StandardPixmap icone) {
        auto* b = new QToolButton(barra);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(texto);
        b->setIcon(style()->standardIcon(icone));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        linha->addWidget(b);
        return b;
    };
    auto* btnImprimir = botao(QStringLiteral("btnImprimir"), QStringLiteral("&Imprimir"),
                              QStyle::SP_DialogSaveButton);
    // Replaces the placeholder icon given above with the desktop theme's printer icon, or with a
    // standard one if the theme has none.
    btnImprimir->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                          style()->standardIcon(QStyle::SP_ComputerIcon)));
    auto* btnPdf =
        botao(QStringLiteral("btnPdf"), QStringLiteral("Salvar &PDF"), QStyle::SP_DialogSaveButton);
    linha->addSpacing(12);
    primeira_ = botao(QStringLiteral("btnPrimeira"), QString(), QStyle::SP_MediaSkipBackward);
    // botao used the empty text as the tooltip too, so buttons that show only an icon get theirs
    // afterwards.
    primeira_->setToolTip(QStringLiteral("Primeira página"));
    anterior_ = botao(QStringLiteral("btnAnterior"), QString(), QStyle::SP_MediaSeekBackward);
    anterior_->setToolTip(QStringLiteral("Página anterior"));
    campoPagina_ = new QSpinBox(barra);
    campoPagina_->setObjectName(QStringLiteral("campoPagina"));
    campoPagina_->setMinimum(1);
    // Never below the minimum of 1, even for a report without pages.
    campoPagina_->setMaximum(std::max(1, quantidadePaginas()));
    // Wide enough for the largest page number, whatever page is shown: the toolbar stays put.
    campoPagina_->setFixedWidth(campoPagina_->sizeHint().width());
    linha->addWidget(campoPagina_);
    totalPaginas_ = new QLabel(QStringLiteral("de %1").arg(quantidadePaginas()), barra);
    totalPaginas_->setObjectName(QStringLiteral("totalPaginas"));
    linha->addWidget(totalPaginas_);
    proxima_ = botao(QStringLiteral("btnProxima"), QString(), QStyle::SP_MediaSeekForward);
    proxima_->setToolTip(QStringLiteral("Próxima página"));
    ultima_ = botao(QStringLiteral("btnUltima"), QString(), QStyle::SP_MediaSkipForward);
    ultima_->setToolTip(QStringLiteral("Última página"));
    linha->addSpacing(12);
    campoZoom_ = new QComboBox(barra);
    campoZoom_->setObjectName(QStringLiteral("campoZoom"));
    // The item data follows the meaning of zoom_: 0 fits the whole page, a negative value fits the
    // width, and a positive one is the factor itself, such as 1.5 for 150 %.
    campoZoom_->addItem(QStringLiteral("Página inteira"), 0.0);
    campoZoom_->addItem(QStringLiteral("Largura da página"), -1.0);
    // No signal is connected yet, so this only selects the entry; the first drawing takes its zoom
    // from zoom_ and not from here.
    campoZoom_->setCurrentIndex(1);
    for (int z : {50, 75, 100, 150, 200})
        campoZoom_->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    linha->addWidget(campoZoom_);
    linha->addSpacing(12);
    situacao_ = new QLabel(barra);
    situacao_->setObjectName(QStringLiteral("lbSituacao"));
    linha->addWidget(situacao_, 1);
    auto* btnFechar =
        botao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"), QStyle::SP_DialogCloseButton);
    coluna->addWidget(barra);

    rolagem_ = new QScrollArea(this);
    rolagem_->setObjectName(QStringLiteral("rolagem"));
    rolagem_->setAlignment(Qt::AlignCenter);
    rolagem_->setBackgroundRole(QPalette::Dark);
    folha_ = new QLabel;
    folha_->setObjectName(QStringLiteral("folha"));
    folha_->setFrameShape(QFrame::Box);
    // The label was created without a parent; the scroll area takes ownership of it here.
    rolagem_->setWidget(folha_);
    // The page view takes the keys: the page keys turn pages here rather than scroll.
    rolagem_->setFocusPolicy(Qt::StrongFocus);
    rolagem_->installEventFilter(this);
    coluna->addWidget(rolagem_, 1);

    // Printing and saving can throw, and executarProtegido stops the exception before it reaches
    // Qt's event loop.
    connect(btnImprimir, &QToolButton::clicked, this,
            [this] { executarProtegido(this, [this] { imprimir(); }); });
    connect(btnPdf, &QToolButton::clicked, this,
            [this] { executarProtegido(this, [this] { salvarComoPdf(); }); });
    connect(btnFechar, &QToolButton::clicked, this, &QDialog::accept);
    connect(primeira_, &QToolButton::clicked, this, [this] { irPara(0); });
    // No check for the first or last page is needed here, because irPara limits the position.
    connect(anterior_, &QToolButton::clicked, this, [this] { irPara(pagina_ - 1); });
    connect(proxima_, &QToolButton::clicked, this, [this] { irPara(pagina_ + 1); });
    connect(ultima_, &QToolButton::clicked, this, [this] { irPara(quantidadePaginas() - 1); });
    // The field counts from 1 and irPara from 0. atualizar writes to the field with its signals
    // blocked, so the two do not call each other in a circle.
    connect(campoPagina_, &QSpinBox::valueChanged, this, [this](int v) { irPara(v - 1); });
    connect(campoZoom_, &QComboBox::currentIndexChanged, this,
            [this](int i) { definirZoom(campoZoom_->itemData(i).toDouble()); });
    // Once a zoom is chosen the keys go back to the page, not on changing the zoom.
    connect(campoZoom_, &QComboBox::activated, this, [this] { rolagem_->setFocus(); });
    rolagem_->setFocus();
    atualizar();
}

int TfrmVisualizador::quantidadePaginas() const {
    return static_cast<int>(doc_.paginas.size());
}

// The position is limited to the existing pages, and to 0 for an empty report. The early return
// also compares the page field: if it shows another number than the current page, atualizar still
// runs and puts it right.
void TfrmVisualizador::irPara(int pagina) {
    const int n = quantidadePaginas();
    pagina = std::clamp(pagina, 0, std::max(0, n - 1));
    if (pagina == pagina_ && campoPagina_->value() == pagina + 1) return;
    pagina_ = pagina;
    atualizar();
}

void TfrmVisualizador::definirZoom(double fator) {
    zoom_ = fator;
    // A factor that is not in the list is applied all the same; the combo box then just keeps its
    // old entry.
    const int i = campoZoom_->findData(fator);
    if (i >= 0 && i != campoZoom_->currentIndex()) {
        // Without the block, selecting the entry would emit currentIndexChanged, call this method
        // again and draw the page twice.
        QSignalBlocker bloqueio(campoZoom_);
        campoZoom_->setCurrentIndex(i);
    }
    atualizar();
}

double TfrmVisualizador::fatorEfetivo() const {
    // 100 % shows the page at its real size on a 96 dpi screen.
    const double pxPorMm100 = 96.0 / 25.4;
    // A fixed zoom needs no measuring. A fitted one on a document without a size would divide by
    // zero, so it falls back to 1.
    if (zoom_ > 0 || doc_.largura <= 0 || doc_.altura <= 0) return zoom_ > 0 ? zoom_ : 1.0;
    // The 24 pixels taken off leave a border around the sheet, so that a fitted page does not
    // touch the edge of the view.
    const QSize area = rolagem_->viewport()->size() - QSize(24, 24);
    const double fLargura = area.width() / (doc_.largura * pxPorMm100);
    const double fAltura = area.height() / (doc_.altura * pxPorMm100);
    // For a 210 x 297 mm page in a 900 x 650 viewport the width gives 876 / 793.7, about 1.10, and
    // the height 626 / 1122.5, about 0.56. Fitting the width takes 1.10; fitting the whole page
    // takes the smaller, 0.56.
    const double f = zoom_ < 0 ? fLargura : std::min(fLargura, fAltura);
    // A viewport smaller than the border would give a zero or negative factor, and so an
    // impossible resolution.
    return std::max(0.1, f);
}

void TfrmVisualizador::atualizar() {
    const int n = quantidadePaginas();
    {
        // The field follows pagina_ here, so its change must not come back as a request to go to a
        // page.
        QSignalBlocker bloqueio(campoPagina_);
        campoPagina_->setValue(pagina_ + 1);
    }
    primeira_->setEnabled(pagina_ > 0);
    anterior_->setEnabled(pagina_ > 0);
    proxima_->setEnabled(pagina_ + 1 < n);
    ultima_->setEnabled(pagina_ + 1 < n);
    // Drawn in physical pixels to stay sharp on dense screens. At zoom 1 and a pixel ratio of 2
    // this is 192 dpi, so a 210 mm page is 1587 pixels wide; setting the ratio on the image then
    // makes it take up about 794 logical pixels.
    const double dpi = 96.0 * fatorEfetivo() * devicePixelRatioF();
    QImage img = imagemDaPagina(doc_, pagina_, dpi);
    img.setDevicePixelRatio(devicePixelRatioF());
    folha_->setPixmap(QPixmap::fromImage(img));
    // The scroll area does not resize its widget by default, so the label has to take the size of
    // the new picture itself; the scroll bars follow from that.
    folha_->resize(folha_->sizeHint());
}

// The fitted zooms depend on the viewport, whose size is known only once the layout has run.
void TfrmVisualizador::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Fixed zooms do not depend on the window's size and need no new drawing. The timer is tied to
    // this dialog, so a pending call is dropped if the dialog is destroyed first.
    if (zoom_ <= 0) QTimer::singleShot(0, this, [this] { atualizar(); });
}

void TfrmVisualizador::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Drawn again for fixed zooms as well: the constructor's drawing was made before the window
    // was laid out and shown.
    QTimer::singleShot(0, this, [this] { atualizar(); });
}

// An empty explicar switches the feature off, while an empty explicaveis lets every linked text be
// explained. Without mouse tracking Qt reports moves only while a button is pressed, and the
// cursor would not change on hovering.
void TfrmVisualizador::definirOrigens(Explicavel explicaveis, Explicar explicar) {
    explicaveis_ = std::move(explicaveis);
    explicar_ = std::move(explicar);
    folha_->setMouseTracking(static_cast<bool>(explicar_));
    folha_->installEventFilter(this);
}

// Gives the link of the text under a point in folha_'s coordinates, or nothing if there is no such
// text or explicaveis_ turns it down. At zoom 1 a point 378 pixels right of the frame's inner edge
// lies at about 100 mm.
std::optional<report::Vinculo> TfrmVisualizador::figuraEm(QPoint ponto) const {
    if (!explicar_ || pagina_ >= quantidadePaginas()) return std::nullopt;
    // The page's pixmap starts inside the frame, at the zoom's logical pixels per millimetre.
    const QPointF naPagina = ponto - folha_->contentsRect().topLeft();
    // Must use the same factor as the drawing in atualizar. The device pixel ratio is left out
    // because mouse positions come in logical pixels.
    const double pxPorMm = 96.0 / 25.4 * fatorEfetivo();
    const auto* t = doc_.textoComVinculoEm(static_cast<std::size_t>(pagina_),
                                           naPagina.x() / pxPorMm, naPagina.y() / pxPorMm);
    if (!t || (explicaveis_ && !explicaveis_(*t->vinculo))) return std::nullopt;
    return t->vinculo;
}

// A result of true means the event has been dealt with and the label does not see it.
bool TfrmVisualizador::eventoDaFolha(QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseMove: {
            const bool sobre = figuraEm(static_cast<QMouseEvent*>(e)->pos()).has_value();
            folha_->setCursor(sobre ? Qt::PointingHandCursor : Qt::ArrowCursor);
            folha_->setToolTip(
                sobre ? QStringLiteral("Clique duas vezes para ver de onde vem este valor")
                      : QString());
            // Only the cursor and the tooltip change, so the label still gets the move.
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) return false;
            if (auto v = figuraEm(m->pos())) {
                explicar_(pagina_, *v);
                return true;
            }
            return false;
        }
        case QEvent::ContextMenu: {
            auto* c = static_cast<QContextMenuEvent*>(e);
            const auto v = figuraEm(c->pos());
            // The menu opens anywhere on the sheet, with its entry disabled where there is no
            // figure to explain.
            QMenu menu(this);
            QAction* acao = menu.addAction(QStringLiteral("De onde vem este valor?"));
            acao->setObjectName(QStringLiteral("acOrigem"));
            acao->setEnabled(v.has_value());
            // exec() gives null when the menu is dismissed, which never equals acao. The link was
            // looked up before the menu opened, so it belongs to the point of the click and not to
            // where the mouse ended up.
            if (menu.exec(c->globalPos()) == acao && v) explicar_(pagina_, *v);
            return true;
        }
        default:
            return false;
    }
}

bool TfrmVisualizador::eventFilter(QObject* o, QEvent* e) {
    if (o == folha_ && explicar_) return eventoDaFolha(e) || QDialog::eventFilter(o, e);
    if (o == rolagem_ && e->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(e);
        // These four keys are passed to the dialog and swallowed, since the scroll area would use
        // them to scroll. The others, such as the arrows, go on to it and still move the view.
        switch (tecla->key()) {
            case Qt::Key_PageDown:
            case Qt::Key_PageUp:
            case Qt::Key_Home:
            case Qt::Key_End:
                keyPressEvent(tecla);
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Called by eventFilter while the page view has the focus, and by Qt for keys that a focused child
// left unhandled. The remaining keys go to QDialog, which closes on Escape.
void TfrmVisualizador::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown:
            irPara(pagina_ + 1);
            return;
        case Qt::Key_PageUp:
            irPara(pagina_ - 1);
            return;
        case Qt::Key_Home:
            return irPara(0);
        case Qt::Key_End:
            return irPara(quantidadePaginas() - 1);
        default:
            break;
    }
    QDialog::keyPressEvent(e);
}

void TfrmVisualizador::imprimir() {
    if (quantidadePaginas() == 0) return;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(windowTitle());
    impressora.setFromTo(1, quantidadePaginas());
    QPrintDialog dialogo(&impressora, this);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    dialogo.setMinMax(1, quantidadePaginas());
    if (dialogo.exec() != QDialog::Accepted) return;
    // Left at 0 when the whole report is chosen; imprimirDocumento reads that as first to last
    // page.
    int de = 0, ate = 0;
    if (impressora.printRange() == QPrinter::PageRange) {
        de = impressora.fromPage();
        ate = impressora.toPage();
    } else if (impressora.printRange() == QPrinter::CurrentPage) {
        // The current page becomes a range of one, counted from 1: pagina_ 4 prints page 5 alone.
        de = ate = pagina_ + 1;
    }
    imprimirDocumento(doc_, impressora, de, ate);
}

void TfrmVisualizador::salvarComoPdf() {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString nome = windowTitle();
    // Characters that could break a file name become underscores. A slash in the title would
    // otherwise be read as a folder: "Quadro 1/2024" is offered as "Quadro 1_2024".
    nome.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9À-ú ._-]")), QStringLiteral("_"));
    const QString arquivo = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salvar relatório em PDF"), pasta + QLatin1Char('/') + nome + ".pdf",
        QStringLiteral("Documentos PDF (*.pdf)"));
    // The name is empty when the user cancels.
    if (arquivo.isEmpty()) return;
    // The extension is added if it was not typed; the comparison ignores case, so "X.PDF" stays as
    // it is.
    gravarPdf(arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? arquivo
                                                                           : arquivo + ".pdf");
}

void TfrmVisualizador::gravarPdf(const QString& arquivo) {
    const QString onde = QDir::toNativeSeparators(QFileInfo(arquivo).absoluteFilePath());
    // Cleared first, so that a failed save does not leave the message of an earlier one standing.
    // An exception from either writer skips the new message below.
    situacao_->clear();
    // A function given to the constructor takes the place of the direct rendering of doc_ and
    // receives only the path.
    if (salvarPdf_)
        salvarPdf_(arquivo.toStdString());
    else
        report::salvarPdf(doc_, std::filesystem::path(arquivo.toStdString()));
    situacao_->setText(QStringLiteral("PDF gravado em %1").arg(onde));
}

}  // namespace ensino::gui
