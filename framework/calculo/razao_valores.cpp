/*
 * Gives column values SQL's rules of comparison. Dicionario::id codes a text as a small id and,
 * through normalizado, puts it in a class shared by the values that count as equal, so equality
 * becomes a test on integers. Ordering goes through comparar, which picks the rule by Tipo. The
 * other functions step dates, cut UTF-8 text and scale decimals.
 */
#include "framework/calculo/razao_valores.h"

#include <algorithm>
#include <exception>

#include "base/texto.h"

namespace ensino::framework::leitura {

Tipo tipoDe(db::TipoColuna t) {
    switch (t) {
        case db::TipoColuna::Numero:
            return Tipo::Numero;
        case db::TipoColuna::Data:
            return Tipo::Data;
        default:
            return Tipo::Texto;
    }
}

std::string normalizado(const std::string& v, Tipo t) {
    switch (t) {
        case Tipo::Texto:
            return base::semBrancosFinais(v);
        case Tipo::Numero:
            try {
                db::Decimal d = db::Decimal::deTexto(v);
                // Trailing zeros go so that equal amounts share one key: 150 at scale 2 and 1500
                // at scale 3 both end as 15e1. Zero stops when the scale reaches 0.
                while (d.escala > 0 && d.valor % 10 == 0) {
                    d.valor /= 10;
                    --d.escala;
                }
                return std::to_string(d.valor) + "e" + std::to_string(d.escala);
            } catch (const std::exception&) {
                return "\x01" + v;  // not a number: equal only to itself
            }
        case Tipo::Data:
            return v;
    }
    return v;
}

db::Data diaSeguinte(db::Data d) {
    if (++d.dia > db::Data::diasNoMes(d.ano, d.mes)) {
        d.dia = 1;
        if (++d.mes > 12) {
            d.mes = 1;
            ++d.ano;
        }
    }
    return d;
}

int diaDe(const std::string& v) {
    // Any other length gives 0, which sorts before real dates; "05/03/2024" gives 20240305.
    if (v.size() != 10) return 0;
    return std::stoi(v.substr(6, 4)) * 10000 + std::stoi(v.substr(3, 2)) * 100 +
           std::stoi(v.substr(0, 2));
}

uint32_t Dicionario::id(const std::optional<std::string>& v) {
    if (!v) return 0;
    // The new id is the present size of valores, so valores and classe must grow together; slot 0
    // stays with Null.
    auto [it, novo] = indice.try_emplace(*v, static_cast<uint32_t>(valores.size()));
    if (novo) {
        valores.push_back(*v);
        // Classes start at 1 because 0 belongs to Null. In an empty dictionary of texts, "A" and
        // "A " get ids 1 and 2 but share class 1. Set tipo before the first call: classes already
        // given are not recomputed.
        auto [ic, nova] =
            classes.try_emplace(normalizado(*v, tipo), static_cast<uint32_t>(classes.size() + 1));
        (void)nova;
        classe.push_back(ic->second);
    }
    return it->second;
}

std::string subtexto(const std::string& s, int de, int para) {
    std::size_t i = 0, n = 0, inicio = std::string::npos;
    auto avancar = [&] {
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    };
    while (i < s.size() && static_cast<int>(n) < de - 1) {
        avancar();
        ++n;
    }
    if (i >= s.size() || para <= 0) return {};
    inicio = i;
    for (int k = 0; k < para && i < s.size(); ++k) avancar();
    // The last step can jump past the end when the text stops inside a character, hence the min.
    return s.substr(inicio, std::min(i, s.size()) - inicio);
}

std::string semBrancosNasPontas(const std::string& s) {
    const std::string_view v = base::vistaSemBrancosFinais(s);
    const auto ini = v.find_first_not_of(' ');
    return ini == std::string_view::npos ? std::string() : std::string(v.substr(ini));
}

int compararTextos(const std::string& a, const std::string& b) {
    const std::string x = db::utf8ParaWin1252(a), y = db::utf8ParaWin1252(b);
    const std::size_t n = std::max(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The shorter text is read as if filled with blanks, so "A" equals "A  ", while "A" plus a
        // tab sorts before "A".
        unsigned char cx = i < x.size() ? static_cast<unsigned char>(x[i]) : ' ';
        unsigned char cy = i < y.size() ? static_cast<unsigned char>(y[i]) : ' ';
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
}

int compararNumeros(const std::string& a, const std::string& b) {
    db::Decimal x = db::Decimal::deTexto(a), y = db::Decimal::deTexto(b);
    // The smaller scale is raised first: 1.5 against 1.25 is compared as 150 against 125.
    while (x.escala < y.escala) {
        x.valor *= 10;
        ++x.escala;
    }
    while (y.escala < x.escala) {
        y.valor *= 10;
        ++y.escala;
    }
    return x.valor < y.valor ? -1 : x.valor > y.valor ? 1 : 0;
}

int comparar(const std::optional<std::string>& a, const std::optional<std::string>& b, Tipo t) {
    if (!a || !b) return a ? 1 : b ? -1 : 0;  // Null first
    switch (t) {
        case Tipo::Texto:
            return compararTextos(*a, *b);
        case Tipo::Numero:
            return compararNumeros(*a, *b);
        case Tipo::Data: {
            int x = diaDe(*a), y = diaDe(*b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    return 0;
}

db::Decimal emDuasCasas(int64_t v, int escala) {
    for (; escala < 2; ++escala) v *= 10;
    for (; escala > 2; --escala) {
        const int64_t resto = v % 10;
        v /= 10;
        if (resto >= 5) ++v;
        if (resto <= -5) --v;
    }
    return {v, 2};
}

}  // namespace ensino::framework::leitura
