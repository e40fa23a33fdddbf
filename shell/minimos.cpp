/*
 * Turns the configured text into a checked percentage paired with the source it came from, falling
 * back to the constitutional default when the text is blank.
 */
#include "shell/minimos.h"

#include "base/erros.h"
#include "base/texto.h"

namespace ensino::shell {

MinimoConfigurado lerMinimoRecursosProprios(std::string_view valor) {
    const std::string texto = base::aparado(valor);
    if (texto.empty()) return {};
    // The three-character limit and the digits-only test run before stoi, so it can neither
    // overflow nor meet a sign. "1000" fails on length, "30%" on its last character and "24" on
    // the range below.
    bool valido = texto.size() <= 3 && texto.find_first_not_of("0123456789") == std::string::npos;
    const int n = valido ? std::stoi(texto) : 0;
    valido = valido && n >= kMinimoConstitucional && n <= 100;
    if (!valido)
        throw base::ErroUsuario(
            "O mínimo de aplicação em educação com recursos próprios (VORA.INI, seção [" +
            std::string(kSecaoMinimos) + "], chave " + kChaveMinimoRecursosProprios +
            ") deve ser um percentual inteiro de 25 a 100, sem o sinal %: a Constituição exige "
            "ao menos 25 % e a lei orgânica do município pode exigir mais. Valor encontrado: \"" +
            texto + "\". Corrija o VORA.INI ou apague a chave para usar 25 %.");
    return {n, "VORA.INI, [" + std::string(kSecaoMinimos) + "] " + kChaveMinimoRecursosProprios};
}

MinimoConfigurado minimoRecursosProprios(const Configuracao& configuracao) {
    return lerMinimoRecursosProprios(configuracao.ler(kSecaoMinimos, kChaveMinimoRecursosProprios));
}

}  // namespace ensino::shell
