/*
 * Read-only queries over a laid-out Documento: the texts of a page, and the data-bound text under
 * a point.
 */
#include "report/documento.h"

namespace ensino::report {

// An invalid page throws std::out_of_range through at(), where textoComVinculoEm returns null
// instead.
std::vector<std::string> Documento::textos(std::size_t pagina) const {
    std::vector<std::string> r;
    for (const auto& item : paginas.at(pagina).itens)
        if (auto* t = std::get_if<ItemTexto>(&item))
            if (!t->texto.empty()) r.push_back(t->texto);
    return r;
}

const ItemTexto* Documento::textoComVinculoEm(std::size_t pagina, double x, double y) const {
    if (pagina >= paginas.size()) return nullptr;
    const auto& itens = paginas[pagina].itens;
    // Later items are drawn on top, so the search runs backwards; the pointer returned stays owned
    // by the page.
    for (auto it = itens.rbegin(); it != itens.rend(); ++it) {
        const auto* t = std::get_if<ItemTexto>(&*it);
        if (!t || !t->vinculo) continue;
        const Retangulo& c = t->caixa;
        if (x >= c.x && x <= c.x + c.largura && y >= c.y && y <= c.y + c.altura) return t;
    }
    return nullptr;
}

}  // namespace ensino::report
