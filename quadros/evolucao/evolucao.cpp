/*
 * Follows the indicators of one exercise month by month, projects them to the end of the year and
 * writes the outcome as JSON or as a spreadsheet sheet. calcularEvolucao turns the month ends into
 * periods, has the Quadros calculated for all of them in one call, and takes indicators,
 * projections and deferral from the results. The two output functions only read the Evolucao it
 * fills. They pair the m-th month of each indicator with the m-th date in `fins`, so both lists
 * must keep the same length and order. Sums and differences of money are made in whole cents and
 * stored as doubles.
 */
#include "quadros/evolucao/evolucao.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/erros.h"
#include "framework/calculo/arredonda.h"
#include "framework/calculo/calculo_quadro.h"
#include "quadros/catalogo.h"
#include "report/formato.h"

namespace ensino::quadros {

namespace {

double reais(int64_t centavos) {
    return static_cast<double>(centavos) / 100;
}

// Cents spread over `meses` (fractions allowed), rounded up to the cent: what is applied each
// month then reaches the whole.
int64_t porMes(int64_t total, double meses) {
    // Nothing left to apply needs no monthly amount, whatever the months left.
    if (total <= 0) return 0;
    if (meses <= 1) return total;  // December: everything at once
    // 1000 cents over 3 months give 334 each, and 3 x 334 covers the 1000. The small subtraction
    // keeps floating-point noise just above a whole quotient from adding a cent.
    return static_cast<int64_t>(std::ceil(static_cast<double>(total) / meses - 1e-9));
}

// Common end of both projections. `valor` and `base` are the year-end figures in cents, `aplicado`
// what is applied so far. The shortfall `falta` is judged on the year-end value, `aAplicar` on the
// amount already applied, so the two can differ.
Projecao projetar(int64_t aplicado, int64_t valor, int64_t base, double decorridos,
                  int percentual) {
    Projecao p;
    p.valor = reais(valor);
    p.base = reais(base);
    // A zero base leaves the percentage absent instead of dividing by zero.
    if (base != 0) p.percentual = framework::Arredonda(2, p.valor / p.base * 100);
    const Veredito v = avaliarMinimo(valor, base, percentual);
    p.minimo = reais(v.minimo);
    p.atingido = v.atingido;
    p.falta = reais(v.falta);
    // With a minimum of 2500 and 2000 applied, 500 remain; once the minimum is passed the result
    // is 0, not negative.
    const int64_t aAplicar = std::max<int64_t>(0, v.minimo - aplicado);
    p.aAplicar = reais(aAplicar);
    // On 31 December this is 0, and porMes then returns the whole remainder.
    p.mesesRestantes = std::max(0.0, 12 - decorridos);
    p.porMes = reais(porMes(aAplicar, p.mesesRestantes));
    return p;
}

// Cumulative cents carried from `decorridos` months to twelve.
int64_t aoFimDoAno(int64_t acumulado, double decorridos) {
    // Without elapsed time there is no pace to extend, and the division below would be by zero.
    if (decorridos <= 0) return acumulado;
    // Straight-line growth: 600000 cents after 6 months become 1200000; after 12 months the amount
    // is unchanged.
    return std::llround(static_cast<double>(acumulado) * 12 / decorridos);
}

// The Quadros of the package's indicators, and Quadro 3 for FUNDEB money of earlier exercises.
const char* const kQuadrosDosIndicadores[] = {"1", "3", "5", "6", "7"};

// Null when Quadro 3 was not calculated. The pointer leads into `qs` and is valid only as long as
// that vector is.
const framework::QuadroCalculado* quadro3(const std::vector<framework::QuadroCalculado>& qs) {
    for (const auto& q : qs)
        if (q.numero == "3") return &q;
    return nullptr;
}

}  // namespace

// A row counts only when both its source group and its link group are in the lists. Each amount is
// turned into cents before it is added, so the sum gathers no floating-point error.
double fundebDeAnterioresAplicado(const framework::TabelaLinhas& t) {
    static const std::vector<std::string> kFontes = {"92", "95"};
    static const std::vector<std::string> kFundeb = {"260", "261", "262", "263",
                                                     "271", "272", "273", "274"};
    // A Null group matches no list, which leaves its row out.
    auto em = [](const std::optional<std::string>& v, const std::vector<std::string>& lista) {
        return v && std::find(lista.begin(), lista.end(), *v) != lista.end();
    };
    int64_t total = 0;
    for (std::size_t l : t.ordem())
        if (em(t.texto(l, "FONGRUPO"), kFontes) && em(t.texto(l, "VINGRUPO"), kFundeb))
            total += centavos(t.realOuZero(l, "LIQUIDADO"));
    return reais(total);
}

// Going through sys_days counts real calendar days, leap years included: 31 March to 30 April is
// 30. A target date already past gives 0.
int diasEntre(const db::Data& de, const db::Data& ate) {
    using namespace std::chrono;
    auto dia = [](const db::Data& d) {
        return sys_days(year_month_day(year(d.ano), month(static_cast<unsigned>(d.mes)),
                                       day(static_cast<unsigned>(d.dia))));
    };
    return std::max(0, static_cast<int>((dia(ate) - dia(de)).count()));
}

// Value and base grow by the same factor, so the percentage stays that of today except for
// rounding to the cent. The unscaled `valor` goes first, because what remains to be applied starts
// from the present amount.
Projecao projetarPeloRitmo(int64_t valor, int64_t base, double decorridos, int percentual) {
    return projetar(valor, aoFimDoAno(valor, decorridos), aoFimDoAno(base, decorridos), decorridos,
                    percentual);
}

// Appropriation and forecast already cover the year and are not scaled; `decorridos` only sets the
// months left. With 1000 applied, an appropriation of 3000 and a minimum of 2500, 1500 still have
// to be applied.
Projecao projetarPeloOrcamento(int64_t aplicado, int64_t dotacao, int64_t previsao,
                               double decorridos, int percentual) {
    return projetar(aplicado, dotacao, previsao, decorridos, percentual);
}

// The closing date comes last and is kept as given, even in mid-month: 15/03/2023 gives 31/01,
// 28/02 and 15/03. The list therefore has at least one date.
std::vector<db::Data> finsDeMes(const db::Data& ate) {
    std::vector<db::Data> r;
    for (int m = 1; m < ate.mes; ++m) r.push_back({ate.ano, m, db::Data::diasNoMes(ate.ano, m)});
    r.push_back(ate);
    return r;
}

// The current month counts by its share of days: 15 April is 3 + 15/30 = 3.5, and 31 December is
// exactly 12.
double mesesDecorridos(const db::Data& d) {
    return (d.mes - 1) + static_cast<double>(d.dia) / db::Data::diasNoMes(d.ano, d.mes);
}

Evolucao calcularEvolucao(db::Conexao& conexao, const PedidoEvolucao& pedido) {
    Evolucao e;
    e.exercicio = pedido.exercicio;
    e.divisor = pedido.divisor;
    db::Data ate;
    if (pedido.ate) {
        ate = *pedido.ate;
    } else {
        // The check of the last period tells the user of a ledger without this exercise.
        const auto ultimo = framework::ultimoLancamentoDoExercicio(conexao, pedido.exercicio);
        // January stands in when the exercise has no entry, so that a well-formed date reaches the
        // check below.
        const int mes = ultimo ? ultimo->mes : 1;
        // The whole month is taken: a last entry on 10 May closes the series on 31 May, and the
        // projections then count 5 months.
        ate = {pedido.exercicio, mes, db::Data::diasNoMes(pedido.exercicio, mes)};
    }
    framework::verificarPeriodo(std::to_string(pedido.exercicio), {pedido.exercicio, 1, 1}, ate);
    e.fins = finsDeMes(ate);

    std::vector<framework::Periodo> periodos;
    for (const auto& fim : e.fins) {
        // Each month as the trimester it ends would start: the month ends of a trimester are
        // the package's periods.
        framework::Periodo p;
        p.vExercicio = std::to_string(pedido.exercicio);
        // The integer division must come before the multiplication: for May, (5 - 1) / 3 * 3 + 1
        // is 4, hence 1 April.
        p.dataInicial = {pedido.exercicio, (fim.mes - 1) / 3 * 3 + 1, 1};
        p.dataFinal = fim;
        p.vDivisor = pedido.divisor;
        periodos.push_back(std::move(p));
    }
    std::vector<framework::CalculoQuadro> definicoes;
    // A Quadro that is not in the catalogue or not available is left out without an error, so
    // later steps cannot count on finding it.
    for (const char* n : kQuadrosDosIndicadores)
        if (const auto* q = localizarQuadro(n); q && q->calculo().disponivel())
            definicoes.push_back(q->calculo());
    const framework::QuadrosNosPeriodos calculados =
        framework::calcularQuadrosNosPeriodos(definicoes, conexao, periodos, pedido.fabrica);
    e.ultimoLancamento = calculados.ultimoLancamento;
    e.consultas = calculados.consultas;

    for (std::size_t m = 0; m < calculados.porPeriodo.size(); ++m) {
        // The first period creates the entries and later ones are matched by position alone.
        // calcularIndicadores must therefore return the same indicators in the same order for
        // every period.
        const auto indicadores =
            calcularIndicadores(calculados.porPeriodo[m], pedido.minimoRecursosProprios);
        for (std::size_t i = 0; i < indicadores.size(); ++i) {
            if (m == 0) {
                EvolucaoIndicador ei;
                ei.codigo = indicadores[i].codigo;
                ei.titulo = indicadores[i].titulo;
                ei.percentualMinimo = indicadores[i].percentualMinimo;
                ei.fonteMinimo = indicadores[i].fonteMinimo;
                e.indicadores.push_back(std::move(ei));
            }
            e.indicadores.at(i).meses.push_back(indicadores[i]);
        }
    }

    const double decorridos = mesesDecorridos(ate);
    for (auto& ei : e.indicadores) {
        // An entry is created together with its first month, so back() has an element to return.
        const Indicador& ultimo = ei.meses.back();
        const int64_t valor = centavos(ultimo.valor), base = centavos(ultimo.base);
        ei.ritmo = projetarPeloRitmo(valor, base, decorridos, ei.percentualMinimo);
        // Both budget figures are needed; with either missing, `orcamento` stays empty and the
        // JSON shows null.
        if (ultimo.valorOrcado && ultimo.baseOrcada)
            ei.orcamento = projetarPeloOrcamento(valor, centavos(*ultimo.valorOrcado),
                                                 centavos(*ultimo.baseOrcada), decorridos,
                                                 ei.percentualMinimo);
        if (ultimo.diferivel) {
            // What may go to the next exercise is what the projected year leaves unapplied, up
            // to 10 % of the projected fund.
            Diferimento d;
            const int64_t receita = centavos(ei.ritmo.base);
            // Borrows the minimum calculation for the 10 %, so the limit is rounded as the
            // minimums are. With 1000.00 received and 930.00 applied, the limit is 100.00 and
            // 70.00 may be deferred; with 850.00 applied, the limit holds it at 100.00.
            const int64_t limite = avaliarMinimo(0, receita, 10).minimo;
            // Applying more than was received leaves nothing to defer, hence the floor of 0.
            const int64_t naoAplicado = std::max<int64_t>(0, receita - centavos(ei.ritmo.valor));
            d.limite = reais(limite);
            d.naoAplicado = reais(naoAplicado);
            d.diferivel = reais(std::min(limite, naoAplicado));
            d.prazo = {pedido.exercicio + 1, 4, 30};
            // Without Quadro 3 the field keeps its initial value. The last period is used, the one
            // that ends on the closing date.
            if (const auto* q3 = quadro3(calculados.porPeriodo.back()))
                d.aplicadoDeAnteriores = fundebDeAnterioresAplicado(q3->tabela("cdsQ3"));
            // Two deadlines are kept: the one above, a year later, is for what this exercise
            // defers; this one is for money brought in from earlier exercises. The days left refer
            // to this one and are 0 once it has passed.
            d.prazoDeAnteriores = {pedido.exercicio, 4, 30};
            d.diasRestantes = diasEntre(ate, d.prazoDeAnteriores);
            ei.diferimento = d;
        }
    }
    return e;
}

namespace {

using Json = nlohmann::ordered_json;

// An absent number becomes JSON null, so its key is still written.
Json opcional(const std::optional<double>& v) {
    return v ? Json(*v) : Json();
}

// The months left are rounded only for display; `porMes` was worked out from the unrounded figure.
Json projecaoJson(const Projecao& p) {
    return {{"valor", p.valor},
            {"base", p.base},
            {"percentual", opcional(p.percentual)},
            {"minimo", p.minimo},
            {"atingido", p.atingido},
            {"falta", p.falta},
            {"aAplicar", p.aAplicar},
            {"mesesRestantes", framework::Arredonda(2, p.mesesRestantes)},
            {"porMes", p.porMes}};
}

}  // namespace

// Keys come out in the order they are set here. `empenhado` and `diferimento` are omitted when
// absent, whereas a missing budget projection is written as null. Amounts stay in the unit given
// by `unidade`.
std::string textoJsonEvolucao(const Evolucao& e) {
    Json r;
    r["exercicio"] = e.exercicio;
    r["unidade"] = e.divisor;
    r["ate"] = e.fins.empty() ? Json() : Json(e.fins.back().ddmmaaaa());
    r["ultimoLancamento"] = e.ultimoLancamento ? Json(e.ultimoLancamento->ddmmaaaa()) : Json();
    r["indicadores"] = Json::array();
    for (const auto& ei : e.indicadores) {
        Json i;
        i["codigo"] = ei.codigo;
        i["titulo"] = ei.titulo;
        i["percentualMinimo"] = ei.percentualMinimo;
        i["fonteMinimo"] = ei.fonteMinimo;
        i["meses"] = Json::array();
        for (std::size_t m = 0; m < ei.meses.size(); ++m) {
            const Indicador& x = ei.meses[m];
            // at() throws if an indicator has more months than there are dates, rather than
            // pairing a value with a wrong one.
            Json linha = {{"fim", e.fins.at(m).ddmmaaaa()},
                          {"valor", x.valor},
                          {"base", x.base},
                          {"minimo", x.minimo},
                          {"percentual", opcional(x.percentual)},
                          {"atingido", x.atingido},
                          {"falta", x.falta}};
            if (x.empenhado)
                linha["empenhado"] = {{"valor", x.empenhado->valor},
                                      {"percentual", opcional(x.empenhado->percentual)},
                                      {"atingido", x.empenhado->atingido},
                                      {"falta", x.empenhado->falta}};
            i["meses"].push_back(std::move(linha));
        }
        i["projecao"] = {{"ritmo", projecaoJson(ei.ritmo)},
                         {"orcamento", ei.orcamento ? projecaoJson(*ei.orcamento) : Json()}};
        if (ei.diferimento)
            i["diferimento"] = {{"limite", ei.diferimento->limite},
                                {"naoAplicado", ei.diferimento->naoAplicado},
                                {"diferivel", ei.diferimento->diferivel},
                                {"prazo", ei.diferimento->prazo.ddmmaaaa()},
                                {"aplicadoDeAnteriores", ei.diferimento->aplicadoDeAnteriores},
                                {"prazoDeAnteriores", ei.diferimento->prazoDeAnteriores.ddmmaaaa()},
                                {"diasRestantes", ei.diferimento->diasRestantes}};
        r["indicadores"].push_back(std::move(i));
    }
    // dump() throws on text that is not valid UTF-8, so titles and sources must arrive in that
    // encoding.
    return r.dump(2) + "\n";
}

}  // namespace ensino::quadros

namespace ensino::quadros {

// The month indexes the array directly and must be from 1 to 12.
std::string nomeDoMes(const db::Data& d) {
    static const char* const kMeses[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                         "jul", "ago", "set", "out", "nov", "dez"};
    return std::string(kMeses[d.mes - 1]) + "/" + std::to_string(d.ano);
}

// One row per month end and six columns per indicator, named by its code plus a suffix. The charts
// find their series by these same names, so a suffix changed in one place must change in all.
framework::FolhaPlanilha folhaEvolucao(const Evolucao& e, const std::string& cliente) {
    using framework::Campo;
    framework::TabelaLinhas t("evolucao");
    std::vector<Campo> campos = {Campo::texto("MES", 10), Campo::texto("FIM", 10)};
    for (const auto& ei : e.indicadores)
        for (const char* sufixo :
             {"_VALOR", "_BASE", "_MINIMO", "_PERCENTUAL", "_PERCENTUAL_MINIMO", "_FALTA"})
            campos.push_back(Campo::real(ei.codigo + sufixo));
    t.prepararCampos(campos);
    for (std::size_t m = 0; m < e.fins.size(); ++m) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "MES", nomeDoMes(e.fins[m]));
        t.escrever(l, "FIM", e.fins[m].ddmmaaaa());
        for (const auto& ei : e.indicadores) {
            // Each indicator needs a month for every date in `fins`; at() throws when one is
            // short.
            const Indicador& x = ei.meses.at(m);
            t.escrever(l, ei.codigo + "_VALOR", x.valor);
            t.escrever(l, ei.codigo + "_BASE", x.base);
            t.escrever(l, ei.codigo + "_MINIMO", x.minimo);
            // With no percentage the cell is left unwritten instead of showing a misleading 0.
            if (x.percentual) t.escrever(l, ei.codigo + "_PERCENTUAL", *x.percentual);
            // The same minimum is repeated on every row, giving the chart a level line to compare
            // with.
            t.escrever(l, ei.codigo + "_PERCENTUAL_MINIMO",
                       static_cast<double>(ei.percentualMinimo));
            t.escrever(l, ei.codigo + "_FALTA", x.falta);
        }
    }
    framework::FolhaPlanilha f;
    f.nome = "Evolução";
    f.legendas = {"EVOLUÇÃO DOS INDICADORES NO EXERCÍCIO DE " + std::to_string(e.exercicio),
                  cliente,
                  std::string("Valores em R$ ") + (e.divisor == 1000 ? "1000" : "1") +
                      "; percentuais aplicados no mês, acumulados desde janeiro"};
    for (const auto& ei : e.indicadores)
        f.legendas.push_back(ei.titulo + ": mínimo de " + std::to_string(ei.percentualMinimo) +
                             " % (" + ei.fonteMinimo + ")");
    framework::GraficoPlanilha resumo{"Indicadores: aplicado e mínimo (%)", "MES", {}, "%"};
    for (const auto& ei : e.indicadores) {
        const std::string minimo = "Mínimo " + std::to_string(ei.percentualMinimo) + " %";
        f.graficos.push_back({ei.titulo,
                              "MES",
                              {{ei.codigo + "_PERCENTUAL", "Aplicado (%)"},
                               {ei.codigo + "_PERCENTUAL_MINIMO", minimo}},
                              "%"});
        resumo.series.push_back({ei.codigo + "_PERCENTUAL", ei.titulo});
    }
    // The summary gathers its series in the loop above, so it is complete only now; inserting it
    // at the front puts it before the individual charts.
    f.graficos.insert(f.graficos.begin(), std::move(resumo));
    f.tabelas.push_back(std::move(t));
    return f;
}

}  // namespace ensino::quadros
