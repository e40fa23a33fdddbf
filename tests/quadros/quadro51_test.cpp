#include "quadros/quadro51/quadro51.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/erros.h"
#include "demo/esquema.h"
#include "framework/calculo/contexto.h"
#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/modulo_demo.h"

namespace ensino::quadros {
namespace {

using framework::ContextoImpressao;
using framework::Periodo;
using framework::TabelaLinhas;

using Real = std::optional<double>;

// A table A or C row.
struct LinhaValor {
    int ordem = 0;
    std::string titulo;
    double valor = 0;
    bool operator==(const LinhaValor&) const = default;
};
void PrintTo(const LinhaValor& l, std::ostream* os) {
    *os << "{" << l.ordem << " \"" << l.titulo << "\" " << l.valor << "}";
}
std::vector<LinhaValor> linhasValor(const TabelaLinhas& t) {
    std::vector<LinhaValor> r;
    for (std::size_t p : t.ordem())
        r.push_back({*t.inteiro(p, "ORDEM"), *t.texto(p, "TITULO"), *t.real(p, "VALOR")});
    return r;
}

// Tables A and C with their captions and the given values.
std::vector<LinhaValor> tabelaA(double saldo, double rendimentos, double total) {
    return {{1, "SALDO REMANESCENTE DE EXERCÍCIOS ANTERIORES", saldo},
            {2, "RECEITA DE APLICAÇÕES FINANCEIRAS NO EXERCÍCIO", rendimentos},
            {3, "TOTAL DAS RECEITAS A APLICAR NO EXERCÍCIO", total}};
}
std::vector<LinhaValor> tabelaC(double pendente) {
    return {{1, "SALDO PENDENTE DE APLICAÇÃO", pendente}};
}

// A table B row: its keys and captions, then each value beside its percentage.
struct LinhaB {
    int ordem = 0;
    std::string grupo, subgrupo, titulo;
    Real dotacao, dotacaoPer, empenhado, empenhadoPer, liquidado, liquidadoPer, pago, pagoPer;
    bool operator==(const LinhaB&) const = default;
};
void PrintTo(const LinhaB& l, std::ostream* os) {
    auto v = [&](const Real& r) { *os << " " << (r ? std::to_string(*r) : std::string("null")); };
    *os << "{" << l.ordem << " " << l.grupo << "/" << l.subgrupo << "/" << l.titulo;
    for (const Real* r : {&l.dotacao, &l.dotacaoPer, &l.empenhado, &l.empenhadoPer, &l.liquidado,
                          &l.liquidadoPer, &l.pago, &l.pagoPer})
        v(*r);
    *os << "}";
}
std::vector<LinhaB> linhasB(const TabelaLinhas& t) {
    std::vector<LinhaB> r;
    for (std::size_t p : t.ordem()) {
        EXPECT_EQ(t.inteiro(p, "QUADRO"), 5);
        r.push_back({*t.inteiro(p, "ORDEM"), *t.texto(p, "GRUPO"), *t.texto(p, "SUBGRUPO"),
                     *t.texto(p, "TITULO"), t.real(p, "DOTACAO"), t.real(p, "DOTACAO_PER"),
                     t.real(p, "EMPENHADO"), t.real(p, "EMPENHADO_PER"), t.real(p, "LIQUIDADO"),
                     t.real(p, "LIQUIDADO_PER"), t.real(p, "PAGO"), t.real(p, "PAGO_PER")});
    }
    return r;
}

constexpr const char* kAplicacao = "APLICAÇÃO NO EXERCÍCIO";
constexpr const char* kDeducoes = "DEDUÇÕES";
constexpr const char* kLiquidas = "DESPESAS LÍQUIDAS";
constexpr const char* kAposent = "(-) Desp.c/ Aposent. (3.1.90.01.00)";
constexpr const char* kPensoes = "(-) Desp.c/ Pensões (3.1.90.03.00)";
constexpr const char* kInativos = "(-) Outras Despesas com Inativos";

// Table B's twelve rows in print order, each with its execution (committed, liquidated, paid)
// and, for rows 1-3, its appropriation; percentages given as the row's own.
struct Valores {
    Real dotacao, dotacaoPer;
    double e = 0, l = 0, p = 0;
    Real ePer, lPer, pPer;
};
std::vector<LinhaB> tabelaB(const std::vector<Valores>& v) {
    struct Chave {
        int ordem;
        const char *grupo, *subgrupo, *titulo;
    };
    const Chave chaves[] = {{1, kAplicacao, "", "TOTAL"},
                            {2, kAplicacao, "", "MAGISTÉRIO"},
                            {3, kAplicacao, "", "OUTRAS"},
                            {10, kDeducoes, "MAGISTÉRIO", kAposent},
                            {11, kDeducoes, "MAGISTÉRIO", kPensoes},
                            {11, kDeducoes, "MAGISTÉRIO", kInativos},
                            {20, kDeducoes, "OUTRAS", kAposent},
                            {21, kDeducoes, "OUTRAS", kPensoes},
                            {21, kDeducoes, "OUTRAS", kInativos},
                            {30, kLiquidas, "", "TOTAL"},
                            {31, kLiquidas, "", "MAGISTÉRIO"},
                            {32, kLiquidas, "", "OUTRAS"}};
    std::vector<LinhaB> r;
    for (std::size_t i = 0; i < 12; ++i) {
        const auto& c = chaves[i];
        const auto& x = v.at(i);
        r.push_back({c.ordem, c.grupo, c.subgrupo, c.titulo, x.dotacao, x.dotacaoPer, x.e, x.ePer,
                     x.l, x.lPer, x.p, x.pPer});
    }
    return r;
}

// The ledger columns the Quadro reads, through Quadros 2 and 3 and its own balance sum.
struct Lancamento {
    std::string balco = {};
    std::string debito = "0", credito = "0";
    std::optional<std::string> fongrupo = "02", vingrupo = "251", vincodigo = "000";
    std::optional<std::string> codre = std::nullopt, catec = std::nullopt;
    std::optional<std::string> funcao = "12", subfuncao = "361";
    db::Data data{2024, 2, 10};
    int ie = 20;
};

db::Parametro opcional(const std::optional<std::string>& t) {
    return t ? db::Parametro(*t) : db::Parametro(db::Nulo{});
}

class Quadro51 : public ::testing::Test {
  protected:
    void SetUp() override {
        arquivo = pasta / "q51.fdb";
        con = teste::criarBanco(arquivo);
        demo::criarEsquema(con);
    }

    void lancar(const Lancamento& l) {
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, "
            "VINGRUPO, VINCODIGO, CDCATEC, CDFUNCAO, CDSUBFUNCAO) "
            "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
            {l.balco, opcional(l.codre), db::Decimal::deTexto(l.debito),
             db::Decimal::deTexto(l.credito), l.data, static_cast<int64_t>(l.ie),
             opcional(l.fongrupo), opcional(l.vingrupo), opcional(l.vincodigo), opcional(l.catec),
             opcional(l.funcao), opcional(l.subfuncao)});
    }
    // The balance carried in: a debit on the control account, by default of the teaching staff
    // on 1 January, posting type 1.
    void saldo(const char* valor, const char* vingrupo = "251", db::Data data = {2024, 1, 1},
               int ie = 1, std::optional<std::string> funcao = "12",
               const char* balco = "892110000") {
        Lancamento l;
        l.balco = balco;
        l.debito = valor;
        l.fongrupo = "92";
        l.vingrupo = vingrupo;
        l.data = data;
        l.ie = ie;
        l.funcao = std::move(funcao);
        lancar(l);
    }
    // Income of the money invested: collected on a financial-application revenue code.
    void rendimento(const char* credito, const char* debito = "0", const char* vingrupo = "253",
                    const char* vincodigo = "000") {
        Lancamento l;
        l.balco = "621200000";
        l.codre = "13210011";
        l.credito = credito;
        l.debito = debito;
        l.vingrupo = vingrupo;
        l.vincodigo = vincodigo;
        l.funcao = l.subfuncao = std::nullopt;
        lancar(l);
    }
    // Updated appropriation of a category.
    void dotacao(const char* catec, const char* valor, Lancamento l = {}) {
        l.balco = "522120100";
        l.catec = catec;
        l.debito = valor;
        lancar(l);
    }
    // Commitment, liquidation and payment: credits on the committed account (what is not yet
    // liquidated), on the liquidated one (not yet paid) and on the paid one.
    void despesa(const char* catec, double empenhado, double liquidado, double pago,
                 Lancamento l = {}) {
        l.catec = catec;
        const std::pair<const char*, double> partes[] = {{"622130100", empenhado - liquidado},
                                                         {"622130300", liquidado - pago},
                                                         {"622130400", pago}};
        for (const auto& [conta, valor] : partes) {
            if (valor == 0) continue;
            l.balco = conta;
            l.credito = std::to_string(valor);
            lancar(l);
        }
    }
    void despesa(const char* catec, double valor, Lancamento l = {}) {
        despesa(catec, valor, valor, valor, std::move(l));
    }

    Periodo periodo(int divisor = 1) {
        return Periodo::intervalo(2024, {2024, 1, 1}, {2024, 3, 31}, divisor);
    }

    teste::PastaTemporaria pasta;
    std::filesystem::path arquivo;
    db::Conexao con;
};

TEST_F(Quadro51, SemSaldoNemMovimentoDaLinhasFixasComZerosEPercentuaisNulos) {
    ContextoImpressao ctx(con, periodo());
    const auto& r = TEnsinoQ51::Linhas(ctx);
    EXPECT_EQ(linhasValor(r.A), tabelaA(0, 0, 0));
    EXPECT_EQ(r.A.indice(), "ORDEM");
    std::vector<Valores> zeros(12);
    for (int i = 0; i < 3; ++i) zeros[i].dotacao = 0.0;
    EXPECT_EQ(linhasB(r.B), tabelaB(zeros));
    EXPECT_EQ(linhasValor(r.C), tabelaC(0));
}

TEST_F(Quadro51, SaldoComRendimentosEAplicacaoParcial) {
    // The balance: what the control accounts hold on 31 January, of function 12 and groups
    // 250-253, posting types up to 3.
    saldo("999900");
    saldo("100", "250", {2024, 1, 31}, 3);
    saldo("777", "251", {2024, 2, 1});  // after 31 January
    saldo("55", "251", {2024, 1, 1}, 4);
    saldo("66", "254");
    saldo("88", "251", {2024, 1, 1}, 1, "XX");  // not a number: left out, and no failure
    saldo("44", "251", {2024, 1, 1}, 1, std::nullopt);
    saldo("33", "251", {2024, 1, 1}, 1, "12", "892120000");
    // Income of the FUNDEF money (group 253); that of group 252 is not FUNDEF income.
    rendimento("20000");
    rendimento("5000", "0", "252");

    dotacao("3.1.90.11.00", "700000");
    dotacao("3.3.90.39.00", "300000", {.vingrupo = "252"});
    despesa("3.1.90.11.00", 500000, 400000, 300000);
    despesa("3.3.90.39.00", 100000, 100000, 80000, {.vingrupo = "252"});
    despesa("3.1.90.01.00", 30000);  // retired teaching staff: in rows 1, 2 and 10

    ContextoImpressao ctx(con, periodo());
    const auto& r = TEnsinoQ51::Linhas(ctx);
    EXPECT_EQ(linhasValor(r.A), tabelaA(1000000, 20000, 1020000));
    EXPECT_EQ(r.vReceitaAAplicar, 1020000);
    EXPECT_EQ(r.vAplicacaoLiquida, 600000);
    // Shares of 1 020 000.00.
    const std::vector<Valores> v = {
        {1000000.0, 98.04, 630000, 530000, 410000, 61.76, 51.96, 40.2},
        {700000.0, 68.63, 530000, 430000, 330000, 51.96, 42.16, 32.35},
        {300000.0, 29.41, 100000, 100000, 80000, 9.8, 9.8, 7.84},
        {{}, {}, 30000, 30000, 30000, 2.94, 2.94, 2.94},
        {{}, {}, 0, 0, 0, 0.0, 0.0, 0.0},
        {{}, {}, 0, 0, 0, 0.0, 0.0, 0.0},
        {{}, {}, 0, 0, 0, 0.0, 0.0, 0.0},
        {{}, {}, 0, 0, 0, 0.0, 0.0, 0.0},
        {{}, {}, 0, 0, 0, 0.0, 0.0, 0.0},
        {{}, {}, 600000, 500000, 380000, 58.82, 49.02, 37.25},
        {{}, {}, 500000, 400000, 300000, 49.02, 39.22, 29.41},
        {{}, {}, 100000, 100000, 80000, 9.8, 9.8, 7.84},
    };
    EXPECT_EQ(linhasB(r.B), tabelaB(v));
    EXPECT_EQ(linhasValor(r.C), tabelaC(420000));
}

TEST_F(Quadro51, CondicoesDasLinhasDeTotal) {
    // Appropriations (powers of two tell which ones each row took): row 1 takes resource groups
    // 02/05 of sub-function 361; row 2 the staff prefixes of an allowed modality; row 3 the rest.
    dotacao("3.1.90.11.00", "1");
    dotacao("3.3.71.39.00", "2");  // modality 71: not in row 3
    dotacao("3.3.91.39.00", "4");  // modality 91: not in row 3
    dotacao("3.1.91.13.01", "8");  // staff, modality 91 allowed for 3.1.91.13
    dotacao("3.3.90.39.00", "16", {.vingrupo = "252"});
    dotacao("3.3.90.39.00", "32", {.fongrupo = "01"});
    dotacao("3.3.90.39.00", "64", {.subfuncao = "365"});
    dotacao("3.3.90.39.00", "128", {.fongrupo = std::nullopt});
    // Execution: row 1 takes every group 250-253; row 2 groups 02/05, 361, 251, group 1 of the
    // category with an element other than 91 and an allowed modality; row 3 groups 250, 252, 253.
    despesa("3.1.90.11.00", 1);
    despesa("3.1.90.91.00", 2);  // element 91
    despesa("3.3.90.39.00", 4);  // group 3
    despesa("3.1.74.11.00", 8);  // modality 74
    despesa("3.1.91.13.01", 16);
    despesa("3.1.91.11.00", 32);  // modality 91 outside 3.1.91.13
    despesa("3.1.90.11.00", 64, {.vingrupo = "252"});
    despesa("3.1.90.11.00", 128, {.subfuncao = "365"});
    despesa("3.1.90.11.00", 256, {.fongrupo = "01", .vingrupo = "250"});
    despesa("3.1.90.11.00", 512, {.vingrupo = "260"});  // FUNDEB: nowhere

    ContextoImpressao ctx(con, periodo());
    const auto b = linhasB(TEnsinoQ51::Linhas(ctx).B);
    ASSERT_EQ(b.size(), 12u);
    struct Esperado {
        double dotacao, empenhado;
    };
    const Esperado esperado[] = {{1 + 2 + 4 + 8 + 16, 511}, {1 + 8, 1 + 16}, {16, 64 + 256}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i].dotacao, esperado[i].dotacao) << b[i].titulo;
        EXPECT_EQ(b[i].empenhado, esperado[i].empenhado) << b[i].titulo;
    }
}

TEST_F(Quadro51, DeducoesComOrdemRepetidaSaoTodasSubtraidas) {
    despesa("3.1.90.01.00", 1);
    despesa("3.1.90.92.31", 2);
    despesa("3.1.90.03.00", 4);
    despesa("3.1.90.05.21", 8);
    despesa("3.1.90.01.00", 16, {.vingrupo = "252"});
    // A pension of group 250 counts in row 21 whatever its resource group.
    despesa("3.1.90.03.00", 32, {.fongrupo = "01", .vingrupo = "250"});
    despesa("3.1.91.13.10", 64, {.vingrupo = "253"});
    // Near misses: a code outside the list of other retired-staff expenses; retirement and
    // pension of teaching staff, retirement of the others, outside resource groups 02 and 05.
    despesa("3.1.90.05.24", 128);
    despesa("3.1.90.01.00", 256, {.fongrupo = "01", .vingrupo = "252"});
    despesa("3.1.90.03.00", 512, {.fongrupo = "01"});
    despesa("3.1.90.01.00", 1024, {.fongrupo = "07"});

    ContextoImpressao ctx(con, periodo());
    const auto b = linhasB(TEnsinoQ51::Linhas(ctx).B);
    ASSERT_EQ(b.size(), 12u);
    const double total = 2047, magisterio = 1 + 2 + 4 + 8 + 128, outras = 16 + 32 + 64 + 256;
    const double esperado[] = {total, magisterio,  outras,          3,           4, 8, 16, 32,
                               64,    total - 127, magisterio - 15, outras - 112};
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i].empenhado, esperado[i]);
        EXPECT_EQ(b[i].liquidado, esperado[i]);
        EXPECT_EQ(b[i].pago, esperado[i]);
        EXPECT_EQ(b[i].empenhadoPer, std::nullopt);  // nothing to apply
    }
}

TEST_F(Quadro51, TotalAAplicarNuloAMenosDeRuidoNaoDaPercentuais) {
    // 0.30 of balance against income of -0.10 and -0.20: a total of about -5.6e-17.
    saldo("0.30");
    rendimento("0", "0.10", "253", "000");
    rendimento("0", "0.20", "253", "001");
    despesa("3.1.90.11.00", 100);
    ContextoImpressao ctx(con, periodo());
    const auto& r = TEnsinoQ51::Linhas(ctx);
    ASSERT_NE(r.vReceitaAAplicar, 0.0);
    ASSERT_LT(std::abs(r.vReceitaAAplicar), 0.005);
    EXPECT_EQ(linhasValor(r.A), tabelaA(0.3, -0.3, 0));
    const auto b = linhasB(r.B);
    EXPECT_EQ(b[0].empenhado, 100);
    for (const auto& l : b)
        for (const Real* p : {&l.dotacaoPer, &l.empenhadoPer, &l.liquidadoPer, &l.pagoPer})
            EXPECT_EQ(*p, std::nullopt) << l.titulo;
    EXPECT_EQ(linhasValor(r.C), tabelaC(-100));

    // The same rule for any base handed over: below half a cent is zero.
    struct Caso {
        double base;
        Real percentual;
    };
    for (const Caso& c : {Caso{0.0049, std::nullopt}, Caso{-0.0049, std::nullopt},
                          Caso{0.005, 2000000.0}, Caso{200, 50.0}}) {
        TabelaLinhas t("cdsQ51B");
        TEnsinoQ51::GeraQuadroB(ctx, t, c.base);
        EXPECT_EQ(t.real(0, "EMPENHADO_PER"), c.percentual) << c.base;
    }
}

TEST_F(Quadro51, UnidadeMil) {
    saldo("1234567.89");
    rendimento("20000");
    despesa("3.1.90.11.00", 600000);
    ContextoImpressao ctx(con, periodo(1000));
    const auto& r = TEnsinoQ51::Linhas(ctx);
    EXPECT_EQ(linhasValor(r.A), tabelaA(1234.57, 20, 1254.57));
    const auto b = linhasB(r.B);
    EXPECT_EQ(b[9].empenhado, 600.0);
    EXPECT_EQ(b[9].empenhadoPer, 47.83);  // 600 / 1254.57
    EXPECT_EQ(linhasValor(r.C), tabelaC(654.57));
}

// The report module: a ledger not posted up to the end month is refused with the ledger
// message before the wait window opens; nothing is computed or printed.
TEST_F(Quadro51, DiarioNaoLancadoRecusaComAMensagemAntesDaEspera) {
    con.executar("INSERT INTO CADCLI (CLNT1, MEXER, EMPRESA) VALUES ('Município', '2024', 1)");
    despesa("3.1.90.11.00", 10, {.data = {2024, 2, 28}});
    {
        framework::InteracaoTexto interacao;
        framework::DadosCliente cliente;
        cliente.MEXER = "2024";
        db::ParametrosConexao p;
        p.banco = arquivo.string();
        teste::DestinoGuardado destino;
        framework::ModuloRelatorio m(teste::impressaoDoCatalogo("5.1"), p, cliente,
                                     {interacao, destino});
        try {
            m.imprime(framework::Periodo::trimestre(2024, 1), 1);
            FAIL() << "deveria recusar";
        } catch (const base::ErroUsuario& e) {
            EXPECT_STREQ(e.what(),
                         "O diário só foi lançado até a data de 28/02/2024. Modifique a data "
                         "final até 28/02/2024");
        }
        EXPECT_EQ(destino.esperas, 0);
        EXPECT_TRUE(destino.documentos.empty());
        EXPECT_EQ(m.quadro(), nullptr);
    }

    // ensino-cli says the same and exits 1 (an embedded database opens in one process at a time).
    con.fechar();
    auto s = teste::executarCli({"quadro", "5.1", "--banco", arquivo.string(), "--trimestre", "1"});
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err,
              "O diário só foi lançado até a data de 28/02/2024. Modifique a data final até "
              "28/02/2024\n");
}

}  // namespace
}  // namespace ensino::quadros
