#include "quadros/catalogo.h"

#include "quadros/quadro1/quadro1.h"
#include "quadros/quadro2/quadro2.h"
#include "quadros/quadro3/quadro3.h"
#include "quadros/quadro4/quadro4.h"
#include "quadros/quadro5/quadro5.h"
#include "quadros/quadro51/quadro51.h"
#include "quadros/quadro6/quadro6.h"
#include "quadros/quadro7/quadro7.h"

namespace ensino::quadros {

std::vector<framework::DefinicaoQuadro> catalogoQuadros() {
    // A Quadro without a generator here is listed but refused until its own folder provides it.
    auto ainda = [](std::string numero, std::string titulo, std::string sigla, std::string anexo) {
        framework::DefinicaoQuadro d;
        d.numero = std::move(numero);
        d.titulo = std::move(titulo);
        d.sigla = std::move(sigla);
        d.anexo = std::move(anexo);
        return d;
    };
    return {
        definicaoQuadro1(),
        definicaoQuadro2(),
        definicaoQuadro3(),
        definicaoQuadro4(),
        definicaoQuadro5(),
        definicaoQuadro51(),
        definicaoQuadro6(),
        definicaoQuadro7(),
        ainda("8", "QUADRO 8 - RESUMO DA APLICAÇÃO EM EDUCAÇÃO", "QUADRO 8_ENSINO", "Anexo IX"),
    };
}

std::optional<framework::DefinicaoQuadro> localizarQuadro(std::string_view numero) {
    for (auto& d : catalogoQuadros())
        if (d.numero == numero) return d;
    return std::nullopt;
}

}  // namespace ensino::quadros
