#include "quadros/modulos.h"

#include "quadros/quadro1/relatorio_quadro1.h"
#include "quadros/quadro2/relatorio_quadro2.h"
#include "quadros/quadro3/relatorio_quadro3.h"

namespace ensino::quadros {

std::optional<framework::DescricaoModulo> descricaoModulo(std::string_view numero) {
    if (numero == "1") return descricaoQuadro1();
    if (numero == "2") return descricaoQuadro2();
    if (numero == "3") return descricaoQuadro3();
    return std::nullopt;
}

}  // namespace ensino::quadros
