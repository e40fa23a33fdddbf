#include "quadros/quadro4/quadro4.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "demo/esquema.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "shell/contas_bancarias.h"
#include "tests/apoio/apoio.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;

// One posting with the columns Quadro 4 reads.
struct Lancamento {
    std::string balco;
    std::string debito = "0", credito = "0";
    int ie = 10;
    std::optional<std::string> conta = "100-1";
    std::optional<std::string> vingrupo = "220", vincodigo = "000";
    std::string fongrupo = "01";
    int ug = 1;
    db::Data data{2024, 2, 10};
    std::optional<std::string> contaXml = std::nullopt, dvContaXml = std::nullopt;
};

// A row: section, block, keys, amounts and their types. Null FONGRUPO shows as "-".
struct Linha {
    int quadro = 0, seq = 0, ug = 0;
    std::string adm, fongrupo, vingrupo, vincodigo, conta;
    // In section 1 a debit is an inflow and a credit an outflow; in section 2 it is the other way
    // round.
    double saldoAnt = 0, entradas = 0, saidas = 0, saldo = 0;
    // "D" goes with an amount above zero and "C" with zero or less, so a row with no opening
    // balance shows "C" for it. The opening type is decided before the division by the divisor.
    std::string tipoAnt, tipo;
    bool operator==(const Linha&) const = default;
};

// Used by GoogleTest to show a row when a comparison fails; it is found through the namespace of
// Linha and must stay there.
void PrintTo(const Linha& l, std::ostream* os) {
    *os << "{" << l.quadro << "/" << l.seq << " UG" << l.ug << " " << l.adm << " " << l.fongrupo
        << " " << l.vingrupo << "/" << l.vincodigo << " [" << l.conta << "] " << l.saldoAnt << " "
        << l.tipoAnt << " " << l.entradas << " " << l.saidas << " " << l.saldo << " " << l.tipo
        << "}";
}

// FONGRUPO is the one column that may be Null, as it is in the bank section, and "-" keeps that
// apart from an empty text. The other columns are dereferenced unchecked, so the generator must
// give them a value.
std::vector<Linha> linhas(const TabelaLinhas& t) {
    std::vector<Linha> r;
    for (std::size_t p : t.ordem())
        r.push_back({*t.inteiro(p, "QUADRO"), *t.inteiro(p, "SEQ"), *t.inteiro(p, "UG"),
                     *t.texto(p, "ADM"), t.texto(p, "FONGRUPO").value_or("-"),
                     *t.texto(p, "VINGRUPO"), *t.texto(p, "VINCODIGO"), *t.texto(p, "CONTA"),
                     *t.real(p, "SALDO_ANT"), *t.real(p, "ENTRADAS"), *t.real(p, "SAIDAS"),
                     *t.real(p, "SALDO"), *t.texto(p, "TIPOANT"), *t.texto(p, "TIPO")});
    return r;
}

// Runs on schemas with and without the multi-entity structure.
class Quadro4 : public ::testing::TestWithParam<bool> {
  protected:
    // The parameter has to reach the schema options before the tables are created. Entity 1 and
    // account 100-1 match the defaults of Lancamento, so a plain posting finds both register rows.
    void SetUp() override {
        con = teste::criarBanco(pasta / "q4.fdb");
        demo::OpcoesEsquema o;
        o.multiEntidade = GetParam();
        demo::criarEsquema(con, o);
        entidade(1, "PREFEITURA", "D");
        contaBancaria("100-1", "001", "1234-5", "ENSINO FUND", "220", "000");
    }

    void entidade(int ug, const std::string& nome, const std::string& adm) {
        con.executar("INSERT INTO TABEMPRESA (EMPRESA, NOME, ADM) VALUES (?, ?, ?)",
                     {int64_t{ug}, nome, adm});
    }
    void contaBancaria(const std::string& conta, const std::string& banco,
                       const std::string& agencia, const std::string& recur,
                       const std::optional<std::string>& vin,
                       const std::optional<std::string>& cod) {
        auto opcional = [](const std::optional<std::string>& v) {
            return v ? db::Parametro(*v) : db::Parametro(db::Nulo{});
        };
        con.executar(
            "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, VINGRUPO, VINCODIGO) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {conta, banco, agencia, recur, opcional(vin), opcional(cod)});
    }
    void aplicacao(const std::string& vin, const std::string& cod, const std::string& nome) {
        con.executar("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES (?, ?, ?)",
                     {vin, cod, nome});
    }
    void lancar(const Lancamento& l) {
        auto opcional = [](const std::optional<std::string>& v) {
            return v ? db::Parametro(*v) : db::Parametro(db::Nulo{});
        };
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG, CONTA, FONGRUPO, "
            "VINGRUPO, VINCODIGO, CONTA_XML, DVCONTA_XML) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            {l.balco, db::Decimal::deTexto(l.debito), db::Decimal::deTexto(l.credito), l.data,
             int64_t{l.ie}, int64_t{l.ug}, opcional(l.conta), l.fongrupo, opcional(l.vingrupo),
             opcional(l.vincodigo), opcional(l.contaXml), opcional(l.dvContaXml)});
    }

    // Account 100-1 as the court knows it (100, digit 1), the entity's ledger locked up to the
    // year's end, an opening on the account and a movement of March that came with the court's
    // code only.
    void movimentoSoComOCodigoDoTribunal() {
        con.executar("UPDATE DESCON SET CONTA_XML = '100', DV_CONTA_XML = '1'");
        con.executar("UPDATE TABEMPRESA SET TRAVADIARIO = '2024-12-31'");
        lancar({"111110200", "1000", "0", 1});
        Lancamento l{"111110200", "500", "0", 4, std::nullopt};
        l.data = {2024, 3, 5};
        l.contaXml = "100";
        l.dvContaXml = "1";
        lancar(l);
    }
    // The posting of that movement's account and the entity's lock and its saved copy.
    std::vector<std::optional<std::string>> contaETravas() {
        auto t = con.iniciar();
        db::Comando q(t,
                      "SELECT P.CONTA, CAST(E.TRAVADIARIO AS VARCHAR(10)), "
                      "CAST(E.BKP_TRAVADIARIO AS VARCHAR(10)) FROM CONDIA_TCE P JOIN TABEMPRESA E "
                      "ON E.EMPRESA = P.UG WHERE P.CONTA_XML = '100'");
        q.executar();
        EXPECT_TRUE(q.proxima());
        return {q.texto(0), q.texto(1), q.texto(2)};
    }

    // The period ends on 31 March, which is why a posting dated 1 April serves as the one just
    // outside it.
    TabelaLinhas gerar(int divisor = 1) {
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}, divisor));
        TabelaLinhas t("cdsQ4");
        TEnsinoQ4::GeraQuadro(ctx, t);
        return t;
    }

    // The connection is declared after the folder of its database file and is therefore destroyed
    // first.
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

TEST_P(Quadro4, BankSectionSplitsOpeningFromMovementAndClosesEveryRow) {
    // The worked example: opening debit 1000 (types up to 3), debits 500 and credits 300.
    lancar({"111110200", "1000", "0", 1});
    // A posting of zero adds nothing to the row: the opening balance stays 1000 and the closing
    // one is 1000 + 500 - 300 = 1200.
    lancar({"111110200", "0", "0", 3});
    lancar({"111110200", "500", "0", 4});
    lancar({"111110200", "0", "300", 32});
    // Left out: type 33, after the period end, an application group not of education.
    lancar({"111110200", "70", "0", 33});
    lancar({"111110200", "80", "0", 10, "100-1", "220", "000", "01", 1, {2024, 4, 1}});
    lancar({"111110200", "90", "0", 10, "100-1", "110", "000"});
    // Cash with opening postings only; investments with movement only; a savings account whose
    // movement brings it to zero.
    lancar({"111110100", "40", "0", 2, std::nullopt, "201", "000"});
    // With no opening balance, a credit of 25 closes at -25, so the balance may be negative and is
    // then typed "C".
    lancar({"111115001", "0", "25", 20, "200-2", "261", "000"});
    lancar({"111115002", "60", "0", 1, "300-3", "230", "000"});
    // 60 - 60 closes at exactly zero. The row is still expected, typed "D" for the opening and "C"
    // for the closing balance.
    lancar({"111115002", "0", "60", 22, "300-3", "230", "000"});
    // Each block's accounts: 1111106 by prefix in block 2, the others exactly.
    lancar({"111110601", "7", "0", 10, "400-4", "202", "000"});
    // The code begins with 111110200, so a prefix match would add these 8 to block 2, where
    // account 400-4 must show only the 7 above.
    lancar({"1111102001", "8", "0", 10, "400-4", "202", "000"});  // not 111110200 itself
    lancar({"111115099", "9", "0", 10, "500-5", "240", "000"});

    std::vector<Linha> esperado = {
        {1, 1, 1, "D", "-", "201", "000", "", 40, 0, 0, 40, "D", "D"},
        {1, 2, 1, "D", "-", "202", "000", "400-4", 0, 7, 0, 7, "C", "D"},
        {1, 2, 1, "D", "-", "220", "000", "100-1", 1000, 500, 300, 1200, "D", "D"},
        {1, 3, 1, "D", "-", "230", "000", "300-3", 60, 0, 60, 0, "D", "C"},
        {1, 4, 1, "D", "-", "261", "000", "200-2", 0, 0, 25, -25, "C", "C"},
        {1, 5, 1, "D", "-", "240", "000", "500-5", 0, 9, 0, 9, "C", "D"},
    };
    EXPECT_EQ(linhas(gerar()), esperado);
}

TEST_P(Quadro4, ResourceSectionSignsPerBlock) {
    // Block 6, the worked example: opening credit 100 (type 1), credits 50, debits 30 (types 2
    // to 32). Block 7, the same amounts in the earlier exercises' account.
    for (const char* balco : {"821110100", "821110200"}) {
        // The character at index 6 is the only one that differs between the two accounts: '1'
        // takes resource group "01", '2' takes "91", the group that belongs to earlier exercises.
        const std::string fon = balco[6] == '1' ? "01" : "91";
        lancar({balco, "0", "100", 1, std::nullopt, "220", "000", fon});
        lancar({balco, "0", "50", 2, std::nullopt, "220", "000", fon});
        lancar({balco, "30", "0", 32, std::nullopt, "220", "000", fon});
    }
    // Block 6 also takes 82112 and 82113 by prefix; a resource group outside the block's list,
    // an earlier-exercise group in block 6 and a type-33 posting are left out.
    lancar({"821120100", "0", "5", 21, std::nullopt, "262", "000", "05"});
    // Both prefixes share the keys 05 and 262/000, so they land in one row with inflows of 5 + 6 =
    // 11.
    lancar({"821130100", "0", "6", 22, std::nullopt, "262", "000", "05"});
    lancar({"821110100", "0", "99", 10, std::nullopt, "220", "000", "06"});
    lancar({"821110100", "0", "98", 10, std::nullopt, "220", "000", "91"});
    lancar({"821110200", "0", "97", 10, std::nullopt, "220", "000", "01"});
    lancar({"821110100", "0", "96", 33, std::nullopt, "220", "000", "01"});

    std::vector<Linha> esperado = {
        {2, 6, 1, "D", "01", "220", "000", "", 100, 50, 30, 120, "D", "D"},
        {2, 6, 1, "D", "05", "262", "000", "", 0, 11, 0, 11, "C", "D"},
        {2, 7, 1, "D", "91", "220", "000", "", -100, 50, 30, -80, "C", "C"},
    };
    // The same postings give opposite openings: block 6 starts at 100 and closes at 100 + 50 - 30
    // = 120, block 7 starts at -100 and closes at -100 + 50 - 30 = -80. Inflows and outflows keep
    // their sign in both.
    EXPECT_EQ(linhas(gerar()), esperado);
}

TEST_P(Quadro4, CentralAccount200003IsLeftOutOfTheBanksOnly) {
    // The account itself is registered under 200/003, so a posting without codes inherits the pair
    // that block 2 leaves out.
    contaBancaria("900-9", "001", "1-1", "CENTRAL", "200", "003");
    lancar({"111110100", "10", "0", 10, std::nullopt, "200", "003"});
    lancar({"111110200", "20", "0", 10, "900-9", "200", "003"});
    lancar({"111110200", "21", "0", 10, "900-9", std::nullopt, std::nullopt});  // by its account
    // The posting's own 200/000 replaces the account's 200/003, so this is the only one of the
    // three bank postings that is counted.
    lancar({"111110200", "22", "0", 10, "900-9", "200", "000"});                // 200/000 counts
    lancar({"111115001", "30", "0", 10, "900-9", "200", "003"});
    lancar({"821110100", "0", "40", 10, std::nullopt, "200", "003", "01"});
    std::vector<std::string> r;
    for (const auto& l : linhas(gerar()))
        r.push_back(std::to_string(l.seq) + ":" + l.vingrupo + "/" + l.vincodigo + "=" +
                    std::to_string(static_cast<int>(l.saldo)));
    // Each text is block, codes and closing balance. The pair 200/003 is still there for cash,
    // investments and resources; only block 2 lacks it.
    EXPECT_EQ(r, (std::vector<std::string>{"1:200/003=10", "2:200/000=22", "4:200/003=30",
                                           "6:200/003=40"}));
}

TEST_P(Quadro4, ApplicationCodesFromThePostingElseTheAccountElse000) {
    aplicacao("220", "000", "ENSINO FUNDAMENTAL");
    aplicacao("230", "001", "SALÁRIO-EDUCAÇÃO - COTA");
    contaBancaria("600-6", "104", "987654", "SALARIO EDUC", "230", "001");
    // Without codes of its own: counted under the account's codes and name.
    lancar({"111110200", "15", "0", 10, "600-6", std::nullopt, std::nullopt});
    // The posting's own codes win over the account's.
    lancar({"111110200", "16", "0", 10, "600-6", "220", "000"});
    // No register row: empty bank data, the posting's codes.
    lancar({"111110200", "17", "0", 10, "700-7", "220", "000"});
    // No register row and no codes: "000", which is no education group.
    lancar({"111110200", "18", "0", 10, "700-7", std::nullopt, std::nullopt});
    // The account's group alone, not of education.
    contaBancaria("800-8", "001", "1", "GERAL", "110", "000");
    // The fallback does not widen the selection: the inherited group is filtered just like one on
    // the posting, so the 19 is left out.
    lancar({"111110200", "19", "0", 10, "800-8", std::nullopt, std::nullopt});

    TabelaLinhas t = gerar();
    // Carries the names and bank data that Linha leaves out, plus the inflow, whose distinct
    // amounts tell which posting made each row.
    struct Descricao {
        std::string vin, cod, nome, banco, agencia, conta, recur;
        double entradas;
        bool operator==(const Descricao&) const = default;
    };
    std::vector<Descricao> r;
    for (std::size_t p : t.ordem())
        r.push_back({*t.texto(p, "VINGRUPO"), *t.texto(p, "VINCODIGO"),
                     *t.texto(p, "VINCODIGONOME"), *t.texto(p, "BANCO"), *t.texto(p, "AGENCIA"),
                     *t.texto(p, "CONTA"), *t.texto(p, "CONTANOME"), *t.real(p, "ENTRADAS")});
    // Account 600-6 appears twice because its two postings end up under different codes, 16 under
    // 220/000 and 15 under 230/001.
    EXPECT_EQ(
        r,
        (std::vector<Descricao>{
            // Equal report keys: in the order of the query, a Null bank first.
            {"220", "000", "ENSINO FUNDAMENTAL", "", "", "700-7", "", 17},
            {"220", "000", "ENSINO FUNDAMENTAL", "104", "987654", "600-6", "SALARIO EDUC", 16},
            {"230", "001", "SALÁRIO-EDUCAÇÃO - COTA", "104", "987654", "600-6", "SALARIO EDUC", 15},
        }));
}

TEST_P(Quadro4, EntitiesComeFirstAndOneWithoutRegisterRowHasEmptyNameAndKind) {
    entidade(2, "FUNDAÇÃO", "I");
    // An entity without a register row must not lose its postings: the row stays, with empty texts
    // for name and kind.
    lancar({"821110100", "0", "1", 10, std::nullopt, "220", "000", "01", 3});  // no TABEMPRESA
    lancar({"111110200", "2", "0", 10, "100-1", "220", "000", "01", 2});
    lancar({"821110100", "0", "3", 10, std::nullopt, "220", "000", "01", 2});
    lancar({"111110200", "4", "0", 10, "100-1", "220", "000", "01", 1});
    // Accounts with the same codes in one block keep the order they were added in: the one with
    // an opening balance first, then those that only moved, in the order of the query (an
    // account without register row, its bank Null, first).
    lancar({"111110200", "5", "0", 10, "110-1", "220", "000", "01", 1});
    // Type 1 makes this an opening balance, which puts account 120-1 ahead of 110-1 and 100-1
    // although it is posted last.
    lancar({"111110200", "6", "0", 1, "120-1", "220", "000", "01", 1});

    TabelaLinhas t = gerar();
    std::vector<std::string> r;
    for (std::size_t p : t.ordem())
        r.push_back(std::to_string(*t.inteiro(p, "UG")) + " " + *t.texto(p, "ADM") + " " +
                    *t.texto(p, "NOMEEMPRESA") + " " + std::to_string(*t.inteiro(p, "SEQ")) + " " +
                    *t.texto(p, "CONTA"));
    // The last text, "3   6 ", has three blanks in a row because kind and name are both empty, and
    // ends in one because a resource row has no account.
    EXPECT_EQ(r, (std::vector<std::string>{"1 D PREFEITURA 2 120-1", "1 D PREFEITURA 2 110-1",
                                           "1 D PREFEITURA 2 100-1", "2 I FUNDAÇÃO 2 100-1",
                                           "2 I FUNDAÇÃO 6 ", "3   6 "}));
    // The entity leads the index, so all blocks of one entity stay together. CONTA is not in it,
    // which is why accounts with the same codes keep the order they were added in.
    EXPECT_EQ(t.indice(), "UG;ADM;SEQ;FONGRUPO;GRUPO;TITULO;VINGRUPO;VINCODIGO");
}

TEST_P(Quadro4, ThousandsAreRoundedAndTheOpeningTypeFollowsTheUnscaledSum) {
    lancar({"111110200", "1234567.89", "0", 1});
    lancar({"111110200", "2500.55", "0", 10});
    // The opening type looks at the unscaled 0.01, hence "D", while the closing type looks at the
    // rounded 0.00, hence "C".
    lancar({"111115001", "0.01", "0", 1, "200-2", "261", "000"});  // 0.00 thousand, typed "D"
    auto r = linhas(gerar(1000));
    // Stops the test before the two rows are indexed.
    ASSERT_EQ(r.size(), 2u);
    // The parts are rounded before they are added: 1234.57 + 2.50 = 1237.07.
    EXPECT_EQ(r[0], (Linha{1, 2, 1, "D", "-", "220", "000", "100-1", 1234.57, 2.5, 0, 1237.07, "D",
                           "D"}));
    EXPECT_EQ(r[1], (Linha{1, 4, 1, "D", "-", "261", "000", "200-2", 0, 0, 0, 0, "D", "C"}));
}

TEST_P(Quadro4, GeneratorNamesItsFieldsAsTheReportReadsThem) {
    lancar({"111110200", "1", "0", 10});
    TabelaLinhas t = gerar();
    std::vector<std::string> nomes;
    // Names and order are both compared, so adding, renaming or moving a field of the table fails
    // here.
    for (const auto& c : t.campos()) nomes.push_back(c.nome);
    EXPECT_EQ(nomes,
              (std::vector<std::string>{
                  "QUADRO",      "SEQ",     "ADM",    "FONGRUPO",  "FONGRUPODESC", "UG",
                  "NOMEEMPRESA", "GRUPO",   "TITULO", "VINGRUPO",  "VINCODIGO",    "VINCODIGONOME",
                  "BANCO",       "AGENCIA", "CONTA",  "CONTANOME", "SALDO_ANT",    "ENTRADAS",
                  "SAIDAS",      "SALDO",   "TIPO",   "TIPOANT"}));
    // Position 0 is the raw row, not the first one in index order; with a single posting there is
    // just one row.
    EXPECT_EQ(t.texto(0, "GRUPO"), "DISPONIBILIDADES");
    EXPECT_EQ(t.texto(0, "TITULO"), "BANCOS");
}

// A print fills the account number of the postings that carry only the court's code before its
// snapshot: their movement joins the account's row instead of a row without bank and account.
TEST_P(Quadro4, CourtCodeOnlyPostingsJoinTheirAccountsRowAndTheLockIsKept) {
    movimentoSoComOCodigoDoTribunal();
    const auto r = framework::calcularQuadro(con, definicaoQuadro4(),
                                             Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}));
    EXPECT_EQ(linhas(r.tabela("cdsQ4")),
              (std::vector<Linha>{
                  {1, 2, 1, "D", "-", "220", "000", "100-1", 1000, 500, 0, 1500, "D", "D"}}));
    using T = std::vector<std::optional<std::string>>;
    EXPECT_EQ(contaETravas(), (T{"100-1", "2024-12-31", "2024-12-31"}));
}

// Two prints at once: the one that waited on the other's reconciliation runs again and finds
// nothing left to fill, instead of failing on rows the other held.
TEST_P(Quadro4, APrintThatWaitedOnAnotherReconciliationFindsNothingLeft) {
    movimentoSoComOCodigoDoTribunal();
    db::Conexao outra(con.parametros());
    std::promise<void> segurando;
    std::thread outraImpressao([&] {
        auto t = outra.iniciar();
        shell::ACERTA_CONTAS_BANCARIA(t, shell::contasBancariasPendentes(t));
        segurando.set_value();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        t.commit();
    });
    segurando.get_future().wait();
    EXPECT_NO_THROW(acertarContasBancarias(con));
    outraImpressao.join();
    using T = std::vector<std::optional<std::string>>;
    EXPECT_EQ(contaETravas(), (T{"100-1", "2024-12-31", "2024-12-31"}));
}

// A read-only database prints while nothing is pending; with a pending account the command
// line refuses in Portuguese and writes nothing. (The client record of one schema is enough.)
class Quadro4SomenteLeitura : public Quadro4 {};

TEST_P(Quadro4SomenteLeitura, RefusesOnlyWhenAnAccountIsPending) {
    con.executar("INSERT INTO CADCLI (CLNT1, MEXER, EMPRESA) VALUES ('Município', '2024', 1)");
    lancar({"111110200", "1000", "0", 1, "100-1", "220", "000", "01", 1, {2024, 3, 1}});
    const std::string banco = (pasta / "q4.fdb").string();
    const std::string json = (pasta / "q4.json").string();
    // The database alone in its mode, then the command line on it.
    auto quadro4 = [&](const char* modo) {
        con.fechar();
        const auto s = teste::executar({"/usr/bin/gfix", "-mode", modo, banco});
        EXPECT_EQ(s.status, 0) << s.err;
        return teste::executarCli(
            {"quadro", "4", "--banco", banco, "--trimestre", "1", "--json", json});
    };

    auto s = quadro4("read_only");
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(std::filesystem::exists(json));
    std::filesystem::remove(json);

    ASSERT_EQ(teste::executar({"/usr/bin/gfix", "-mode", "read_write", banco}).status, 0);
    con.abrir();
    movimentoSoComOCodigoDoTribunal();
    s = quadro4("read_only");
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("As contas bancárias do diário não puderam ser acertadas, e nada foi "
                         "calculado"),
              std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("O banco de dados está somente para leitura"), std::string::npos) << s.err;
    EXPECT_FALSE(std::filesystem::exists(json));
}

INSTANTIATE_TEST_SUITE_P(Estrutura, Quadro4SomenteLeitura, ::testing::Values(false));

// The function turns the parameter into the last part of the test name. GoogleTest requires these
// names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Estruturas, Quadro4, ::testing::Values(false, true), [](const auto& i) {
    return i.param ? "MultiEntidade" : "SemMultiEntidade";
});

}  // namespace
}  // namespace ensino::quadros
