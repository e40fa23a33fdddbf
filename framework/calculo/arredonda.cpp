#include "framework/calculo/arredonda.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ensino::framework {

namespace {

constexpr int kDigitosSignificativos = 18;

// Rounds the digit string at position `corte` (digits from there on become zero), half away
// from zero. `digitos` starts with a spare '0' so that a carry never runs off its left end.
void arredondarEm(std::string& digitos, std::size_t corte) {
    if (corte >= digitos.size()) return;
    bool sobe = digitos[corte] >= '5';
    for (std::size_t i = corte; i < digitos.size(); ++i) digitos[i] = '0';
    if (!sobe) return;
    for (std::size_t i = corte; i-- > 0;) {
        if (digitos[i] == '9') {
            digitos[i] = '0';
        } else {
            ++digitos[i];
            return;
        }
    }
}

}  // namespace

double Arredonda(int casas, double valor) {
    if (!std::isfinite(valor)) return valor;
    if (casas < 0 || casas > 30) throw std::invalid_argument("Arredonda: casas decimais inválidas");

    // The exact decimal expansion of the double: 1100 decimals hold every double exactly.
    // to_chars ignores the locale, so a Brazilian decimal comma can never get in the way.
    static constexpr int kCasasExatas = 1100;
    std::string texto(2048, '\0');
    auto [fim, erro] = std::to_chars(texto.data(), texto.data() + texto.size(), std::fabs(valor),
                                     std::chars_format::fixed, kCasasExatas);
    if (erro != std::errc()) throw std::logic_error("Arredonda: número fora de alcance");
    texto.resize(static_cast<std::size_t>(fim - texto.data()));

    auto ponto = texto.find('.');
    std::string digitos = "0" + texto.substr(0, ponto) + texto.substr(ponto + 1);
    std::size_t posPonto = ponto + 1;  // digits before the decimal point, spare '0' included

    auto primeiro = digitos.find_first_not_of('0');
    if (primeiro == std::string::npos) return 0.0;

    // 18 significant digits first, then the requested decimals, both half away from zero.
    arredondarEm(digitos, primeiro + kDigitosSignificativos);
    arredondarEm(digitos, posPonto + static_cast<std::size_t>(casas));

    std::string resultado = digitos.substr(0, posPonto) + "." +
                            digitos.substr(posPonto, static_cast<std::size_t>(casas));
    double r = 0;
    auto lido = std::from_chars(resultado.data(), resultado.data() + resultado.size(), r);
    if (lido.ec != std::errc()) throw std::logic_error("Arredonda: texto ilegível " + resultado);
    if (r == 0) return 0.0;
    return valor < 0 ? -r : r;
}

}  // namespace ensino::framework
