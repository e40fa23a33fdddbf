// The minimums of the period at a glance: the constitutional and FUNDEB minimums, each from the
// printed Quadro rows it names, with the minimum, whether it is met and how much is missing.
// A verdict compares amounts in cents, never rounded percentages: 249.999,99 applied on a base
// of 1.000.000,00 prints 25,00 % but does not meet 25 %, and 0,01 is missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/tabela_linhas.h"
#include "framework/impressao/modulo_relatorio.h"
#include "shell/minimos.h"

namespace ensino::quadros {

// A printed amount (already rounded to the cent) in whole cents.
int64_t centavos(double valor);

// A minimum of `percentual` % of `base`, in cents: the smallest amount that meets it is
// base × percentual ÷ 100 rounded up to the cent (nothing below a base of zero or less).
struct Veredito {
    int64_t minimo = 0;
    bool atingido = false;
    int64_t falta = 0;  // 0 when met
};
Veredito avaliarMinimo(int64_t valor, int64_t base, int percentual);

struct Indicador {
    std::string codigo;      // key in the manifest: "recursosProprios25"
    std::string titulo;      // "Aplicação em educação com recursos próprios"
    std::string rotulo;      // short caption of the charts: "Recursos próprios"
    std::string fonteValor;  // the Quadro row(s) of the amount applied
    std::string fonteBase;   // the Quadro row(s) of the base
    // The same rows as the Quadro prints them (caption, rows, column), for the printed page;
    // the manifest keeps the table references above.
    std::string origemValor;
    std::string origemBase;
    double valor = 0;  // amount applied, in the unit of the print
    double base = 0;
    int percentualMinimo = 0;
    double minimo = 0;
    bool atingido = false;
    double falta = 0;
    std::optional<double> percentual;  // valor ÷ base × 100 rounded to 2, as Quadros print it
    // FUNDEB: the share of the base that may still be applied in the first four months of the
    // next exercise (10 %).
    std::optional<double> diferivel = std::nullopt;
    std::string observacao;   // where the Quadro's own rounded figure or verdict reads otherwise
    std::string fonteMinimo;  // where the minimum comes from ("CF, art. 212", the VORA.INI key)
    // The same verdict on committed expenses (the fiscal report's basis in its last bimester),
    // for the expense indicators of a period ending in the 4th trimester.
    struct Empenhado {
        double valor = 0;
        std::optional<double> percentual;
        double minimo = 0;
        bool atingido = false;
        double falta = 0;
    };
    std::optional<Empenhado> empenhado = std::nullopt;
    // The year's budget where the Quadros print it: the updated appropriation of the expense
    // totals behind the amount (deductions have none), the updated forecast of the base's rows.
    std::optional<double> valorOrcado = std::nullopt;
    std::optional<double> baseOrcada = std::nullopt;
};

// The indicators of the Quadros computed in one print (by their catalogue numbers); an
// indicator whose Quadros are not among them is left out. The own-resources indicator is
// measured against `recursosProprios` (the installation's setting).
std::vector<Indicador> calcularIndicadores(const std::vector<framework::QuadroCalculado>& quadros,
                                           const shell::MinimoConfigurado& recursosProprios = {});

// The notes printed under an indicator: its minimum with the source of the minimum, the verdict
// on committed expenses where there is one (the figures above it are on liquidated expenses),
// then the observation.
std::string notasDoIndicador(const Indicador& i);

// The indicators as the page prints them: table "cdsIndicadores".
framework::TabelaLinhas tabelaIndicadores(const std::vector<Indicador>& indicadores);

// The indicators page: "Indicadores" with the common header, footer and signatures; its
// generator computes Quadros 1, 5, 6 and 7 in the print's snapshot and derives the indicators.
// `comMeses`: under the table, per indicator the chart of its months from January, from a
// table "cdsEvolucao" the print is given with the indicators (quadros/evolucao/evolucao.h).
framework::DefinicaoImpressao impressaoIndicadores(
    const shell::MinimoConfigurado& recursosProprios = {}, bool comMeses = false);

}  // namespace ensino::quadros
