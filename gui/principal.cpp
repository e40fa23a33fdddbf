/*
 * Lays out the main window in code and connects its buttons and menu entries to the services and
 * child windows. The constructor only builds the widgets; the client, user and version texts are
 * read from the services when the window is shown, in FormShow. Opening the catalogue first checks
 * the ledger's bank accounts on another thread, fills them in if any are pending, and then
 * replaces the current child of the MDI area with a new catalogue. Errors in these actions go
 * through executarProtegido. The exit button works in two stages: the visible child first, then
 * the window.
 */
#include "gui/principal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "gui/aguarde.h"
#include "gui/catalogo.h"
#include "gui/estilo.h"
#include "gui/mensagens.h"
#include "gui/painel.h"
#include "gui/quadro_geral.h"
#include "gui/segundo_plano.h"
#include "gui/tratador_erros.h"

namespace ensino::gui {

namespace {

// How long a piece of work runs before its wait window shows.
constexpr int kEsperaAntesDeMostrar = 250;  // ms

// White captions on the teal panels. The raised face the style draws under the pointer is light,
// so the current item gets a darker face of its own and its caption stays readable.
const QString kEstiloBotaoClaro = QStringLiteral(
    "QToolButton { color: white; font-weight: bold; border: 1px solid transparent; "
    "border-radius: 4px; padding: 2px; }"
    "QToolButton:hover, QToolButton:focus, QToolButton:pressed { "
    "background-color: rgb(0, 64, 64); border-color: rgb(140, 200, 200); }");

// The banner picture: the program's name over the teal band.
class Faixa : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The two text lines stack without overlap: the title takes 6 to 40 pixels from the top and
    // the subtitle 40 to 60, inside the 68 pixels the constructor gives the top panel. A taller
    // font or a lower panel means changing these rectangles too.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient fundo(0, 0, width(), 0);
        fundo.setColorAt(0, kTealBanner.darker(130));
        fundo.setColorAt(0.6, kTealBanner);
        fundo.setColorAt(1, kTealBanner.lighter(115));
        p.fillRect(rect(), fundo);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(24);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(16, 6, width() - 32, 34), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Módulo de Ensino"));
        f.setPixelSize(12);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRect(18, 40, width() - 32, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Demonstrativos do Ensino — Plano de Contas Audesp"));
    }
};

// The bar owns the label returned. With `estica` the panel takes the width the others leave;
// otherwise it keeps to its own size, never below `largura`.
QLabel* painel(QStatusBar* barra, int largura, bool estica = false) {
    auto* l = new QLabel(barra);
    l->setMinimumWidth(largura);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    if (estica)
        barra->addWidget(l, 1);
    else
        barra->addWidget(l);
    return l;
}

}  // namespace

QString legendaPrincipal(const QString& pastaExecutavel, const QString& versao) {
    const QFileInfo atualizador(QDir(pastaExecutavel),
                                QString::asprintf("%s%d.exe", "Cortivo", 2025));
    // `versao` appears only in the long caption; without the update file beside the program it is
    // ignored.
    if (!atualizador.exists()) return QStringLiteral("Módulo de Ensino - {PCASP}");
    const QString quando = QLocale(QLocale::Portuguese, QLocale::Brazil)
                               .toString(atualizador.lastModified(), QLocale::ShortFormat);
    return QStringLiteral("Módulo de Ensino - {PCASP} - Atualizado dia ") + quando +
           QStringLiteral(" - Versão : ") + versao;
}

TFrmPrincipalEnsino::TFrmPrincipalEnsino(const Servicos& servicos, QWidget* pai)
    : QMainWindow(pai), servicos_(servicos) {
    setObjectName(QStringLiteral("FrmPrincipalEnsino"));
    setWindowTitle(QStringLiteral("Módulo de Ensino - {PCASP}"));
    resize(1054, 634);
    setStyleSheet(folhaDeEstilo());

    auto* central = new QWidget(this);
    auto* coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    // Top panel: banner, a second picture slot and the exit button at the far right.
    auto* topo = painelColorido(kTealBanner, central);
    topo->setObjectName(QStringLiteral("pnlTopo"));
    topo->setFixedHeight(68);
    auto* linhaTopo = new QHBoxLayout(topo);
    linhaTopo->setContentsMargins(0, 0, 6, 0);
    auto* faixa = new Faixa(topo);
    // The stretch factor gives the banner all the spare width, which is what keeps the exit button
    // at the right edge.
    linhaTopo->addWidget(faixa, 1);
    auto* figuraDireita = new QLabel(topo);
    figuraDireita->setObjectName(QStringLiteral("imgDireita"));
    linhaTopo->addWidget(figuraDireita);
    btnSair_ = new QToolButton(topo);
    btnSair_->setObjectName(QStringLiteral("SpeedButton1"));
    btnSair_->setAutoRaise(true);
    btnSair_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    btnSair_->setIconSize(QSize(32, 32));
    btnSair_->setText(QStringLiteral("Sair"));
    btnSair_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnSair_->setToolTip(QStringLiteral("Fechar a janela aberta ou sair do programa"));
    btnSair_->setStyleSheet(kEstiloBotaoClaro);
    linhaTopo->addWidget(btnSair_);
    coluna->addWidget(topo);

    auto* meio = new QHBoxLayout;
    meio->setSpacing(0);
    // Left panel: the group bar "Ensino" with its one button.
    auto* esquerda = painelColorido(kTealBanner.darker(110), central);
    esquerda->setObjectName(QStringLiteral("pnlEsquerda"));
    esquerda->setFixedWidth(127);
    auto* colunaGrupo = new QVBoxLayout(esquerda);
    colunaGrupo->setContentsMargins(0, 0, 0, 0);
    colunaGrupo->setSpacing(8);
    auto* grupo = new QLabel(QStringLiteral("Ensino"), esquerda);
    grupo->setObjectName(QStringLiteral("grupoEnsino"));
    grupo->setAlignment(Qt::AlignCenter);
    grupo->setFixedHeight(24);
    grupo->setStyleSheet(
        QStringLiteral("background-color: rgb(0, 90, 90); color: white; font-weight: bold;"));
    colunaGrupo->addWidget(grupo);
    btnAnexos_ = new QToolButton(esquerda);
    btnAnexos_->setObjectName(QStringLiteral("btnAnexos"));
    btnAnexos_->setText(QStringLiteral("&Demonstrativos"));
    btnAnexos_->setAutoRaise(true);
    btnAnexos_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnAnexos_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnAnexos_->setIconSize(QSize(40, 40));
    btnAnexos_->setStyleSheet(kEstiloBotaoClaro);
    colunaGrupo->addWidget(btnAnexos_, 0, Qt::AlignHCenter);
    btnPainel_ = new QToolButton(esquerda);
    btnPainel_->setObjectName(QStringLiteral("btnPainel"));
    btnPainel_->setText(QStringLiteral("&Painel do\nexercício"));
    btnPainel_->setAutoRaise(true);
    btnPainel_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnPainel_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    btnPainel_->setIconSize(QSize(40, 40));
    btnPainel_->setStyleSheet(kEstiloBotaoClaro);
    colunaGrupo->addWidget(btnPainel_, 0, Qt::AlignHCenter);
    colunaGrupo->addStretch();
    meio->addWidget(esquerda);

    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("areaMdi"));
    // Beside the fixed 127 pixels of the group bar, the area for child windows takes all the
    // remaining width.
    meio->addWidget(mdi_, 1);
    coluna->addLayout(meio, 1);
    setCentralWidget(central);

    // Settings menu; the captions carry their blanks.
    auto* menu = menuBar()->addMenu(QStringLiteral("     Configurações e Parâmetros    "));
    acQuadro2_ = menu->addAction(QStringLiteral("     Configuração para o Quadro 2    "));
    acQuadro2_->setObjectName(QStringLiteral("ConfiguraoparaoQuadro21"));
    acAssina_ = menu->addAction(QStringLiteral("     Configurar Assinaturas"));
    acAssina_->setObjectName(QStringLiteral("AcDefineAssina"));

    // Status bar: empty, client, user, version, vendor.
    auto* barra = statusBar();
    // FormShow writes to panels 1, 2 and 3 by index, so the order of these calls matters. Panel 0
    // stays blank and panel 4 stretches.
    paineis_[0] = painel(barra, 127);
    paineis_[1] = painel(barra, 300);
    paineis_[2] = painel(barra, 150);
    paineis_[3] = painel(barra, 120);
    paineis_[3]->setAlignment(Qt::AlignCenter);
    paineis_[4] = painel(barra, 50, true);
    paineis_[4]->setText(QStringLiteral("Brevant Sistemas"));

    connect(btnSair_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(btnAnexos_, &QToolButton::clicked, this,
            [this] { executarProtegido(this, [this] { btnAnexosClick(); }); });
    connect(acQuadro2_, &QAction::triggered, this, [this] {
        executarProtegido(this, [this] {
            // Modal and on the stack: exec returns when the dialog is closed, and the dialog is
            // destroyed right after.
            TfrmParamentros dlg(servicos_, this);
            dlg.exec();
        });
    });
    connect(btnPainel_, &QToolButton::clicked, this, [this] {
        executarProtegido(this, [this] {
            // show returns at once, so this window lives on the heap and deletes itself when
            // closed. Each click makes a new one with freshly computed figures. If the constructor
            // throws, nothing has been shown yet and executarProtegido deals with the error.
            auto* painel = new TFrmPainelExercicio(servicos_, this);
            painel->setAttribute(Qt::WA_DeleteOnClose);
            painel->show();
        });
    });
    connect(acAssina_, &QAction::triggered, this, [this] {
        executarProtegido(this, [this] {
            // The service is optional: when it is not set, the user gets a message instead of the
            // dialog.
            if (servicos_.configurarAssinaturas) {
                servicos_.configurarAssinaturas(this, {});
            } else {
                MostraMensagem(this,
                               QStringLiteral("A configuração de assinaturas ainda não está "
                                              "disponível nesta versão do programa."),
                               TipoMensagem::Informacao, QMessageBox::Ok,
                               QStringLiteral("Atenção"));
            }
        });
    });
}

void TFrmPrincipalEnsino::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show asked for by the program reloads the texts.
    if (e->spontaneous()) return;
    executarProtegido(this, [this] { FormShow(); });
}

// Runs on each show made by the program, so the texts follow what the services return at that
// moment. sufixoVersao_ is empty until the first run.
void TFrmPrincipalEnsino::FormShow() {
    const QString versao = servicos_.versaoPrograma();
    setWindowTitle(legendaPrincipal(servicos_.pastaExecutavel(), versao));
    paineis_[1]->setText(servicos_.nomeCliente());
    paineis_[2]->setText(QStringLiteral("Usuário: ") + servicos_.nomeUsuario());
    paineis_[3]->setText(QStringLiteral("Versão: ") + versao);
    sufixoVersao_ = QStringLiteral(" - Planilha Ensino - Versão ") +
                    QString::number(servicos_.exercicioCliente());
}

TFrmImprime* TFrmPrincipalEnsino::catalogo() const {
    // Looks the catalogue up by type among the open children instead of keeping a pointer, which
    // would dangle once the child is closed and deleted. Returns null when there is none.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (auto* c = qobject_cast<TFrmImprime*>(sub->widget())) return c;
    return nullptr;
}

// With the catalogue open, the first click closes it and a second one closes the program's window.
// A child that exists but is hidden does not count, so it cannot hold back the exit.
void TFrmPrincipalEnsino::SpeedButton1Click() {
    QMdiSubWindow* ativa = mdi_->currentSubWindow();
    if (ativa && ativa->isVisible()) {
        ativa->close();
        return;
    }
    close();
}

void TFrmPrincipalEnsino::btnAnexosClick() {
    // The check reads the whole ledger where it has no index on the account: off the interface
    // thread, with the wait window once it lasts (a quick check shows nothing).
    std::optional<Aguarde> aguarde;
    QString texto = QStringLiteral("Conferindo as contas bancárias dos lançamentos…");
    // Creates the wait window on the first call and only changes its text on later ones. `texto`
    // is captured by reference, so the message is the one current when this runs. It touches
    // widgets and must run on the interface thread.
    auto mostrar = [&] {
        if (!aguarde) aguarde.emplace();
        aguarde->janela()->texto()->setText(texto);
        aguarde->janela()->repaint();
    };
    // The timer fires while emSegundoPlano waits, since leaving out user input does not stop timer
    // events. A check done in 100 ms shows no window; one of 2 s shows it after 250 ms. Declared
    // after the objects its handler uses, it is destroyed before them if the work throws.
    QTimer relogio;
    relogio.setSingleShot(true);
    connect(&relogio, &QTimer::timeout, this, mostrar);
    relogio.start(kEsperaAntesDeMostrar);
    emSegundoPlano(
        [&] {
            // With nothing pending, the work ends here and the filling is skipped.
            if (servicos_.contasBancariasPendentes().empty()) return;
            // This part goes back to the interface thread, where the timer and the widgets live.
            // The timer is stopped and the window shown at once, so the filling is announced even
            // when the check took less than the 250 ms.
            naInterface([&] {
                relogio.stop();
                texto = QStringLiteral("Preenchendo as contas bancárias dos lançamentos…");
                mostrar();
            });
            // Back on the working thread, so the window stays painted while the entries are
            // filled.
            servicos_.acertaContasBancarias();
        },
        QEventLoop::ExcludeUserInputEvents);
    // Stopped before the wait window is dropped, so that a late timeout cannot create it again.
    relogio.stop();
    aguarde.reset();
    // The visible child is closed before the new one is added, so repeated clicks do not pile up
    // catalogues.
    if (QMdiSubWindow* ativa = mdi_->currentSubWindow(); ativa && ativa->isVisible())
        ativa->close();
    // Painting is held until the child is maximized, which avoids showing it at its first size.
    // The matching call below must be reached, or the window stops repainting.
    setUpdatesEnabled(false);
    // Made without a parent: addSubWindow puts it inside a subwindow, which then owns it.
    auto* catalogo = new TFrmImprime(servicos_);
    QMdiSubWindow* sub = mdi_->addSubWindow(catalogo, Qt::FramelessWindowHint);
    // Closing the subwindow deletes the catalogue with it, and catalogo() no longer finds it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    setUpdatesEnabled(true);
}

}  // namespace ensino::gui
