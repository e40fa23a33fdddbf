/*
 * Covers the path of a print from the ledger to the computed Quadro. verificarDiario first decides
 * whether the ledger reaches the period, then the preparation may write, then a context opens one
 * snapshot, and the generators ask its ledger answerer for grouped sums. Two answerers, one
 * running SQL per request and one reading the ledger once into memory, must return the same rows.
 * The tests run on real temporary databases and compare results with literal values or with the
 * query that joins before it sums.
 */
#include "framework/calculo/calculo_quadro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>

#include "base/erros.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/razao_memoria.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"

namespace ensino::framework {
namespace {

using teste::Lancamento;
using teste::lancar;

// Gives each test a database of its own with an empty ledger. The folder is declared before the
// connection so that it is destroyed after it: the database file is closed before its folder goes
// away.
class Impressao : public ::testing::Test {
  protected:
    void SetUp() override {
        con = teste::criarBanco(pasta / "diario.fdb");
        teste::criarDiario(con);
    }
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

// A head that sums credit minus debit, grouped by the given ledger columns.
Cabeca cabeca(std::vector<Coluna> grupos, std::string apelido) {
    Cabeca c;
    c.grupos = std::move(grupos);
    // A head that leaves the sign unset sums debit minus credit instead, which is why the register
    // test further down expects negative sums from credits.
    c.sinal = Sinal::CreditoMenosDebito;
    c.apelido = std::move(apelido);
    return c;
}

// Turns the outcome of the ledger check into text, so that acceptance and each refusal can be
// compared in one table. The period starts on 1 January of the year of the end date, which may
// differ from the exercise, as the cases with "abc" and "2025" need. An exception of another kind
// escapes and fails the test.
std::string mensagemDoDiario(db::Conexao& con, std::string exercicio, db::Data fim) {
    Periodo p;
    p.vExercicio = std::move(exercicio);
    p.dataInicial = {fim.ano, 1, 1};
    p.dataFinal = fim;
    try {
        verificarDiario(con, p);
    } catch (const base::ErroUsuario& e) {
        return e.what();
    }
    return "aceito";
}

TEST_F(Impressao, LedgerMustHoldTheExerciseAndBePostedUpToTheMonthOfThePeriodEnd) {
    EXPECT_EQ(mensagemDoDiario(con, "2024", {2024, 3, 31}),
              "O diário do banco não tem lançamentos: nada há para calcular no exercício de 2024. "
              "Confira se este é o banco do exercício e se o diário já foi lançado.");

    // Posted with the later date first: the range in the message, 02/01/2024 to 28/02/2024, comes
    // from the earliest and latest dates and not from the order of posting.
    lancar(con, {"62120101", "171151", "0", "1", {2024, 2, 28}});
    lancar(con, {"62120101", "171151", "0", "1", {2024, 1, 2}});
    const std::string sem2025 =
        "O diário do banco não tem lançamentos do exercício de 2025 (exercício do cliente, "
        "CADCLI.MEXER): os lançamentos deste banco são do exercício de 2024, de 02/01/2024 a "
        "28/02/2024. Corrija o exercício no cadastro do cliente ou abra o banco do exercício de "
        "2025.";
    const std::string ate28 =
        "O diário só foi lançado até a data de 28/02/2024. Modifique a data final até 28/02/2024";
    struct Caso {
        std::string exercicio;
        db::Data fim;
        std::string esperado;
    };
    // Expected texts are prefixes, so a long message may be given by its beginning. The end date
    // is compared by month: 29/02/2024 passes with a last posting on 28/02, while 01/03/2024 does
    // not. "9999" is a valid year without postings, whereas "0024" is refused as a year although
    // it has four digits.
    const Caso casos[] = {
        {"2024", {2024, 3, 1}, ate28},
        {"2024", {2024, 2, 29}, "aceito"},  // same month, later day
        {"2025", {2025, 1, 31}, sem2025},   // whole dates: January of 2025 is not February
        {"2023", {2023, 3, 31}, "O diário do banco não tem lançamentos do exercício de 2023"},
        {"9999", {9999, 3, 31}, "O diário do banco não tem lançamentos do exercício de 9999"},
        {"abc", {2024, 3, 31}, "O exercício do cliente (CADCLI.MEXER = \"abc\") não é um ano"},
        {"  ", {2024, 3, 31}, "O exercício do cliente (CADCLI.MEXER) não está preenchido"},
        {"0024", {2024, 3, 31}, "O exercício do cliente (CADCLI.MEXER = \"0024\") não é um ano"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(mensagemDoDiario(con, c.exercicio, c.fim).rfind(c.esperado, 0), 0u)
            << c.exercicio << " " << c.fim.ddmmaaaa() << ": "
            << mensagemDoDiario(con, c.exercicio, c.fim);
    // The quarter ends on 31/03 and the ledger on 28/02. This refusal has a type of its own, so a
    // caller can tell it from other user errors.
    const Periodo marco = Periodo::trimestre(2024, 1);
    EXPECT_THROW(verificarDiario(con, marco), DiarioNaoLancado);

    // A few postings of other years neither stop the exercise nor name its last posting.
    lancar(con, {"62120101", "171151", "0", "1", {2023, 12, 31}});
    lancar(con, {"62120101", "171151", "0", "1", {2025, 1, 3}});
    EXPECT_EQ(mensagemDoDiario(con, "2024", {2024, 2, 29}), "aceito");
    // The last posting of 2024 is still in February; it is the one of 03/01/2025 that satisfies
    // December. The exercise needs a posting of its own year, but the month is measured against
    // later years as well.
    EXPECT_EQ(mensagemDoDiario(con, "2024", {2024, 12, 31}), "aceito");  // on or after 01/12
    lancar(con, {"62120101", "171151", "0", "1", {2024, 3, 5}});
    EXPECT_EQ(mensagemDoDiario(con, "2024", {2024, 3, 31}), "aceito");
    EXPECT_EQ(mensagemDoDiario(con, "2023", {2023, 12, 31}), "aceito");
    EXPECT_EQ(mensagemDoDiario(con, "2023", {2023, 3, 31}), "aceito");  // 2024 is later
}

TEST_F(Impressao, TheSeamReturnsExactSumsPerGroupForTheFilter) {
    // Expected total: 100.20 - 0.10 = 100.10 from this posting and 0 - 0.05 from the next, giving
    // 100.05 over two postings. The two accounts share the prefix 6212 and the group is only the
    // revenue code, so they fall into one row.
    lancar(con, {"62120101", "171151", "0.10", "100.20"});
    lancar(con, {"62120102", "171151", "0.05", "0"});
    lancar(con, {"62120101", "172150", "0", "7", {2024, 4, 1}});  // after the bound
    lancar(con, {"62130101", "171151", "0", "999"});              // other account
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    RazaoSql razao(t);
    PedidoRazao pedido{cabeca({col::CODRE}, "ACUMULADO"),
                       Filtro::todos({Filtro::comeca(col::BALCO, "6212"),
                                      Filtro::ateData(col::DATAE, {2024, 3, 31}),
                                      Filtro::ateInteiro(col::IE, 32)})};
    auto linhas = razao.somar(pedido);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].grupos[0], "171151");
    // Compared as a decimal, not as a double, so a cent lost to binary rounding would show.
    EXPECT_EQ(linhas[0].valor, db::Decimal::deTexto("100.05"));
    EXPECT_EQ(linhas[0].lancamentos, 2);
    EXPECT_EQ(razao.consultas(), 1);
    // A request's SQL runs without parameters, so the prefix is part of its text. A quote would
    // end the literal early and a % would widen the match, hence both are refused when the filter
    // is built.
    EXPECT_THROW(Filtro::comeca(col::BALCO, "62'--"), std::invalid_argument);
    EXPECT_THROW(Filtro::comeca(col::BALCO, "62%"), std::invalid_argument);
}

// Each row as text, sorted: the order of rows within a query is not part of its result.
std::vector<std::string> comoTexto(db::Comando& c, int colunas) {
    std::vector<std::string> r;
    while (c.proxima()) {
        std::string l;
        // A Null is written as the word null, which keeps it distinct from an empty text, and the
        // bars keep neighbouring columns apart.
        for (int i = 0; i < colunas; ++i)
            l += (i ? "|" : "") + (c.nulo(i) ? std::string("null") : *c.texto(i));
        r.push_back(l);
    }
    std::sort(r.begin(), r.end());
    return r;
}

TEST_F(Impressao, SummingBeforeTheCatalogueJoinGivesTheRowsOfJoiningFirst) {
    // Catalogue rows sharing a numeric code, with equal names, different names and no name.
    for (auto [codre, numero, nome] : {std::tuple{"A1", "1711510000", "FPM"},
                                       {"A2", "1711510000", "FPM"},
                                       {"A3", "1711520000", "X"},
                                       {"A4", "1711520000", "Y"},
                                       {"A5", "1711550000", nullptr}}) {
        // The ledger holds six digits and the catalogue ten, so 171151 finds 1711510000. The
        // parameter is Null for the code that has no name, which must give the same row as a code
        // missing from the catalogue.
        con.executar("INSERT INTO RECTAB (CODRE, CODRENUMERO, NOMRE) VALUES (?, ?, ?)",
                     {std::string(codre), std::string(numero),
                      nome ? db::Parametro(std::string(nome)) : db::Parametro(db::Nulo{})});
    }
    lancar(con, {"62120101", "171151", "1", "10"});
    lancar(con, {"62120102", "171151", "0", "5.05"});
    lancar(con, {"62120101", "171152", "0", "7"});
    lancar(con, {"62120101", "171155", "0", "3"});
    lancar(con, {"62120101", "171199", "0", "2"});
    lancar(con, {"62120101", "171151 ", "0", "0.50"});  // joins no name: "171151 0000"
    lancar(con, {"62120101", "171151", "0", "100", {2024, 5, 1}});
    // Inserted directly because the debit must be Null: the difference is then Null too, and the
    // group has to appear with a Null sum and a count of 1 instead of vanishing.
    con.executar(
        "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE) "
        "VALUES ('62120101', '171156', NULL, 4, '2024-01-10', 1)");

    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    RazaoSql razao(t);
    for (Sinal sinal : {Sinal::DebitoMenosCredito, Sinal::CreditoMenosDebito}) {
        PedidoRazao pedido{{.grupos = {col::CODRE, col::NOMRE}, .sinal = sinal, .apelido = "V"},
                           Filtro::todos({Filtro::comeca(col::BALCO, "6212"),
                                          Filtro::ateData(col::DATAE, {2024, 3, 31})})};
        // sql() sums the ledger before it joins the catalogue; sqlJuntandoAntes() joins first and
        // serves as the reference. Summing first gives the same result only if sums and counts are
        // multiplied by the number of catalogue rows that share a name.
        db::Comando nosso(t, pedido.sql());
        nosso.executar();
        db::Comando juntandoAntes(t, pedido.sqlJuntandoAntes());
        juntandoAntes.executar();
        // The groups, their sums and their postings (one joining two names counts twice; one
        // of Null amount counts as well).
        auto esperado = comoTexto(juntandoAntes, 4);
        EXPECT_EQ(comoTexto(nosso, 4), esperado);
        // For 171151 the postings give 9.00 + 5.05 = 14.05; two catalogue rows share the name FPM,
        // so the joined sum is 28.10 over 4 postings. 171152 has two different names and gives one
        // row for each, with 7.00 in both. The posting of May stays outside the date bound.
        if (sinal == Sinal::CreditoMenosDebito) {
            EXPECT_EQ(esperado, (std::vector<std::string>{
                                    "171151 |null|0.50|1", "171151|FPM|28.10|4", "171152|X|7.00|1",
                                    "171152|Y|7.00|1", "171155|null|3.00|1", "171156|null|null|1",
                                    "171199|null|2.00|1"}));
        }
    }
}

TEST(Razao, SummingBeforeTheRegisterJoinsGivesTheRowsOfJoiningFirst) {
    // Category of a posting: its own, else its commitment's, else its record's, else the
    // commitment's earlier one; kept only when TABCATEC has it. Some registers join twice.
    teste::PastaTemporaria pasta;
    // Built apart from the fixture because these requests need ledger columns and registers that
    // the test creates itself.
    db::Conexao con = teste::criarBanco(pasta / "registros.fdb");
    con.executar(
        "CREATE TABLE CONDIA_TCE (BALCO VARCHAR(15), CODRE VARCHAR(15), DEBIT NUMERIC(15,2), "
        "CREDI NUMERIC(15,2), DATAE DATE, IE INTEGER, UG INTEGER, CONTA VARCHAR(12), "
        "FONGRUPO VARCHAR(3), VINGRUPO VARCHAR(3), VINCODIGO VARCHAR(3), FICHA_DES INTEGER, "
        "PKEMP INTEGER, CDCATEC VARCHAR(13))");
    for (const char* ddl :
         {"CREATE TABLE RECTAB (CODRE VARCHAR(20), CODRENUMERO VARCHAR(20), NOMRE VARCHAR(60))",
          "CREATE TABLE FONGRUPO (FONGRUPO VARCHAR(3), FONGRUPODESC VARCHAR(70))",
          "CREATE TABLE VINCODIGO (VINGRUPO VARCHAR(3), VINCODIGO VARCHAR(3), "
          "VINCODIGONOME VARCHAR(70))",
          "CREATE TABLE DESDIS (FICHA INTEGER, CATEC VARCHAR(13))",
          "CREATE TABLE DESPES (PKEMP INTEGER, CATEC VARCHAR(13), CATEC_ANT VARCHAR(13))",
          "CREATE TABLE TABCATEC (CATEC VARCHAR(13))",
          "CREATE TABLE DESCON (CONTA VARCHAR(12), VINGRUPO VARCHAR(3))",
          "INSERT INTO RECTAB VALUES ('1', '1715000000', 'A')",
          "INSERT INTO RECTAB VALUES ('2', '1715000000', 'B')",
          "INSERT INTO FONGRUPO VALUES ('05', 'FUNDEB')",
          "INSERT INTO FONGRUPO VALUES ('05', 'FUNDEB')",  // twice: every sum doubles
          "INSERT INTO VINCODIGO VALUES ('271', '000', 'X')",
          "INSERT INTO DESDIS VALUES (1, 'D1')",
          "INSERT INTO DESPES VALUES (7, NULL, 'E0')",
          "INSERT INTO DESPES VALUES (8, 'E8', NULL)",
          "INSERT INTO TABCATEC VALUES ('D1')",
          "INSERT INTO TABCATEC VALUES ('E0')",
          "INSERT INTO TABCATEC VALUES ('E8')",
          "INSERT INTO TABCATEC VALUES ('P1')",
          "INSERT INTO DESCON VALUES ('C1', '262')"})
        con.executar(ddl);
    // Hides the shared helper of the same name inside this test. A null pointer or an empty
    // optional is stored as Null; the debit is fixed at 0, so with the default sign each posting
    // contributes its amount negated.
    auto lancar = [&](const char* codre, const char* fon, const char* vin, const char* valor,
                      std::optional<int64_t> ficha, std::optional<int64_t> pkemp,
                      const char* cdcatec, const char* conta) {
        auto texto = [](const char* t) { return t ? db::Parametro(std::string(t)) : db::Nulo{}; };
        auto inteiro = [](std::optional<int64_t> i) { return i ? db::Parametro(*i) : db::Nulo{}; };
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, CONTA, FONGRUPO, "
            "VINGRUPO, VINCODIGO, FICHA_DES, PKEMP, CDCATEC) "
            "VALUES ('62120101', ?, 0, ?, '2024-01-10', 10, 1, ?, ?, ?, '000', ?, ?, ?)",
            {texto(codre), db::Decimal::deTexto(valor), texto(conta), texto(fon), texto(vin),
             inteiro(ficha), inteiro(pkemp), texto(cdcatec)});
    };
    // Each amount is double the one before, so any sum tells which postings went into it. "P1" is
    // the posting's own category and wins at once; further down "ZZ" is also its own, but TABCATEC
    // does not have it, so that posting ends with a Null category.
    lancar("171500", "05", "271", "1.01", std::nullopt, std::nullopt, "P1", nullptr);
    lancar("171500", "05", "271", "2.02", 1, 7, nullptr, "C1");      // E.CATEC Null: D1
    lancar("171500", "05", "271", "4.04", 99, 7, nullptr, nullptr);  // no record: E0
    lancar("171500", "05", "271", "8.08", 1, 8, nullptr, "C2");      // E8
    lancar("171501", nullptr, nullptr, "16.16", std::nullopt, std::nullopt, "ZZ", "C1");
    lancar(nullptr, "05", "271", "32.32", 1, std::nullopt, nullptr, nullptr);

    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    // The bank account's group comes first and the posting's own is the fallback. Account C1 turns
    // 271 into 262, while C2 is not registered and leaves 271.
    const Coluna vinculo = expr::coalesce(expr::daJuncao("C.VINGRUPO", Juncao::ContaBancaria),
                                          expr::diario("P.VINGRUPO"));
    const std::vector<PedidoRazao> pedidos = {
        {{.grupos = {col::FONGRUPO, col::FONGRUPODESC, col::VINGRUPO, col::VINCODIGO,
                     col::VINCODIGONOME, col::CODRE, col::NOMRE, col::CATEC},
          .apelido = "V",
          .ordenado = true},
         Filtro::comeca(col::BALCO, "6212")},
        {{.grupos = {vinculo}, .sinal = Sinal::CreditoMenosDebito, .apelido = "V"},
         Filtro::todos({Filtro::comeca(col::BALCO, "6212"),
                        Filtro::nao(Filtro::igual(col::CODRE, "171501"))})},
        {{.grupos = {col::CATEC}, .apelido = "V"}, Filtro::comeca(vinculo, "26")},
    };
    // The three requests differ in what the joins do: the first groups by register columns, the
    // second by a value computed from a join, and the third filters on such a value without
    // grouping by it. That last one keeps the postings of account C1, whose group 262 begins with
    // 26.
    for (const auto& pedido : pedidos) {
        db::Comando nosso(t, pedido.sql());
        nosso.executar();
        db::Comando juntandoAntes(t, pedido.sqlJuntandoAntes());
        juntandoAntes.executar();
        const int n = static_cast<int>(pedido.cabeca.grupos.size()) + 2;  // the sum, the count
        EXPECT_EQ(comoTexto(nosso, n), comoTexto(juntandoAntes, n)) << pedido.sql();
    }
    // One read for all of them gives the same rows, also with a commitment key two registers
    // share (its postings count twice where the commitment is joined, once elsewhere).
    auto porLeitura = [&](db::Transacao& tr) {
        std::vector<PedidoRazao> todos = pedidos;
        // This request needs no register, so a posting must count once here even when its
        // commitment is registered twice.
        todos.push_back(
            {{.grupos = {col::CODRE}, .apelido = "V"}, Filtro::comeca(col::BALCO, "6")});
        RazaoSql sql(tr);
        RazaoEmUmaLeitura memoria(tr);
        // All requests are announced before the first sum, which lets a single pass over the
        // ledger answer them; the count of reads after the loop holds it to that.
        memoria.planejar(todos);
        for (const auto& p : todos) {
            // Rows are left unsorted here, unlike in comoTexto, so the two answerers must agree on
            // the order of rows as well as on their content.
            auto linhas = [](const std::vector<LinhaRazao>& r) {
                std::vector<std::string> v;
                for (const auto& l : r) {
                    std::string x;
                    for (const auto& g : l.grupos) x += g.value_or("null") + "|";
                    v.push_back(x + (l.valor ? l.valor->texto() : "null") + "|" +
                                std::to_string(l.lancamentos));
                }
                return v;
            };
            EXPECT_EQ(linhas(memoria.somar(p)), linhas(sql.somar(p))) << p.sqlJuntandoAntes();
        }
        EXPECT_EQ(memoria.medidas().leiturasDoDiario, 1);
    };
    porLeitura(t);
    con.executar("INSERT INTO DESPES VALUES (8, 'E9', NULL)");
    // Commitment 8 now has two registers, E8 and E9. Only a transaction begun after that insert
    // sees both; the first one, t, keeps its older snapshot.
    auto t2 = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    porLeitura(t2);
    // Still read through the first snapshot, so E9 does not appear. The posting of 2.02 meets
    // resource group 05 twice and becomes -4.04 with a count of 2, once under name A and once
    // under B. The posting of 16.16 has no resource group and joins nothing twice, so it stays at
    // -16.16 with a count of 1.
    db::Comando categorias(t, pedidos[0].sql());
    categorias.executar();
    // A posting whose resource group is there twice counts twice.
    EXPECT_EQ(
        comoTexto(categorias, 10),
        (std::vector<std::string>{
            "05|FUNDEB|271|000|X|171500|A|D1|-4.04|2", "05|FUNDEB|271|000|X|171500|A|E0|-8.08|2",
            "05|FUNDEB|271|000|X|171500|A|E8|-16.16|2", "05|FUNDEB|271|000|X|171500|A|P1|-2.02|2",
            "05|FUNDEB|271|000|X|171500|B|D1|-4.04|2", "05|FUNDEB|271|000|X|171500|B|E0|-8.08|2",
            "05|FUNDEB|271|000|X|171500|B|E8|-16.16|2", "05|FUNDEB|271|000|X|171500|B|P1|-2.02|2",
            "05|FUNDEB|271|000|X|null|null|D1|-64.64|2",
            "null|null|null|000|null|171501|null|null|-16.16|1"}));
}

TEST_F(Impressao, OnePrintReadsOneSnapshotAndRunsEachGeneratorOnce) {
    lancar(con, {"62120101", "171151", "0", "10"});
    ContextoImpressao ctx(con, Periodo::trimestre(2024, 1));
    int execucoes = 0;
    // Counts its own runs, so that an answer taken from memory can be told from a new calculation.
    // With no grouping columns the request gives a single total row.
    Gerador gerador = [&](ContextoImpressao& c, TabelaLinhas& cds) {
        ++execucoes;
        cds.prepararCampos({Campo::real("TOTAL")});
        PedidoRazao p{cabeca({}, "TOTAL"), Filtro::comeca(col::BALCO, "6212")};
        auto r = c.razao().somar(p);
        cds.escrever(cds.acrescentar(), "TOTAL", emReal(*r.at(0).valor));
    };
    const TabelaLinhas& primeira = ctx.memorizar("soma", gerador);
    EXPECT_EQ(primeira.real(0, "TOTAL"), 10.0);

    lancar(con, {"62120101", "171151", "0", "5"});  // committed after the print began
    PedidoRazao direto{cabeca({}, "TOTAL"), Filtro::comeca(col::BALCO, "6212")};
    // Still 10 and not 15: the context reads the ledger as it stood when the print began, so
    // figures computed at different moments of one print agree with each other.
    EXPECT_EQ(ctx.razao().somar(direto).at(0).valor, db::Decimal::deTexto("10"));
    // The same address, not just equal content: the second call hands back the kept table and the
    // generator does not run again.
    EXPECT_EQ(&ctx.memorizar("soma", gerador), &primeira);
    EXPECT_EQ(execucoes, 1);

    // Asks for its own key while that key is still being computed. Without the refusal this would
    // recurse without end.
    Gerador circular = [&](ContextoImpressao& c, TabelaLinhas&) { c.memorizar("eu", circular); };
    EXPECT_THROW(ctx.memorizar("eu", circular), std::logic_error);

    // A result of several parts is kept the same way; one that fails leaves nothing behind.
    struct Parcial {
        std::string linhas;
        double total = 0;
    };
    int calculos = 0;
    std::function<Parcial(ContextoImpressao&)> parcial = [&](ContextoImpressao&) {
        // Fails on the first run only. The failed attempt must not leave the key marked as in
        // progress or holding a result, or the second call could not compute it; the third is
        // answered from memory, which leaves the count at 2.
        if (++calculos == 1) throw std::runtime_error("falhou");
        return Parcial{"A", 7.5};
    };
    EXPECT_THROW(ctx.memorizarResultado("parcial", parcial), std::runtime_error);
    const Parcial& p1 = ctx.memorizarResultado("parcial", parcial);
    EXPECT_EQ(p1.total, 7.5);
    EXPECT_EQ(&ctx.memorizarResultado("parcial", parcial), &p1);
    EXPECT_EQ(calculos, 2);
    std::function<int(ContextoImpressao&)> proprio = [&](ContextoImpressao& c) {
        return c.memorizarResultado("proprio", proprio);
    };
    EXPECT_THROW(ctx.memorizarResultado("proprio", proprio), std::logic_error);
}

TEST_F(Impressao, TheInstallationChoosesTheLedgerAnswerer) {
    // The destructor clears the variable however the test ends, so the setting does not leak into
    // later tests of the same process.
    struct Restaura {
        ~Restaura() { unsetenv("ENSINO_RAZAO"); }
    } restaura;
    unsetenv("ENSINO_RAZAO");
    // With nothing set, the context answers from a single read of the ledger. The variable is
    // consulted again for each context, so the changes below take effect at once.
    EXPECT_NE(dynamic_cast<RazaoEmUmaLeitura*>(
                  &ContextoImpressao(con, Periodo::trimestre(2024, 1)).razao()),
              nullptr);
    setenv("ENSINO_RAZAO", "sql", 1);
    EXPECT_NE(dynamic_cast<RazaoSql*>(&ContextoImpressao(con, Periodo::trimestre(2024, 1)).razao()),
              nullptr);
    setenv("ENSINO_RAZAO", "rapido", 1);
    try {
        // An unknown value is refused while the context is being built, before any figure is
        // computed, and the message repeats the value found.
        ContextoImpressao ctx(con, Periodo::trimestre(2024, 1));
        ADD_FAILURE() << "valor desconhecido aceito";
    } catch (const base::ErroUsuario& e) {
        EXPECT_STREQ(e.what(),
                     "A configuração ENSINO_RAZAO aceita \"sql\" ou \"memoria\"; valor encontrado: "
                     "\"rapido\".");
    }
}

// How many attachments read a print's ledger: the setting, from 1 to 12, else a message.
TEST_F(Impressao, TheInstallationChoosesHowManyPartsReadTheLedger) {
    struct Restaura {
        ~Restaura() { unsetenv("ENSINO_LEITURA_PARALELA"); }
    } restaura;
    unsetenv("ENSINO_LEITURA_PARALELA");
    // The default is held only to the allowed range, not to one number.
    const int padrao = ContextoImpressao::partesDaLeitura();
    EXPECT_GE(padrao, 1);
    EXPECT_LE(padrao, 12);
    for (const char* v : {"1", "7", "12"}) {
        setenv("ENSINO_LEITURA_PARALELA", v, 1);
        EXPECT_EQ(ContextoImpressao::partesDaLeitura(), std::stoi(v));
    }
    // Both neighbours of the range, a sign, a trailing space, a word and a number of three digits:
    // the whole text must be a number from 1 to 12, so "3 " is not read as 3.
    for (const char* v : {"0", "13", "-2", "3 ", "dois", "123"}) {
        setenv("ENSINO_LEITURA_PARALELA", v, 1);
        try {
            ContextoImpressao ctx(con, Periodo::trimestre(2024, 1));
            ADD_FAILURE() << "valor aceito: " << v;
        } catch (const base::ErroUsuario& e) {
            EXPECT_EQ(std::string(e.what()),
                      "A configuração ENSINO_LEITURA_PARALELA aceita um número de 1 a 12 (1 lê o "
                      "razão num só comando); valor encontrado: \"" +
                          std::string(v) + "\".");
        }
    }
}

TEST_F(Impressao, CalcularRefusesBeforePreparingAndPreparesBeforeTheSnapshot) {
    CalculoQuadro q;
    q.numero = "9";
    bool preparado = false;
    // The preparation itself posts to March. If it ran before the ledger check, that posting would
    // make a ledger ending in February pass, so the order decides the outcome of the first call
    // below.
    q.preparar = [&](db::Conexao& c) {
        preparado = true;
        lancar(c, {"62120101", "171151", "0", "3", {2024, 3, 1}});
    };
    q.gerar = [](ContextoImpressao& ctx) {
        TabelaLinhas t("cdsX");
        t.prepararCampos({Campo::real("TOTAL")});
        PedidoRazao p{cabeca({}, "TOTAL"), Filtro::comeca(col::BALCO, "6212")};
        t.escrever(t.acrescentar(), "TOTAL", emReal(*ctx.razao().somar(p).at(0).valor));
        return std::vector<TabelaLinhas>{t};
    };

    lancar(con, {"62120101", "171151", "0", "1", {2024, 2, 10}});
    // The ledger stops on 10/02 and the quarter ends on 31/03, so the calculation is refused and
    // the preparation must not have written anything.
    EXPECT_THROW(calcularQuadro(con, q, Periodo::trimestre(2024, 1)), base::ErroUsuario);
    EXPECT_FALSE(preparado);

    lancar(con, {"62120101", "171151", "0", "1", {2024, 3, 10}});
    auto r = calcularQuadro(con, q, Periodo::trimestre(2024, 1, 1000));
    EXPECT_TRUE(preparado);
    EXPECT_EQ(r.numero, "9");
    EXPECT_EQ(r.periodo.vDivisor, 1000);
    // The sum is 1 + 1 + 3 = 5, and the 3 is there only because the snapshot opens after the
    // preparation has committed. The divisor of 1000 travels with the period and does not change
    // the stored figure.
    EXPECT_EQ(r.tabela("cdsX").real(0, "TOTAL"), 5.0);  // sees what the preparation wrote

    // Has a number but no generator. The ledger already reaches March by now, so the refusal can
    // only come from the missing calculation.
    CalculoQuadro ausente;
    ausente.numero = "5.1";
    try {
        calcularQuadro(con, ausente, Periodo::trimestre(2024, 1));
        ADD_FAILURE();
    } catch (const base::ErroUsuario& e) {
        EXPECT_STREQ(e.what(), "O Quadro 5.1 ainda não está disponível nesta versão.");
    }
}

// Kept outside the test because the shared preparation is a plain function, which cannot capture a
// local counter.
int vezesPreparado = 0;
void prepararContando(db::Conexao&) {
    ++vezesPreparado;
}

// Quadros computed together that share a preparation (the same function) run it once; another
// one of their own runs as well.
TEST_F(Impressao, QuadrosComputedTogetherRunASharedPreparationOnce) {
    lancar(con, {"62120101", "171151", "0", "1", {2024, 3, 10}});
    auto quadro = [](std::string numero) {
        CalculoQuadro q;
        q.numero = std::move(numero);
        q.preparar = &prepararContando;
        // Gives no tables: only the runs of the preparations matter here.
        q.gerar = [](ContextoImpressao&) { return std::vector<TabelaLinhas>{}; };
        return q;
    };
    int proprias = 0;
    CalculoQuadro outro = quadro("3");
    // Replaces the shared function with one of its own, so the three Quadros hold two distinct
    // preparations and each counter must end at 1.
    outro.preparar = [&](db::Conexao&) { ++proprias; };
    calcularQuadros(con, {quadro("1"), quadro("2"), outro}, Periodo::trimestre(2024, 1));
    EXPECT_EQ(vezesPreparado, 1);
    EXPECT_EQ(proprias, 1);
}

}  // namespace
}  // namespace ensino::framework
