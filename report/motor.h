// The engine: lays a report definition and its data out into pages of drawing items.
#pragma once

#include "report/dados.h"
#include "report/definicao.h"
#include "report/documento.h"
#include "report/fontes.h"
#include "report/formato.h"

namespace ensino::report {

struct OpcoesMontagem {
    Separadores separadores;  // of the display formats; Brazilian by default
};

// Lays out `def` with the data sources it names (main data under def.corpo.dados,
// sub-reports' and fields' sources under their names). The definition is copied: band rules
// change the copy, never `def`. Page numbers and the page count are filled after the whole
// report is laid out. With no rows in the main data, one page carries the page header and
// footer and the no-data message.
// Throws std::invalid_argument for a definition that names a missing data source or field,
// or whose page bands leave no room for the body.
Documento montar(const Relatorio& def, const Conjuntos& dados, const Medidor& medidor,
                 const OpcoesMontagem& opcoes = {});

// The same, measuring with the installed fonts (MedidorPango).
Documento montar(const Relatorio& def, const Conjuntos& dados, const OpcoesMontagem& opcoes = {});

}  // namespace ensino::report
