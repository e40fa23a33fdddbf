// Line charts of the report engine: axes, gridlines, the value axis in the report's number
// format, category captions under the points, a legend, and each series a polyline (dashed
// where it projects). A chart is laid out into the document's own drawing items (lines, boxes,
// texts), so the PDF draws it as vectors, the PNG and the preview draw the same thing, and its
// captions read back as text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/definicao.h"
#include "report/documento.h"
#include "report/fontes.h"
#include "report/formato.h"

namespace ensino::report {

// A series of a chart definition: a numeric field of the chart's rows (Null: no point), its
// legend (a fixed text, or the text of `campoLegenda` in the chart's first row), colour and
// stroke, or bars. A series whose every value is Null and whose legend is empty is left out.
struct SerieGrafico {
    std::string campo;
    std::string legenda;
    std::string campoLegenda;
    Cor cor = kPreto;
    bool tracejada = false;
    double espessura = 0.5;  // mm
    bool barras = false;     // drawn as bars (side by side with the other bar series)
};

// A chart element's definition: the field whose texts caption the categories (one per row), its
// series, the value axis's caption and format, and values the axis must show (a minimum line's
// level is always in range).
struct DefinicaoGrafico {
    std::string categorias;
    std::vector<SerieGrafico> series;
    std::string eixoValores;             // caption above the value axis ("%")
    std::string formatoValores = "#,0";  // report/formato.h, with the suffix in it ("#,0 %")
    double minimoEixo = 0;               // the axis starts at or below it
};

// The data of one chart as laid out.
struct SerieDesenhada {
    std::string legenda;
    std::vector<std::optional<double>> valores;  // one per category
    Cor cor = kPreto;
    bool tracejada = false;
    double espessura = 0.5;
    bool barras = false;
};
struct GraficoDesenhado {
    std::vector<std::string> categorias;
    std::vector<SerieDesenhada> series;
    std::string eixoValores;
    std::string formatoValores = "#,0";
    double minimoEixo = 0;
};

// The chart's drawing items inside `caixa` (page millimetres). Texts are measured with
// `medidor` so that the legend's entries do not overlap.
std::vector<Item> desenharGrafico(const GraficoDesenhado& g, const Retangulo& caixa,
                                  const Medidor& medidor, const Separadores& sep = {});

// A colour of the charts' palette, distinct for the first eight.
Cor corDaSerie(std::size_t i);

// The chart element: its rows are the data source `dados` when set, otherwise those of the
// band's group (all rows of the body outside a group).
Elemento grafico(Retangulo caixa, std::shared_ptr<const DefinicaoGrafico> definicao,
                 std::string dados = {});

}  // namespace ensino::report
