/*
 * Computes Quadro 5.1, the FUNDEF money left to apply and what was spent of it, as three tables
 * that feed one another. Table A adds the balance read from the ledger to the investment income of
 * Quadro 2 and returns the total to apply. Table B selects rows of Quadro 3, takes the deductions
 * off, shows shares of that total and returns the net committed amount. Table C is the first
 * figure less the second. `Linhas` runs the three in this order, once per print, and passes the
 * totals on as plain numbers, so the unrounded values travel and not the ones shown in the rows.
 */
#include "quadros/quadro51/quadro51.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "quadros/comum.h"
#include "quadros/linhas_lidas.h"
#include "quadros/quadro2/quadro2.h"
#include "quadros/quadro3/quadro3.h"

namespace ensino::quadros {

using framework::Campo;
using framework::ContextoImpressao;
using framework::Filtro;
using framework::LinhaTabela;
using framework::TabelaLinhas;
using framework::Valor;
namespace col = framework::col;

namespace {

using lidas::algumPrefixo;
using lidas::comeca;
using lidas::comOperacao;
using lidas::em;
using lidas::percentual;
using lidas::texto;

// ---------------------------------------------------------------------- ledger

// The function code of the posting as trimmed text: compared with a number, one code that is
// not a number would make the database fail the whole read.
constexpr framework::Coluna kFuncaoTexto =
    framework::expr::trim(framework::expr::diario("P.CDFUNCAO"));

// Accepts the exercise only if the whole text is a number that fits an int: "2024" gives 2024,
// while an empty text, " 2024" or "2024/1" falls back to the year of the period's final date.
int anoDoExercicio(const framework::Periodo& p) {
    int ano = 0;
    const std::string& t = p.vExercicio;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), ano);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return p.dataFinal.ano;
    return ano;
}

// ---------------------------------------------------------------------- conditions

// FON: resource group 02 or 05.
bool FON(const LinhaTabela& l) {
    return em(texto(l, "FONGRUPO"), {"02", "05"});
}
bool subfuncao361(const LinhaTabela& l) {
    return texto(l, "SUBFUNCAO") == "361";
}
// A prefix test, so "251" also takes in longer codes that begin with it. `magisterio` and
// `outrasAplicacoes` rest on this and cannot both hold for one row, since none of their prefixes
// begins another.
bool vinculo(const LinhaTabela& l, std::initializer_list<std::string_view> grupos) {
    return algumPrefixo(texto(l, "VINGRUPO"), grupos);
}
bool categoria(const LinhaTabela& l, std::initializer_list<std::string_view> prefixos) {
    return algumPrefixo(texto(l, "CATEC"), prefixos);
}
// PES7: the seven staff-expense prefixes.
bool PES7(const LinhaTabela& l) {
    return categoria(l, {"3.1.90.11", "3.1.90.13", "3.1.90.96", "3.1.90.92", "3.1.91.13",
                         "3.1.90.04", "3.1.90.16"});
}
// MOD: the modality (characters 5 and 6 of the category) is not 71, 73 or 74, nor 91 unless
// the category begins with 3.1.91.13.
bool MOD(const LinhaTabela& l) {
    const std::string c = texto(l, "CATEC");
    const std::string m = c.size() > 4 ? c.substr(4, 2) : std::string();
    if (em(m, {"71", "73", "74"})) return false;
    // "3.1.91.13.10" is kept and "3.1.91.92.06" is not, though both have modality 91.
    return m != "91" || comeca(c, "3.1.91.13");
}
// G1: group 1 (character 3) and an element (characters 8 and 9) other than 91.
bool G1(const LinhaTabela& l) {
    const std::string c = texto(l, "CATEC");
    const std::string elemento = c.size() > 7 ? c.substr(7, 2) : std::string();
    return c.size() > 2 && c[2] == '1' && elemento != "91";
}
// INAT22: other expenses with retired staff, whole codes.
bool INAT22(const LinhaTabela& l) {
    // Compared whole, unlike `categoria`: a longer code that begins with one of these does not
    // match. None of them begins with a prefix of the pensions or retirement deductions, so an
    // expense enters only one deduction row.
    return em(texto(l, "CATEC"),
              {"3.1.90.05.21", "3.1.90.05.22", "3.1.90.05.23", "3.1.90.05.25", "3.1.90.05.27",
               "3.1.90.91.10", "3.1.90.91.16", "3.1.90.91.30", "3.1.90.91.36", "3.1.90.91.47",
               "3.1.90.91.54", "3.1.90.91.57", "3.1.90.91.59", "3.1.90.94.13", "3.1.91.13.10",
               "3.1.91.13.12", "3.1.91.13.21", "3.1.91.13.23", "3.1.91.92.06", "3.1.91.92.10",
               "3.1.91.92.18", "3.1.91.92.22"});
}

bool magisterio(const LinhaTabela& l) {
    return vinculo(l, {"251"});
}
// Together with `magisterio` this covers the same four groups that the TOTAL row of table B takes
// for its execution.
bool outrasAplicacoes(const LinhaTabela& l) {
    return vinculo(l, {"252", "250", "253"});
}

// ---------------------------------------------------------------------- rows

constexpr const char* kTitulo = "TITULO";

std::vector<Campo> camposValor() {
    return {Campo::inteiro("ORDEM"), Campo::texto(kTitulo, 80), Campo::real("VALOR")};
}

// Stores the value as received, so any rounding is the caller's. The returned position is what the
// callers need to attach an origin to the row.
std::size_t linhaValor(TabelaLinhas& cds, int ordem, const char* titulo, double valor) {
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "ORDEM", ordem);
    cds.escrever(l, kTitulo, std::string(titulo));
    cds.escrever(l, "VALOR", valor);
    return l;
}

// The origin of a sum of Quadro 3's rows: those `p` selects, field `campoQ3`.
void anotarSomaQ3(TabelaLinhas& cds, std::size_t l, std::string_view campo, const TabelaLinhas& d3,
                  const framework::Predicado& p, std::string_view campoQ3) {
    // The origin is listed with the same predicate that made the sum; passing another one would
    // explain the figure with rows that are not in it.
    framework::anotarCalculo(
        cds, l, campo, "Soma das despesas do Quadro 3 que atendem à regra da linha, arredondada",
        [&] { return framework::termos(d3, p, campoQ3, "3", kQ3SemExclusoes); });
}

// One row of table B. `dotacao` is empty on the deduction and net rows (Null value and share).
struct Execucao {
    double empenhado = 0, liquidado = 0, pago = 0;
};
std::size_t linhaB(TabelaLinhas& cds, int ordem, const char* grupo, const char* subgrupo,
                   const char* titulo, std::optional<double> dotacao, const Execucao& e,
                   double base) {
    const std::size_t l = lidas::linhaDespesa(cds, 5, ordem, grupo, subgrupo, titulo);
    if (dotacao) {
        cds.escrever(l, "DOTACAO", framework::Arredonda(2, *dotacao));
        // The share is taken from the amount before rounding, not from the DOTACAO just stored, so
        // recomputing it from the printed value may differ slightly.
        cds.escrever(l, "DOTACAO_PER", percentual(*dotacao, base));
    }
    lidas::escreverExecucao(cds, l, {e.empenhado, e.liquidado, e.pago}, base);
    return l;
}

Execucao somar(const TabelaLinhas& d3, const framework::Predicado& p) {
    return {d3.somar("EMPENHADO", p), d3.somar("LIQUIDADO", p), d3.somar("PAGO", p)};
}

}  // namespace

std::vector<Campo> camposTabelaB() {
    return lidas::camposDespesas();
}

framework::PedidoRazao TEnsinoQ51::Saldo(const framework::Periodo& periodo) {
    // There are no grouping columns, so the answer is a single total, and `GeraQuadroA` reads only
    // its first row. The sign is debit minus credit.
    framework::Cabeca cabeca{.grupos = {},
                             .sinal = framework::Sinal::DebitoMenosCredito,
                             .apelido = "SALDO",
                             .ordenado = false};
    // All the conditions must hold together. The date limit follows the exercise and not the
    // period printed: for 2024 it takes postings up to 31 January 2024, whichever month is
    // printed.
    Filtro filtro =
        Filtro::todos({Filtro::comeca(col::BALCO, "89211"), Filtro::igual(kFuncaoTexto, "12"),
                       Filtro::ateData(col::DATAE, db::Data{anoDoExercicio(periodo), 1, 31}),
                       Filtro::ateInteiro(col::IE, 3),
                       Filtro::algumPrefixo(col::VINGRUPO, {"250", "251", "252", "253"})});
    return {std::move(cabeca), std::move(filtro)};
}

double TEnsinoQ51::GeraQuadroA(ContextoImpressao& ctx, TabelaLinhas& cds) {
    cds.prepararCampos(camposValor());
    const double divisor = ctx.periodo().vDivisor;

    // The balance carried into the exercise: 0 when nothing matches.
    const framework::PedidoRazao pedido = Saldo(ctx.periodo());
    const auto saldo = ctx.razao().somar(pedido);
    // `front()` may be read only when there is a row, hence the test. The divisor brings the
    // ledger amount to the print's unit; the Quadro 2 figure below is used as it stands, with no
    // division here.
    const double B0 = emUnidade(saldo.empty() ? std::nullopt : saldo.front().valor, divisor);
    const std::size_t lSaldo =
        linhaValor(cds, kQ51Saldo, "SALDO REMANESCENTE DE EXERCÍCIOS ANTERIORES", B0);
    // A balance without postings is annotated with the request alone, so the origin can still tell
    // what was searched for.
    if (saldo.empty())
        framework::anotarSemLancamentos(cds, lSaldo, "VALOR", pedido);
    else
        framework::anotarParcela(cds, lSaldo, "VALOR", pedido, saldo.front());

    // Income of the FUNDEF money invested: Quadro 2's financial applications of group 253.
    const TabelaLinhas& d2 = TEnsinoQ2::Linhas(ctx, ctx.TIPOQ2());
    // Used twice, for the sum and for listing its origin, so both speak of the same rows.
    auto rendimentos = [](const LinhaTabela& l) {
        return l.inteiro("QUADRO") == 1 && l.inteiro("SEQ") == kQ2AplicacoesFinanceiras &&
               vinculo(l, {"253"});
    };
    // `S` is kept unrounded: the income row rounds it only for display, while the total row and
    // the returned value start from `S` itself.
    const double S = d2.somar("ACUMULADO", rendimentos);
    const std::size_t lRendimentos =
        linhaValor(cds, kQ51Rendimentos, "RECEITA DE APLICAÇÕES FINANCEIRAS NO EXERCÍCIO",
                   framework::Arredonda(2, S));
    framework::anotarCalculo(
        cds, lRendimentos, "VALOR",
        "Soma das receitas de aplicações financeiras do grupo 253 no Quadro 2, arredondada",
        [&] { return framework::termos(d2, rendimentos, "ACUMULADO", "2", "cdsQ2"); });
    const std::size_t lTotal =
        linhaValor(cds, kQ51TotalAAplicar, "TOTAL DAS RECEITAS A APLICAR NO EXERCÍCIO",
                   framework::Arredonda(2, S + B0));
    framework::anotarCalculo(
        cds, lTotal, "VALOR",
        "Saldo mais as receitas de aplicações financeiras, estas sem arredondar; a soma "
        "arredondada a centavos",
        [&] {
            return std::vector{
                comOperacao(framework::termo(cds, lSaldo, "VALOR"), "+"),
                comOperacao(framework::termo(cds, lRendimentos, "VALOR", {}, {}, true), "+")};
        });
    cds.definirIndice("ORDEM");
    // Returns the sum before rounding. With a balance of 5.00 and income of 10.004 the total row
    // shows 15.00, but tables B and C work with 15.004.
    return S + B0;
}

double TEnsinoQ51::GeraQuadroB(ContextoImpressao& ctx, TabelaLinhas& cds, double vReceitaAAplicar) {
    cds.prepararCampos(camposTabelaB());
    const double base = vReceitaAAplicar;
    const TabelaLinhas& d3 = TEnsinoQ3::Linhas(ctx);

    // Rows 1-3: the appropriation and the execution, each under its own condition.
    struct Total {
        // The conditions are plain function pointers, so the lambdas in the tables below must not
        // capture anything.
        int ordem;
        const char* titulo;
        bool (*dotacao)(const LinhaTabela&);
        bool (*execucao)(const LinhaTabela&);
    };
    // Appropriation and execution are chosen by different fields. For TOTAL, a row of VINGRUPO 252
    // with FONGRUPO 01 counts in the execution but not in the appropriation. MAGISTÉRIO and OUTRAS
    // also need not add up to TOTAL: an appropriation of modality 71 enters TOTAL and, failing
    // `MOD`, neither of the other two.
    const Total totais[] = {
        {kQ51Total, "TOTAL", [](const LinhaTabela& l) { return FON(l) && subfuncao361(l); },
         [](const LinhaTabela& l) {
             return vinculo(l, {"251", "252", "250", "253"});
         }},
        {kQ51Magisterio, "MAGISTÉRIO",
         [](const LinhaTabela& l) { return FON(l) && subfuncao361(l) && PES7(l) && MOD(l); },
         [](const LinhaTabela& l) {
             return FON(l) && subfuncao361(l) && magisterio(l) && G1(l) && MOD(l);
         }},
        {kQ51Outras, "OUTRAS",
         [](const LinhaTabela& l) { return FON(l) && subfuncao361(l) && !PES7(l) && MOD(l); },
         outrasAplicacoes},
    };
    constexpr const char* kAplicacao = "APLICAÇÃO NO EXERCÍCIO";
    for (const auto& t : totais) {
        const std::size_t l =
            linhaB(cds, t.ordem, kAplicacao, "", t.titulo, d3.somar("ATUALIZADO", t.dotacao),
                   somar(d3, t.execucao), base);
        anotarSomaQ3(cds, l, "DOTACAO", d3, t.dotacao, "ATUALIZADO");
        lidas::anotarPercentual(cds, l, "DOTACAO", base);
        // Each execution column is explained by the Quadro 3 field of the same name, so the names
        // in `kExecucao` must exist in both tables.
        for (const char* c : lidas::kExecucao) anotarSomaQ3(cds, l, c, d3, t.execucao, c);
    }

    // Deductions: committed, liquidated and paid of each row's condition.
    struct Deducao {
        int ordem;
        const char* subgrupo;
        const char* titulo;
        bool (*condicao)(const LinhaTabela&);
    };
    constexpr const char* kAposent = "(-) Desp.c/ Aposent. (3.1.90.01.00)";
    constexpr const char* kPensoes = "(-) Desp.c/ Pensões (3.1.90.03.00)";
    constexpr const char* kInativos = "(-) Outras Despesas com Inativos";
    // No expense meets two of these conditions: the groups of MAGISTÉRIO and OUTRAS are disjoint,
    // and within each the category codes do not overlap. The net rows rely on this, since they
    // subtract every row and would otherwise take an amount off twice. ORDEM repeats on purpose in
    // the loops below, so it does not identify a deduction row by itself.
    const Deducao deducoes[] = {
        {10, "MAGISTÉRIO", kAposent,
         [](const LinhaTabela& l) {
             return FON(l) && magisterio(l) && categoria(l, {"3.1.90.01", "3.1.90.92.31"});
         }},
        {11, "MAGISTÉRIO", kPensoes,
         [](const LinhaTabela& l) {
             return FON(l) && magisterio(l) && categoria(l, {"3.1.90.03"});
         }},
        {11, "MAGISTÉRIO", kInativos,
         [](const LinhaTabela& l) { return FON(l) && magisterio(l) && INAT22(l); }},
        {20, "OUTRAS", kAposent,
         [](const LinhaTabela& l) {
             return FON(l) && outrasAplicacoes(l) && categoria(l, {"3.1.90.01"});
         }},
        // No resource-group condition on this one.
        {21, "OUTRAS", kPensoes,
         [](const LinhaTabela& l) { return outrasAplicacoes(l) && categoria(l, {"3.1.90.03"}); }},
        {21, "OUTRAS", kInativos,
         [](const LinhaTabela& l) { return FON(l) && outrasAplicacoes(l) && INAT22(l); }},
    };
    for (const auto& d : deducoes) {
        // Deductions are stored with the sign of their sum, not negated; the minus is applied only
        // when the net rows are made.
        const std::size_t l = linhaB(cds, d.ordem, "DEDUÇÕES", d.subgrupo, d.titulo, std::nullopt,
                                     somar(d3, d.condicao), base);
        for (const char* c : lidas::kExecucao) anotarSomaQ3(cds, l, c, d3, d.condicao, c);
    }

    // Net rows over the rows stored so far: the minuend minus every row of the subtrahends'
    // numbers (both rows that share ORDEM 11, both that share 21).
    struct Liquido {
        int ordem;
        const char* titulo;
        int minuendo;
        std::initializer_list<int> subtraendos;
    };
    const Liquido liquidos[] = {
        {kQ51LiquidoTotal, "TOTAL", kQ51Total, {10, 11, 20, 21}},
        {kQ51LiquidoMagisterio, "MAGISTÉRIO", kQ51Magisterio, {10, 11}},
        {kQ51LiquidoOutras, "OUTRAS", kQ51Outras, {20, 21}},
    };
    // Fixed before the first net row is appended, so the loop sees just the three application rows
    // and the six deductions. Reading the size inside the loop would bring net rows already
    // written into the search.
    const std::size_t armazenadas = cds.tamanho();
    double vAplicacaoLiquida = 0;
    for (const auto& n : liquidos) {
        Execucao e;
        // Rows are remembered by position, because the table grows before the origins are written.
        std::vector<std::pair<std::size_t, const char*>> termos;  // the rows taken, with their sign
        for (std::size_t l = 0; l < armazenadas; ++l) {
            // Read without a test for Null, so each row above must have its ORDEM written.
            const int ordem = *cds.inteiro(l, "ORDEM");
            const bool subtrai =
                std::find(n.subtraendos.begin(), n.subtraendos.end(), ordem) != n.subtraendos.end();
            if (ordem != n.minuendo && !subtrai) continue;
            // The net value is built from the stored amounts, with Null as zero. If MAGISTÉRIO has
            // 100.00 committed and its deductions are 5.00, 3.00 and 2.00, the net is 90.00, which
            // agrees with the printed rows.
            const double sinal = subtrai ? -1.0 : 1.0;
            e.empenhado += sinal * cds.realOuZero(l, "EMPENHADO");
            e.liquidado += sinal * cds.realOuZero(l, "LIQUIDADO");
            e.pago += sinal * cds.realOuZero(l, "PAGO");
            termos.emplace_back(l, subtrai ? "-" : "+");
        }
        const std::size_t l =
            linhaB(cds, n.ordem, "DESPESAS LÍQUIDAS", "", n.titulo, std::nullopt, e, base);
        for (const char* c : lidas::kExecucao)
            framework::anotarCalculo(
                cds, l, c, "A linha de aplicação menos as suas deduções, dos valores arredondados",
                [&] {
                    std::vector<framework::Termo> t;
                    for (auto [pos, operacao] : termos)
                        t.push_back(comOperacao(framework::termo(cds, pos, c), operacao));
                    return t;
                });
        // Only the committed amount of the TOTAL net row leaves this table; liquidated and paid do
        // not affect the pending balance.
        if (n.ordem == kQ51LiquidoTotal) vAplicacaoLiquida = e.empenhado;
    }
    return vAplicacaoLiquida;
}

void TEnsinoQ51::GeraQuadroC(ContextoImpressao&, TabelaLinhas& cds, double vReceitaAAplicar,
                             double vAplicacaoLiquida) {
    cds.prepararCampos(camposValor());
    // With 15.004 to apply and 10.00 net committed the row shows 5.00. The result is negative when
    // more was committed than there was to apply. This must stay the first row, since `Linhas`
    // annotates position 0.
    linhaValor(cds, 1, "SALDO PENDENTE DE APLICAÇÃO",
               framework::Arredonda(2, vReceitaAAplicar - vAplicacaoLiquida));
}

const TEnsinoQ51::Resultado& TEnsinoQ51::Linhas(ContextoImpressao& ctx) {
    // The result is kept in the print's context under this key, so later calls for the same print
    // get the same tables without reading the ledger again.
    return ctx.memorizarResultado<Resultado>("TEnsinoQ51", [](ContextoImpressao& c) {
        Resultado r;
        // Linked before any row is written, because the methods below annotate origins while they
        // fill the tables.
        for (TabelaLinhas* t : {&r.A, &r.B, &r.C}) t->ligarOrigens(c.registraOrigens());
        r.vReceitaAAplicar = GeraQuadroA(c, r.A);
        r.vAplicacaoLiquida = GeraQuadroB(c, r.B, r.vReceitaAAplicar);
        GeraQuadroC(c, r.C, r.vReceitaAAplicar, r.vAplicacaoLiquida);
        // The pending balance: the total to apply (its parts unrounded) less the net committed.
        framework::anotarCalculo(
            r.C, 0, "VALOR",
            "Total das receitas a aplicar (saldo mais receitas de aplicações sem arredondar) "
            "menos o empenhado líquido total; arredondado a centavos",
            [&] {
                std::vector<framework::Termo> t;
                if (const auto a = r.A.localizar({{"ORDEM", kQ51TotalAAplicar}}))
                    t.push_back(comOperacao(
                        framework::termo(r.A, *a, "VALOR", "5.1", "cdsQ51A", true), "+"));
                if (const auto b = r.B.localizar({{"ORDEM", kQ51LiquidoTotal}}))
                    t.push_back(
                        comOperacao(framework::termo(r.B, *b, "EMPENHADO", "5.1", "cdsQ51B"), "-"));
                return t;
            });
        return r;
    });
}

framework::CalculoQuadro definicaoQuadro51() {
    framework::CalculoQuadro d;
    d.numero = "5.1";
    d.titulo = "QUADRO 5.1 - DESPESAS COM RECURSOS DO FUNDEF";
    d.sigla = "QUADRO 5.1_ENSINO";
    d.anexo = "Anexo V.1";
    d.gerar = [](ContextoImpressao& ctx) {
        const TEnsinoQ51::Resultado& r = TEnsinoQ51::Linhas(ctx);
        // The tables are copied into the vector, so the memorised result stays intact for whoever
        // asks for it next.
        return std::vector<TabelaLinhas>{r.A, r.B, r.C};
    };
    return d;
}

}  // namespace ensino::quadros
