// The evolution report: a first page with the summary chart (every indicator's amount against
// its own minimum, 100 % being the minimum), then one page per indicator — its minimum and its
// projections in words, its chart (the percentage by month against the minimum, the projections
// dashed to December) and its month table.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/impressao/layout_comum.h"
#include "quadros/evolucao/evolucao.h"
#include "report/definicao.h"
#include "report/formato.h"
#include "report/grafico.h"

namespace ensino::quadros {

using framework::Campo;
using framework::fonteCorpo;
using report::Alinhamento;

namespace {

constexpr const char* kTitulo = "Evolução dos Indicadores no Exercício";
constexpr const char* kMoeda = "#,0.00;-#,0.00";
// The blocks lie within the header's rules.
constexpr double kEsquerda = framework::kReguaInicio, kDireita = framework::kReguaFim;
// The layout and tabelaResumoEvolucao both count their S and L columns from this constant, so the
// fields the chart names and the fields the table holds change together. Indicators past the
// eighth get no column in the report's table.
constexpr std::size_t kSeriesResumo = 8;  // indicators the summary chart has room for

std::string reais(double v) {
    return "R$ " + report::formatarNumero(v, kMoeda);
}

// A percentage that could not be computed is worded as having no base, so that it is not mistaken
// for a true 0 %.
std::string porcento(const std::optional<double>& p) {
    return p ? report::formatarNumero(*p, "#,0.00") + " %" : std::string("sem base");
}

// Joins one projection into a single sentence led by `como`: percentage, amount and base at the
// year end, the verdict, then what is still to apply. Both the pace and the budget notes go
// through here, so their wording stays parallel.
std::string notaProjecao(const char* como, const Projecao& p) {
    std::string r = std::string(como) + ": " + porcento(p.percentual) + " em 31/12 (" +
                    reais(p.valor) + " de " + reais(p.base) + "), ";
    r += p.atingido ? "atinge o mínimo" : "não atinge o mínimo: faltariam " + reais(p.falta);
    // This clause depends on aAplicar alone, not on the verdict: a projection that meets the
    // minimum may still have money to apply. With one month or less remaining the amount is worded
    // as due this month, since there are no further months to spread it over.
    if (p.aAplicar > 0)
        r += "; a aplicar " + reais(p.aAplicar) + " até 31/12, " + reais(p.porMes) +
             (p.mesesRestantes > 1 ? " por mês restante" : " neste mês");
    return r + ".";
}

// Lays out the pages before any figure is known, so it refers to data only by column name. Those
// names must match the fields prepared in tabelaEvolucao and tabelaResumoEvolucao; renaming a
// column there means renaming it here.
report::Relatorio RelatorioEvolucao() {
    framework::CabecalhoQuadro c;
    c.anexo = "Evolução";
    c.titulo = kTitulo;
    c.linhaLayout = std::string(kTitulo) + " ";
    report::Relatorio r = framework::layoutComum(c);
    const double largura = kDireita - kEsquerda;

    // The summary, alone on the first page: its band leaves no room for an indicator's page.
    auto resumo = std::make_shared<report::DefinicaoGrafico>();
    resumo->categorias = "MES";
    resumo->eixoValores = "% do mínimo de cada indicador (100 % = mínimo atingido)";
    resumo->formatoValores = "#,0 %";
    resumo->minimoEixo = 100;
    resumo->series.push_back({"MINIMO", "Mínimo (100 %)", "", {120, 120, 120}, false, 0.35});
    for (std::size_t i = 0; i < kSeriesResumo; ++i) {
        const std::string n = std::to_string(i + 1);
        // The fixed caption is left empty and the column L1 to L8 is named instead, because the
        // indicators' titles are only known once the table is filled. Column and colour both
        // follow from i, as in graficoResumo, which gives an indicator the same colour by its
        // position.
        resumo->series.push_back({"S" + n, "", "L" + n, report::corDaSerie(i), false, 0.5});
    }
    auto& t = r.corpo.titulo;
    t.altura = 140;
    t.com(report::rotulo("Resumo: valor aplicado em relação ao mínimo de cada indicador, mês a mês",
                         {kEsquerda, 1, largura, 4.5}, fonteCorpo(10, true)))
        .com(report::grafico({kEsquerda, 8, largura, 128}, resumo, "cdsResumoEvolucao"));

    // The group breaks when CODIGO changes, so it depends on tabelaEvolucao writing an indicator's
    // twelve rows one after the other. Sorting that table by month would scatter each indicator
    // over many pages.
    report::Grupo g;
    g.campo = "CODIGO";
    g.novaPagina = true;
    g.manterJunto = true;
    auto& h = g.cabecalho;
    h.altura = 104;
    h.com(report::campo("INDICADOR", {kEsquerda, 1, largura, 4.5}, fonteCorpo(10, true)));
    // The four notes start at 6.5, 10.3, 14.1 and 17.9, and the last ends at 21.5, just above the
    // chart at 23. A further note would run into the chart unless the chart, the captions and the
    // header height move too.
    double y = 6.5;
    for (const char* nota : {"NOTA_MINIMO", "NOTA_RITMO", "NOTA_ORCAMENTO", "NOTA_DIFERIMENTO"}) {
        auto e = report::campo(nota, {kEsquerda, y, largura, 3.6}, fonteCorpo(7.5));
        e.excesso = report::Excesso::Reduzir;
        h.com(std::move(e));
        y += 3.8;
    }
    h.com(graficoDoIndicadorNoRelatorio({kEsquerda, 23, largura, 72}));
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, largura;
        const char* formato;
    };
    // One array places both the captions in the group header and the values in the detail band,
    // which keeps each caption over its column. An empty format marks a text column, which is
    // centred; any other format marks a number, aligned right.
    static constexpr Coluna kColunas[] = {
        {"Mês", "MES", kEsquerda, 18, ""},
        {"Aplicado", "VALOR", 38, 30, kMoeda},
        {"Base", "BASE", 70, 30, kMoeda},
        {"Mínimo", "MINIMO", 102, 30, kMoeda},
        {"%", "PERCENTUAL", 134, 16, "#,0.00"},
        {"Atingido", "ATINGIDO", 152, 16, ""},
        {"Falta", "FALTA", 170, 30, kMoeda},
        {"Proj. ritmo %", "PROJ_RITMO", 204, 26, "#,0.00"},
        {"Proj. orçam. %", "PROJ_ORCAMENTO", 232, 28.4, "#,0.00"},
    };
    for (const auto& col : kColunas)
        h.com(report::rotulo(col.titulo, {col.x, 97.5, col.largura, 4}, fonteCorpo(8, true),
                             *col.formato ? Alinhamento::Direita : Alinhamento::Centro));
    h.com(report::linhaHorizontal(kEsquerda, kDireita, 102.2, 0.3));
    // h refers to the header inside g, so everything must have been added to it before g is moved
    // into the report.
    r.corpo.grupos.push_back(std::move(g));

    auto& d = r.corpo.detalhe;
    d.altura = 3.8;
    for (const auto& col : kColunas)
        d.com(report::campo(col.campo, {col.x, 0.2, col.largura, 3.4}, fonteCorpo(7.5),
                            *col.formato ? Alinhamento::Direita : Alinhamento::Centro,
                            col.formato));
    return r;
}

// Per month of the year, the projections' percentages: from the last month computed (its own
// percentage) to December, the pace keeping the percentage so far, the budget going to its own
// year-end percentage. None before that month, nor when the year is computed to December.
struct ProjecaoNoMes {
    std::optional<double> ritmo, orcamento;
};
// Draws a straight line from the last computed percentage to each projection's year-end
// percentage. `ultimo` counts from 0: with August last (7), 20 % so far and a budget projection of
// 28 %, November (10) lies 3/4 of the way, at 26 %. The result has twelve entries whatever
// happens, so callers may index it by month; ei.meses must not be empty.
std::vector<ProjecaoNoMes> projecoesPorMes(const EvolucaoIndicador& ei, std::size_t ultimo) {
    std::vector<ProjecaoNoMes> r(12);
    const std::optional<double> atual = ei.meses.back().percentual;
    // Without a current percentage there is no point to start from. Stopping at December also
    // keeps 11 - ultimo, the divisor below, from being 0.
    if (!atual || ultimo >= 11) return r;
    for (std::size_t m = ultimo; m < 12; ++m) {
        const double fracao = static_cast<double>(m - ultimo) / static_cast<double>(11 - ultimo);
        // At m = ultimo the fraction is 0, so the projection begins exactly on the applied
        // percentage and the dashed line joins the solid one.
        if (ei.ritmo.percentual) r[m].ritmo = *atual + (*ei.ritmo.percentual - *atual) * fracao;
        if (ei.orcamento && ei.orcamento->percentual)
            r[m].orcamento = *atual + (*ei.orcamento->percentual - *atual) * fracao;
    }
    return r;
}

// The amount of a month as a percentage of its minimum (none without a minimum).
std::optional<double> doMinimo(const Indicador& x) {
    // A minimum of 0 comes from a base that is not positive, and dividing by it would give no
    // usable figure. Otherwise 30 applied against a minimum of 25 gives 120, that is, 20 % above
    // what is required.
    if (x.minimo <= 0) return std::nullopt;
    return framework::Arredonda(2, x.valor / x.minimo * 100);
}

}  // namespace

report::Elemento graficoDoIndicadorNoRelatorio(report::Retangulo caixa) {
    // The definition names only columns, so one constant instance is built on the first call and
    // shared by every chart placed afterwards; only the box differs between calls.
    static const auto definicao = [] {
        auto d = std::make_shared<report::DefinicaoGrafico>();
        d->categorias = "MES";
        d->eixoValores = "% aplicado (acumulado desde janeiro)";
        d->formatoValores = "#,0 %";
        d->series = {
            {"PERCENTUAL_MINIMO", "Mínimo", "", {200, 60, 40}, false, 0.35},
            {"PERCENTUAL", "Aplicado", "", {31, 88, 160}, false, 0.6},
            {"PROJ_RITMO", "Projeção pelo ritmo", "", {31, 88, 160}, true, 0.4},
            {"PROJ_ORCAMENTO", "Projeção pelo orçamento", "", {40, 140, 70}, true, 0.4},
        };
        return std::shared_ptr<const report::DefinicaoGrafico>(std::move(d));
    }();
    return report::grafico(caixa, definicao);
}

// Builds in memory the same four lines that graficoDoIndicadorNoRelatorio reads from the table, so
// captions, colours and widths have to be changed in both. An index outside the indicators throws
// std::out_of_range through at().
report::GraficoDesenhado graficoDoIndicador(const Evolucao& e, std::size_t i) {
    const EvolucaoIndicador& ei = e.indicadores.at(i);
    report::GraficoDesenhado g;
    g.eixoValores = "% aplicado (acumulado desde janeiro)";
    g.formatoValores = "#,0 %";
    const int ano = e.fins.empty() ? e.exercicio : e.fins.back().ano;
    report::SerieDesenhada minimo{"Mínimo", {}, {200, 60, 40}, false, 0.35},
        aplicado{"Aplicado", {}, {31, 88, 160}, false, 0.6},
        ritmo{"Projeção pelo ritmo", {}, {31, 88, 160}, true, 0.4},
        orcamento{"Projeção pelo orçamento", {}, {40, 140, 70}, true, 0.4};
    // The last month is taken from the indicator's own list, which therefore needs at least one
    // computed month.
    const auto projecoes = projecoesPorMes(ei, ei.meses.size() - 1);
    for (std::size_t m = 0; m < 12; ++m) {
        g.categorias.push_back(nomeDoMes({ano, static_cast<int>(m) + 1, 1}));
        minimo.valores.push_back(static_cast<double>(ei.percentualMinimo));
        // Months not yet computed receive an empty value instead of 0. Every series thus keeps
        // twelve values in step with the twelve categories, and the applied line has no false drop
        // to zero.
        aplicado.valores.push_back(m < ei.meses.size() ? ei.meses[m].percentual : std::nullopt);
        ritmo.valores.push_back(projecoes[m].ritmo);
        orcamento.valores.push_back(projecoes[m].orcamento);
    }
    g.series = {minimo, aplicado, ritmo, orcamento};
    // The budget series has to stay last in the list above, because it is removed by position when
    // the indicator has no budget projection.
    if (!ei.orcamento) g.series.pop_back();
    return g;
}

// Unlike the chart of one indicator, the summary covers only the computed month ends. The
// reference line repeats 100 once per month end so that it is as long as the categories.
report::GraficoDesenhado graficoResumo(const Evolucao& e) {
    report::GraficoDesenhado g;
    g.eixoValores = "% do mínimo de cada indicador (100 % = mínimo atingido)";
    g.formatoValores = "#,0 %";
    g.minimoEixo = 100;
    for (const auto& f : e.fins) g.categorias.push_back(nomeDoMes(f));
    g.series.push_back({"Mínimo (100 %)",
                        std::vector<std::optional<double>>(e.fins.size(), 100.0),
                        {120, 120, 120},
                        false,
                        0.35});
    for (std::size_t i = 0; i < e.indicadores.size(); ++i) {
        report::SerieDesenhada s{e.indicadores[i].titulo, {}, report::corDaSerie(i), false, 0.5};
        for (const auto& x : e.indicadores[i].meses) s.valores.push_back(doMinimo(x));
        g.series.push_back(std::move(s));
    }
    return g;
}

// Writes twelve rows per indicator even when the year is only partly computed, which gives the
// chart its whole axis to December. The notes are repeated on each row because the group header
// reads them from the rows of its group.
framework::TabelaLinhas tabelaEvolucao(const Evolucao& e) {
    framework::TabelaLinhas t("cdsEvolucao");
    t.prepararCampos({Campo::texto("CODIGO", 40), Campo::texto("INDICADOR", 255),
                      Campo::texto("NOTA_MINIMO", 255), Campo::texto("NOTA_RITMO", 500),
                      Campo::texto("NOTA_ORCAMENTO", 500), Campo::texto("NOTA_DIFERIMENTO", 500),
                      Campo::texto("MES", 10), Campo::real("VALOR"), Campo::real("BASE"),
                      Campo::real("MINIMO"), Campo::real("PERCENTUAL"), Campo::texto("ATINGIDO", 3),
                      Campo::real("FALTA"), Campo::real("PERCENTUAL_MINIMO"),
                      Campo::real("PROJ_RITMO"), Campo::real("PROJ_ORCAMENTO")});
    // The fields are already prepared, so an empty result still has its columns. Returning here
    // also protects the size() - 1 and back() that follow.
    if (e.fins.empty()) return t;
    const std::size_t ultimo = e.fins.size() - 1;
    const int ano = e.fins.back().ano;
    for (const auto& ei : e.indicadores) {
        const std::string minimo = "Mínimo de " + std::to_string(ei.percentualMinimo) + " % (" +
                                   ei.fonteMinimo +
                                   "); percentuais acumulados desde janeiro, "
                                   "sobre a despesa liquidada.";
        const std::string ritmo = notaProjecao("Projeção pelo ritmo até agora", ei.ritmo);
        const std::string orcamento =
            ei.orcamento ? notaProjecao(
                               "Projeção pelo orçamento (dotação atualizada contra "
                               "previsão atualizada)",
                               *ei.orcamento)
                         : "Projeção pelo orçamento: os Quadros não imprimem dotação e previsão "
                           "para este indicador.";
        // Stays empty for an indicator without a deferral, which leaves its note line blank while
        // the layout keeps the same four notes for all.
        std::string diferimento;
        if (ei.diferimento)
            diferimento =
                "Pode ser aplicado no exercício seguinte, até " + ei.diferimento->prazo.ddmmaaaa() +
                ": " + reais(ei.diferimento->diferivel) +
                " (até 10 % = " + reais(ei.diferimento->limite) + "; não aplicado projetado " +
                reais(ei.diferimento->naoAplicado) +
                "). De exercícios anteriores (fontes 92 e 95): " +
                reais(ei.diferimento->aplicadoDeAnteriores) + " aplicado; " +
                (ei.diferimento->diasRestantes > 0
                     ? std::to_string(ei.diferimento->diasRestantes) + " dia(s) até " +
                           ei.diferimento->prazoDeAnteriores.ddmmaaaa()
                     : "prazo de " + ei.diferimento->prazoDeAnteriores.ddmmaaaa() + " encerrado") +
                ".";
        const auto projecoes = projecoesPorMes(ei, ultimo);
        for (int mes = 1; mes <= 12; ++mes) {
            const std::size_t l = t.acrescentar();
            const auto m = static_cast<std::size_t>(mes - 1);
            t.escrever(l, "CODIGO", ei.codigo);
            t.escrever(l, "INDICADOR", ei.titulo);
            t.escrever(l, "NOTA_MINIMO", minimo);
            t.escrever(l, "NOTA_RITMO", ritmo);
            t.escrever(l, "NOTA_ORCAMENTO", orcamento);
            t.escrever(l, "NOTA_DIFERIMENTO", diferimento);
            t.escrever(l, "MES", nomeDoMes({ano, mes, 1}));
            t.escrever(l, "PERCENTUAL_MINIMO", static_cast<double>(ei.percentualMinimo));
            // ei.meses runs parallel to e.fins, one entry per month end. Later months leave these
            // cells unwritten, so a month still to come cannot be read as one with nothing
            // applied.
            if (m <= ultimo) {
                const Indicador& x = ei.meses[m];
                t.escrever(l, "VALOR", x.valor);
                t.escrever(l, "BASE", x.base);
                t.escrever(l, "MINIMO", x.minimo);
                if (x.percentual) t.escrever(l, "PERCENTUAL", *x.percentual);
                t.escrever(l, "ATINGIDO", std::string(x.atingido ? "Sim" : "Não"));
                t.escrever(l, "FALTA", x.falta);
            }
            // Written outside the test above because projections belong mainly to the months after
            // the last computed one; that last month carries both its real percentage and the
            // start of the projections.
            if (projecoes[m].ritmo) t.escrever(l, "PROJ_RITMO", *projecoes[m].ritmo);
            if (projecoes[m].orcamento) t.escrever(l, "PROJ_ORCAMENTO", *projecoes[m].orcamento);
        }
    }
    return t;
}

// All eight S and L pairs are created even with fewer indicators, since the layout names them all.
// The table has one row per computed month end.
framework::TabelaLinhas tabelaResumoEvolucao(const Evolucao& e) {
    framework::TabelaLinhas t("cdsResumoEvolucao");
    std::vector<Campo> campos = {Campo::texto("MES", 10), Campo::real("MINIMO")};
    for (std::size_t i = 0; i < kSeriesResumo; ++i) {
        campos.push_back(Campo::real("S" + std::to_string(i + 1)));
        campos.push_back(Campo::texto("L" + std::to_string(i + 1), 255));
    }
    t.prepararCampos(campos);
    for (std::size_t m = 0; m < e.fins.size(); ++m) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "MES", nomeDoMes(e.fins[m]));
        t.escrever(l, "MINIMO", 100.0);
        for (std::size_t i = 0; i < std::min(kSeriesResumo, e.indicadores.size()); ++i) {
            const auto& ei = e.indicadores[i];
            const std::string n = std::to_string(i + 1);
            // The title goes on every row, even where the value is missing for lack of a minimum,
            // so the series can still be captioned.
            t.escrever(l, "L" + n, ei.titulo);
            if (const auto v = doMinimo(ei.meses.at(m))) t.escrever(l, "S" + n, *v);
        }
    }
    return t;
}

framework::DefinicaoImpressao impressaoEvolucao() {
    framework::DefinicaoImpressao d;
    d.quadro.numero = "Evolução";
    d.quadro.titulo = "EVOLUÇÃO DOS INDICADORES NO EXERCÍCIO";
    d.quadro.sigla = "EVOLUCAO_ENSINO";
    d.quadro.anexo = "Evolução";
    // Its tables come from calcularEvolucao, whose month ends share one snapshot.
    d.quadro.gerar = [](framework::ContextoImpressao&) -> std::vector<framework::TabelaLinhas> {
        // This definition supplies the layout and the identification only. Asking it to generate
        // tables is a programming error; quadroEvolucao delivers them ready made.
        throw std::logic_error("A evolução é calculada por calcularEvolucao");
    };
    d.layout = RelatorioEvolucao;
    return d;
}

// Wraps an already computed evolution as a printable Quadro without touching the database. With no
// month ends the period collapses to 1 January and the tables hold no rows.
framework::QuadroCalculado quadroEvolucao(const Evolucao& e) {
    framework::Periodo p;
    p.vExercicio = std::to_string(e.exercicio);
    p.dataInicial = {e.exercicio, 1, 1};
    p.dataFinal = e.fins.empty() ? db::Data{e.exercicio, 1, 1} : e.fins.back();
    p.vDivisor = e.divisor;
    return {"Evolução", p, {tabelaEvolucao(e), tabelaResumoEvolucao(e)}};
}

}  // namespace ensino::quadros
