// Bank-account reconciliation on small ledgers: the account number filled from the register,
// nothing touched without pending rows, and the ledger locks kept whatever fails midway.
#include <gtest/gtest.h>

#include "gui/aguarde.h"

#include <map>

#include <QApplication>

#include <QLabel>

#include <QThread>
#include <QTimer>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include "db/banco.h"
#include "gui/catalogo.h"
#include "gui/principal.h"
#include "gui/tratador_erros.h"
#include "shell/contas_bancarias.h"
#include "tests/gui/apoio_gui.h"

using namespace ensino;

namespace {

struct Travas {
    std::optional<db::Data> trava, copia;
    bool operator==(const Travas&) const = default;
};

std::vector<Travas> travas(db::Conexao& con) {
    auto t = con.iniciar();
    db::Comando q(t, "SELECT TRAVADIARIO, BKP_TRAVADIARIO FROM TABEMPRESA ORDER BY EMPRESA");
    q.executar();
    std::vector<Travas> v;
    while (q.proxima()) v.push_back({q.data(0), q.data(1)});
    return v;
}

std::optional<std::string> contaDoLancamento(db::Conexao& con, int id) {
    auto t = con.iniciar();
    db::Comando q(t, "SELECT CONTA FROM CONDIA_TCE WHERE ID = ?");
    q.parametro(0, int64_t{id});
    q.executar();
    EXPECT_TRUE(q.proxima());
    return q.texto(0);
}

void lancar(db::Conexao& con, int id, const char* balco, const char* contaXml, const char* dv,
            int ug) {
    con.executar(
        "INSERT INTO CONDIA_TCE (ID, BALCO, CONTA_XML, DVCONTA_XML, UG, DATAE) "
        "VALUES (?, ?, ?, ?, ?, '2024-03-10')",
        {int64_t{id}, std::string(balco), std::string(contaXml), std::string(dv), int64_t{ug}});
}

// A ledger whose locked entities refuse every change, as the suite's ledger does: the
// reconciliation works only while the locks are lifted.
class Razao : public ::testing::Test {
  protected:
    void SetUp() override {
        con = std::make_unique<db::Conexao>(teste::criarBanco(pasta / "razao.fdb"));
        teste::criarTabelasContas(*con);
        con->executar("CREATE EXCEPTION DIARIO_TRAVADO 'Diário travado'");
        con->executar(
            "CREATE TRIGGER CONDIA_TRAVA FOR CONDIA_TCE BEFORE UPDATE AS BEGIN "
            "IF (EXISTS(SELECT 1 FROM TABEMPRESA E WHERE E.EMPRESA = NEW.UG AND "
            "E.TRAVADIARIO >= NEW.DATAE)) THEN EXCEPTION DIARIO_TRAVADO; END");
        con->executar(
            "INSERT INTO TABEMPRESA (EMPRESA, INCORPORADO, TRAVADIARIO, BKP_TRAVADIARIO) VALUES "
            "(1, 'N', '2024-12-31', '2023-12-31')");
        con->executar(
            "INSERT INTO TABEMPRESA (EMPRESA, INCORPORADO, TRAVADIARIO, BKP_TRAVADIARIO) VALUES "
            "(2, 'S', '2024-06-30', NULL)");
    }
    teste::PastaTemporaria pasta;
    std::unique_ptr<db::Conexao> con;
};

}  // namespace

TEST(CodigoTribunal, DoNumeroDaContaOuDoCodigoDoRegistro) {
    using R = shell::RegistroConta;
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(shell::codigoTribunal(R{"12.345-x", std::nullopt, std::nullopt}), P("12345", "X"));
    EXPECT_EQ(shell::codigoTribunal(R{"12.345-x", "  ", "1"}), P("12345", "X"));
    EXPECT_EQ(shell::codigoTribunal(R{"12.345-x", "777", "9"}), P("777", "9"));
    EXPECT_EQ(shell::codigoTribunal(R{"12.345-x", "777", std::nullopt}), P("777", ""));
    EXPECT_EQ(shell::codigoTribunal(R{"4321 ", std::nullopt, std::nullopt}), P("4321", ""));
    EXPECT_EQ(shell::codigoTribunal(R{std::nullopt, "777", "9"}), std::nullopt);
    EXPECT_EQ(shell::codigoTribunal(R{"   ", "777", "9"}), std::nullopt);
}

TEST(LocalizaRegistro, CodigoEDigitoDepoisCodigoDepoisInicioDaConta) {
    const std::vector<shell::RegistroConta> registro{
        {"1", "500", "1"}, {"2", "500", "2"}, {"3", "600", std::nullopt}, {"700-1", "", ""}};
    auto achado = [&](const char* c, std::optional<std::string> d) {
        const auto* r = shell::localizaRegistro(registro, {c, d});
        return r ? *r->conta : std::string("-");
    };
    EXPECT_EQ(achado("500", "2"), "2");
    EXPECT_EQ(achado("500", "9"), "1");
    EXPECT_EQ(achado("600", std::nullopt), "3");
    EXPECT_EQ(achado("700", "1"), "700-1");
    EXPECT_EQ(achado("800", "1"), "-");
}

TEST_F(Razao, PreencheAContaERestauraAsTravas) {
    // The register row has no court code: it is found by the start of its account number
    // ("12" of row 5) and stands for the code 12345 and digit X, whose postings are filled.
    con->executar(
        "INSERT INTO DESCON (CONTA, CONTA_XML, DV_CONTA_XML) VALUES ('12.345-x', NULL, NULL)");
    lancar(*con, 1, "111110200", "12345", "X", 1);  // to fill
    lancar(*con, 2, "111110200", "12345", "X", 2);  // merged entity: not pending, yet filled
    lancar(*con, 3, "211110200", "12345", "X", 1);  // not a bank account
    lancar(*con, 4, "111110200", "99999", "9", 1);  // no register row
    lancar(*con, 5, "111110200", "12", "3", 1);     // finds the register row by its prefix
    const auto antes = travas(*con);

    const auto pendentes = shell::contasBancariasPendentes(*con);
    ASSERT_EQ(pendentes.size(), 3u);
    EXPECT_EQ(shell::ACERTA_CONTAS_BANCARIA(*con, pendentes), 2);

    EXPECT_EQ(contaDoLancamento(*con, 1), "12.345-x");
    EXPECT_EQ(contaDoLancamento(*con, 2), "12.345-x");  // the fill is by code, any entity
    EXPECT_EQ(contaDoLancamento(*con, 3), std::nullopt);
    EXPECT_EQ(contaDoLancamento(*con, 4), std::nullopt);
    EXPECT_EQ(contaDoLancamento(*con, 5), std::nullopt);  // its own code is not 12345/X
    const auto depois = travas(*con);
    ASSERT_EQ(depois.size(), 2u);
    EXPECT_EQ(depois[0].trava, antes[0].trava);
    EXPECT_EQ(depois[1].trava, antes[1].trava);
    EXPECT_EQ(depois[0].copia, antes[0].trava);  // the saved copy is the lock itself
    EXPECT_EQ(depois[1].copia, antes[1].trava);
}

TEST_F(Razao, FalhaNoMeioDeixaAsTravasComoEstavam) {
    con->executar("INSERT INTO DESCON (CONTA, CONTA_XML, DV_CONTA_XML) VALUES ('1-1', '100', '1')");
    con->executar("INSERT INTO DESCON (CONTA, CONTA_XML, DV_CONTA_XML) VALUES ('2-2', '200', '2')");
    lancar(*con, 1, "111110200", "100", "1", 1);
    lancar(*con, 2, "111110200", "200", "2", 1);
    // The second account's update fails after the locks were lifted and the first was filled.
    con->executar("CREATE EXCEPTION FALHA_TESTE 'falha no meio'");
    con->executar(
        "CREATE TRIGGER CONDIA_FALHA FOR CONDIA_TCE BEFORE UPDATE POSITION 1 AS BEGIN "
        "IF (NEW.CONTA = '2-2') THEN EXCEPTION FALHA_TESTE; END");
    const auto antes = travas(*con);

    const auto pendentes = shell::contasBancariasPendentes(*con);
    ASSERT_EQ(pendentes.size(), 2u);
    EXPECT_THROW(shell::ACERTA_CONTAS_BANCARIA(*con, pendentes), db::ErroBanco);

    EXPECT_EQ(travas(*con), antes);                       // neither lifted nor copied over
    EXPECT_EQ(contaDoLancamento(*con, 1), std::nullopt);  // the whole reconciliation undone

    // A later run after the cause is gone still finds the locks and keeps them.
    con->executar("DROP TRIGGER CONDIA_FALHA");
    shell::ACERTA_CONTAS_BANCARIA(*con, shell::contasBancariasPendentes(*con));
    EXPECT_EQ(contaDoLancamento(*con, 2), "2-2");
    EXPECT_EQ(travas(*con)[0].trava, antes[0].trava);
}

// Many accounts, filled together: the same ledger as one statement per account gives, the
// codes met twice and the register rows found by the start of their number included.
TEST_F(Razao, VariasContasComoContaAContaCadaUmaPorSi) {
    std::vector<std::string> registro;
    for (int i = 0; i < 70; ++i) {  // more accounts than one statement takes
        const std::string codigo = std::to_string(1000 + i), dv = std::to_string(i % 10);
        if (i % 7 == 0)  // no court code in the register: found by the start of the number
            con->executar("INSERT INTO DESCON (CONTA) VALUES (?)", {codigo + "-" + dv});
        else
            con->executar("INSERT INTO DESCON (CONTA, CONTA_XML, DV_CONTA_XML) VALUES (?, ?, ?)",
                          {codigo + "-" + dv, codigo, dv});
        lancar(*con, 3 * i + 1, "111110200", codigo.c_str(), dv.c_str(), 1);
        lancar(*con, 3 * i + 2, "111120100", codigo.c_str(), "Z", 1);  // digit unknown: by code
        lancar(*con, 3 * i + 3, "211110200", codigo.c_str(), dv.c_str(), 1);  // not a bank
    }
    con->executar(  // no digit on the posting
        "INSERT INTO CONDIA_TCE (ID, BALCO, CONTA_XML, UG, DATAE) VALUES "
        "(1000, '111110200', '1001', 1, '2024-03-10')");

    const auto pendentes = shell::contasBancariasPendentes(*con);
    // The reference: what each pending code fills on its own, in the order found.
    std::map<int, std::optional<std::string>> esperado;
    {
        std::vector<shell::RegistroConta> cadastro;
        auto t = con->iniciar();
        db::Comando q(t, "SELECT CONTA, CONTA_XML, DV_CONTA_XML FROM DESCON ORDER BY CONTA");
        q.executar();
        while (q.proxima()) cadastro.push_back({q.texto(0), q.texto(1), q.texto(2)});
        db::Comando l(t, "SELECT ID, CONTA, CONTA_XML, DVCONTA_XML, BALCO FROM CONDIA_TCE");
        l.executar();
        struct Linha {
            int id;
            std::optional<std::string> conta, xml, dv;
            std::string balco;
        };
        std::vector<Linha> linhas;
        while (l.proxima())
            linhas.push_back(
                {static_cast<int>(*l.inteiro(0)), l.texto(1), l.texto(2), l.texto(3), *l.texto(4)});
        for (const auto& p : pendentes) {
            const auto* r = shell::localizaRegistro(cadastro, p);
            const auto codigo = r ? shell::codigoTribunal(*r) : std::nullopt;
            if (!codigo) continue;
            for (auto& x : linhas)
                if (!x.conta && x.balco.starts_with("111") && x.xml == codigo->first &&
                    x.dv == codigo->second)
                    x.conta = *r->conta;
        }
        for (const auto& x : linhas) esperado[x.id] = x.conta;
    }
    long preenchidas = 0;
    for (const auto& [id, conta] : esperado) preenchidas += conta.has_value();
    ASSERT_EQ(preenchidas, 70);  // one bank posting of each account

    EXPECT_EQ(shell::ACERTA_CONTAS_BANCARIA(*con, pendentes), preenchidas);
    for (const auto& [id, conta] : esperado) EXPECT_EQ(contaDoLancamento(*con, id), conta) << id;
}

// Through the main window: "&Demonstrativos" with no pending account opens the catalogue and
// writes nothing; with a failure the error is shown, the catalogue stays closed, locks kept.
TEST(Demonstrativos, SemPendenciasNaoTocaNoBancoEComFalhaNaoAbreOCatalogo) {
    teste::BaseSuite base;
    base.conexao().executar(
        "UPDATE TABEMPRESA SET TRAVADIARIO = '2024-12-31', BKP_TRAVADIARIO = '2020-01-01'");
    const auto antes = travas(base.conexao());
    gui::Servicos& servicos = base.servicos();
    gui::TratadorErros tratador(servicos, *qApp);
    std::vector<gui::MensagemMostrada> mostradas;
    tratador.aoMostrar = [&](const gui::MensagemMostrada& m) { mostradas.push_back(m); };

    gui::TFrmPrincipalEnsino principal(servicos);
    principal.show();
    principal.btnAnexos()->click();
    EXPECT_NE(principal.catalogo(), nullptr);
    EXPECT_TRUE(mostradas.empty());
    EXPECT_EQ(travas(base.conexao()), antes);  // BKP_TRAVADIARIO not even rewritten

    // A pending account whose update the database refuses.
    base.conexao().executar(
        "INSERT INTO DESCON (CONTA, CONTA_XML, DV_CONTA_XML) VALUES ('1-1', '100', '1')");
    lancar(base.conexao(), 1, "111110200", "100", "1", 1);
    base.conexao().executar("CREATE EXCEPTION RECUSA 'recusado pelo banco'");
    base.conexao().executar(
        "CREATE TRIGGER CONDIA_RECUSA FOR CONDIA_TCE BEFORE UPDATE AS BEGIN "
        "EXCEPTION RECUSA; END");
    principal.SpeedButton1()->click();  // closes the catalogue, not the program
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(principal.catalogo(), nullptr);
    EXPECT_TRUE(principal.isVisible());
    // The wait window says what it does while the accounts are filled.
    QString textoDaEspera;
    QTimer relogio;
    relogio.setInterval(1);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<gui::TfrmAguardeVista*>(w); e && e->isVisible())
                textoDaEspera = e->texto()->text();
    });
    relogio.start();
    principal.btnAnexos()->click();
    relogio.stop();
    EXPECT_EQ(textoDaEspera, QStringLiteral("Preenchendo as contas bancárias dos lançamentos…"));
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_TRUE(mostradas[0].texto.contains(QStringLiteral("recusado pelo banco")))
        << mostradas[0].texto.toStdString();
    EXPECT_EQ(principal.catalogo(), nullptr);
    EXPECT_EQ(travas(base.conexao()), antes);
}

// A check that lasts (the ledger without an index on the account) runs off the interface
// thread, under the wait window that says what it does; a quick one shows no window at all.
TEST(Demonstrativos, ConferenciaDemoradaForaDaInterfaceComJanelaDeEspera) {
    teste::BaseSuite base;
    gui::Servicos& servicos = base.servicos();
    const auto conferir = servicos.contasBancariasPendentes;
    for (const int demora : {0, 600}) {
        SCOPED_TRACE(demora);
        bool naInterface = true;
        servicos.contasBancariasPendentes = [&] {
            naInterface = QThread::currentThread() == qApp->thread();
            std::this_thread::sleep_for(std::chrono::milliseconds(demora));
            return conferir();
        };
        gui::TFrmPrincipalEnsino principal(servicos);
        principal.show();
        QString textoDaEspera;
        QTimer relogio;
        relogio.setInterval(5);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* e = qobject_cast<gui::TfrmAguardeVista*>(w); e && e->isVisible())
                    textoDaEspera = e->texto()->text();
        });
        relogio.start();
        principal.btnAnexos()->click();
        relogio.stop();
        EXPECT_FALSE(naInterface);
        EXPECT_EQ(
            textoDaEspera,
            demora ? QStringLiteral("Conferindo as contas bancárias dos lançamentos…") : QString());
        EXPECT_NE(principal.catalogo(), nullptr);
    }
}
