// The signature settings window driven as a user would: entity 100, a role, a block switched
// off, "&Confirmar".
#include "gui/define_assina.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <tuple>
#include <utility>

#include "framework/saidas/arquivos_xml.h"
#include "tests/apoio/banco_suite.h"
#include "tests/apoio/interacao_teste.h"
#include "tests/gui/apoio_gui.h"

namespace ensino::gui {
namespace {

using framework::kCentro;
using framework::kDireita;
using framework::kEsquerda;

void responder(QWidget* w, QMessageBox::StandardButton botao) {
    auto* caixa = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(caixa, nullptr);
    ASSERT_NE(caixa->button(botao), nullptr);
    caixa->button(botao)->click();
}

TEST(DefineAssina, EntidadeComCodigoDeTresDigitosGuardaAsSuasAssinaturas) {
    teste::BancoSuite banco({true, false});
    framework::CdsAssinatura cds(
        banco.con, framework::arquivoAssinaturas(banco.pasta.caminho().string() + "/"));
    TFDefineAssina janela(cds, banco.con);
    janela.show();
    QApplication::processEvents();
    // The caption names the window as the menu does, not the program's version.
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Configurar Assinaturas"));

    auto* cbo = janela.findChild<QComboBox*>(QStringLiteral("cboEmp"));
    ASSERT_NE(cbo, nullptr);
    ASSERT_EQ(cbo->count(), 3);
    EXPECT_EQ(cbo->itemText(0), QStringLiteral("0 - CONSOLIDADO"));
    EXPECT_EQ(janela.VarCodEMP(), "0");
    for (const char* b : {"Esquerda", "Centro", "Direita"})
        EXPECT_TRUE(janela.findChild<QCheckBox*>(QStringLiteral("chk") + b)->isChecked());

    cbo->setCurrentIndex(2);  // "100 - CAMARA"
    EXPECT_EQ(janela.VarCodEMP(), "100");

    auto* papel = janela.findChild<QComboBox*>(QStringLiteral("cboTipoEsquerda"));
    papel->setCurrentIndex(1);
    Q_EMIT papel->activated(1);  // "AUTORIDADE"
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("edNomeEsquerda"))->text(),
              QStringLiteral("BIA PRESIDENTE"));
    auto* nomeCentro = janela.findChild<QLineEdit*>(QStringLiteral("edNomeCentro"));
    QTest::keyClicks(nomeCentro, QStringLiteral("joao silva"));
    EXPECT_EQ(nomeCentro->text(), QStringLiteral("JOAO SILVA"));
    janela.findChild<QCheckBox*>(QStringLiteral("chkDireita"))->setChecked(false);

    teste::CaixaLida lida;
    teste::AoAbrirModal ao([&](QWidget* w) { teste::fecharCaixa(w, &lida); });
    janela.findChild<QPushButton*>(QStringLiteral("btConfirmar"))->click();
    EXPECT_TRUE(ao.abriu());
    EXPECT_EQ(lida.texto, QStringLiteral("Salvo com Sucesso!"));

    const auto r = cds.localizar("100");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->blocos[kEsquerda].nome, "BIA PRESIDENTE");
    EXPECT_EQ(r->blocos[kEsquerda].tipo, 1);
    EXPECT_EQ(r->blocos[kCentro].nome, "JOAO SILVA");
    EXPECT_FALSE(r->blocos[kDireita].faz);
    EXPECT_FALSE(cds.localizar("10"));
    EXPECT_TRUE(framework::XML_DB_EXISTE(banco.con,
                                         banco.pasta.caminho() / framework::kDocumentoAssinaturas));

    janela.reject();  // closing closes the dataset
    EXPECT_FALSE(cds.aberto());
}

TEST(DefineAssina, AbreNaEntidadePerguntadaComAsLegendasInteiras) {
    teste::BancoSuite banco({false, false});
    framework::CdsAssinatura cds(
        banco.con, framework::arquivoAssinaturas(banco.pasta.caminho().string() + "/"));
    for (const auto& [entidade, esperada, codigo] :
         {std::tuple{std::string("100"), QStringLiteral("100 - CAMARA"), std::string("100")},
          {"", QStringLiteral("0 - CONSOLIDADO"), "0"},
          {"7", QStringLiteral("0 - CONSOLIDADO"), "0"}}) {  // not in the list: the first
        TFDefineAssina janela(cds, banco.con, nullptr, entidade);
        janela.show();
        QApplication::processEvents();
        EXPECT_EQ(janela.findChild<QComboBox*>(QStringLiteral("cboEmp"))->currentText(), esperada);
        EXPECT_EQ(janela.VarCodEMP(), codigo);

        // Every caption of the three panels is as wide as its text needs.
        int legendas = 0;
        for (auto* rotulo : janela.findChildren<QLabel*>()) {
            if (!rotulo->isVisible() || rotulo->text().isEmpty()) continue;
            ++legendas;
            EXPECT_GE(rotulo->width(), rotulo->sizeHint().width()) << rotulo->text().toStdString();
        }
        EXPECT_GE(legendas, 12);  // "Redefinir para:", "Nome:", "Cargo:", "CPF:" in each panel

        // A whole name, a position with its CRC and a CPF are read without scrolling.
        for (const char* b : {"Esquerda", "Centro", "Direita"})
            for (const auto& [campo, texto] :
                 {std::pair{QStringLiteral("edNome"),
                            QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA")},
                  {QStringLiteral("edCargo"), QStringLiteral("CONTADOR - CRC 1SP 123456/O-8")},
                  {QStringLiteral("edCpf"), QStringLiteral("123.456.789-09")}}) {
                auto* c = janela.findChild<QLineEdit*>(campo + b);
                ASSERT_NE(c, nullptr);
                // The frame and the text margins take about a character's room.
                EXPECT_GE(c->width(), c->fontMetrics().horizontalAdvance(texto + QLatin1Char('N')))
                    << (campo + b).toStdString();
            }
        janela.reject();
    }
}

// The CPF is typed in its mask and stored only when its check digits hold; an empty one stays
// allowed. A refusal names the block and stores none of the window's values.
TEST(DefineAssina, CpfConferidoPelosDigitosVerificadores) {
    teste::BancoSuite banco({false, false});
    framework::CdsAssinatura cds(
        banco.con, framework::arquivoAssinaturas(banco.pasta.caminho().string() + "/"));
    struct Caso {
        const char* digitado;
        const char* mensagem;  // empty: stored as `gravado`
        const char* gravado;
    };
    for (const Caso& c : {
             Caso{"52998224726",
                  "CPF da Assinatura do Centro inválido: os dígitos verificadores "
                  "não conferem.\nNada foi gravado.",
                  ""},
             {"11111111111",
              "CPF da Assinatura do Centro inválido: os 11 dígitos são iguais.\nNada foi gravado.",
              ""},
             {"1234567",
              "CPF da Assinatura do Centro inválido: deve ter 11 dígitos (000.000.000-00).\nNada "
              "foi gravado.",
              ""},
             {"52998224725", "", "529.982.247-25"},
             {"", "", ""},
         }) {
        SCOPED_TRACE(c.digitado);
        const auto antes = cds.localizar("0");
        TFDefineAssina janela(cds, banco.con);
        janela.show();
        QApplication::processEvents();
        auto* cpf = janela.findChild<QLineEdit*>(QStringLiteral("edCpfCentro"));
        cpf->clear();
        cpf->setFocus();
        cpf->setCursorPosition(0);
        QTest::keyClicks(cpf, QString::fromLatin1(c.digitado));
        auto* nome = janela.findChild<QLineEdit*>(QStringLiteral("edNomeCentro"));
        nome->clear();
        QTest::keyClicks(nome, QStringLiteral("ANA"));
        teste::CaixaLida lida;
        teste::AoAbrirModal ao([&](QWidget* w) { teste::fecharCaixa(w, &lida); });
        janela.confirmar();
        EXPECT_TRUE(ao.abriu());
        if (*c.mensagem) {
            EXPECT_EQ(lida.titulo, QStringLiteral("Atenção"));
            EXPECT_EQ(lida.texto, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(cds.localizar("0"), antes);  // not even the name
        } else {
            EXPECT_EQ(lida.texto, QStringLiteral("Salvo com Sucesso!"));
            const auto r = cds.localizar("0");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->blocos[kCentro].cpf, c.gravado);
            EXPECT_EQ(r->blocos[kCentro].nome, "ANA");
        }
        // A refused edit is still on screen: closing asks about it; "Não" drops it.
        teste::AoAbrirModal pergunta([](QWidget* w) { responder(w, QMessageBox::No); });
        janela.reject();
        EXPECT_EQ(pergunta.abriu(), *c.mensagem != '\0');
        pergunta.cancelar();
        EXPECT_FALSE(janela.isVisible());
    }
}

// Edits not confirmed are never lost without a word: choosing another entity or closing the
// window asks whether to store them. Sim stores them, Não drops them, Cancelar stays with them.
TEST(DefineAssina, AlteracoesNaoConfirmadasPerguntamAntesDeSePerder) {
    struct Caso {
        bool fechando;  // else: choosing entity 100
        QMessageBox::StandardButton resposta;
        bool gravado, saiu;
    };
    for (const Caso& c : {Caso{false, QMessageBox::Yes, true, true},
                          {false, QMessageBox::No, false, true},
                          {false, QMessageBox::Cancel, false, false},
                          {true, QMessageBox::Yes, true, true},
                          {true, QMessageBox::No, false, true},
                          {true, QMessageBox::Cancel, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.fechando << " " << c.resposta);
        teste::BancoSuite banco({false, false});
        framework::CdsAssinatura cds(
            banco.con, framework::arquivoAssinaturas(banco.pasta.caminho().string() + "/"));
        TFDefineAssina janela(cds, banco.con);
        janela.show();
        QApplication::processEvents();
        auto* cbo = janela.findChild<QComboBox*>(QStringLiteral("cboEmp"));
        auto* nome = janela.findChild<QLineEdit*>(QStringLiteral("edNomeDireita"));

        // Nothing edited: no question.
        cbo->setCurrentIndex(2);
        EXPECT_EQ(janela.VarCodEMP(), "100");
        cbo->setCurrentIndex(0);
        EXPECT_EQ(janela.VarCodEMP(), "0");

        QTest::keyClicks(nome, QStringLiteral("ANA"));
        QString pergunta;
        std::optional<teste::AoAbrirModal> sucesso;
        teste::AoAbrirModal ao([&](QWidget* w) {
            pergunta = qobject_cast<QMessageBox*>(w)->text();
            // "Sim" is followed by the success message of the store.
            if (c.resposta == QMessageBox::Yes)
                sucesso.emplace([](QWidget* caixa) { teste::fecharCaixa(caixa); });
            responder(w, c.resposta);
        });
        if (c.fechando)
            janela.reject();
        else
            cbo->setCurrentIndex(2);
        ASSERT_TRUE(ao.abriu());
        if (!cds.aberto()) cds.carregar();  // closed with the window: read what was stored
        EXPECT_EQ(pergunta,
                  QStringLiteral("As assinaturas de \"0 - CONSOLIDADO\" foram alteradas e "
                                 "não confirmadas.\nSalvar as alterações?"));
        const auto r = cds.localizar("0");
        EXPECT_EQ(r && r->blocos[kDireita].nome == "ANA", c.gravado);
        if (c.fechando) {
            EXPECT_EQ(janela.isVisible(), !c.saiu);
        } else {
            EXPECT_EQ(janela.VarCodEMP(), c.saiu ? "100" : "0");
            EXPECT_EQ(cbo->currentIndex(), c.saiu ? 2 : 0);
            EXPECT_EQ(nome->text(), c.saiu ? QString() : QStringLiteral("ANA"));
        }
        if (janela.isVisible()) {
            teste::AoAbrirModal nao([](QWidget* w) { responder(w, QMessageBox::No); });
            janela.reject();
            EXPECT_EQ(nao.abriu(), !c.saiu);  // edits kept by Cancelar are asked about again
            nao.cancelar();
        }
    }
}

// A print that asked "Definir Assinaturas?" and opened the window goes on with the signatures
// the user just confirmed there.
TEST(DefineAssina, ImpressaoSegueComAsAssinaturasRecemGravadas) {
    teste::BancoSuite banco({false, false});
    framework::CdsAssinatura cds(
        banco.con, framework::arquivoAssinaturas(banco.pasta.caminho().string() + "/"));
    struct Abrindo : teste::InteracaoRegistrada {
        framework::CdsAssinatura* cds;
        db::Conexao* con;
        void configurarAssinaturas(const std::string& entidade) override {
            InteracaoRegistrada::configurarAssinaturas(entidade);
            TFDefineAssina janela(*cds, *con, nullptr, entidade);
            janela.exec();
        }
    } interacao;
    interacao.cds = &cds;
    interacao.con = &banco.con;
    interacao.respostas[framework::kTituloDefinirAssinaturas] = true;
    teste::AoAbrirModal ao([](QWidget* w) {
        auto* nome = w->findChild<QLineEdit*>(QStringLiteral("edNomeEsquerda"));
        QTest::keyClicks(nome, QStringLiteral("ANA PREFEITA"));
        teste::AoAbrirModal sucesso([](QWidget* caixa) { teste::fecharCaixa(caixa); });
        w->findChild<QPushButton*>(QStringLiteral("btConfirmar"))->click();
        qobject_cast<QDialog*>(w)->reject();
    });
    const auto a = framework::VerificaAssinatura(cds, "100", interacao);
    EXPECT_TRUE(ao.abriu());
    EXPECT_EQ(interacao.configuracoes, 1);
    EXPECT_TRUE(a.verificada);
    ASSERT_TRUE(a.registro);
    EXPECT_EQ(a.registro->blocos[kEsquerda].nome, "ANA PREFEITA");
    EXPECT_TRUE(a.mostra(kEsquerda));
}

}  // namespace
}  // namespace ensino::gui
