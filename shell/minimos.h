// The minimum of the own-resources indicator as the installation sets it: the municipality's
// organic law may ask for more than the 25 % of the Constitution. Key `minimo_recursos_proprios`
// of section [ensino] of VORA.INI, a whole percentage from 25 to 100; absent or empty: 25.
#pragma once

#include <string>
#include <string_view>

#include "shell/configuracao.h"

namespace ensino::shell {

inline constexpr const char* kSecaoMinimos = "ensino";
inline constexpr const char* kChaveMinimoRecursosProprios = "minimo_recursos_proprios";
inline constexpr int kMinimoConstitucional = 25;

// A minimum and where it comes from, as every page that prints the minimum names it.
struct MinimoConfigurado {
    int percentual = kMinimoConstitucional;
    std::string fonte = "CF, art. 212";
};

// The value of the key as read (`valor`; empty: the default). Anything but a whole number from
// 25 to 100 is refused with base::ErroUsuario naming the key and the value.
MinimoConfigurado lerMinimoRecursosProprios(std::string_view valor);

// The setting of the installation's VORA.INI (`configuracao`): a missing file or key gives the
// default. Refused as above.
MinimoConfigurado minimoRecursosProprios(const Configuracao& configuracao);

}  // namespace ensino::shell
