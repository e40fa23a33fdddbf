// A laid-out report: pages of simple drawing items in millimetres from the page's top-left
// corner. The renderers (report/render.h) draw them to PDF and PNG; a preview may draw them
// with any painter: texts are single lines, top-aligned in their box, never wrapped.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "report/definicao.h"

namespace ensino::report {

struct ItemTexto {
    Retangulo caixa;  // the text's line box; alignment is horizontal within it
    std::string texto;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    Cor cor = kPreto;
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
};

}  // namespace ensino::report
