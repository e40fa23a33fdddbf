// "De onde vem este valor?" on the demo database: a figure down to its postings, a report's
// sum through its rows, back and forward, the exports, a ledger changed since the print, and
// the double click in the real preview of a print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/texto.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/origem.h"
#include "gui/modulo_motor.h"
#include "gui/origem.h"
#include "gui/quadro_geral.h"
#include "gui/tratador_erros.h"
#include "gui/visualizador.h"
#include "quadros/catalogo.h"
#include "tests/gui/apoio_gui.h"
#include "tests/gui/apoio_perguntas.h"

using namespace ensino;

namespace {

framework::Periodo trimestre(int n) {
    framework::Periodo p = framework::Periodo::trimestre(2024, n);
    p.vExercicio = "2024";
    p.vDivisor = 1;
    return p;
}

double numero(const framework::Valor& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int>(&v)) return *i;
    return 0;
}

class OrigemJanela : public ::testing::Test {
  protected:
    OrigemJanela() {
        tratador.aoMostrar = [this](const gui::MensagemMostrada& m) { mensagens.push_back(m); };
    }
    framework::QuadroCalculado calcular(const std::string& numero) {
        return framework::calcularQuadro(base.conexao(),
                                         quadros::localizarQuadro(numero)->calculo(), periodo);
    }
    // The first revenue row of `t` (browse order: a ledger figure) whose `campo` is not zero.
    static std::size_t primeiraComValor(const framework::TabelaLinhas& t, const char* campo) {
        for (std::size_t pos : t.ordem())
            if (numero(t.valor(pos, campo)) != 0 && !t.texto(pos, "RECEITA").value_or("").empty())
                return pos;
        ADD_FAILURE() << "nenhuma linha com " << campo;
        return 0;
    }

    teste::BaseSuite base{2024, teste::BaseSuite::Demo{}};
    gui::Servicos& servicos = base.servicos();
    gui::TratadorErros tratador{servicos, *qApp};
    std::vector<gui::MensagemMostrada> mensagens;
    framework::Periodo periodo = trimestre(4);
};

TEST_F(OrigemJanela, FiguraAteOsLancamentosSomaDoRelatorioHistoricoEExportacoes) {
    const auto impresso = calcular("1");
    const auto& t = impresso.tabela("cdsQ1");
    const std::size_t pos = primeiraComValor(t, "ACUMULADO");
    gui::TfrmOrigem janela(base.conexao(), periodo, "O", &impresso);
    janela.show();

    // A ledger figure: its parts with their rules, and the postings of the first adding up to it.
    const gui::EnderecoFigura figura{
        "1", "cdsQ1", framework::chaveDaLinha(t, pos), "ACUMULADO", {}};
    janela.abrir(figura);
    ASSERT_NE(janela.atual(), nullptr)
        << (mensagens.empty() ? "" : mensagens[0].texto.toStdString());
    EXPECT_DOUBLE_EQ(numero(janela.atual()->valor), numero(t.valor(pos, "ACUMULADO")));
    EXPECT_FALSE(janela.aviso()->isVisible());
    ASSERT_GT(janela.parcelas()->rowCount(), 0);
    EXPECT_FALSE(janela.parcelas()->item(0, 3)->text().isEmpty());  // the rule in words
    const auto& parcela = janela.atual()->origem.parcelas.at(0);
    ASSERT_TRUE(parcela.valor);
    ASSERT_GT(janela.lancamentos()->model()->rowCount(), 0);
    double soma = 0;
    const int colunaValor = janela.lancamentos()->model()->columnCount() - 1;
    for (int l = 0; l < janela.lancamentos()->model()->rowCount(); ++l)
        soma += janela.lancamentos()->model()->index(l, colunaValor).data(Qt::UserRole).toDouble();
    EXPECT_NEAR(soma, parcela.valor->paraDouble(), 0.005);
    // The part's count, shown before its postings were read, is how many were listed.
    EXPECT_EQ(janela.parcelas()->item(0, 5)->text().toInt(),
              janela.lancamentos()->model()->rowCount());
    EXPECT_TRUE(janela.totalLancamentos()->text().contains(QStringLiteral("lançamento")))
        << janela.totalLancamentos()->text().toStdString();
    // Sorting by a column keeps every posting.
    janela.lancamentos()->sortByColumn(colunaValor, Qt::DescendingOrder);
    EXPECT_GE(janela.lancamentos()->model()->index(0, colunaValor).data(Qt::UserRole).toDouble(),
              janela.lancamentos()
                  ->model()
                  ->index(janela.lancamentos()->model()->rowCount() - 1, colunaValor)
                  .data(Qt::UserRole)
                  .toDouble());

    // Exports of the figure shown.
    teste::PastaTemporaria saida;
    janela.exportarCsv(QString::fromStdString((saida / "origem.csv").string()));
    janela.exportarXlsx(QString::fromStdString((saida / "origem.xlsx").string()));
    EXPECT_TRUE(janela.findChild<QLabel*>(QStringLiteral("lbSituacao"))
                    ->text()
                    .startsWith(QStringLiteral("Planilha gravada em ")));
    std::ifstream csv(saida / "origem.csv");
    std::stringstream lido;
    lido << csv.rdbuf();
    EXPECT_NE(lido.str().find("parcela"), std::string::npos) << lido.str().substr(0, 400);
    EXPECT_NE(lido.str().find("lancamento"), std::string::npos);
    EXPECT_GT(std::filesystem::file_size(saida / "origem.xlsx"), 1000u);

    // A report's sum over three printed rows: each row a term, opened in turn.
    gui::EnderecoFigura soma3{
        "1", "cdsQ1", {}, "ACUMULADO", std::pair<std::size_t, std::size_t>{0, 3}};
    janela.abrir(soma3);
    ASSERT_EQ(janela.termos()->rowCount(), 3);
    double esperado = 0;
    for (std::size_t i = 0; i < 3; ++i) esperado += numero(t.valor(t.ordem()[i], "ACUMULADO"));
    EXPECT_NEAR(numero(janela.atual()->valor), esperado, 0.005);
    EXPECT_EQ(janela.atual()->linha, "#1 a #3");
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lbFigura"))->text(),
              QStringLiteral("Quadro 1 — tabela cdsQ1, linhas #1 a #3, campo ACUMULADO"));
    janela.abrirTermo(2);
    EXPECT_EQ(janela.atual()->linha, framework::chaveDaLinha(t, t.ordem()[2]));
    janela.findChild<QToolButton*>(QStringLiteral("btnVoltar"))->click();
    EXPECT_EQ(janela.termos()->rowCount(), 3);
    janela.findChild<QToolButton*>(QStringLiteral("btnVoltar"))->click();
    EXPECT_EQ(janela.atual()->linha, figura.linha);
    janela.findChild<QToolButton*>(QStringLiteral("btnAvancar"))->click();
    EXPECT_EQ(janela.termos()->rowCount(), 3);

    // A figure of a Quadro made of other Quadros' figures opens with its terms, the first one
    // followed into the Quadro it names.
    const auto q6 = calcular("6");
    gui::TfrmOrigem q6janela(base.conexao(), periodo, "O", &q6);
    const auto& t6 = q6.tabelas.at(0);
    q6janela.abrir({"6", base::semBrancosFinais(t6.nome()),
                    framework::chaveDaLinha(t6, t6.ordem().at(0)), "VALOR1"});
    ASSERT_NE(q6janela.atual(), nullptr);
    EXPECT_TRUE(q6janela.atual()->registrada);
    ASSERT_GT(q6janela.termos()->rowCount(), 0);
    q6janela.abrirTermo(0);
    EXPECT_EQ(q6janela.atual()->quadro, "1");
    EXPECT_TRUE(mensagens.empty()) << mensagens[0].texto.toStdString();
}

// What a printed text stands for: a figure of an amount field (its row by key), a report's sum
// (its rows), and nothing for captions, keys and labels.
TEST_F(OrigemJanela, VinculoDoTextoImpressoViraEnderecoSoParaValores) {
    const auto q = calcular("1");
    const auto& t = q.tabelas.at(0);
    const std::size_t pos = primeiraComValor(t, "ACUMULADO");
    std::size_t i = 0;
    const auto ordem = t.ordem();
    while (ordem[i] != pos) ++i;
    using V = report::Vinculo;
    const auto campo = gui::enderecoDoVinculo(q, V{V::Tipo::Campo, "Dados", "ACUMULADO", i, i + 1});
    ASSERT_TRUE(campo);
    EXPECT_EQ(*campo,
              (gui::EnderecoFigura{"1", "cdsQ1", framework::chaveDaLinha(t, pos), "ACUMULADO"}));
    const auto soma = gui::enderecoDoVinculo(q, V{V::Tipo::Soma, "cdsQ1", "PREV_ATUAL", 2, 9});
    ASSERT_TRUE(soma);
    EXPECT_EQ(soma->soma, (std::pair<std::size_t, std::size_t>{2, 9}));
    for (const V& v :
         {V{V::Tipo::Campo, "Dados", "TITULO", i, i + 1},
          V{V::Tipo::Campo, "Dados", "SEQ", i, i + 1}, V{V::Tipo::Rotulo, "", "ppTitulo"},
          V{V::Tipo::Campo, "Cliente", "CLNT1", 0, 1},
          V{V::Tipo::Campo, "Dados", "ACUMULADO", 0, ordem.size() + 1}})
        EXPECT_FALSE(gui::enderecoDoVinculo(q, v)) << v.dados << " " << v.campo;
}

// A label that shows a figure printed outside the tables opens as one: Quadro 5's VAAT collected,
// followed into the Quadro 2 row it is made of, in the window's one snapshot.
TEST_F(OrigemJanela, ValorImpressoForaDasTabelasLevaAoQuadroDeQueVem) {
    const auto impresso = calcular("5");
    using V = report::Vinculo;
    const auto e = gui::enderecoDoVinculo(impresso, V{V::Tipo::Rotulo, "", "PP_VAAT_ARRECADADO"});
    ASSERT_TRUE(e);
    const gui::EnderecoFigura esperado{"5", "valores", {}, "PP_VAAT_ARRECADADO"};
    EXPECT_EQ(*e, esperado);
    EXPECT_EQ(gui::enderecoDaFonte("Quadro 5, PP_VAAT_ARRECADADO (VAAT arrecadado)"), esperado);

    gui::TfrmOrigem janela(base.conexao(), periodo, "O", &impresso);
    janela.show();
    janela.abrir(*e);
    ASSERT_NE(janela.atual(), nullptr);
    EXPECT_DOUBLE_EQ(numero(janela.atual()->valor), impresso.valores.at(0).valor);
    EXPECT_TRUE(janela.aviso()->isHidden());
    ASSERT_EQ(janela.termos()->rowCount(), 2);
    const auto termo = janela.atual()->origem.termos.at(0);
    janela.abrirTermo(0);
    ASSERT_NE(janela.atual(), nullptr);
    EXPECT_EQ(janela.atual()->quadro, "2");
    EXPECT_EQ(janela.atual()->tabela, "cdsFundeb");
    EXPECT_EQ(janela.atual()->valor, termo.valor);
    EXPECT_TRUE(mensagens.empty());
}

// A print whose figure the ledger no longer gives (the print saw another ledger): the window
// says so and shows both values; a row key that names nothing is told, and nothing opens.
TEST_F(OrigemJanela, RazaoMudadoDesdeAImpressaoEChaveInexistente) {
    auto impresso = calcular("1");
    auto& t = impresso.tabelas.at(0);
    const std::size_t pos = primeiraComValor(t, "ACUMULADO");
    const double agora = numero(t.valor(pos, "ACUMULADO"));
    t.escrever(pos, "ACUMULADO", agora + 1000);
    gui::TfrmOrigem janela(base.conexao(), periodo, "O", &impresso);
    janela.show();
    janela.abrir({"1", "cdsQ1", framework::chaveDaLinha(t, pos), "ACUMULADO", {}});
    ASSERT_NE(janela.atual(), nullptr);
    EXPECT_DOUBLE_EQ(numero(janela.atual()->valor), agora);
    EXPECT_FALSE(janela.aviso()->isHidden());
    EXPECT_TRUE(
        janela.aviso()->text().startsWith(QStringLiteral("O razão mudou desde a impressão")))
        << janela.aviso()->text().toStdString();

    gui::TfrmOrigem outra(base.conexao(), periodo, "O", &impresso);
    outra.show();
    outra.abrir({"1", "cdsQ1", "#99999", "ACUMULADO", {}});
    EXPECT_EQ(outra.atual(), nullptr);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_TRUE(mensagens[0].texto.contains(QStringLiteral("99999")))
        << mensagens[0].texto.toStdString();
}

// In the preview of a real print, a double click on a figure opens its origin.
TEST_F(OrigemJanela, DuploCliqueNaVisualizacaoAbreAOrigem) {
    gui::TFrmQuadroGeral dlg{servicos, 0};
    dlg.show();
    dlg.cbMesRef()->setCurrentIndex(3);
    dlg.unidade(0)->setChecked(true);
    teste::ResponderPerguntas perguntas;  // signatures and portal: No
    QString titulo, figura;
    bool abriu = false;
    auto naVisualizacao = [&](gui::TfrmVisualizador* preview) {
        preview->definirZoom(1.0);
        // The first figure of the first page with an origin.
        const auto* modulo = dynamic_cast<gui::ModuloMotor*>(dlg.FDMQuadroReferencia());
        const report::Documento& doc = *const_cast<gui::ModuloMotor*>(modulo)->motor().documento();
        QPoint ponto;
        for (const auto& item : doc.paginas.at(0).itens) {
            const auto* t = std::get_if<report::ItemTexto>(&item);
            if (!t || !t->vinculo || t->vinculo->campo != "ACUMULADO" ||
                t->vinculo->tipo != report::Vinculo::Tipo::Campo || t->texto.empty() ||
                t->texto == "0,00")
                continue;
            const double k = 96.0 / 25.4;
            ponto = QPoint(static_cast<int>((t->caixa.x + t->caixa.largura - 2) * k),
                           static_cast<int>((t->caixa.y + t->caixa.altura / 2) * k)) +
                    preview->folha()->contentsRect().topLeft();
            figura = QString::fromStdString(t->texto);
            break;
        }
        ASSERT_FALSE(figura.isEmpty());
        teste::aoAbrirModalQue(
            [](QWidget* o) { return qobject_cast<gui::TfrmOrigem*>(o) != nullptr; },
            [&](QWidget* o) {
                abriu = true;
                titulo = o->findChild<QLabel*>(QStringLiteral("lbValor"))->text();
                qobject_cast<QDialog*>(o)->accept();
            });
        QTest::mouseDClick(preview->folha(), Qt::LeftButton, {}, ponto);
    };
    teste::AoAbrirModal ao([&](QWidget* w) {
        auto* preview = qobject_cast<gui::TfrmVisualizador*>(w);
        if (preview) naVisualizacao(preview);
        qobject_cast<QDialog*>(w)->accept();  // closed whatever failed above
    });
    dlg.btnImprimir()->click();
    ASSERT_TRUE(ao.abriu());
    EXPECT_TRUE(abriu);
    EXPECT_EQ(titulo, figura);
    EXPECT_TRUE(mensagens.empty()) << mensagens[0].texto.toStdString();
}

}  // namespace
