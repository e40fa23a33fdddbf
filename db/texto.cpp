// WIN1252 <-> UTF-8 and the small value types (Decimal, Data).
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "db/banco.h"

namespace ensino::db {
namespace {

// Code points of bytes 0x80..0x9F in WIN1252 (0 = unassigned).
constexpr std::array<char32_t, 32> kFaixa80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Appends one code point in one to four bytes: the lead byte carries the length and the top bits,
// each later byte six more. U+20AC takes the third branch and becomes E2 82 AC.
void anexarUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char paraWin1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // The five bytes WIN1252 leaves unassigned travel as the C1 controls of the same number,
    // so that every byte survives the trip to UTF-8 and back.
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return static_cast<char>(c);
    // The position in the table gives the byte: U+20AC is entry 0 and so 0x80, U+0178 is entry 31
    // and so 0x9F. A character with no WIN1252 byte ends as a question mark.
    for (size_t i = 0; i < kFaixa80.size(); ++i)
        if (kFaixa80[i] == c && c != 0) return static_cast<char>(0x80 + i);
    return '?';
}

// Gives 1 for zero or a negative n; the result fits 64 bits up to n = 18.
int64_t potencia10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

std::string win1252ParaUtf8(std::string_view s) {
    std::string r;
    r.reserve(s.size() + s.size() / 8);
    for (unsigned char b : s) {
        if (b < 0x80) {
            r += static_cast<char>(b);
        } else if (b < 0xA0) {
            char32_t c = kFaixa80[b - 0x80];
            // An unassigned byte has a 0 in the table and keeps its own number: 0x81 becomes
            // U+0081, which paraWin1252 turns back into 0x81.
            anexarUtf8(r, c ? c : b);
        } else {
            // From 0xA0 up, WIN1252 bytes and Unicode code points have the same numbers.
            anexarUtf8(r, b);
        }
    }
    return r;
}

// Checks each lead byte and the number of continuation bytes after it. C0 and C1 could only start
// overlong forms, and F5 and above would pass U+10FFFF, so they are refused as leads. Empty text
// is valid.
bool utf8Valido(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // The index of the character's last byte must lie inside the text; this also keeps the
        // loop below from reading past the end.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// Counts the bytes that start a character and cuts just before the start of number n + 1, so no
// character is split. "ação" with n = 2 stops at byte 3 and gives "aç", three bytes long.
std::string limitarCaracteres(std::string_view utf8, size_t n) {
    size_t caracteres = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (caracteres == n) return std::string(utf8.substr(0, i));
            ++caracteres;
        }
    }
    return std::string(utf8);
}

// Malformed input does not stop the conversion: question marks stand in for what cannot be read,
// and so for characters WIN1252 lacks. The result is never longer than the input.
std::string utf8ParaWin1252(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            r += '?';  // stray continuation byte or invalid lead
            ++i;
            continue;
        }
        // A sequence cut short by the end of the text yields one question mark, and its remaining
        // bytes are dropped.
        if (i + n > s.size()) {
            r += '?';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            r += '?';
            // Moves on by the lead byte alone, so that a good character right after a broken
            // sequence is still read.
            ++i;
            continue;
        }
        r += paraWin1252(c);
        i += n;
    }
    return r;
}

double Decimal::paraDouble() const {
    // Through the decimal text, so that 12345 at scale 2 is the double nearest to 123.45.
    // from_chars ignores the locale: a pt_BR decimal comma cannot turn 123.45 into 123.
    std::string t = texto();
    double r = 0;
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), r);
    // The whole text must be consumed, so a partly read number raises an error instead of passing
    // as a shorter one.
    if (erro != std::errc() || fim != t.data() + t.size())
        throw std::logic_error("Decimal ilegível: " + t);
    return r;
}

std::string Decimal::texto() const {
    bool negativo = valor < 0;
    // Work in unsigned to survive INT64_MIN.
    uint64_t abs = negativo ? (~static_cast<uint64_t>(valor) + 1) : static_cast<uint64_t>(valor);
    std::string dig = std::to_string(abs);
    if (escala > 0) {
        // Pads with zeros until one digit is left before the point: valor 5 at escala 2 becomes
        // "005", then "0.05".
        if (dig.size() <= static_cast<size_t>(escala))
            dig.insert(0, static_cast<size_t>(escala) - dig.size() + 1, '0');
        dig.insert(dig.size() - static_cast<size_t>(escala), ".");
    } else if (escala < 0) {
        // A negative scale stands for trailing zeros: 12 at escala -3 gives "12000".
        dig.append(static_cast<size_t>(-escala), '0');
    }
    return negativo ? "-" + dig : dig;
}

// Takes an optional sign, digits and one point or comma; the digits after it set the scale, so
// "-12,50" gives valor -1250 and escala 2. A second separator throws, which rules out grouped
// thousands such as "1.234,56".
Decimal Decimal::deTexto(std::string_view s) {
    Decimal d;
    bool negativo = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativo = s[i++] == '-';
    bool digitos = false, ponto = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            // Checked before multiplying, so that ten times the value plus any digit still fits in
            // 64 bits.
            if (d.valor > (INT64_MAX - 9) / 10) throw std::out_of_range("número grande demais");
            d.valor = d.valor * 10 + (c - '0');
            if (ponto) ++d.escala;
            digitos = true;
        } else if ((c == '.' || c == ',') && !ponto) {
            ponto = true;
        } else {
            throw std::invalid_argument("número inválido: " + std::string(s));
        }
    }
    // Catches empty text, a lone sign and a lone separator, which pass through the loop without an
    // error.
    if (!digitos) throw std::invalid_argument("número inválido: " + std::string(s));
    if (negativo) d.valor = -d.valor;
    return d;
}

// Brings both values to the larger scale before comparing, so 1.5 (15 at scale 1) equals 1.50 (150
// at scale 2).
bool Decimal::operator==(const Decimal& o) const {
    int e = std::max(escala, o.escala);
    return valor * potencia10(e - escala) == o.valor * potencia10(e - o.escala);
}

// A month outside 1 to 12 has 0 days, which also keeps the table index in range. February has 29
// days in 2000 and 2024, but 28 in 1900.
int Data::diasNoMes(int ano, int mes) {
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12) return 0;
    bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return mes == 2 && bissexto ? 29 : dias[mes - 1];
}

bool Data::valida() const {
    return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 &&
           dia <= diasNoMes(ano, mes);
}

std::string Data::ddmmaaaa(char sep) const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", dia, sep, mes, sep, ano);
    return buf;
}

// True when a host name stands before the first colon, as in "host:/dados/x.fdb"; with no colon,
// or nothing before it, the path is local.
bool ehRemoto(std::string_view banco) {
    auto p = banco.find(':');
    if (p == std::string_view::npos) return false;
    // "C:\dados\x.fdb" or "C:/..." is a Windows drive letter, not a host.
    if (p == 1 && banco.size() > 2 && (banco[2] == '\\' || banco[2] == '/')) return false;
    // A path that starts with a separator never names a host.
    if (p > 0 && (banco[0] == '/' || banco[0] == '\\')) return false;
    return p > 0;
}

}  // namespace ensino::db
