/*
 * Exercises the Quadro 3 generator end to end against a Firebird-style table set built anew for a
 * test. A test inserts expense records, commitments and ledger postings through the fixture's
 * helpers, then calls gerar, which runs the generator over that data and returns its table. Most
 * results pass through linhas, which reads the rows in index order so that they can be compared
 * whole with an expected list. Data must be inserted before gerar is called, and record 1 already
 * exists when a test body starts.
 */
#include "quadros/quadro3/quadro3.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "demo/esquema.h"
#include "framework/calculo/contexto.h"
#include "tests/apoio/apoio.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;

using Texto = std::optional<std::string>;

// One posting with the columns Quadro 3 reads; by default an expense of record 1 in an
// application group the execution columns count.
struct Lancamento {
    // The order of these fields matters: tests fill them by position, as in {"622130100", "0",
    // "7", 1, {}, "220", "000", ...}. An explicit {} for an optional field means Null, not the
    // default written here.
    std::string balco;
    std::string debito = "0", credito = "0";
    // Matches the record that SetUp inserts, so a posting built with no arguments already finds
    // its function, sub-function and category. Tests of postings without a record must clear it.
    std::optional<int64_t> ficha = 1;
    std::optional<int64_t> pkemp = std::nullopt;
    Texto vingrupo = "220", vincodigo = "000";
    Texto catec = std::nullopt, funcao = std::nullopt, subfuncao = std::nullopt;
    db::Data data{2024, 2, 10};
    int ie = 20;
    Texto fongrupo = "01";
};

// A row: the seven keys and the five amounts.
struct Linha {
    int quadro = 0, seq = 0;
    std::string funcao, subfuncao, fongrupo, vingrupo, vincodigo, catec;
    double inicial = 0, atualizado = 0, empenhado = 0, liquidado = 0, pago = 0;
    // Compares the doubles exactly, so expected amounts must be written as already divided and
    // rounded.
    bool operator==(const Linha&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Linha; without it a failed comparison would not show the fields in readable form.
void PrintTo(const Linha& l, std::ostream* os) {
    *os << "{" << l.quadro << "/" << l.seq << " " << l.funcao << "." << l.subfuncao << " "
        << l.fongrupo << " " << l.vingrupo << "/" << l.vincodigo << " [" << l.catec << "] "
        << l.inicial << " " << l.atualizado << " " << l.empenhado << " " << l.liquidado << " "
        << l.pago << "}";
}

// Follows ordem() rather than storage order, so comparing vectors also checks the sorting. The
// columns read here must hold a value in each row, because the optionals are dereferenced without
// a check.
std::vector<Linha> linhas(const TabelaLinhas& t) {
    std::vector<Linha> r;
    for (std::size_t p : t.ordem())
        r.push_back({*t.inteiro(p, "QUADRO"), *t.inteiro(p, "SEQ"), *t.texto(p, "FUNCAO"),
                     *t.texto(p, "SUBFUNCAO"), *t.texto(p, "FONGRUPO"), *t.texto(p, "VINGRUPO"),
                     *t.texto(p, "VINCODIGO"), *t.texto(p, "CATEC"), *t.real(p, "INICIAL"),
                     *t.real(p, "ATUALIZADO"), *t.real(p, "EMPENHADO"), *t.real(p, "LIQUIDADO"),
                     *t.real(p, "PAGO")});
    return r;
}

// Keeps Null and empty text apart: an absent value is bound as Null, while "" stays an empty
// string. The tests of odd functional codes depend on that difference.
db::Parametro opcional(const Texto& t) {
    return t ? db::Parametro(*t) : db::Parametro(db::Nulo{});
}
db::Parametro opcional(const std::optional<int64_t>& n) {
    return n ? db::Parametro(*n) : db::Parametro(db::Nulo{});
}

class Quadro3 : public ::testing::Test {
  protected:
    void SetUp() override {
        con = teste::criarBanco(pasta / "q3.fdb");
        demo::criarEsquema(con);
        // Record 1 is the common case: education, fundamental teaching, services, modality 90.
        ficha(1, "12", "361", "3.3.90.39.00", 90);
    }

    // The values must follow the column list, with UG written as the literal 1 to match the
    // EMPRESA 1 of ficha and empenho. Amounts travel as decimals made from text, so 1234567.89 is
    // not put through a double on the way in.
    void lancar(const Lancamento& l) {
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, VINGRUPO, "
            "VINCODIGO, FICHA_DES, PKEMP, CDCATEC, CDFUNCAO, CDSUBFUNCAO) "
            "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)",
            {l.balco, db::Decimal::deTexto(l.debito), db::Decimal::deTexto(l.credito), l.data,
             static_cast<int64_t>(l.ie), opcional(l.fongrupo), opcional(l.vingrupo),
             opcional(l.vincodigo), opcional(l.ficha), opcional(l.pkemp), opcional(l.catec),
             opcional(l.funcao), opcional(l.subfuncao)});
    }
    void ficha(int64_t numero, Texto funcao, Texto subfuncao, Texto catec,
               std::optional<int64_t> modalidade) {
        con.executar(
            "INSERT INTO DESDIS (FICHA, EMPRESA, FUNCAO, SUBFUNCAO, CATEC, MODALIDADE) "
            "VALUES (?, 1, ?, ?, ?, ?)",
            {numero, opcional(funcao), opcional(subfuncao), opcional(catec), opcional(modalidade)});
    }
    void empenho(int64_t pkemp, std::optional<int64_t> numeroFicha, Texto catec, Texto catecAnt,
                 Texto cfproAnt) {
        con.executar(
            "INSERT INTO DESPES (PKEMP, EMPRESA, FICHA, CATEC, CATEC_ANT, CFPRO_ANT) "
            "VALUES (?, 1, ?, ?, ?, ?)",
            {pkemp, opcional(numeroFicha), opcional(catec), opcional(catecAnt),
             opcional(cfproAnt)});
    }
    // Allocation of a record: initial and, on top of it, an increase.
    void dotacao(Lancamento l, const char* inicial, const char* acrescimo) {
        // The posting is a copy, so the caller can reuse its own afterwards. The initial amount
        // enters both allocation columns and the increase only the updated one: 1000 and 200 give
        // 1000 and 1200.
        l.balco = "522110100";
        l.debito = inicial;
        lancar(l);
        l.balco = "522120100";
        l.debito = acrescimo;
        lancar(l);
    }
    // Commitment, liquidation and payment as the ledger posts them: the amount moves from the
    // committed account to the liquidated one and on to the paid one.
    void execucao(Lancamento l, const char* empenhado, const char* liquidado, const char* pago,
                  bool consorcio = false) {
        // Both sets of accounts feed the same three columns; the flag only chooses which set
        // receives the postings.
        const char* contas[] = {consorcio ? "853210000" : "622130100",
                                consorcio ? "853230000" : "622130300",
                                consorcio ? "853240000" : "622130400"};
        const char* valores[] = {empenhado, liquidado, pago};
        l.balco = contas[0];
        l.credito = empenhado;
        lancar(l);
        // With 80, 60 and 60 the accounts are left with balances of 20, 0 and 60, yet the row must
        // show 80, 60 and 60. A column is therefore not simply the closing balance of its own
        // account.
        for (int i = 1; i < 3; ++i) {
            // The same posting object is reused, so the opposite side is reset before each insert;
            // otherwise a posting would carry the previous amount as well.
            l.credito = "0";
            l.debito = valores[i];
            l.balco = contas[i - 1];
            lancar(l);
            l.debito = "0";
            l.credito = valores[i];
            l.balco = contas[i];
            lancar(l);
        }
    }

    // "3" applies the report's exclusions to the execution columns and "" does not. A new context
    // and table are made per call, so one test can generate both variants from the same data.
    TabelaLinhas gerar(const std::string& QUADRO = "3", int divisor = 1,
                       db::Data fim = {2024, 3, 31}) {
        ContextoImpressao ctx(con, Periodo::intervalo(2024, {2024, 1, 1}, fim, divisor));
        TabelaLinhas t("cdsQ3");
        TEnsinoQ3::GeraQuadro(ctx, t, QUADRO);
        return t;
    }

    // Declared before the connection so that it is destroyed after it: the folder holding q3.fdb
    // must outlast the open database.
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

TEST_F(Quadro3, AccountsBlocksAndBoundsSelectWhatEachColumnSums) {
    ficha(2, "12", "122", "3.1.90.11.00", 90);  // atypical
    ficha(3, "12", "360", "3.3.90.39.00", 90);  // just below the typical ones
    ficha(4, "12", "369", "3.3.90.39.00", 90);  // just above
    ficha(5, "10", "361", "3.3.90.39.00", 90);  // another function
    ficha(6, "12", "364", "3.3.90.39.00", 90);  // typical, not in the atypical list

    dotacao({}, "1000", "200");
    lancar({"522130100", "50"});  // 52213: not an updated allocation
    execucao({}, "300", "100", "40");
    lancar({"622130100", "0", "7", 1, {}, "220", "000", {}, {}, {}, {2024, 4, 1}});  // later
    // Type 34 stays out and type 35 counts, so the committed amount is 300 + 2 = 302, without this
    // 9 and without the 7 dated one day after the period.
    lancar({"622130100", "0", "9", 1, {}, "220", "000", {}, {}, {}, {2024, 2, 1}, 34});
    lancar({"622130100", "0", "2", 1, {}, "220", "000", {}, {}, {}, {2024, 2, 1}, 35});
    // These records get both allocation and execution, so a wrong bound on the function or
    // sub-function would show up as an extra row.
    for (int64_t f : {3, 4, 5}) {
        Lancamento l;
        l.ficha = f;
        dotacao(l, "10", "1");
        execucao(l, "5", "4", "3");
    }
    Lancamento atipica;
    atipica.ficha = 2;
    dotacao(atipica, "500", "0");
    Lancamento tipica;
    tipica.ficha = 6;
    // A second resource group, to show that it is carried into the row's key. With no allocation
    // posted, the row exists through its execution alone.
    tipica.fongrupo = "02";
    execucao(tipica, "20", "20", "20");

    std::vector<Linha> esperado = {
        {1, 1, "12", "361", "01", "220", "000", "3.3.90.39.00", 1000, 1200, 302, 100, 40},
        {1, 1, "12", "364", "02", "220", "000", "3.3.90.39.00", 0, 0, 20, 20, 20},
        {2, 3, "12", "122", "01", "220", "000", "3.1.90.11.00", 500, 500, 0, 0, 0},
    };
    auto t = gerar();
    EXPECT_EQ(linhas(t), esperado);
    EXPECT_EQ(t.indice(), "QUADRO;FUNCAO;SUBFUNCAO;FONGRUPO;VINGRUPO;VINCODIGO;CATEC");
}

TEST_F(Quadro3, NamesCaptionsAndEmptyTextsForWhatTheCataloguesLack) {
    con.executar("INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES ('361', 'Ensino Fundamental')");
    con.executar("INSERT INTO FONGRUPO (FONGRUPO, FONGRUPODESC) VALUES ('01', 'Tesouro')");
    con.executar(
        "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) "
        "VALUES ('220', '000', 'Ensino Fundamental - Próprios')");
    con.executar("INSERT INTO TABCATEC (CATEC, NOME) VALUES ('3.3.90.39.00', 'Serviços PJ')");
    ficha(2, "12", "782", "3.3.90.30.00", 90);
    dotacao({}, "10", "0");
    Lancamento semNomes;
    semNomes.ficha = 2;
    semNomes.fongrupo = "05";
    semNomes.vingrupo = "230";
    dotacao(semNomes, "20", "0");

    auto t = gerar();
    // Stops the test here on a wrong count, since the loop below indexes two positions.
    ASSERT_EQ(t.tamanho(), 2u);
    struct Esperado {
        const char *titulo, *funcaonome, *fongrupodesc, *vincodigonome, *nome;
    };
    // The second row expects "" and not Null: an empty optional would not compare equal to an
    // empty string.
    const Esperado esperado[] = {
        {"FUNÇÃO: 12 - EDUCAÇÃO / SUBFUNÇÕES TÍPICAS DE EDUCAÇÃO", "Ensino Fundamental", "Tesouro",
         "Ensino Fundamental - Próprios", "Serviços PJ"},
        {"FUNÇÃO: 12 - EDUCAÇÃO / SUBFUNÇÕES ATÍPICAS DE EDUCAÇÃO", "", "", "", ""},
    };
    auto ordem = t.ordem();
    for (std::size_t i = 0; i < 2; ++i) {
        const auto p = ordem[i];
        EXPECT_EQ(t.texto(p, "TITULO"), esperado[i].titulo);
        EXPECT_EQ(t.texto(p, "FUNCAONOME"), esperado[i].funcaonome);
        EXPECT_EQ(t.texto(p, "FONGRUPODESC"), esperado[i].fongrupodesc);
        EXPECT_EQ(t.texto(p, "VINCODIGONOME"), esperado[i].vincodigonome);
        EXPECT_EQ(t.texto(p, "NOME"), esperado[i].nome);
    }
}

TEST_F(Quadro3, ReportExclusionsLeaveOnlyTheExecutionColumns) {
    // Category 3.3.90.47.12..., modalities 71, 73, 74 and, as a control, 72.
    ficha(2, "12", "361", "3.3.90.47.00", 90);
    ficha(3, "12", "361", "3.3.71.70.00", 71);
    ficha(4, "12", "361", "3.3.72.70.00", 72);
    ficha(5, "12", "361", "3.3.73.70.00", 73);
    ficha(6, "12", "361", "3.3.74.41.00", 74);
    for (int64_t f = 2; f <= 6; ++f) {
        Lancamento l;
        l.ficha = f;
        if (f == 2) l.catec = "3.3.90.47.12";  // the posting's own category comes first
        dotacao(l, "100", "10");
        execucao(l, "50", "40", "30");
    }
    // The allocation stays at 100 and 110 whether or not the execution is excluded, which is why
    // an excluded category still has a row, with zeros.
    auto linha = [](const char* catec, bool executa) {
        return Linha{1,
                     1,
                     "12",
                     "361",
                     "01",
                     "220",
                     "000",
                     catec,
                     100,
                     110,
                     executa ? 50. : 0.,
                     executa ? 40. : 0.,
                     executa ? 30. : 0.};
    };
    // The rows differ only in category, so they come out in category order and not in the order of
    // the records. Only modality 72 keeps its execution.
    EXPECT_EQ(linhas(gerar("3")),
              (std::vector<Linha>{linha("3.3.71.70.00", false), linha("3.3.72.70.00", true),
                                  linha("3.3.73.70.00", false), linha("3.3.74.41.00", false),
                                  linha("3.3.90.47.12", false)}));
    EXPECT_EQ(linhas(gerar("")),
              (std::vector<Linha>{linha("3.3.71.70.00", true), linha("3.3.72.70.00", true),
                                  linha("3.3.73.70.00", true), linha("3.3.74.41.00", true),
                                  linha("3.3.90.47.12", true)}));
}

TEST_F(Quadro3, ExecutionWithoutExpenseRecordOrCategoryCountsOnlyWithoutTheExclusions) {
    // The posting names function, sub-function and category itself; no record behind it.
    Lancamento semFicha;
    // Must be cleared explicitly, or the posting would fall back on record 1. Without a record
    // there is no modality to test, even though the category is known.
    semFicha.ficha = std::nullopt;
    semFicha.funcao = "12";
    semFicha.subfuncao = "365";
    semFicha.catec = "3.3.90.30.00";
    execucao(semFicha, "80", "60", "60");
    // A record without category: the category is Null, the row's is empty.
    ficha(2, "12", "361", std::nullopt, 90);
    Lancamento semCategoria;
    semCategoria.ficha = 2;
    execucao(semCategoria, "9", "9", "9");

    // Neither posting has an allocation to keep a row alive, so once the execution is left out the
    // table is empty.
    EXPECT_TRUE(gerar("3").vazia());
    EXPECT_EQ(linhas(gerar("")),
              (std::vector<Linha>{
                  {1, 1, "12", "361", "01", "220", "000", "", 0, 0, 9, 9, 9},
                  {1, 1, "12", "365", "01", "220", "000", "3.3.90.30.00", 0, 0, 80, 60, 60}}));
}

TEST_F(Quadro3, ApplicationGroupsOfTheExecutionAreReadOnThePostingsOwnColumn) {
    // Without group or code: grouped under 000/000 in the allocations, never executed.
    Lancamento semGrupo;
    semGrupo.vingrupo = std::nullopt;
    semGrupo.vincodigo = std::nullopt;
    dotacao(semGrupo, "100", "0");
    execucao(semGrupo, "70", "70", "70");
    // The groups the execution counts, and two it does not.
    for (const char* g :
         {"110", "112", "113", "201", "299", "312", "800", "801", "900", "901", "902"}) {
        Lancamento l;
        l.vingrupo = g;
        execucao(l, "1", "1", "1");
    }
    std::vector<Linha> esperado = {
        {1, 1, "12", "361", "01", "000", "000", "3.3.90.39.00", 100, 100, 0, 0, 0}};
    // Nine of the eleven groups posted above: 110 and 902 are absent because their execution is
    // not counted and they have no allocation.
    for (const char* g : {"112", "113", "201", "299", "312", "800", "801", "900", "901"})
        esperado.push_back({1, 1, "12", "361", "01", g, "000", "3.3.90.39.00", 0, 0, 1, 1, 1});
    EXPECT_EQ(linhas(gerar()), esperado);
}

TEST_F(Quadro3, FunctionFromTheEarlierFunctionalCodeWhenPostingAndRecordHaveNone) {
    // A consortium's commitment: no record, the functional code and category of its own.
    empenho(1, std::nullopt, std::nullopt, "3.3.71.70.00", "12.361.0010.2010");
    // A commitment whose record says nothing of function and sub-function.
    ficha(2, std::nullopt, std::nullopt, "3.3.90.30.00", 90);
    empenho(2, 2, std::nullopt, std::nullopt, "12.782.0012.2012");
    // The posting's and the record's codes come before the commitment's.
    empenho(3, 1, "3.3.90.30.00", std::nullopt, "99.999.0001.2001");
    // Function 12 and sub-function 361 come from the start of "12.361.0010.2010", and the category
    // from CATEC_ANT, since the commitment's CATEC is Null.
    Lancamento consorcio;
    consorcio.ficha = std::nullopt;
    consorcio.pkemp = 1;
    execucao(consorcio, "70", "70", "30", true);
    Lancamento doRegistro;
    doRegistro.ficha = 2;
    doRegistro.pkemp = 2;
    execucao(doRegistro, "15", "10", "5");
    // Record 1 supplies 12 and 361, so the commitment's 99.999 is ignored. The category works the
    // other way: the commitment's 3.3.90.30.00 appears in the row instead of the record's
    // 3.3.90.39.00.
    Lancamento proprio;
    proprio.pkemp = 3;
    dotacao(proprio, "40", "0");

    // Generated without the exclusions, because the consortium's posting has no record and would
    // otherwise be left out.
    EXPECT_EQ(linhas(gerar("")),
              (std::vector<Linha>{
                  {1, 1, "12", "361", "01", "220", "000", "3.3.71.70.00", 0, 0, 70, 70, 30},
                  {1, 1, "12", "361", "01", "220", "000", "3.3.90.30.00", 40, 40, 0, 0, 0},
                  {2, 3, "12", "782", "01", "220", "000", "3.3.90.30.00", 0, 0, 15, 10, 5}}));
}

TEST_F(Quadro3, CodesThatAreNotNumbersAreInNoBlockAndFailNothing) {
    // Earlier functional codes that are short, empty or hold letters, and record codes with
    // letters: compared as numbers, any of them would fail the whole read.
    const char* codigos[] = {"1", "", "AB.CDE.0001", "12.3X1.0001", "12"};
    int64_t pk = 1;
    for (const char* cfpro : codigos) {
        empenho(pk, std::nullopt, "3.3.90.30.00", std::nullopt, cfpro);
        Lancamento l;
        l.ficha = std::nullopt;
        // Increments only after use, so the posting refers to the commitment just inserted and the
        // next pass gets a new key.
        l.pkemp = pk++;
        execucao(l, "3", "2", "1");
    }
    ficha(2, "1A", "361", "3.3.90.30.00", 90);
    // "36" is made of digits but lies in no block, so it gives no row either.
    ficha(3, "12", "36", "3.3.90.30.00", 90);
    for (int64_t f : {2, 3}) {
        Lancamento l;
        l.ficha = f;
        dotacao(l, "8", "0");
    }
    dotacao({}, "5", "0");  // a record of digits beside them still has its row

    // The exclusions are off on purpose: with them on, the postings without a record would vanish
    // anyway and the test would prove nothing about their codes.
    EXPECT_EQ(linhas(gerar("")), (std::vector<Linha>{{1, 1, "12", "361", "01", "220", "000",
                                                      "3.3.90.39.00", 5, 5, 0, 0, 0}}));
}

TEST_F(Quadro3, ThousandsAreDividedAndRounded) {
    dotacao({}, "1234567.89", "0.01");
    execucao({}, "2500.55", "1499.49", "0.50");
    EXPECT_EQ(linhas(gerar("3", 1000)),
              (std::vector<Linha>{{1, 1, "12", "361", "01", "220", "000", "3.3.90.39.00", 1234.57,
                                   1234.57, 2.5, 1.5, 0}}));
}

TEST_F(Quadro3, RowsOfEqualKeysKeepTheOrderTheyWereAppendedIn) {
    // A posting without group and one of group 000/000 share the keys 000/000; only the second
    // finds the application code's name. Both allocations are rows of their own, the one
    // without a name first, as the query orders them.
    con.executar(
        "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('000', '000', "
        "'Sem vínculo')");
    Lancamento semGrupo;
    semGrupo.vingrupo = semGrupo.vincodigo = std::nullopt;
    Lancamento zero;
    zero.vingrupo = zero.vincodigo = "000";
    // Inserted before the posting without a group but expected after it, so the test tells the
    // query's order from the order of insertion.
    dotacao(zero, "2", "0");
    dotacao(semGrupo, "1", "0");
    lancar({"522110100", "4", "0", 1, {}, "221", "000"});

    auto t = gerar();
    // The name and amount are included because the index keys of the first two rows are identical
    // and could not tell them apart.
    std::vector<std::string> ordem;
    for (std::size_t p : t.ordem())
        ordem.push_back(*t.texto(p, "VINGRUPO") + ":" + *t.texto(p, "VINCODIGONOME") + ":" +
                        std::to_string(static_cast<int>(*t.real(p, "INICIAL"))));
    EXPECT_EQ(ordem, (std::vector<std::string>{"000::1", "000:Sem vínculo:2", "221::4"}));
}

}  // namespace
}  // namespace ensino::quadros
