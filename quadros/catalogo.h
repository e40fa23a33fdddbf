// The Quadros of the catalogue, in catalogue order, as the engine computes them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "framework/calculo/calculo_quadro.h"

namespace ensino::quadros {

// All nine, available or not (see DefinicaoQuadro::disponivel).
std::vector<framework::DefinicaoQuadro> catalogoQuadros();

// By the number the catalogue shows ("1", "5.1", "8"); nullopt for a number it does not show.
std::optional<framework::DefinicaoQuadro> localizarQuadro(std::string_view numero);

}  // namespace ensino::quadros
