// The report modules of the catalogue (`TdmQuadroEnsino1` ...): what prints each Quadro.
#pragma once

#include <optional>
#include <string_view>

#include "framework/impressao/modulo_relatorio.h"

namespace ensino::quadros {

// The module of the Quadro the catalogue shows under `numero`; nullopt while that Quadro has
// no report in this version.
std::optional<framework::DescricaoModulo> descricaoModulo(std::string_view numero);

}  // namespace ensino::quadros
