// Writes PNG pictures of the desktop program's windows on a small demo database: the main window,
// the catalogue, the selection dialog and the print preview. Run under a real X server
// (scripts/capturas.sh uses xvfb-run); on the offscreen platform the widgets paint themselves.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

#include "gui/catalogo.h"
#include "gui/principal.h"
#include "gui/quadro_geral.h"
#include "gui/tratador_erros.h"
#include "gui/visualizador.h"
#include "tests/gui/apoio_gui.h"
#include "tests/gui/apoio_perguntas.h"

using namespace ensino;

namespace {

void esperar(int ms) {
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

bool capturar(QWidget* janela, const QString& arquivo) {
    esperar(400);
    QPixmap imagem;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && janela->screen())
        imagem = janela->screen()->grabWindow(0);  // what the X server shows
    else
        imagem = janela->window()->grab();
    const bool ok = imagem.save(arquivo, "PNG");
    std::printf("%s %s\n", ok ? "gravada" : "FALHOU", qPrintable(arquivo));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    gui::AplicacaoEnsino app(argc, argv);
    const QString pasta =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(pasta);
    auto caminho = [&](const char* nome) { return pasta + QLatin1Char('/') + nome; };

    teste::BaseSuite base(2024, teste::BaseSuite::Demo{});
    gui::Servicos& servicos =
        base.servicos({"ensino", "ENSINO", "DEMO", "Usuário de Demonstração"});
    gui::TratadorErros tratador(servicos, app);
    int falhas = 0;
    tratador.aoMostrar = [&](const gui::MensagemMostrada& m) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(m.texto));
        ++falhas;
    };

    gui::TFrmPrincipalEnsino principal(servicos);
    if (QScreen* tela = QGuiApplication::primaryScreen())
        principal.setGeometry(tela->availableGeometry());
    principal.showMaximized();
    falhas += !capturar(&principal, caminho("01-janela-principal.png"));

    principal.btnAnexos()->click();
    falhas += !capturar(&principal, caminho("02-catalogo.png"));

    gui::TFrmImprime* catalogo = principal.catalogo();
    if (!catalogo) return 1;
    teste::AoAbrirModal noDialogo([&](QWidget* w) {
        auto* dlg = qobject_cast<gui::TFrmQuadroGeral*>(w);
        dlg->cbMesRef()->setCurrentIndex(0);
        falhas += !capturar(dlg, caminho("03-dialogo-quadro1.png"));
        teste::ResponderPerguntas perguntas;  // signatures, publication: "Não"
        bool viu = false;
        std::function<void(QWidget*)> naVisualizacao = [&](QWidget* v) {
            auto* preview = qobject_cast<gui::TfrmVisualizador*>(v);
            if (!preview) {  // a question the answerer is about to take: wait for the preview
                teste::AoAbrirModal(naVisualizacao, 60000);
                return;
            }
            viu = true;
            falhas += !capturar(preview, caminho("04-visualizacao.png"));
            preview->accept();
        };
        teste::AoAbrirModal(naVisualizacao, 60000);
        dlg->btnImprimir()->click();
        falhas += !viu;
        dlg->btnSair()->click();
    });
    catalogo->ListView1Click(catalogo->ListView1()->topLevelItem(0));
    falhas += !noDialogo.abriu();
    return falhas == 0 ? 0 : 1;
}
