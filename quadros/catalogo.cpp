/*
 * Joins the definitions built by each Quadro's own module into one list, and finds one by exact
 * text match on its number.
 */
#include "quadros/catalogo.h"

#include "quadros/quadro1/quadro1.h"
#include "quadros/quadro2/quadro2.h"
#include "quadros/quadro3/quadro3.h"
#include "quadros/quadro4/quadro4.h"
#include "quadros/quadro5/quadro5.h"
#include "quadros/quadro51/quadro51.h"
#include "quadros/quadro6/quadro6.h"
#include "quadros/quadro7/quadro7.h"
#include "quadros/quadro8/quadro8.h"

namespace ensino::quadros {

std::vector<framework::DefinicaoQuadro> catalogoQuadros() {
    return {
        definicaoQuadro1(), definicaoQuadro2(), definicaoQuadro3(),
        definicaoQuadro4(), definicaoQuadro5(), definicaoQuadro51(),
        definicaoQuadro6(), definicaoQuadro7(), definicaoQuadro8(),
    };
}

std::optional<framework::DefinicaoQuadro> localizarQuadro(std::string_view numero) {
    // The list is rebuilt on each call and lives only as long as this loop, so a match is copied
    // out.
    for (auto& d : catalogoQuadros())
        if (d.numero == numero) return d;
    return std::nullopt;
}

}  // namespace ensino::quadros
