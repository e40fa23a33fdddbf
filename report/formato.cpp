/*
 * Prints numbers through display formats, working on decimal digit strings so that rounding
 * follows the digits a reader sees. formatarNumero splits the format into sections, parses them
 * and picks one by sign; digitos then rounds the absolute value to that section's decimals, and
 * aplicar adds separators and literals. The choice is checked again after rounding, since only
 * then does it show that a small value became zero. formatarValor is the entry for field values.
 */
#include "report/formato.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ensino::report {
namespace {

// One section of a display format, parsed.
struct Secao {
    std::string prefixo;  // literal text before the first digit placeholder
    std::string sufixo;   // literal text after it (and any between placeholders)
    int minInteiros = 0;  // '0' before the decimal point
    int minDecimais = 0;  // '0' after it
    int maxDecimais = 0;  // '0' and '#' after it
    bool agrupa = false;  // ',' before the decimal point
    bool temDigitos = false;
};

// Splits at each ';' outside quotes. The quotes stay in the sections because analisar needs them
// to tell literals from placeholders. There is at least one section, even for an empty format.
std::vector<std::string> dividirSecoes(std::string_view f) {
    std::vector<std::string> secoes(1);
    char aspas = 0;
    for (char c : f) {
        if (aspas) {
            // Only the same kind of quote closes, so an apostrophe inside double quotes is plain
            // text.
            if (c == aspas) aspas = 0;
            secoes.back() += c;
        } else if (c == '\'' || c == '"') {
            aspas = c;
            secoes.back() += c;
        } else if (c == ';') {
            secoes.emplace_back();
        } else {
            secoes.back() += c;
        }
    }
    return secoes;
}

Secao analisar(std::string_view s) {
    Secao r;
    bool depoisDoPonto = false;
    bool vistoDigito = false;
    char aspas = 0;
    // Literals go to the prefix until the first placeholder, point or comma, and to the suffix
    // from then on: "0.00 %" gets the suffix " %".
    std::string* literal = &r.prefixo;
    for (char c : s) {
        if (aspas) {
            if (c == aspas)
                aspas = 0;
            else
                *literal += c;
            continue;
        }
        switch (c) {
            case '\'':
            case '"':
                aspas = c;
                break;
            case '0':
            case '#':
                vistoDigito = true;
                literal = &r.sufixo;
                if (depoisDoPonto) {
                    ++r.maxDecimais;
                    // The last '0' sets the minimum, so a '#' before it is forced as well: "0.#0"
                    // always shows two decimals.
                    if (c == '0') r.minDecimais = r.maxDecimais;
                } else if (c == '0') {
                    ++r.minInteiros;
                }
                break;
            case '.':
                if (!depoisDoPonto) {
                    depoisDoPonto = true;
                    vistoDigito = true;
                    literal = &r.sufixo;
                } else {
                    *literal += c;
                }
                break;
            case ',':
                if (!depoisDoPonto) {
                    r.agrupa = true;
                    vistoDigito = true;
                    literal = &r.sufixo;
                } else {
                    *literal += c;
                }
                break;
            default:
                *literal += c;
        }
    }
    r.temDigitos = vistoDigito;
    return r;
}

// |v| as decimal digits rounded to `decimais` places (halves away from zero), after taking
// the double to 15 significant digits. Returns the integer and fraction digit strings.
void digitos(double v, int decimais, std::string& inteiros, std::string& fracao) {
    v = std::fabs(v);
    char buf[64];
    // Fifteen significant digits hide the binary error: 1.005 is stored slightly below that value,
    // but reads 1.00500000000000 here and rounds to 1.01.
    std::snprintf(buf, sizeof buf, "%.14e", v);  // d.dddddddddddddde+XX
    std::string mant;
    int exp = 0;
    {
        std::string s(buf);
        auto e = s.find('e');
        for (std::size_t i = 0; i < e; ++i)
            if (s[i] != '.') mant += s[i];
        exp = std::stoi(s.substr(e + 1));
    }
    // mant holds 15 digits; the decimal point sits after digit (exp + 1).
    int pontoEm = exp + 1;
    std::string todos = mant;
    if (pontoEm <= 0) {
        // Puts zeros in front of values below 1 so that one digit precedes the point: 0.05 has
        // exponent -2, gets two zeros and becomes "005...", read as 0.05.
        todos.insert(0, static_cast<std::size_t>(-pontoEm + 1), '0');
        pontoEm = 1;
    }
    // Pads on the right so that the digit that decides the rounding exists, also for large values
    // with more than 15 integer digits.
    if (static_cast<int>(todos.size()) < pontoEm + decimais + 1)
        todos.append(static_cast<std::size_t>(pontoEm + decimais + 1) - todos.size(), '0');
    // Keep pontoEm + decimais digits, rounding on the next one.
    std::string mantidos = todos.substr(0, static_cast<std::size_t>(pontoEm + decimais));
    bool sobe = todos[static_cast<std::size_t>(pontoEm + decimais)] >= '5';
    if (sobe) {
        int i = static_cast<int>(mantidos.size()) - 1;
        // Carries through trailing nines. When all digits are nines a new '1' goes in front and
        // the point moves: 9.995 to two decimals goes from "999" to "000" to "1000", that is
        // 10.00.
        while (i >= 0 && mantidos[static_cast<std::size_t>(i)] == '9') {
            mantidos[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++mantidos[static_cast<std::size_t>(i)];
        } else {
            mantidos.insert(0, 1, '1');
            ++pontoEm;
        }
    }
    inteiros = mantidos.substr(0, static_cast<std::size_t>(pontoEm));
    fracao = mantidos.substr(static_cast<std::size_t>(pontoEm));
    auto nz = inteiros.find_first_not_of('0');
    // Leading zeros go, leaving an empty string for values below 1; aplicar puts back as many as
    // the section asks for, so "#.00" prints 0.5 as ",50".
    inteiros = nz == std::string::npos ? std::string() : inteiros.substr(nz);
}

bool tudoZero(const std::string& a, const std::string& b) {
    return a.find_first_not_of('0') == std::string::npos &&
           b.find_first_not_of('0') == std::string::npos;
}

std::string aplicar(const Secao& s, const std::string& inteirosIn, std::string fracao,
                    const Separadores& sep) {
    std::string inteiros = inteirosIn;
    if (static_cast<int>(inteiros.size()) < s.minInteiros)
        inteiros.insert(0, static_cast<std::size_t>(s.minInteiros) - inteiros.size(), '0');
    // Drops optional trailing zeros: under "0.##" the fraction "50" becomes "5", and "00" becomes
    // empty, which also omits the decimal separator.
    while (static_cast<int>(fracao.size()) > s.minDecimais && !fracao.empty() &&
           fracao.back() == '0')
        fracao.pop_back();
    std::string numero;
    if (s.agrupa && sep.milhar != 0) {
        int n = static_cast<int>(inteiros.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes where the digits left are a multiple of three: in 1234567, before
            // the digits at 1 and 4, giving 1.234.567.
            if (i > 0 && (n - i) % 3 == 0) numero += sep.milhar;
            numero += inteiros[static_cast<std::size_t>(i)];
        }
    } else {
        numero = inteiros;
    }
    if (!fracao.empty()) {
        numero += sep.decimal;
        numero += fracao;
    }
    return s.prefixo + numero + s.sufixo;
}

}  // namespace

std::string formatarNumero(double valor, std::string_view formato, const Separadores& sep) {
    // Must come first: digitos looks for an exponent, which the printed forms of infinity and NaN
    // lack.
    if (!std::isfinite(valor)) return std::isnan(valor) ? "NAN" : (valor > 0 ? "INF" : "-INF");
    if (formato.empty()) {
        std::string r = texto(Valor{valor});
        for (char& c : r)
            if (c == '.') c = sep.decimal;
        return r;
    }
    auto textos = dividirSecoes(formato);
    std::vector<Secao> secoes;
    for (auto& t : textos) secoes.push_back(analisar(t));
    auto secaoZero = [&]() -> const Secao& {
        // A missing or empty zero section falls back to the first one.
        return secoes.size() >= 3 && !textos[2].empty() ? secoes[2] : secoes[0];
    };
    // An empty negative section, as in "0.00;;", counts as none, so the first section is used and
    // the sign is added.
    bool negativaPropria = secoes.size() >= 2 && !textos[1].empty();
    const Secao* escolhida = &secoes[0];
    if (valor < 0 && negativaPropria) escolhida = &secoes[1];
    if (valor == 0) escolhida = &secaoZero();

    std::string inteiros, fracao;
    digitos(valor, escolhida->maxDecimais, inteiros, fracao);
    // With "#,0.00;-#,0.00", -0.004 rounds to zero and prints "0,00". The digits are made again
    // because the zero section may have another number of decimals, and returning here skips the
    // sign.
    if (valor != 0 && tudoZero(inteiros, fracao)) {
        escolhida = &secaoZero();
        digitos(0.0, escolhida->maxDecimais, inteiros, fracao);
        return aplicar(*escolhida, inteiros, fracao, sep);
    }
    std::string r = aplicar(*escolhida, inteiros, fracao, sep);
    if (valor < 0 && !negativaPropria) r.insert(0, 1, '-');
    return r;
}

std::string formatarValor(const Valor& valor, std::string_view formato, const Separadores& sep) {
    if (auto n = numero(valor)) {
        // Without a format an integer is printed from its own type, since a double cannot hold
        // every integer above 2^53.
        if (formato.empty() && std::holds_alternative<int64_t>(valor)) return texto(valor);
        return formatarNumero(*n, formato, sep);
    }
    return texto(valor);
}

}  // namespace ensino::report
