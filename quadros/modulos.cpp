/*
 * Maps a Quadro number to the description of the module that prints it, by calling that Quadro's
 * own description function. modulosDoPacote builds the package's list from these answers.
 */
#include "quadros/modulos.h"

#include "quadros/quadro1/relatorio_quadro1.h"
#include "quadros/quadro2/relatorio_quadro2.h"
#include "quadros/quadro3/relatorio_quadro3.h"
#include "quadros/quadro4/relatorio_quadro4.h"
#include "quadros/quadro5/relatorio_quadro5.h"
#include "quadros/quadro51/relatorio_quadro51.h"
#include "quadros/quadro6/relatorio_quadro6.h"
#include "quadros/quadro7/relatorio_quadro7.h"
#include "quadros/quadro8/relatorio_quadro8.h"

namespace ensino::quadros {

std::optional<framework::DescricaoModulo> descricaoModulo(std::string_view numero) {
    if (numero == "1") return descricaoQuadro1();
    if (numero == "2") return descricaoQuadro2();
    if (numero == "3") return descricaoQuadro3();
    if (numero == "4") return descricaoQuadro4();
    if (numero == "5") return descricaoQuadro5();
    if (numero == "5.1") return descricaoQuadro51();
    if (numero == "6") return descricaoQuadro6();
    if (numero == "7") return descricaoQuadro7();
    if (numero == "8") return descricaoQuadro8();
    // The numbers are compared as exact text, so "5.10" ends here just as an empty number does,
    // and modulosDoPacote leaves such a Quadro out.
    return std::nullopt;
}

}  // namespace ensino::quadros
