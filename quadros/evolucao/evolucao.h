// The year at a glance: every indicator of the package at the end of every month from January
// to a date, all month ends computed in ONE snapshot with one read of the ledger (their requests
// differ only by their date bound), and where each indicator is heading by 31 December — by
// the pace so far and by the budget the Quadros print.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/banco.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/planilha.h"
#include "quadros/indicadores/indicadores.h"
#include "report/grafico.h"
#include "shell/minimos.h"

namespace ensino::quadros {

// One way of carrying an indicator to 31 December. Amounts in the unit of the print.
struct Projecao {
    double valor = 0;  // amount applied projected to the year end
    double base = 0;
    std::optional<double> percentual;  // valor ÷ base × 100 rounded to 2; none on a base of 0
    double minimo = 0;                 // the minimum of the projected base
    bool atingido = false;
    double falta = 0;     // projected shortfall at the year end (0 when met)
    double aAplicar = 0;  // still to apply from the last month on to reach the minimum
    double mesesRestantes = 0;
    double porMes = 0;  // aAplicar spread over the remaining months (all of it in December)
};

// By the pace: the average monthly increase of the amount and of the base since January
// (valor and base cumulative up to `mesesDecorridos` months, fractions of a month allowed),
// carried to December.
Projecao projetarPeloRitmo(int64_t valor, int64_t base, double mesesDecorridos, int percentual);

// By the budget: the updated appropriation of the amount's rows against the updated forecast
// of the base; what is still to apply counts from `aplicado` so far.
Projecao projetarPeloOrcamento(int64_t aplicado, int64_t dotacao, int64_t previsao,
                               double mesesDecorridos, int percentual);

// FUNDEB: the part of the fund that may be applied in the next exercise, by 30 April (at most
// 10 % of the fund's revenue), on the pace's projection.
struct Diferimento {
    double limite = 0;       // 10 % of the projected revenue
    double naoAplicado = 0;  // projected revenue not applied in the exercise
    double diferivel = 0;    // the smaller of the two
    db::Data prazo;          // 30 April of the next exercise
    // The other way round, this exercise as the next one: FUNDEB money of earlier exercises
    // applied so far (Quadro 3, resource groups 92 and 95 under FUNDEB application groups,
    // liquidated up to the last month end) and the days left to 30 April of this exercise
    // (0 once it has passed).
    double aplicadoDeAnteriores = 0;
    db::Data prazoDeAnteriores;
    int diasRestantes = 0;
};

// FUNDEB of earlier exercises applied in Quadro 3's rows: the liquidated amount of the rows whose
// resource group is one of earlier exercises' transfers (92, 95) and whose application group is
// FUNDEB's (260-263, 271-274).
double fundebDeAnterioresAplicado(const framework::TabelaLinhas& cdsQ3);

// Days from `de` to `ate` (0 when `ate` is not after `de`).
int diasEntre(const db::Data& de, const db::Data& ate);

struct EvolucaoIndicador {
    std::string codigo, titulo;
    int percentualMinimo = 0;
    std::string fonteMinimo;
    std::vector<Indicador> meses;  // January to the last month, as the package computes them
    Projecao ritmo;
    std::optional<Projecao> orcamento;  // where the Quadros print appropriation and forecast
    std::optional<Diferimento> diferimento;
};

struct Evolucao {
    int exercicio = 0;
    int divisor = 1;
    std::vector<db::Data> fins;  // the month ends, January first; the last may be --ate itself
    std::vector<EvolucaoIndicador> indicadores;
    std::optional<db::Data> ultimoLancamento;
    int consultas = 0;  // statements sent to the database for the whole year
};

struct PedidoEvolucao {
    int exercicio = 0;
    std::optional<db::Data> ate;  // none: the end of the last month the ledger is posted to
    int divisor = 1;
    shell::MinimoConfigurado minimoRecursosProprios = {};
    framework::ContextoImpressao::FabricaRazao fabrica = {};
};

// The month ends from January to `ate` (its own date last when it is not a month end).
std::vector<db::Data> finsDeMes(const db::Data& ate);

// Months elapsed from 1 January to `d`: whole months and the fraction of the current one.
double mesesDecorridos(const db::Data& d);

// Throws base::ErroUsuario when `ate` lies outside the exercise or the ledger is not posted up to
// its month (as a print would), db::ErroBanco from the database.
Evolucao calcularEvolucao(db::Conexao& conexao, const PedidoEvolucao& pedido);

// The evolution as JSON: per indicator its month table and both projections.
std::string textoJsonEvolucao(const Evolucao& e);

// "jan/2025": a month end as the tables and charts caption it.
std::string nomeDoMes(const db::Data& d);

// The workbook's sheet "Evolução": the month table of every indicator (percentage and minimum by
// month) with a native line chart of the percentages against the minimums.
framework::FolhaPlanilha folhaEvolucao(const Evolucao& e, const std::string& cliente);

// The evolution report's tables: "cdsEvolucao" (per indicator its twelve months, the
// projections from the last month computed to December, its notes) and "cdsResumoEvolucao"
// (per month each indicator's amount as a percentage of its minimum).
framework::TabelaLinhas tabelaEvolucao(const Evolucao& e);
framework::TabelaLinhas tabelaResumoEvolucao(const Evolucao& e);

// The charts as the report draws them, for windows that draw them themselves: one indicator's
// percentage by month against its minimum with the projections to December, and the summary
// (each indicator's amount as a percentage of its minimum).
report::GraficoDesenhado graficoDoIndicador(const Evolucao& e, std::size_t indicador);
report::GraficoDesenhado graficoResumo(const Evolucao& e);

// One indicator's chart in a report (its percentage by month against its minimum, the
// projections dashed to December), drawn from the rows of its band's group of tabelaEvolucao's
// table grouped by CODIGO.
report::Elemento graficoDoIndicadorNoRelatorio(report::Retangulo caixa);

// The report: the summary chart, then per indicator a page with its chart and month table.
framework::DefinicaoImpressao impressaoEvolucao();

// The evolution as the report prints it (period 1 January to the last month end computed).
framework::QuadroCalculado quadroEvolucao(const Evolucao& e);

}  // namespace ensino::quadros
