// THE table of Quadros: one row per Quadro, in the order the desktop list shows them. The
// desktop list, its dialogs and their modules, ensino-cli's lookup and help, the package and the
// benchmarks all read it. Adding a Quadro is its folder and one row here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/impressao/modulo_relatorio.h"

namespace ensino::quadros {

struct QuadroDoCatalogo {
    std::string numero;   // as shown and typed: "1", "5.1"
    std::string caption;  // the dialog's caption and the list's "QUADRO" column: "QUADRO 5.1"
    // The demonstrative the dialog shows above its fields, lines separated by CR LF.
    std::string demonstrativo;
    std::string modulo;                       // class name of the report module: "TdmQuadroEnsino1"
    framework::DefinicaoImpressao impressao;  // computation, layout and pipeline options

    const framework::CalculoQuadro& calculo() const { return impressao.quadro; }
    // The list's "Nº" column: "01", "05.1".
    std::string numeroNaLista() const;
    // The list's "DEMONSTRATIVO" column, the portal title after its caption:
    // "RECEITAS DE IMPOSTOS".
    std::string demonstrativoNaLista() const;
};

// All nine, in catalogue order.
const std::vector<QuadroDoCatalogo>& catalogoQuadros();

// How each of them is computed, in catalogue order (the reach of an explanation).
std::vector<framework::CalculoQuadro> calculosDoCatalogo();

// By the number the catalogue shows ("1", "5.1", "8"); null for a number it does not show.
const QuadroDoCatalogo* localizarQuadro(std::string_view numero);

// "1, 2, 3, 4, 5, 5.1, 6, 7 ou 8": the numbers of the catalogue, as the messages list them.
std::string numerosDoCatalogo();

}  // namespace ensino::quadros
