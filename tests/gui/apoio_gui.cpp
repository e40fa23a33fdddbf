/*
 * Lets a test answer modal windows that block its own call, and gives it a throwaway suite
 * database to open windows on. A polling timer watches for the active modal window and hands it to
 * the test's action from inside that window's event loop, so the watch has to be set before the
 * call that opens the window. The fixture opens its database connection in the constructor, while
 * session data and services are built on first request, the services on top of the data.
 */
#include "tests/gui/apoio_gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>

#include "demo/construcao.h"
#include "gui/servicos_shell.h"
#include "shell/ambiente.h"
#include "shell/configuracao.h"

namespace ensino::teste {

// The timer's function holds its own copy of the shared flag, so it can still set it after this
// object is gone. The limit is counted in ticks, not clock time: 10000 ms is 1000 ticks of 10, and
// a busy event loop stretches it.
AoAbrirModal::AoAbrirModal(std::function<void(QWidget*)> acao, int limiteMs) {
    QPointer<QWidget> anterior = QApplication::activeModalWidget();
    auto abriu = abriu_;
    auto* relogio = new QTimer(qApp);
    auto decorrido = std::make_shared<int>(0);
    relogio->setInterval(10);
    QObject::connect(relogio, &QTimer::timeout, [=]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != anterior && w->isVisible()) {
            // Stopped before the action runs, because the action may start a nested event loop in
            // which another tick would run it again. Deletion is deferred since the timer is still
            // emitting.
            relogio->stop();
            relogio->deleteLater();
            *abriu = true;
            acao(w);
            return;
        }
        *decorrido += 10;
        if (*decorrido >= limiteMs) {
            relogio->stop();
            relogio->deleteLater();
            // Only what opened after this call: the windows already open stay.
            while (QWidget* m = QApplication::activeModalWidget()) {
                if (m == anterior) break;
                if (auto* d = qobject_cast<QDialog*>(m))
                    d->done(QDialog::Rejected);
                else
                    m->close();
                // A window that stays active after being told to close would otherwise keep this
                // loop running forever.
                if (QApplication::activeModalWidget() == m) break;
            }
        }
    });
    relogio->start();
    relogio_ = relogio;
}

std::shared_ptr<bool> aoAbrirModalQue(std::function<bool(QWidget*)> aceita,
                                      std::function<void(QWidget*)> acao, int limiteMs) {
    auto feito = std::make_shared<bool>(false);
    auto vigia = std::make_shared<std::function<void(QWidget*)>>();
    *vigia = [=](QWidget* w) {
        if (!aceita(w)) {
            // The new watch takes the refused window as its already active one, so it is not
            // offered again while it stays open. Each refusal also starts a fresh limit.
            AoAbrirModal(*vigia, limiteMs);  // the watch goes on after this one
            return;
        }
        *feito = true;
        acao(w);
        // Ends the cycle of the function holding itself, once it is no longer running.
        QTimer::singleShot(0, qApp, [vigia] { *vigia = nullptr; });
    };
    AoAbrirModal(*vigia, limiteMs);
    return feito;
}

// The guarded pointer turns null once the timer is deleted, so cancelling after the watch has
// ended does nothing.
void AoAbrirModal::cancelar() {
    if (relogio_) {
        relogio_->stop();
        relogio_->deleteLater();
    }
}

void fecharCaixa(QWidget* w, CaixaLida* lida) {
    // Tested before QDialog, since a message box is also a QDialog and would match the general
    // branch.
    if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
        if (lida) *lida = {caixa->windowTitle(), caixa->text()};
        if (QAbstractButton* ok = caixa->button(QMessageBox::Ok))
            ok->click();
        else
            caixa->done(0);
        return;
    }
    if (auto* d = qobject_cast<QDialog*>(w)) {
        if (lida) {
            lida->titulo = d->windowTitle();
            if (auto* nav = d->findChild<QTextBrowser*>()) lida->texto = nav->toPlainText();
        }
        if (auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOK")))
            ok->click();
        else
            d->done(0);
    }
}

void criarTabelasContas(db::Conexao& con) {
    con.executar(
        "CREATE TABLE TABEMPRESA (EMPRESA INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
        "INCORPORADO CHAR(1), TRAVADIARIO DATE, BKP_TRAVADIARIO DATE)");
    con.executar(
        "CREATE TABLE CONDIA_TCE (ID INTEGER NOT NULL PRIMARY KEY, BALCO VARCHAR(20), "
        "CONTA VARCHAR(20), CONTA_XML VARCHAR(20), DVCONTA_XML VARCHAR(2), UG INTEGER, "
        "DATAE DATE)");
    con.executar(
        "CREATE TABLE DESCON (CONTA VARCHAR(20), CONTA_XML VARCHAR(20), DV_CONTA_XML "
        "VARCHAR(2))");
}

BaseSuite::BaseSuite(int exercicio) : exercicio_(exercicio) {
    const std::string ano = std::to_string(exercicio);
    std::filesystem::create_directories(pasta_ / ("ARQ" + ano));
    {
        // The inner scope closes the stream, so the settings are on disk before anything reads
        // them.
        std::ofstream ini(arquivoIni());
        ini << "[VORA]\nano=" << ano << "\nCaminho_Base_Dados=" << pasta().string() << "/\n";
    }
    conexao_ = std::make_unique<db::Conexao>(criarBanco(arquivoBanco()));
    auto& con = *conexao_;
    con.executar("CREATE TABLE VERSAO (NROSCRIPT INTEGER)");
    con.executar("INSERT INTO VERSAO (NROSCRIPT) VALUES (100)");
    con.executar(
        "CREATE TABLE CADCLI (CLNT1 VARCHAR(80), ENDERE VARCHAR(200), CGC VARCHAR(18), "
        "MEXER VARCHAR(4), CID VARCHAR(30), EST VARCHAR(2), ORDCRE VARCHAR(20), EMPRESA INTEGER)");
    con.executar(
        "INSERT INTO CADCLI (CLNT1, ENDERE, CGC, MEXER, CID, EST, EMPRESA) VALUES "
        "('PREFEITURA MUNICIPAL DE VILA TESTE', 'RUA UM, 100', '12.345.678/0001-90', ?, "
        "'VILA TESTE', 'SP', 1)",
        {ano});
    criarTabelasContas(con);
    con.executar(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, INCORPORADO) VALUES (1, 'PREFEITURA', 'N')");
}

BaseSuite::~BaseSuite() {
    // Users go before what they were built on; the temporary folder, a member, is removed only
    // after this body has closed the connection.
    servicos_.reset();
    dados_.reset();
    conexao_.reset();
}

BaseSuite::BaseSuite(int exercicio, Demo demo) : exercicio_(exercicio) {
    demo::OpcoesBancoDemo opcoes;
    opcoes.banco = arquivoBanco();
    opcoes.exercicio = exercicio;
    opcoes.lancamentos = demo.lancamentos;
    const demo::ResultadoBancoDemo r = demo::construirBancoDemo(opcoes);
    credenciais_ = r.credenciais.string();
    db::ParametrosConexao p;
    p.banco = arquivoBanco().string();
    conexao_ = std::make_unique<db::Conexao>(p);
}

std::filesystem::path BaseSuite::arquivoBanco() const {
    // For 2024 this gives ARQ2024/VORA2024.FDB under the temporary folder.
    const std::string ano = std::to_string(exercicio_);
    return pasta_ / ("ARQ" + ano) / ("VORA" + ano + ".FDB");
}

shell::DadosCompartilhados& BaseSuite::dados() {
    if (!dados_) {
        shell::Ambiente ambiente(
            pasta().string(),
            {{"VORA_CODIGO", "DEMO"}, {"VORA_LOGIN", "demo"}, {"VORA_USUARIO", "Usuário Teste"}});
        dados_ = std::make_unique<shell::DadosCompartilhados>(shell::Configuracao(ambiente));
    }
    return *dados_;
}

gui::Servicos& BaseSuite::servicos(const std::vector<std::string>& argv) {
    // Only the first call's argv counts; later calls return the same object, including any service
    // a test has replaced in it.
    if (!servicos_)
        servicos_ = std::make_unique<gui::Servicos>(gui::servicosDoShell(dados(), argv));
    return *servicos_;
}

}  // namespace ensino::teste
