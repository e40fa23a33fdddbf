// A trimester print from the selection dialog on the demo database: the signature question, the
// preview, then the portal question; Yes stores the report in TAB_TRANSP_WEB with its audit row.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "gui/quadro_geral.h"
#include "gui/servicos_shell.h"
#include "gui/tratador_erros.h"
#include "tests/gui/apoio_gui.h"
#include "tests/gui/apoio_perguntas.h"

using namespace ensino;

TEST(PortalGui, ImpressaoDoTrimestrePerguntaEPublica) {
    teste::BaseSuite base(2024, teste::BaseSuite::Demo{});
    // The program as the suite starts it, with the demo's settings (its user-table key).
    shell::Ambiente ambiente(base.pasta().string(),
                             {{"VORA_CODIGO", "DEMO"},
                              {"VORA_LOGIN", "demo"},
                              {"VORA_USUARIO", "Usuário Teste"},
                              {"ENSINO_CREDENCIAIS", (base.pasta() / "ensino-demo.ini").string()}});
    shell::DadosCompartilhados dm{shell::Configuracao(ambiente)};
    gui::Servicos servicos =
        gui::servicosDoShell(dm, {"ensino", "ENSINO", "DEMO", "Usuário Teste"});
    gui::TratadorErros tratador(servicos, *qApp);
    std::vector<gui::MensagemMostrada> erros;
    tratador.aoMostrar = [&](const gui::MensagemMostrada& m) { erros.push_back(m); };

    gui::TFrmQuadroGeral dlg(servicos, 0);
    dlg.show();
    dlg.cbMesRef()->setCurrentIndex(0);
    teste::ResponderPerguntas respostas({{QStringLiteral("PUBLICAR WEB ?"), true}});
    // The preview, then the word that the report was published (no main window: a message).
    std::unique_ptr<teste::AoAbrirModal> aviso;
    teste::CaixaLida lida;
    teste::AoAbrirModal ao([&](QWidget* w) {
        teste::fecharCaixa(w);
        aviso = std::make_unique<teste::AoAbrirModal>(
            [&](QWidget* caixa) { teste::fecharCaixa(caixa, &lida); });
    });
    dlg.btnImprimir()->click();
    ASSERT_TRUE(ao.abriu());
    ASSERT_TRUE(aviso && aviso->abriu());
    EXPECT_EQ(lida.texto, QStringLiteral("Relatório publicado no Portal da Transparência."));
    ASSERT_TRUE(erros.empty()) << erros[0].texto.toStdString();
    EXPECT_EQ(respostas.titulos, (std::vector<QString>{QStringLiteral("Definir Assinaturas?"),
                                                       QStringLiteral("PUBLICAR WEB ?")}));

    auto& con = base.conexao();
    auto t = con.iniciar();
    db::Comando c(t, "SELECT PERIODO, CODIGOREL, RELATORIO FROM TAB_TRANSP_WEB");
    c.executar();
    ASSERT_TRUE(c.proxima());
    EXPECT_EQ(c.texto(0), "1 - Janeiro - Fevereiro - Março");
    EXPECT_EQ(c.texto(1), "QUADRO 1_ENSINO");
    EXPECT_EQ(c.texto(2), "QUADRO 1 - RECEITAS DE IMPOSTOS");
    EXPECT_FALSE(c.proxima());
    db::Comando l(t, "SELECT COUNT(*) FROM LOG_DB WHERE TABELA = 'TAB_TRANSP_WEB'");
    l.executar();
    l.proxima();
    EXPECT_EQ(l.inteiro(0), 1);
}
