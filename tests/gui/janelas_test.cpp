// The windows on a small suite database: main window, catalogue, selection dialog, Quadro 2
// setting, and the error handler's messages.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>

#include "base/erros.h"
#include "diagnostics/mensagens.h"
#include "gui/campo_data.h"
#include "gui/catalogo.h"
#include "gui/estilo.h"
#include "gui/principal.h"
#include "gui/quadro_geral.h"
#include "gui/tratador_erros.h"
#include "quadros/catalogo.h"
#include "shell/ini.h"
#include "tests/apoio/apoio.h"
#include "tests/gui/apoio_gui.h"

using namespace ensino;
using teste::AoAbrirModal;

namespace {

// Every error the handler would show, in place of message boxes.
struct Mensagens {
    // Build this before the action under test. The callback holds a pointer to this object, and a
    // message that arrives later is appended to lista in the order it was shown, which the tests
    // on several messages depend on.
    explicit Mensagens(gui::Servicos& s) : tratador(s, *qApp) {
        tratador.aoMostrar = [this](const gui::MensagemMostrada& m) { lista.push_back(m); };
    }
    gui::TratadorErros tratador;
    std::vector<gui::MensagemMostrada> lista;
};

}  // namespace

TEST(JanelaPrincipal, LegendaPaineisEMenu) {
    teste::BaseSuite base;
    gui::Servicos& servicos = base.servicos();
    {
        // The inner scope ends this window before the update file is created, so its caption is
        // the one without a date, and the second window starts afresh with the file in place.
        gui::TFrmPrincipalEnsino principal(servicos);
        principal.show();
        EXPECT_EQ(principal.windowTitle(), QStringLiteral("Módulo de Ensino - {PCASP}"));
        EXPECT_EQ(principal.painelStatus(1)->text(),
                  QStringLiteral("PREFEITURA MUNICIPAL DE VILA TESTE"));
        EXPECT_EQ(principal.painelStatus(2)->text(), QStringLiteral("Usuário: Usuário Teste"));
        EXPECT_EQ(principal.painelStatus(3)->text(),
                  QStringLiteral("Versão: ") + servicos.versaoPrograma());
        // Three dots mean a version of four parts. The number itself is not fixed, so a new
        // version does not break the test.
        EXPECT_EQ(servicos.versaoPrograma().count(QLatin1Char('.')), 3);
        EXPECT_EQ(principal.sufixoVersao(), QStringLiteral(" - Planilha Ensino - Versão 2024"));
        EXPECT_EQ(principal.btnAnexos()->text(), QStringLiteral("&Demonstrativos"));
        const auto menus = principal.menuBar()->actions();
        ASSERT_EQ(menus.size(), 1);
        EXPECT_EQ(menus[0]->text(), QStringLiteral("     Configurações e Parâmetros    "));
        EXPECT_EQ(principal.acaoQuadro2()->text(),
                  QStringLiteral("     Configuração para o Quadro 2    "));
        EXPECT_EQ(principal.AcDefineAssina()->text(),
                  QStringLiteral("     Configurar Assinaturas"));
    }
    // With the update file beside the executable the caption carries its date and the version.
    std::ofstream(base.pasta() / "Cortivo2025.exe") << "x";
    QFile arquivo(QString::fromStdString((base.pasta() / "Cortivo2025.exe").string()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    // setFileTime works only on an open file. The time is fixed by hand so the caption can be
    // compared exactly: 3 February 2025 at 14:05 becomes "03/02/2025 14:05". The content of the
    // file, a single "x", plays no part.
    ASSERT_TRUE(arquivo.setFileTime(QDateTime(QDate(2025, 2, 3), QTime(14, 5)),
                                    QFileDevice::FileModificationTime));
    arquivo.close();
    gui::TFrmPrincipalEnsino principal(servicos);
    principal.show();
    EXPECT_EQ(principal.windowTitle(),
              QStringLiteral("Módulo de Ensino - {PCASP} - Atualizado dia 03/02/2025 14:05"
                             " - Versão : ") +
                  servicos.versaoPrograma());
}

TEST(JanelaPrincipal, CampoEmFocoFicaVerdeClaro) {
    teste::BaseSuite base;
    gui::TFrmPrincipalEnsino principal(base.servicos());
    principal.show();
    gui::TfrmParamentros referencia(base.servicos(), &principal);  // a child inherits the style
    // The window is the parent and deletes the field, so there is no delete here.
    auto* campo = new gui::CampoData(&principal);
    campo->show();
    campo->edicao()->setFocus();
    // A widget reports hasFocus() only while its window is the active one, so setFocus() alone is
    // not enough. The events are then processed so that the change takes effect before it is
    // checked.
    QApplication::setActiveWindow(&principal);
    QCoreApplication::processEvents();
    // The test stops here without focus, as the colour read below would then say nothing about the
    // focused style.
    ASSERT_TRUE(campo->edicao()->hasFocus());
    const QImage img = campo->edicao()->grab().toImage();
    // The field is empty, so the pixel in the middle is plain background and not part of a letter.
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() / 2)), QColor(192, 220, 192));
}

TEST(CampoData, CalendarioDeCampoVazioAbreNoExercicio) {
    const int hoje = QDate::currentDate().year();
    struct Caso {
        int exercicio;
        QDate esperada;
    } casos[] = {
        {hoje - 2, QDate(hoje - 2, 12, 31)},  // a closed exercise: its last day
        {hoje + 1, QDate(hoje + 1, 1, 1)},    // the next one: its first day
        {hoje, QDate::currentDate()},
        {0, QDate::currentDate()},  // no exercise known
    };
    for (const auto& c : casos) {
        gui::CampoData campo;
        campo.definirExercicio(c.exercicio);
        EXPECT_EQ(campo.dataDoCalendario(), c.esperada) << c.exercicio;
    }
    gui::CampoData preenchido;
    preenchido.definirExercicio(hoje - 2);
    preenchido.definirTexto(QStringLiteral("15/03/2020"));
    EXPECT_EQ(preenchido.dataDoCalendario(), QDate(2020, 3, 15));
}

TEST(JanelaPrincipal, LegendaDeDemonstrativosLegivelQuandoEmFoco) {
    teste::BaseSuite base;
    gui::TFrmPrincipalEnsino principal(base.servicos());
    principal.show();
    QApplication::setActiveWindow(&principal);
    auto* botao = principal.btnAnexos();
    // The current item of the group bar (focus, then the pointer over it): its white caption
    // must stand on a dark background, as it does at rest.
    for (int estado = 0; estado < 3; ++estado) {
        // The states add up: 0 is the button as first shown, 1 gives it focus, and 2 keeps the
        // focus and brings the pointer over it.
        if (estado >= 1) botao->setFocus();
        if (estado == 2) QTest::mouseMove(botao);
        QCoreApplication::processEvents();
        // As the window shows it: the button over the panel it sits on.
        const QImage img =
            principal.grab(QRect(botao->mapTo(&principal, QPoint(0, 0)), botao->size())).toImage();
        // Lightness runs from 0 to 255, and a pixel above 200 counts as light. The comparison then
        // adds 1 to claros for each such pixel, while total advances with x and ends as the number
        // of pixels in the image.
        int claros = 0, total = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x, ++total)
                claros += QColor(img.pixel(x, y)).lightness() > 200;
        // The white caption takes well under a third of the button; a light face takes most.
        EXPECT_LT(claros * 3, total) << "estado " << estado;
    }
}

// URL_AUDESP of VORA.INI reaches the system's opener, which would also run a program or open a
// local file: the catalogue's link opens web addresses only and says so for anything else.
TEST(Catalogo, LinkAbreSoEnderecoDaWeb) {
    gui::Servicos servicos;
    QString endereco;
    servicos.enderecoAudesp = [&endereco] { return endereco; };
    gui::TFrmImprime cat(servicos);
    cat.show();
    const QStringList esquemas{QStringLiteral("http"),       QStringLiteral("https"),
                               QStringLiteral("file"),       QStringLiteral("c"),
                               QStringLiteral("javascript"), QStringLiteral("smb")};
    struct Caso {
        QString endereco;
        QString aberto;  // empty: nothing opened, a message instead
    };
    const std::vector<Caso> casos{
        {QStringLiteral("https://www.tce.sp.gov.br/audesp/documentacao"),
         QStringLiteral("https://www.tce.sp.gov.br/audesp/documentacao")},
        {QStringLiteral(" HTTP://exemplo.sp.gov.br/ensino "),
         QStringLiteral("http://exemplo.sp.gov.br/ensino")},
        {QStringLiteral("file:///etc/passwd"), {}},
        {QStringLiteral("C:\\Windows\\System32\\calc.exe"), {}},
        {QStringLiteral("javascript:alert(1)"), {}},
        {QStringLiteral("smb://servidor/pasta"), {}},
        {QStringLiteral("https://"), {}},
    };
    for (const auto& c : casos) {
        // Stands in for the system's opener: it records what it was asked to open.
        QTextBrowser abridor;
        for (const auto& e : esquemas) QDesktopServices::setUrlHandler(e, &abridor, "setSource");
        endereco = c.endereco;
        auto lida = std::make_shared<teste::CaixaLida>();
        AoAbrirModal caixa([lida](QWidget* w) { teste::fecharCaixa(w, lida.get()); }, 300);
        Q_EMIT cat.rotuloLink()->linkActivated(QStringLiteral("audesp"));
        QTest::qWait(350);  // the watcher of this case ends before the next one starts
        EXPECT_EQ(abridor.source().toString().toStdString(), c.aberto.toStdString())
            << c.endereco.toStdString();
        EXPECT_EQ(caixa.abriu(), c.aberto.isEmpty()) << c.endereco.toStdString();
        if (c.aberto.isEmpty()) {
            EXPECT_TRUE(lida->texto.contains(QStringLiteral("URL_AUDESP")))
                << lida->texto.toStdString();
            EXPECT_TRUE(lida->texto.contains(QStringLiteral("Nada foi aberto")));
        }
        for (const auto& e : esquemas) QDesktopServices::unsetUrlHandler(e);
    }
}

// A web address that no browser could open is told, with the address to copy.
TEST(Catalogo, LinkSemNavegadorDizOEndereco) {
    gui::Servicos servicos;
    servicos.enderecoAudesp = [] { return QStringLiteral("https://exemplo.sp.gov.br/ensino"); };
    servicos.abrirNavegador = [](const QUrl&) { return false; };
    gui::TFrmImprime cat(servicos);
    cat.show();
    teste::CaixaLida lida;
    AoAbrirModal caixa([&](QWidget* w) { teste::fecharCaixa(w, &lida); });
    Q_EMIT cat.rotuloLink()->linkActivated(QStringLiteral("audesp"));
    ASSERT_TRUE(caixa.abriu());
    EXPECT_EQ(lida.texto, QStringLiteral("Não foi possível abrir um navegador para a página da "
                                         "AUDESP. Abra-a num navegador: "
                                         "https://exemplo.sp.gov.br/ensino"));
}

// The desktop list and the command line's help are the rows of the one table of Quadros.
TEST(Catalogo, ListaDaJanelaEAjudaDaLinhaDeComandoSaoAsLinhasDoCatalogo) {
    teste::BaseSuite base;
    gui::TFrmImprime cat(base.servicos());
    const auto& catalogo = quadros::catalogoQuadros();
    ASSERT_EQ(cat.ListView1()->topLevelItemCount(), static_cast<int>(catalogo.size()));
    std::string numeros;
    for (std::size_t i = 0; i < catalogo.size(); ++i) {
        const QTreeWidgetItem* item = cat.ListView1()->topLevelItem(static_cast<int>(i));
        EXPECT_EQ(item->text(0).toStdString(), catalogo[i].numeroNaLista());
        EXPECT_EQ(item->text(1).toStdString(), catalogo[i].caption);
        EXPECT_EQ(item->text(2).toStdString(), catalogo[i].demonstrativoNaLista());
        numeros += (i == 0 ? "" : i + 1 == catalogo.size() ? " ou " : ", ") + catalogo[i].numero;
    }
    const auto ajuda = teste::executarCli({"quadro", "--help"});
    EXPECT_NE(ajuda.out.find("número do Quadro no catálogo: " + numeros + "\n"), std::string::npos)
        << ajuda.out;
}

// The catalogue's help speaks of the package and its boxes, in a text to read, not painted as a
// field being typed in.
TEST(Catalogo, AjudaFalaDoPacoteEmTextoDeLer) {
    teste::BaseSuite base;
    gui::TFrmImprime cat(base.servicos());
    cat.show();
    QString texto;
    AoAbrirModal ao([&](QWidget* w) {
        if (auto* nav = w->findChild<QTextBrowser*>(QStringLiteral("navegador")))
            texto = nav->toPlainText();
        teste::fecharCaixa(w);
    });
    auto* ajuda = cat.findChild<QToolButton*>(QStringLiteral("btnAjuda"));
    ASSERT_NE(ajuda, nullptr);
    ajuda->click();
    ASSERT_TRUE(ao.abriu());
    EXPECT_TRUE(texto.contains(QStringLiteral("pacote do trimestre"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Gerar pacote…"))) << texto.toStdString();

    // The formatted-text dialog's browser, focused, keeps the page's white.
    gui::TFrmPrincipalEnsino principal(base.servicos());
    principal.show();
    auto* nav = new QTextBrowser(&principal);
    nav->setHtml(QStringLiteral("<p>texto</p>"));
    nav->show();
    nav->setFocus();
    QApplication::setActiveWindow(&principal);
    QCoreApplication::processEvents();
    ASSERT_TRUE(nav->hasFocus());
    const QImage img = nav->grab().toImage();
    EXPECT_NE(QColor(img.pixel(img.width() / 2, img.height() - 4)), gui::kVerdeDinheiro)
        << QColor(img.pixel(img.width() / 2, img.height() - 4)).name().toStdString();
}

TEST(Catalogo, LinhasColunasEClique) {
    teste::BaseSuite base;
    gui::Servicos& servicos = base.servicos();
    Mensagens msgs(servicos);
    gui::TFrmPrincipalEnsino principal(servicos);
    principal.show();
    principal.btnAnexos()->click();
    gui::TFrmImprime* cat = principal.catalogo();
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->windowTitle(), QStringLiteral("Relação de Quadros do Ensino"));
    QTreeWidget* lista = cat->ListView1();
    ASSERT_EQ(lista->topLevelItemCount(), 9);
    EXPECT_EQ(lista->headerItem()->text(0), QStringLiteral("Nº"));
    EXPECT_EQ(lista->headerItem()->text(2), QStringLiteral("DEMONSTRATIVO"));
    EXPECT_EQ(lista->columnWidth(0), 70);
    EXPECT_EQ(lista->columnWidth(1), 100);
    EXPECT_EQ(lista->columnWidth(2), 520);
    EXPECT_EQ(lista->topLevelItem(5)->text(0), QStringLiteral("05.1"));
    EXPECT_EQ(lista->topLevelItem(2)->text(2), QStringLiteral("DESPESAS ORÇAMENTÁRIAS"));
    EXPECT_EQ(lista->topLevelItem(7)->text(2),
              QStringLiteral("CÁLCULO ESTIMADO DO REPASSE DECENDIAL"));
    EXPECT_EQ(lista->font().pixelSize(), 12);
    EXPECT_TRUE(cat->rotuloLink()->text().contains(QStringLiteral(
        "Clique aqui para abrir página de download da Planilha disponibilizada no site da "
        "AUDESP [Demonstrativo do Ensino - 2025]")));

    struct Caso {
        int linha;
        const char* caption;
        const char* modulo;
        const char* titulo;
    };
    const Caso casos[] = {
        {7, "QUADRO 7", "TdmQuadroEnsino8", "Cálculo Estimado do Repasse Decendial no Trimestre"},
        {8, "QUADRO 8", "TdmQuadroEnsino9",
         "Quadro Resumo da Aplicação em Educação \nReceitas e Aplicações Mínimas"},
        {5, "QUADRO 5.1", "TdmQuadroEnsino51",
         "Aplicações com Recursos do FUNDEF\nSaldo de Exercícios Anteriores"},
    };
    // A package mark on Quadro 1: a click elsewhere opens the clicked row and keeps the mark.
    lista->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QApplication::processEvents();  // the toggle's own click, if any, has passed
    for (const auto& c : casos) {
        QString caption, modulo, titulo;
        int tag = -1;
        bool marcadaDurante = true;
        AoAbrirModal ao([&](QWidget* w) {
            auto* dlg = qobject_cast<gui::TFrmQuadroGeral*>(w);
            ASSERT_NE(dlg, nullptr);
            caption = dlg->windowTitle();
            tag = dlg->tag();
            titulo = dlg->lbTitulo()->text();
            modulo = dlg->FDMQuadroReferencia()->nome();
            marcadaDurante = lista->topLevelItem(c.linha)->checkState(0) == Qt::Checked;
            dlg->btnSair()->click();
        });
        const QRect r = lista->visualItemRect(lista->topLevelItem(c.linha));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(ao.abriu()) << c.caption;
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(tag, c.linha);
        EXPECT_EQ(modulo, QString::fromUtf8(c.modulo));
        EXPECT_EQ(titulo, QString::fromUtf8(c.titulo));
        EXPECT_FALSE(marcadaDurante);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(lista->topLevelItem(i)->checkState(0), i == 0 ? Qt::Checked : Qt::Unchecked)
                << i;
        EXPECT_EQ(cat->dialogoAberto(), nullptr);
    }
    EXPECT_TRUE(msgs.lista.empty());
}

TEST(DialogoQuadro, TrimestresDatasEUnidade) {
    teste::BaseSuite base(2024);  // a leap year
    gui::Servicos& servicos = base.servicos();
    Mensagens msgs(servicos);
    gui::TFrmQuadroGeral dlg(servicos, 0);
    dlg.show();
    EXPECT_EQ(dlg.size(), QSize(499, 314));
    EXPECT_EQ(dlg.FClienteExercicio(), 2024);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("QUADRO 1"));
    // No trimester is chosen at the start, and so both dates are empty. A period has to be given
    // before printing.
    EXPECT_EQ(dlg.cbMesRef()->currentIndex(), -1);
    EXPECT_EQ(dlg.cbMesRef()->itemText(2), QStringLiteral("3 - Julho -  Agosto - Setembro"));
    EXPECT_TRUE(dlg.evDataIni()->vazio());
    EXPECT_TRUE(dlg.evDataFim()->vazio());
    EXPECT_TRUE(dlg.unidade(0)->isChecked());
    EXPECT_EQ(dlg.unidade(1)->text(), QStringLiteral("R$1000"));
    EXPECT_EQ(dlg.btnImprimir()->text(), QStringLiteral("&Imprimir"));
    EXPECT_TRUE(dlg.btnImprimir()->isDefault());

    const std::pair<const char*, const char*> esperadas[] = {{"01/01/2024", "31/03/2024"},
                                                             {"01/04/2024", "30/06/2024"},
                                                             {"01/07/2024", "30/09/2024"},
                                                             {"01/10/2024", "31/12/2024"}};
    // Trimester i begins in month 3 * i + 1 and ends on the last day of the second month after it:
    // i = 2 gives July, so 01/07 to 30/09. The year is the one the database was made for.
    for (int i = 0; i < 4; ++i) {
        // Setting the index from code is enough to fill the dates, so the dialog reacts to the
        // index changing and not only to a choice made by hand.
        dlg.cbMesRef()->setCurrentIndex(i);
        EXPECT_EQ(dlg.evDataIni()->texto(), QString::fromUtf8(esperadas[i].first));
        EXPECT_EQ(dlg.evDataFim()->texto(), QString::fromUtf8(esperadas[i].second));
    }
    // The user may still type another date.
    dlg.evDataFim()->edicao()->clear();
    // Only digits are typed; the field supplies the slashes. The end date stays as typed although
    // the fourth trimester, which had set 31/12/2024, is still selected.
    QTest::keyClicks(dlg.evDataFim()->edicao(), QStringLiteral("15112024"));
    EXPECT_EQ(dlg.evDataFim()->texto(), QStringLiteral("15/11/2024"));
    EXPECT_TRUE(msgs.lista.empty());
}

TEST(DialogoQuadro, DataVaziaOuInvalida) {
    teste::BaseSuite base;
    gui::Servicos& servicos = base.servicos();
    Mensagens msgs(servicos);
    gui::TFrmQuadroGeral dlg(servicos, 8);
    // A fixed dialog: no minimise or maximise button for the window manager to draw.
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.evDataIni()->definirTexto(QStringLiteral("01/01/2024"));

    teste::CaixaLida lida;
    AoAbrirModal vazia([&](QWidget* w) { teste::fecharCaixa(w, &lida); });
    dlg.btnImprimir()->click();
    ASSERT_TRUE(vazia.abriu());
    EXPECT_EQ(lida.titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(lida.texto, QStringLiteral("É Necessário Informar um intervalo Válido!"));
    EXPECT_EQ(dlg.focusWidget(), dlg.evDataIni()->edicao());

    // Not a calendar date: the conversion message of the error handler.
    dlg.evDataFim()->definirTexto(QStringLiteral("31/02/2024"));
    dlg.btnImprimir()->click();
    ASSERT_EQ(msgs.lista.size(), 1u);
    EXPECT_TRUE(msgs.lista[0].texto.startsWith(QStringLiteral("Data Inválida.\r")))
        << msgs.lista[0].texto.toStdString();
    EXPECT_TRUE(dlg.isVisible());  // the dialog stays for another attempt
}

TEST(ParametroQuadro2, LidoACadaExibicaoEGravadoAoSair) {
    teste::BaseSuite base;
    gui::Servicos& servicos = base.servicos();
    Mensagens msgs(servicos);
    const auto ini = base.arquivoIni();

    // No key: "por Orçamento", and the selection dialog hands "O" to the Quadro 2 generator.
    {
        gui::TFrmQuadroGeral dlg(servicos, 1);
        dlg.show();
        EXPECT_EQ(base.dados().TIPOQ2, "O");
    }
    shell::gravarIni(ini, "CORTIVO", "QUADRO2", "X");
    {
        gui::TFrmQuadroGeral dlg(servicos, 1);
        dlg.show();
        EXPECT_EQ(base.dados().TIPOQ2, "X");  // as read, until the setting is saved again
    }
    bool cronograma = false, orcamento = true;
    QString titulo, alcance;
    AoAbrirModal ao([&](QWidget* w) {
        auto* p = qobject_cast<gui::TfrmParamentros*>(w);
        ASSERT_NE(p, nullptr);
        titulo = p->windowTitle();
        if (auto* l = p->findChild<QLabel*>(QStringLiteral("lbAlcanceQuadro2")))
            alcance = l->text();
        cronograma = p->porCronograma()->isChecked();
        orcamento = p->porOrcamento()->isChecked();
        p->btnSair()->click();
    });
    gui::TFrmPrincipalEnsino principal(servicos);
    principal.show();
    principal.acaoQuadro2()->trigger();
    ASSERT_TRUE(ao.abriu());
    EXPECT_EQ(titulo, QStringLiteral("Parâmetros"));
    // The window says that only the forecast columns of Quadro 2 follow the choice.
    EXPECT_TRUE(alcance.startsWith(QStringLiteral("Muda só as colunas de previsão do Quadro 2")))
        << alcance.toStdString();
    EXPECT_TRUE(cronograma);
    EXPECT_FALSE(orcamento);
    EXPECT_EQ(shell::lerIni(ini, "CORTIVO", "QUADRO2"), "C");

    // Choosing "por Orçamento" and leaving with Esc saves "O": there is no way out unsaved.
    AoAbrirModal esc([&](QWidget* w) {
        auto* p = qobject_cast<gui::TfrmParamentros*>(w);
        p->porOrcamento()->setChecked(true);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    principal.acaoQuadro2()->trigger();
    ASSERT_TRUE(esc.abriu());
    EXPECT_EQ(shell::lerIni(ini, "CORTIVO", "QUADRO2"), "O");
    // VORA.INI keeps its other keys.
    EXPECT_EQ(shell::lerIni(ini, "VORA", "ano"), "2024");
    EXPECT_TRUE(msgs.lista.empty());
}

// The handler: a silent abort shows nothing; a lost connection is told, then reopened (the
// parameter box first for a dataset error, with the credentials masked).
TEST(TratadorErros, AbortoSilenciosoEReconexao) {
    teste::BaseSuite base;
    gui::Servicos& servicos = base.servicos();
    Mensagens msgs(servicos);
    QWidget janela;

    gui::executarProtegido(&janela, [] { throw base::AbortoSilencioso(); });
    EXPECT_TRUE(msgs.lista.empty());

    base.dados().Conexao().fechar();
    gui::executarProtegido(&janela, [] {
        throw diagnostics::ErroDados("Unable to complete network request to host \"srv\".");
    });
    ASSERT_EQ(msgs.lista.size(), 2u);
    EXPECT_TRUE(
        msgs.lista[0].texto.startsWith(QStringLiteral("FALHA DE CONEXÃO. TENTE NOVAMENTE!!")))
        << msgs.lista[0].texto.toStdString();
    EXPECT_TRUE(msgs.lista[1].texto.contains(QString::fromStdString(base.arquivoBanco().string())))
        << msgs.lista[1].texto.toStdString();
    EXPECT_TRUE(base.dados().Conexao().aberta());

    // Firebird's own network error: the message and the reconnection, no parameter box.
    msgs.lista.clear();
    base.dados().Conexao().fechar();
    gui::executarProtegido(&janela, [] {
        throw db::ErroBanco("Unable to complete network request to host \"srv\".", {335544721L},
                            -902, "08006");
    });
    ASSERT_EQ(msgs.lista.size(), 1u);
    EXPECT_TRUE(msgs.lista[0].texto.startsWith(QStringLiteral("FALHA DE CONEXÃO")));
    EXPECT_TRUE(base.dados().Conexao().aberta());

    // Any other error: the generic text, nothing reopened.
    msgs.lista.clear();
    gui::executarProtegido(&janela, [] { throw std::runtime_error("algo falhou"); });
    ASSERT_EQ(msgs.lista.size(), 1u);
    EXPECT_EQ(msgs.lista[0].texto, QStringLiteral("O seguinte erro ocorreu...\rErro:algo falhou"));
    EXPECT_EQ(msgs.lista[0].titulo, QStringLiteral("Atenção"));
}
