/*
 * Shows a row table to the report through a list of row positions fixed at construction: the whole
 * browse order or its filtered part.
 */
#include "framework/impressao/fonte_relatorio.h"

namespace ensino::framework {

FonteTabela::FonteTabela(const TabelaLinhas& tabela) : tabela_(tabela), ordem_(tabela.ordem()) {}

FonteTabela::FonteTabela(const TabelaLinhas& tabela, const Predicado& filtro)
    : tabela_(tabela), ordem_(tabela.filtrar(filtro)) {}

// Asks `temCampo` first because `campo` throws on a missing field.
std::optional<std::size_t> FonteTabela::indiceCampo(std::string_view nome) const {
    if (!tabela_.temCampo(nome)) return std::nullopt;
    return static_cast<std::size_t>(tabela_.campo(nome));
}

// With `ordem_` {4, 1}, report row 0 reads table row 4.
report::Valor FonteTabela::valor(std::size_t linha, std::size_t campo) const {
    const Valor& v = tabela_.valor(ordem_.at(linha), static_cast<int>(campo));
    if (auto* i = std::get_if<int>(&v)) return int64_t{*i};
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

}  // namespace ensino::framework
