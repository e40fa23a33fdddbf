/*
 * Lays a chart out as plain lines, boxes and texts in page millimetres. desenharGrafico works from
 * the outside in: the legend is wrapped first because its height fixes the bottom of the plot,
 * then the widest axis label fixes its left edge. Only then can yDe and xDe map values and
 * category indexes to positions, which the grid, bars and polylines share. The order of the
 * returned items is the drawing order, so grid lines come before the data and bars before lines.
 * grafico merely wraps a chart definition as a layout element.
 */
#include "report/grafico.h"

#include <algorithm>
#include <cmath>

namespace ensino::report {

namespace {

constexpr Cor kGrade{205, 205, 205};
const Fonte kFonteEixo{"Arial", 6.5, false, false};
const Fonte kFonteLegenda{"Arial", 7, false, false};

// A step of 1, 2 or 5 times a power of ten that cuts `amplitude` in about five.
double passoRedondo(double amplitude) {
    // A range of zero or less has no logarithm to work with, so it gets a step of 1.
    if (amplitude <= 0) return 1;
    const double bruto = amplitude / 5;
    // The power of ten at or below the raw step. For a range of 1200 the raw step is 240 and the
    // power 100; 100 and 200 are too small, so the step is 500.
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (bruto <= m * potencia) return m * potencia;
    return 10 * potencia;
}

// A segment drawn whole or as dashes of 1.6 mm with gaps of 1 mm.
void segmento(std::vector<Item>& r, double x1, double y1, double x2, double y2, const Cor& cor,
              double espessura, bool tracejada) {
    if (!tracejada) {
        r.push_back(ItemLinha{x1, y1, x2, y2, espessura, cor});
        return;
    }
    const double comprimento = std::hypot(x2 - x1, y2 - y1);
    // The divisions below need a length above zero.
    if (comprimento <= 0) return;
    constexpr double kTraco = 1.6, kVao = 1.0;
    // The last dash is clipped to the end: a 4 mm segment gives dashes from 0 to 1.6 and from 2.6
    // to 4. The pattern starts afresh with each call.
    for (double a = 0; a < comprimento; a += kTraco + kVao) {
        const double b = std::min(comprimento, a + kTraco);
        r.push_back(ItemLinha{x1 + (x2 - x1) * a / comprimento, y1 + (y2 - y1) * a / comprimento,
                              x1 + (x2 - x1) * b / comprimento, y1 + (y2 - y1) * b / comprimento,
                              espessura, cor});
    }
}

}  // namespace

Cor corDaSerie(std::size_t i) {
    static constexpr Cor kPaleta[] = {{31, 88, 160},   {200, 60, 40},  {40, 140, 70},
                                      {150, 90, 170},  {230, 140, 20}, {20, 150, 160},
                                      {120, 120, 120}, {170, 40, 110}};
    // Indexes past the palette wrap around, so series 8 has the colour of series 0.
    return kPaleta[i % (sizeof kPaleta / sizeof kPaleta[0])];
}

std::vector<Item> desenharGrafico(const GraficoDesenhado& g, const Retangulo& caixa,
                                  const Medidor& medidor, const Separadores& sep) {
    std::vector<Item> r;
    // The legend: entries side by side, wrapping to more lines, at the bottom of the box.
    struct Entrada {
        const SerieDesenhada* s;
        double x, y;
    };
    std::vector<Entrada> entradas;
    constexpr double kLinhaLegenda = 4.2, kAmostra = 7;
    double lx = caixa.x, ly = 0;
    int linhasLegenda = 0;
    for (const auto& s : g.series) {
        if (s.legenda.empty()) continue;
        // Sample, gap, text and 5 mm of space before the next entry.
        const double largura = kAmostra + 1.5 + medidor.largura(s.legenda, kFonteLegenda) + 5;
        // An entry wider than the whole box stays at the start of its line; without the lx >
        // caixa.x test it would open another line even when already at the left edge.
        if (linhasLegenda == 0 || (lx + largura > caixa.direita() && lx > caixa.x)) {
            ++linhasLegenda;
            lx = caixa.x;
            ly = (linhasLegenda - 1) * kLinhaLegenda;
        }
        // Here y is relative to the top of the legend, which is known only once the lines have
        // been counted.
        entradas.push_back({&s, lx, ly});
        lx += largura;
    }
    const double alturaLegenda = linhasLegenda * kLinhaLegenda;
    const double topoLegenda = caixa.base() - alturaLegenda;
    for (const auto& e : entradas) {
        const double y = topoLegenda + e.y;
        if (e.s->barras)
            r.push_back(
                ItemCaixa{{e.x + 1.5, y + 0.4, kAmostra - 3, 2.8}, e.s->cor, std::nullopt, 0.1});
        else
            segmento(r, e.x, y + 1.8, e.x + kAmostra, y + 1.8, e.s->cor, e.s->espessura,
                     e.s->tracejada);
        r.push_back(ItemTexto{{e.x + kAmostra + 1.5, y, caixa.direita() - e.x - kAmostra, 3.6},
                              e.s->legenda,
                              kFonteLegenda,
                              Alinhamento::Esquerda,
                              kPreto});
    }

    // The value axis: from the lowest value (0 at most, the asked minimum at most) to the
    // highest, in round steps.
    double menor = std::min(0.0, g.minimoEixo), maior = g.minimoEixo;
    for (const auto& s : g.series)
        for (const auto& v : s.valores)
            if (v) {
                menor = std::min(menor, *v);
                maior = std::max(maior, *v);
            }
    // With no values and a minimum of 0 both ends are 0; the axis then runs from 0 to 1, so that
    // yDe does not divide by zero.
    if (maior <= menor) maior = menor + 1;
    const double passo = passoRedondo(maior - menor);
    // Both ends move outwards to multiples of the step: values from -3 to 42 give a step of 10 and
    // an axis from -10 to 50.
    const double inicio = std::floor(menor / passo) * passo;
    const double fim = std::ceil(maior / passo) * passo;

    double larguraRotulos = 0;
    // The half step of slack keeps the last label when repeated additions land slightly above fim.
    // The grid loop below must use the same bounds and format, or its labels may not fit the width
    // measured here.
    for (double v = inicio; v <= fim + passo / 2; v += passo)
        larguraRotulos = std::max(
            larguraRotulos, medidor.largura(formatarNumero(v, g.formatoValores, sep), kFonteEixo));
    const double esquerda = caixa.x + larguraRotulos + 2;
    const double direita = caixa.direita() - 2;
    const double topo = caixa.y + (g.eixoValores.empty() ? 1.5 : 5);
    // The 6.5 mm hold the tick marks and the category captions, which end 4.7 mm below the axis.
    const double base = topoLegenda - 6.5;
    // A box too small for a plot area still returns its legend.
    if (base <= topo || direita <= esquerda) return r;
    // Page y grows downwards, so larger values are subtracted from the base. On an axis from 0 to
    // 50 between base 60 and top 10, the value 20 lies at y = 40.
    auto yDe = [&](double v) { return base - (v - inicio) / (fim - inicio) * (base - topo); };

    if (!g.eixoValores.empty())
        r.push_back(ItemTexto{{caixa.x, caixa.y, direita - caixa.x, 3.6},
                              g.eixoValores,
                              kFonteEixo,
                              Alinhamento::Esquerda,
                              kPreto});
    for (double v = inicio; v <= fim + passo / 2; v += passo) {
        const double y = yDe(v);
        r.push_back(ItemLinha{esquerda, y, direita, y, 0.1, kGrade});
        r.push_back(ItemTexto{{caixa.x, y - 1.6, larguraRotulos, 3.2},
                              formatarNumero(v, g.formatoValores, sep),
                              kFonteEixo,
                              Alinhamento::Direita,
                              kPreto});
    }
    r.push_back(ItemLinha{esquerda, topo, esquerda, base, 0.3, kPreto});
    // A negative minimoEixo can leave the whole axis below zero; the zero line then sits at its
    // top edge instead of outside the plot.
    const double yZero = yDe(std::clamp(0.0, inicio, fim));
    r.push_back(ItemLinha{esquerda, yZero, direita, yZero, 0.3, kPreto});

    // Categories: each point in the middle of its slot, its caption under the axis.
    const std::size_t n = g.categorias.size();
    // Without categories there are no slots to place points in, so only axes and legend remain.
    if (n == 0) return r;
    const double fatia = (direita - esquerda) / static_cast<double>(n);
    auto xDe = [&](std::size_t i) { return esquerda + fatia * (static_cast<double>(i) + 0.5); };
    for (std::size_t i = 0; i < n; ++i) {
        r.push_back(ItemLinha{xDe(i), base, xDe(i), base + 1, 0.2, kPreto});
        r.push_back(ItemTexto{{xDe(i) - fatia / 2, base + 1.5, fatia, 3.2},
                              g.categorias[i],
                              kFonteEixo,
                              Alinhamento::Centro,
                              kPreto});
    }
    // Bars first, side by side in the middle 70 % of each slot, from the zero line.
    const auto emBarras = static_cast<std::size_t>(
        std::count_if(g.series.begin(), g.series.end(), [](const auto& s) { return s.barras; }));
    std::size_t barra = 0;
    for (const auto& s : g.series) {
        if (!s.barras) continue;
        const double largura = fatia * 0.7 / static_cast<double>(emBarras);
        // Valores may be shorter or longer than the categories; only points having both are drawn.
        for (std::size_t i = 0; i < std::min(n, s.valores.size()); ++i) {
            if (!s.valores[i]) continue;
            // With two bar series and a 30 mm slot, bars are 10.5 mm wide: the first starts 10.5
            // mm left of the middle, the second at the middle.
            const double x = xDe(i) - fatia * 0.35 + largura * static_cast<double>(barra);
            const double y = yDe(*s.valores[i]);
            r.push_back(ItemCaixa{
                {x, std::min(y, yZero), largura, std::abs(yZero - y)}, s.cor, std::nullopt, 0.1});
            r.push_back(ItemTexto{{x - 2, std::min(y, yZero) - 3.4, largura + 4, 3.2},
                                  formatarNumero(*s.valores[i], g.formatoValores, sep),
                                  kFonteEixo,
                                  Alinhamento::Centro,
                                  kPreto});
        }
        // Advances even if the series drew nothing, so the others keep their place within the
        // slot.
        ++barra;
    }
    for (const auto& s : g.series) {
        if (s.barras) continue;
        // The last point that had a value. Nulls are skipped and the line bridges them: 4, Null, 6
        // gives one segment from the first category to the third.
        std::optional<std::size_t> anterior;
        for (std::size_t i = 0; i < std::min(n, s.valores.size()); ++i) {
            if (!s.valores[i]) continue;
            const double x = xDe(i), y = yDe(*s.valores[i]);
            if (anterior)
                segmento(r, xDe(*anterior), yDe(*s.valores[*anterior]), x, y, s.cor, s.espessura,
                         s.tracejada);
            if (!s.tracejada)
                r.push_back(ItemCaixa{{x - 0.6, y - 0.6, 1.2, 1.2}, s.cor, std::nullopt, 0.1});
            anterior = i;
        }
    }
    return r;
}

// The definition is shared, not copied, and nothing is drawn here; an empty dados leaves the
// choice of rows to the band.
Elemento grafico(Retangulo caixa, std::shared_ptr<const DefinicaoGrafico> definicao,
                 std::string dados) {
    Elemento e;
    e.tipo = TipoElemento::Grafico;
    e.caixa = caixa;
    e.grafico = std::move(definicao);
    e.dados = std::move(dados);
    return e;
}

}  // namespace ensino::report
