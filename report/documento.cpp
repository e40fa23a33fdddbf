/*
 * Gathers a page's non-empty texts in drawing order; a page index past the end throws
 * std::out_of_range.
 */
#include "report/documento.h"

namespace ensino::report {

std::vector<std::string> Documento::textos(std::size_t pagina) const {
    std::vector<std::string> r;
    for (const auto& item : paginas.at(pagina).itens)
        if (auto* t = std::get_if<ItemTexto>(&item))
            if (!t->texto.empty()) r.push_back(t->texto);
    return r;
}

}  // namespace ensino::report
