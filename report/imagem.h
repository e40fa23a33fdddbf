// Images of the reports (the client's logo): size, fitting in proportion, decoding.
#pragma once

#include <optional>
#include <vector>

#include "report/definicao.h"

namespace ensino::report {

struct DimensoesImagem {
    int largura = 0, altura = 0;  // pixels
};

// Size of an encoded image (PNG, JPEG, BMP, GIF, TIFF ...); nullopt when it cannot be read.
std::optional<DimensoesImagem> dimensoesImagem(const std::vector<unsigned char>& bytes);

// The largest rectangle of the image's proportions inside `caixa`, centred in it.
Retangulo ajustarProporcional(const Retangulo& caixa, double largura, double altura);

}  // namespace ensino::report
