// A laid-out report: pages of simple drawing items in millimetres from the page's top-left
// corner. The renderers (report/render.h) draw them to PDF and PNG; a preview may draw them
// with any painter: texts are single lines, top-aligned in their box, never wrapped.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "report/definicao.h"

namespace ensino::report {

// What a printed text shows of the data: a field of one row of a named data source, the sum
// of a field over a range of its rows, or a named label (a figure set before the print). Kept
// so that a preview can tell which figure lies under the pointer.
struct Vinculo {
    enum class Tipo { Campo, Soma, Rotulo };
    Tipo tipo = Tipo::Campo;
    std::string dados;  // the data source as the report names it ("Dados", "cdsQ5B"); Rotulo: ""
    std::string campo;  // the field; Rotulo: the label's name
    std::size_t inicio = 0, fim = 0;  // rows [inicio, fim): one row for a field
    bool operator==(const Vinculo&) const = default;
};

struct ItemTexto {
    Retangulo caixa;  // the text's line box; alignment is horizontal within it
    std::string texto;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    Cor cor = kPreto;
    std::optional<Vinculo> vinculo = {};
};

struct ItemLinha {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double espessura = 0.2;  // mm
    Cor cor = kPreto;
};

struct ItemCaixa {
    Retangulo caixa;
    std::optional<Cor> preenchimento;
    std::optional<Cor> borda;
    double espessura = 0.2;
};

struct ItemImagem {
    Retangulo caixa;                                          // already fitted in proportion
    std::shared_ptr<const std::vector<unsigned char>> dados;  // encoded (PNG, JPEG, BMP...)
};

using Item = std::variant<ItemTexto, ItemLinha, ItemCaixa, ItemImagem>;

struct Pagina {
    std::vector<Item> itens;  // in drawing order (boxes before the texts over them)
};

struct Documento {
    double largura = 0, altura = 0;  // mm
    std::string titulo, autor;       // PDF metadata
    std::vector<Pagina> paginas;
    // Problems that did not stop the print (an image that could not be read), in Portuguese.
    std::vector<std::string> avisos;

    bool paisagem() const { return largura > altura; }
    // Every text of a page, in drawing order: for tests and searches.
    std::vector<std::string> textos(std::size_t pagina) const;
    // The text of a page under a point (mm from the page's top-left corner) that shows data,
    // the last drawn first; null when none.
    const ItemTexto* textoComVinculoEm(std::size_t pagina, double x, double y) const;
};

}  // namespace ensino::report
