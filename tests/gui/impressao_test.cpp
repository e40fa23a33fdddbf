// Printing Quadros 1, 2, 4 and 8 from the selection dialog on the demo database: the preview
// opens with the report's pages, pages and zoom move, "Salvar PDF" writes the same report, and
// the tables are the command line's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "framework/saidas/exportacao.h"
#include "gui/campo_data.h"
#include "gui/modulo_motor.h"
#include "gui/principal.h"
#include "gui/quadro_geral.h"
#include "gui/tratador_erros.h"
#include "gui/visualizador.h"
#include "tests/apoio/interacao_teste.h"
#include "tests/gui/apoio_gui.h"
#include "tests/gui/apoio_perguntas.h"

using namespace ensino;

namespace {

// Quadro 1's selection dialog on the demo database, with the messages it shows.
class ImpressaoQuadro1 : public ::testing::Test {
  protected:
    // The hook is set before the dialog is shown and before a test clicks Imprimir, so what the
    // handler reports from then on lands in erros, where a test can count the messages and compare
    // their text.
    ImpressaoQuadro1() {
        tratador.aoMostrar = [this](const gui::MensagemMostrada& m) { erros.push_back(m); };
        dlg.show();
    }
    // The cast gives null when the dialog holds no module or one of another type. The tests call
    // this after clicking Imprimir, when they read what the engine was left with.
    gui::ModuloMotor* modulo() {
        return dynamic_cast<gui::ModuloMotor*>(dlg.FDMQuadroReferencia());
    }

    // The order of these members matters: servicos comes from base, and both tratador and dlg are
    // built with it. C++ destroys members in reverse, so the dialog goes first and the base last.
    teste::BaseSuite base{2024, teste::BaseSuite::Demo{}};
    gui::Servicos& servicos = base.servicos();
    gui::TratadorErros tratador{servicos, *qApp};
    std::vector<gui::MensagemMostrada> erros;
    gui::TFrmQuadroGeral dlg{servicos, 0};
};

}  // namespace

// The print runs inside the click, which returns only once the preview has been accepted. The
// lambda therefore copies what it sees on screen into locals, and the comparisons with the
// engine's document come after the click.
TEST_F(ImpressaoQuadro1, AbreAVisualizacaoComAsPaginasDoRelatorio) {
    // Index 0 is the first trimester, which the engine must turn into 01/01/2024 to 31/03/2024.
    // Together with unit 1, which must give a divisor of 1000, this ties the dialog's choices to
    // the period checks further down.
    dlg.cbMesRef()->setCurrentIndex(0);
    dlg.unidade(1)->setChecked(true);
    teste::ResponderPerguntas perguntas;  // signatures and portal: No

    // Both counters start at -1, a value no page count can have, so a lambda that never ran cannot
    // pass for a preview with pages.
    int paginasVistas = -1;
    QString totalMostrado, titulo;
    int paginaDepois = -1;
    QString situacao;
    teste::PastaTemporaria saida;
    const auto pdf = saida / "quadro1.pdf";
    // This has to be armed before the click, because the click blocks while the preview is open.
    // The ASSERT inside leaves only the lambda, not the test, so the test body checks abriu() and
    // the copied values itself.
    teste::AoAbrirModal ao([&](QWidget* w) {
        auto* preview = qobject_cast<gui::TfrmVisualizador*>(w);
        ASSERT_NE(preview, nullptr);
        titulo = preview->windowTitle();
        paginasVistas = preview->quantidadePaginas();
        totalMostrado = preview->findChild<QLabel*>(QStringLiteral("totalPaginas"))->text();
        preview->findChild<QToolButton*>(QStringLiteral("btnUltima"))->click();
        paginaDepois = preview->paginaAtual();
        // The zoom is changed before saving on purpose of the later checks: the PDF must still
        // have the document's page count, whatever the scale on screen.
        preview->definirZoom(2.0);
        preview->gravarPdf(QString::fromStdString(pdf.string()));
        situacao = preview->findChild<QLabel*>(QStringLiteral("lbSituacao"))->text();
        // Accepting the preview ends its modal loop and lets the click below return.
        preview->accept();
    });
    dlg.btnImprimir()->click();
    ASSERT_TRUE(ao.abriu());
    // The streamed text is evaluated only when the assertion fails, that is when erros has an
    // element, so erros[0] is not read on an empty list.
    ASSERT_TRUE(erros.empty()) << erros[0].texto.toStdString();

    ASSERT_NE(modulo(), nullptr);
    const report::Documento* doc = modulo()->motor().documento();
    ASSERT_NE(doc, nullptr);
    EXPECT_GE(doc->paginas.size(), 2u);  // section B starts a page of its own
    EXPECT_EQ(paginasVistas, static_cast<int>(doc->paginas.size()));
    EXPECT_EQ(totalMostrado, QStringLiteral("de %1").arg(doc->paginas.size()));
    // Pages are counted from zero here: with 3 pages, the last-page button must leave
    // paginaAtual() at 2, while the label reads "de 3".
    EXPECT_EQ(paginaDepois, paginasVistas - 1);
    EXPECT_EQ(situacao,
              QStringLiteral("PDF gravado em %1").arg(QString::fromStdString(pdf.string())));
    EXPECT_EQ(titulo, QStringLiteral("QUADRO 1 - RECEITAS DE IMPOSTOS"));
    EXPECT_EQ(modulo()->motor().ppPeriodo(), "Período: 01/01/2024  até  31/03/2024");
    ASSERT_NE(modulo()->motor().periodo(), nullptr);
    EXPECT_EQ(modulo()->motor().periodo()->vDivisor, 1000);  // "R$ 1000"

    const auto info = teste::executar({"/usr/bin/pdfinfo", pdf.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    const auto pos = info.out.find("Pages:");
    ASSERT_NE(pos, std::string::npos) << info.out;
    // The offset 6 skips the length of "Pages:". stoul then passes over the padding blanks and
    // stops at the first character that is not a digit, so "Pages:   3" followed by a new line
    // gives 3.
    EXPECT_EQ(std::stoul(info.out.substr(pos + 6)), doc->paginas.size()) << info.out;
    // The final "-" sends the text to standard output, where the test reads it, and -layout keeps
    // the words of a printed line together.
    const auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_NE(texto.out.find("R$ 1000"), std::string::npos);
    EXPECT_NE(texto.out.find("Planilha Ensino - Versão 2024"), std::string::npos);

    // The printer gets the same vector pages: its spool reads as the saved PDF does and is
    // about as small.
    const auto impresso = saida / "impresso.pdf";
    // With the PDF output format QPrinter writes to the named file, so the printing path runs on a
    // machine that has no printer.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(QString::fromStdString(impresso.string()));
    gui::imprimirDocumento(*doc, impressora);
    const auto tamanhoSpool = std::filesystem::file_size(impresso);
    const auto tamanhoPdf = std::filesystem::file_size(pdf);
    // The sizes go into the test's result record and to the console, so they can be followed even
    // when the limit below holds.
    RecordProperty("spool", std::to_string(tamanhoSpool));
    RecordProperty("pdf", std::to_string(tamanhoPdf));
    std::printf("spool %ju bytes, PDF %ju bytes\n", static_cast<std::uintmax_t>(tamanhoSpool),
                static_cast<std::uintmax_t>(tamanhoPdf));
    const auto spool = teste::executar({"/usr/bin/pdftotext", "-layout", impresso.string(), "-"});
    EXPECT_NE(spool.out.find("R$ 1000"), std::string::npos);
    EXPECT_NE(spool.out.find("Planilha Ensino - Versão 2024"), std::string::npos);
    // The limit is loose, to allow for two different PDF writers: a saved PDF of 40,000 bytes
    // accepts a spool of up to 399,999. Pages sent as high-resolution images would be expected to
    // go far beyond it.
    EXPECT_LT(tamanhoSpool, 10 * tamanhoPdf);
}

TEST_F(ImpressaoQuadro1, AEsperaPintaEnquantoOMotorCalcula) {
    // The engine works off the interface thread: the interface's timers (and paints) go on
    // while the wait window is up, instead of one burst when it shows.
    dlg.cbMesRef()->setCurrentIndex(0);
    teste::ResponderPerguntas perguntas;
    int batidasComEspera = 0;
    QTimer relogio;
    relogio.setInterval(5);
    // Only ticks that find the wait window visible are counted. Qt does not queue the ticks a
    // blocked thread misses, so a long block yields one late tick rather than many, and reaching 3
    // needs an event loop that kept turning. The window is looked up by name because the print
    // creates it.
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmAguardeVista") && w->isVisible())
                ++batidasComEspera;
    });
    relogio.start();
    teste::AoAbrirModal ao([&](QWidget* w) {
        if (auto* preview = qobject_cast<gui::TfrmVisualizador*>(w)) preview->accept();
    });
    dlg.btnImprimir()->click();
    ASSERT_TRUE(ao.abriu());
    ASSERT_TRUE(erros.empty()) << erros[0].texto.toStdString();
    EXPECT_GE(batidasComEspera, 3);
}

TEST_F(ImpressaoQuadro1, DiarioNaoLancadoAteOFimMostraAMensagemEODialogoFica) {
    // The first trimester runs to 31/03/2024, so a ledger cut after 28 February cannot cover it.
    // The comparison is strict: postings of the 28th stay and those of the 29th go.
    base.conexao().executar("DELETE FROM CONDIA_TCE WHERE DATAE > '2024-02-28'");
    dlg.cbMesRef()->setCurrentIndex(0);
    dlg.btnImprimir()->click();
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].texto.startsWith(QStringLiteral("O diário só foi lançado até a data de ")))
        << erros[0].texto.toStdString();
    EXPECT_TRUE(dlg.isVisible());
    // The module exists by now, but the refusal must leave it without a document.
    EXPECT_EQ(modulo()->motor().documento(), nullptr);
}

TEST_F(ImpressaoQuadro1, PeriodoForaDoExercicioERecusadoSemCalcular) {
    // The first period lies wholly outside 2024, the second starts in the year before and ends
    // inside, and the third has both dates in 2024 but in the wrong order.
    const std::vector<std::pair<QString, QString>> periodos = {
        {QStringLiteral("01/01/9999"), QStringLiteral("31/12/9999")},
        {QStringLiteral("01/12/2023"), QStringLiteral("31/01/2024")},
        {QStringLiteral("01/03/2024"), QStringLiteral("31/01/2024")}};
    for (const auto& [ini, fim] : periodos) {
        // The same dialog serves all three periods, so the list is emptied each time; otherwise
        // the second refusal would bring the count to 2.
        erros.clear();
        dlg.evDataIni()->definirTexto(ini);
        dlg.evDataFim()->definirTexto(fim);
        dlg.btnImprimir()->click();
        ASSERT_EQ(erros.size(), 1u) << ini.toStdString();
        const bool explicado =
            erros[0].texto.contains(QStringLiteral("fora do exercício de 2024")) ||
            erros[0].texto.contains(QStringLiteral("é posterior à data final"));
        EXPECT_TRUE(explicado) << erros[0].texto.toStdString();
        // No table may exist after any round, which shows the dates are checked before the
        // calculation starts.
        EXPECT_EQ(modulo()->motor().quadro(), nullptr);
    }
    EXPECT_TRUE(dlg.isVisible());
}

// A client exercise the ledger does not hold (9999 over the demo's 2024 ledger): the print of
// its trimester and its package are refused before anything is computed, as the command line
// refuses them.
TEST(ImpressaoExercicio, ExercicioQueODiarioNaoTemERecusadoNaImpressaoENoPacote) {
    // The fixture is not used here because it builds its dialog at once. The exercise has to be
    // changed in the database first, so that the dialog comes up with 9999.
    teste::BaseSuite base{2024, teste::BaseSuite::Demo{}};
    base.conexao().executar("UPDATE CADCLI SET MEXER = '9999'");
    gui::Servicos& servicos = base.servicos();
    gui::TratadorErros tratador{servicos, *qApp};
    std::vector<gui::MensagemMostrada> erros;
    tratador.aoMostrar = [&](const gui::MensagemMostrada& m) { erros.push_back(m); };
    const QString recusa =
        QStringLiteral("O diário do banco não tem lançamentos do exercício de 9999");

    gui::TFrmQuadroGeral dlg{servicos, 0};
    dlg.show();
    dlg.cbMesRef()->setCurrentIndex(0);
    // This confirms that the changed exercise reached the dialog, so the refusal below is about
    // 9999 and not about some other period.
    EXPECT_EQ(dlg.evDataFim()->texto(), QStringLiteral("31/03/9999"));
    teste::ResponderPerguntas perguntas;
    teste::AoAbrirModal previa([](QWidget* w) { w->close(); }, 3000);  // a print would open one
    dlg.btnImprimir()->click();
    EXPECT_FALSE(previa.abriu());
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].texto.startsWith(recusa)) << erros[0].texto.toStdString();
    auto* modulo = dynamic_cast<gui::ModuloMotor*>(dlg.FDMQuadroReferencia());
    ASSERT_NE(modulo, nullptr);
    EXPECT_EQ(modulo->motor().quadro(), nullptr);

    teste::PastaTemporaria saida;
    quadros::PedidoPacote pedido;
    pedido.trimestre = 1;
    pedido.pasta = (saida / "pacote").string();
    teste::InteracaoRegistrada interacao;
    // Reaching ADD_FAILURE means nothing was thrown. Only ErroUsuario is caught; an exception of
    // another type leaves the test body and gtest reports it as a failure.
    try {
        struct : quadros::ProgressoPacote {
            bool avancou(const std::string&, std::size_t, std::size_t) override { return true; }
        } progresso;
        servicos.gerarPacote(pedido, 1, progresso, interacao);
        ADD_FAILURE() << "pacote gerado para 9999";
    } catch (const base::ErroUsuario& e) {
        // rfind with position 0 can match only at the start of the text, so this is a "starts
        // with" test; the message may go on after the expected words.
        EXPECT_EQ(std::string(e.what()).rfind(recusa.toStdString(), 0), 0u) << e.what();
    }
    // The package folder would be created inside saida, so an empty saida shows that not even the
    // folder was made.
    EXPECT_TRUE(std::filesystem::is_empty(saida.caminho()));
}

// Prints catalogue row `indice` for the 4th trimester from its selection dialog on the demo
// database, answering No to signatures and portal, and saves the preview as `pdf`.
struct ImpressaoDoCatalogo {
    // The whole print happens in the constructor, and the members hold its outcome for the test to
    // check. gtest's fatal assertions cannot be used directly in a constructor, hence abriu and
    // erros. The message handler keeps this object's address, so the object must stay where it was
    // built.
    ImpressaoDoCatalogo(teste::BaseSuite& base, int indice, const std::filesystem::path& pdf)
        : tratador(base.servicos(), *qApp), dlg(base.servicos(), indice) {
        tratador.aoMostrar = [&](const gui::MensagemMostrada& m) { erros.push_back(m); };
        dlg.show();
        dlg.cbMesRef()->setCurrentIndex(3);
        teste::ResponderPerguntas perguntas;
        teste::AoAbrirModal ao([&](QWidget* w) {
            auto* preview = qobject_cast<gui::TfrmVisualizador*>(w);
            ASSERT_NE(preview, nullptr);
            titulo = preview->windowTitle();
            preview->gravarPdf(QString::fromStdString(pdf.string()));
            preview->accept();
        });
        dlg.btnImprimir()->click();
        abriu = ao.abriu();
        // This is null if the dialog's module is not a ModuloMotor, so a test checks it, or abriu
        // and erros, before going through it.
        modulo = dynamic_cast<gui::ModuloMotor*>(dlg.FDMQuadroReferencia());
    }
    gui::TratadorErros tratador;
    std::vector<gui::MensagemMostrada> erros;
    gui::TFrmQuadroGeral dlg;
    QString titulo;
    bool abriu = false;
    gui::ModuloMotor* modulo = nullptr;
};

TEST(ImpressaoQuadro2, CatalogoImprimeAsReceitasVinculadasComAComplementacao) {
    teste::BaseSuite base(2024, teste::BaseSuite::Demo{});
    teste::PastaTemporaria saida;
    const auto pdf = saida / "quadro2.pdf";
    // Catalogue rows count from zero, so row 1 is Quadro 2.
    ImpressaoDoCatalogo impressao(base, 1, pdf);
    ASSERT_TRUE(impressao.abriu);
    ASSERT_TRUE(impressao.erros.empty()) << impressao.erros[0].texto.toStdString();
    EXPECT_EQ(impressao.titulo, QStringLiteral("QUADRO 2 - RECEITAS VINCULADAS"));

    auto* modulo = impressao.modulo;
    ASSERT_NE(modulo, nullptr);
    EXPECT_EQ(modulo->nome(), QStringLiteral("TdmQuadroEnsino2"));
    ASSERT_NE(modulo->motor().quadro(), nullptr);
    EXPECT_FALSE(modulo->motor().quadro()->tabela("cdsQ2").vazia());
    EXPECT_EQ(modulo->motor().quadro()->tabela("cdsFundeb").tamanho(), 4u);
    EXPECT_EQ(modulo->motor().TIPOQ2, base.dados().TIPOQ2);  // the setting read by the dialog

    // The words are looked for in the PDF saved from the preview, so this covers the drawn report
    // and not just the tables; a missing one is named in the failure.
    const auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    for (const char* esperado :
         {"Anexo II", "RECEITAS VINCULADAS (EXCETO FUNDEB)", "SUBTOTAL DAS RECEITAS",
          "TOTAL:", "Receitas da Complementação do Fundeb (*)", "Complementação da União ETI (**)"})
        EXPECT_NE(texto.out.find(esperado), std::string::npos) << esperado;
}

// The last row of the catalogue, the summary, prints like every other.
TEST(ImpressaoQuadro8, CatalogoImprimeOResumo) {
    teste::BaseSuite base(2024, teste::BaseSuite::Demo{});
    teste::PastaTemporaria saida;
    const auto pdf = saida / "quadro8.pdf";
    // The numbers do not line up here: catalogue row 8 is titled Quadro 8, while its module, its
    // tables and the printed annex carry the number 9.
    ImpressaoDoCatalogo impressao(base, 8, pdf);
    ASSERT_TRUE(impressao.abriu);
    ASSERT_TRUE(impressao.erros.empty()) << impressao.erros[0].texto.toStdString();
    EXPECT_EQ(impressao.titulo, QStringLiteral("QUADRO 8 - RESUMO DA APLICAÇÃO EM EDUCAÇÃO"));
    ASSERT_NE(impressao.modulo, nullptr);
    EXPECT_EQ(impressao.modulo->nome(), QStringLiteral("TdmQuadroEnsino9"));
    ASSERT_NE(impressao.modulo->motor().quadro(), nullptr);
    EXPECT_EQ(impressao.modulo->motor().quadro()->tabela("cdsQ9A1").tamanho(), 18u);
    EXPECT_EQ(impressao.modulo->motor().quadro()->tabela("cdsQ9B").tamanho(), 7u);

    const auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    for (const char* esperado : {"Anexo IX", "Quadro Resumo da Aplicação Em Educação",
                                 "Receitas e Aplicações Mínimas", "FUNDEF EXERC.ANTERIORES"})
        EXPECT_NE(texto.out.find(esperado), std::string::npos) << esperado;
}

// On a database no program has opened yet, the desktop (the catalogue opened from the main
// window, the Quadro printed from its dialog) and the command line give the same tables, byte
// for byte: the demo ledger has bank postings that carry only the court's account code, and
// Quadro 4 and the summary that reads it would split those postings into a row of their own.
TEST(ImpressaoECli, Quadros4E8IguaisAosDaLinhaDeComandoNumBancoNuncaAberto) {
    teste::BaseSuite base(2024, teste::BaseSuite::Demo{});
    teste::PastaTemporaria saida;
    // Each pair is a catalogue row and the number the command line takes. Quadro 4 is row 3 but
    // Quadro 8 is row 8, so one cannot be computed from the other by subtracting 1.
    const std::vector<std::pair<int, std::string>> quadros = {{3, "4"}, {8, "8"}};
    // The copies are made before the main window touches the database, and each Quadro has its
    // own, so the second command line run also meets a file that no program has opened.
    for (const auto& [indice, numero] : quadros)
        std::filesystem::copy_file(base.arquivoBanco(), saida / ("q" + numero + ".fdb"));

    gui::TFrmPrincipalEnsino principal(base.servicos());
    principal.show();
    principal.btnAnexos()->click();
    for (const auto& [indice, numero] : quadros) {
        ImpressaoDoCatalogo impressao(base, indice, saida / ("q" + numero + ".pdf"));
        ASSERT_TRUE(impressao.abriu) << numero;
        ASSERT_TRUE(impressao.erros.empty()) << impressao.erros[0].texto.toStdString();
        ASSERT_NE(impressao.modulo->motor().quadro(), nullptr);
        const std::string noPrograma = framework::textoJson(*impressao.modulo->motor().quadro());

        // Trimester 4 matches the index 3 chosen in ImpressaoDoCatalogo; both sides must cover the
        // same period for the bytes to agree.
        const auto cli = teste::executarCli({"quadro", numero, "--banco",
                                             (saida / ("q" + numero + ".fdb")).string(),
                                             "--trimestre", "4", "--json", "-"});
        ASSERT_EQ(cli.status, 0) << cli.err;
        // mismatch stops at the first difference or at the end of the shorter text. With "abc"
        // against "abcd" only the first iterator reaches its end, so both must be checked to prove
        // equality.
        const auto [a, b] =
            std::mismatch(cli.out.begin(), cli.out.end(), noPrograma.begin(), noPrograma.end());
        // On failure both texts are shown from the first differing byte, up to 300 bytes each; min
        // keeps the excerpt from running past the end of either one.
        EXPECT_TRUE(a == cli.out.end() && b == noPrograma.end())
            << "Quadro " << numero << ", linha de comando | programa a partir do byte "
            << (a - cli.out.begin()) << ":\n"
            << std::string(a, a + std::min<std::ptrdiff_t>(300, cli.out.end() - a)) << "\n|\n"
            << std::string(b, b + std::min<std::ptrdiff_t>(300, noPrograma.end() - b));
    }
}
