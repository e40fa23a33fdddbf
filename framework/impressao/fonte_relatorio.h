// A row table as report data: the rows in the table's browse order, the same order the
// JSON and CSV exports list them.
#pragma once

#include <vector>

#include "framework/calculo/tabela_linhas.h"
#include "report/dados.h"

namespace ensino::framework {

class FonteTabela : public report::FonteDados {
  public:
    // Takes the browse order now: the table must outlive this object and not change meanwhile.
    explicit FonteTabela(const TabelaLinhas& tabela);
    // Only the rows that satisfy `filtro`, in browse order (a report that shows part of a
    // table, as the summary's two halves do).
    FonteTabela(const TabelaLinhas& tabela, const Predicado& filtro);

    std::size_t linhas() const override { return ordem_.size(); }
    std::optional<std::size_t> indiceCampo(std::string_view nome) const override;
    report::Valor valor(std::size_t linha, std::size_t campo) const override;

  private:
    const TabelaLinhas& tabela_;
    std::vector<std::size_t> ordem_;
};

}  // namespace ensino::framework
