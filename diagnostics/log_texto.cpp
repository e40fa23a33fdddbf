/*
 * Turns the fields of a changed record into the lines of an audit entry. The key-line and
 * field-line builders pass each field's kind and value to one value formatter, which first settles
 * what counts as blank and then picks the wording for the kind. Real and decimal amounts are both
 * split into strings of integer and fraction digits and meet in one rounding routine, so both
 * kinds round alike and no locale setting shows in the result. Nothing here keeps state between
 * calls: each result depends on the arguments alone.
 */
#include "diagnostics/log_texto.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ensino::diagnostics {

namespace {

// The size test comes first because this form of std::equal reads as many characters from b as a
// has. The casts to unsigned char are needed because toupper is undefined for negative char
// values, which accented bytes can be.
bool iguaisSemCaixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Adds one unit to the last digit of a string of decimal digits, carrying to the left.
void somarUm(std::string& digitos) {
    // Stops at the first digit that is not 9: "129" becomes "130". When all digits are 9 the loop
    // runs out and a leading 1 is added, so "999" becomes "1000" and the string grows by one.
    for (size_t i = digitos.size(); i-- > 0;) {
        if (digitos[i] == '9') {
            digitos[i] = '0';
        } else {
            ++digitos[i];
            return;
        }
    }
    digitos.insert(digitos.begin(), '1');
}

// "1234", "5" (integer and fraction digits) -> "1234.50" style text with `casas` decimals,
// rounded half away from zero.
std::string arredondarTexto(bool negativo, std::string inteiro, std::string fracao, int casas) {
    // casas must not be negative. Only the first dropped digit decides the rounding, which is why
    // it is read before resize cuts it off; resize also pads a short fraction with zeros.
    const size_t n = static_cast<size_t>(casas);
    bool sobe = fracao.size() > n && fracao[n] >= '5';
    fracao.resize(n, '0');
    // Integer and fraction are joined so that a carry can cross the decimal point: "9" and "995"
    // with two decimals give "999", then "1000", which is split again from the right into "10" and
    // "00".
    std::string tudo = inteiro + fracao;
    if (sobe) somarUm(tudo);
    inteiro = tudo.substr(0, tudo.size() - n);
    fracao = tudo.substr(tudo.size() - n);
    const auto p = inteiro.find_first_not_of('0');
    inteiro = p == std::string::npos ? "0" : inteiro.substr(p);
    // The sign is dropped when the rounded result is zero, so -0.004 with two decimals gives
    // "0.00" and not "-0.00".
    const bool zero = inteiro == "0" && fracao.find_first_not_of('0') == std::string::npos;
    std::string r = (negativo && !zero) ? "-" : "";
    r += inteiro;
    if (casas > 0) r += "." + fracao;
    return r;
}

std::string formatarReal(double valor, int casas) {
    // NaN and infinity have no digits or exponent to take apart, so they must leave before the
    // parsing below.
    if (std::isnan(valor)) return "NAN";
    if (std::isinf(valor)) return valor < 0 ? "-INF" : "INF";
    char buf[64];
    // Rounding works on these decimal digits and not on the binary value. 1.005 is stored slightly
    // below 1.005, but prints here as 1.00500000000000e+00, so its third decimal is a 5 and it
    // rounds up to "1.01".
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));  // 15 significant digits
    std::string s(buf);
    const auto e = s.find('e');
    const int expoente = std::atoi(s.c_str() + e + 1);
    // Keeping only the digits also drops the decimal separator, whichever character the current
    // locale prints.
    std::string digitos;
    for (size_t i = 0; i < e; ++i)
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digitos += s[i];
    std::string inteiro, fracao;
    if (expoente >= 0) {
        const size_t ni = static_cast<size_t>(expoente) + 1;
        // Values with more integer digits than were printed are filled with zeros: 1e20 needs 21
        // integer digits and only 15 are there.
        if (digitos.size() < ni) digitos.resize(ni, '0');
        inteiro = digitos.substr(0, ni);
        fracao = digitos.substr(ni);
    } else {
        // A negative exponent puts zeros after the point: 0.05 prints as 5.00...e-02, so one zero
        // goes before the digits and the fraction starts with "05".
        inteiro = "0";
        fracao = std::string(static_cast<size_t>(-expoente - 1), '0') + digitos;
    }
    return arredondarTexto(std::signbit(valor), inteiro, fracao, casas);
}

std::string formatarDecimal(const db::Decimal& d, int casas) {
    std::string t = d.texto();  // "-1234.567"
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo) t.erase(0, 1);
    const auto ponto = t.find('.');
    std::string inteiro = ponto == std::string::npos ? t : t.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? "" : t.substr(ponto + 1);
    return arredondarTexto(negativo, inteiro, fracao, casas);
}

std::string dois(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string textoData(const db::Data& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.dia, d.mes, d.ano);
    return buf;
}

std::string textoHora(int h, int m, int s) {
    return dois(h) + ":" + dois(m) + ":" + dois(s);
}

// The value as plain text, whatever its kind (what "empty as text" looks at).
std::string comoTexto(const ValorLog& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* b = std::get_if<db::Bytes>(&v)) return std::string(b->begin(), b->end());
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto* l = std::get_if<bool>(&v)) return *l ? "True" : "False";
    if (auto* r = std::get_if<double>(&v)) return formatarReal(*r, 15);
    if (auto* d = std::get_if<db::Decimal>(&v)) return d->texto();
    if (auto* dt = std::get_if<db::Data>(&v)) return textoData(*dt);
    if (auto* h = std::get_if<HoraLog>(&v)) return textoHora(h->hora, h->minuto, h->segundo);
    if (auto* dh = std::get_if<db::DataHora>(&v))
        return textoData(dh->data) + " " + textoHora(dh->hora, dh->minuto, dh->segundo);
    return {};
}

bool nuloOuVazio(const std::optional<ValorLog>& v) {
    // Only an empty string or an empty byte array gives empty text. The number 0 and the value
    // false have text, so they count as filled in.
    return !v || std::holds_alternative<NuloLog>(*v) || comoTexto(*v).empty();
}

bool ehMatriz(const std::optional<ValorLog>& v) {
    return v && std::holds_alternative<db::Bytes>(*v);
}

std::string comoInteiro(const ValorLog& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto* r = std::get_if<double>(&v)) return formatarReal(*r, 0);
    if (auto* d = std::get_if<db::Decimal>(&v)) return formatarDecimal(*d, 0);
    // A logical value written in an integer field uses -1 for true, unlike the "True" of
    // comoTexto.
    if (auto* l = std::get_if<bool>(&v)) return *l ? "-1" : "0";
    return comoTexto(v);
}

std::string comoDinheiro(const ValorLog& v) {
    if (auto* r = std::get_if<double>(&v)) return formatarReal(*r, 2);
    if (auto* d = std::get_if<db::Decimal>(&v)) return formatarDecimal(*d, 2);
    // An integer has no fraction to round, so the decimals are just appended: 12 gives "12.00".
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i) + ".00";
    return comoTexto(v);
}

}  // namespace

std::string formatarDuasCasas(double valor) {
    return formatarReal(valor, 2);
}
std::string formatarDuasCasas(const db::Decimal& valor) {
    return formatarDecimal(valor, 2);
}

const CampoLog* campoLog(const RegistroLog& registro, std::string_view nome) {
    // With duplicate names the first field wins. The pointer refers to an element of registro, so
    // it is valid only while that vector lives and is not changed.
    for (const auto& c : registro)
        if (iguaisSemCaixa(c.nome, nome)) return &c;
    return nullptr;
}

std::string textoValorLog(TipoCampoLog tipo, const std::optional<ValorLog>& valor) {
    // Blank values are settled before the kind is looked at, so even Outro, which has no text for
    // a filled value, gives "Em branco" for a blank one.
    if (nuloOuVazio(valor)) return "Em branco";
    const ValorLog& v = *valor;
    switch (tipo) {
        case TipoCampoLog::Texto:
        case TipoCampoLog::Blob:
        case TipoCampoLog::Memo:
        case TipoCampoLog::MemoFormatado:
            return comoTexto(v);
        case TipoCampoLog::InteiroPequeno:
        case TipoCampoLog::Inteiro:
        case TipoCampoLog::InteiroGrande:
            return comoInteiro(v);
        case TipoCampoLog::Logico:
            if (auto* l = std::get_if<bool>(&v)) return *l ? "True" : "False";
            if (auto* i = std::get_if<int64_t>(&v)) return *i != 0 ? "True" : "False";
            return comoTexto(v);
        case TipoCampoLog::Real:
        case TipoCampoLog::Moeda:
        case TipoCampoLog::Bcd:
            return comoDinheiro(v);
        case TipoCampoLog::Data:
            if (auto* d = std::get_if<db::Data>(&v)) return textoData(*d);
            if (auto* dh = std::get_if<db::DataHora>(&v)) return textoData(dh->data);
            return comoTexto(v);
        case TipoCampoLog::Hora:
            if (auto* h = std::get_if<HoraLog>(&v))
                return textoHora(h->hora, h->minuto, h->segundo);
            if (auto* dh = std::get_if<db::DataHora>(&v))
                return textoHora(dh->hora, dh->minuto, dh->segundo);
            return comoTexto(v);
        case TipoCampoLog::DataHora:
            // A date without a time is given midnight, so the field keeps its date and time form.
            if (auto* d = std::get_if<db::Data>(&v)) return textoData(*d) + " 00:00:00";
            return comoTexto(v);
        case TipoCampoLog::Outro:
            return {};
    }
    return {};
}

std::string textoChaveLog(std::string_view rotulo, const std::vector<std::string>& colunas,
                          TipoAtualizacao tipo, const RegistroLog& registro) {
    std::string linha;
    const std::string r(rotulo);
    // A change whose key goes from 1 to 15 gives "Old PK: COL=1 -> New PK: COL=15"; a deletion
    // stops after the old part. A key column that the record does not hold is written as -1.
    if (tipo == TipoAtualizacao::Modificacao || tipo == TipoAtualizacao::Exclusao) {
        linha = "Old " + r + ":";
        for (const auto& col : colunas) {
            const CampoLog* c = campoLog(registro, col);
            linha += " " + col + "=" + (c ? textoValorLog(c->tipo, c->antigo) : "-1");
        }
    }
    if ((tipo == TipoAtualizacao::Modificacao || tipo == TipoAtualizacao::Insercao) &&
        !colunas.empty()) {
        // The first key column alone decides whether the new part is written: it must have a new
        // value other than Null, or be absent from the record. When it is absent, each column gets
        // -1, even one that the record does hold.
        const CampoLog* primeiro = campoLog(registro, colunas.front());
        const bool novoAtribuido =
            primeiro && primeiro->novo && !std::holds_alternative<NuloLog>(*primeiro->novo);
        if (!primeiro || novoAtribuido) {
            linha += " -> New " + r + ":";
            for (const auto& col : colunas) {
                const CampoLog* c = primeiro ? campoLog(registro, col) : nullptr;
                linha += " " + col + "=" + (c ? textoValorLog(c->tipo, c->novo) : "-1");
            }
        }
    }
    return linha;
}

std::vector<std::string> textoCamposLog(TipoAtualizacao tipo, const RegistroLog& registro) {
    std::vector<std::string> linhas;
    for (const auto& c : registro) {
        switch (tipo) {
            case TipoAtualizacao::Insercao:
                // This break leaves the switch, not the loop, so a skipped field does not end the
                // list. Insertions and deletions leave out blank values as well as byte arrays.
                if (ehMatriz(c.novo) || nuloOuVazio(c.novo)) break;
                linhas.push_back(c.nome + "=" + textoValorLog(c.tipo, c.novo));
                break;
            case TipoAtualizacao::Exclusao:
                if (ehMatriz(c.antigo) || nuloOuVazio(c.antigo)) break;
                linhas.push_back(c.nome + "=" + textoValorLog(c.tipo, c.antigo));
                break;
            case TipoAtualizacao::Modificacao:
                // In a change only an unassigned new value or a byte array is skipped. A new value
                // that is Null or empty means the content was cleared and is logged, for example
                // "NOME -> Old=ANA -> New=Apagou".
                if (!c.novo || ehMatriz(c.novo) || ehMatriz(c.antigo)) break;
                linhas.push_back(
                    c.nome + " -> Old=" + textoValorLog(c.tipo, c.antigo) +
                    " -> New=" + (nuloOuVazio(c.novo) ? "Apagou" : textoValorLog(c.tipo, c.novo)));
                break;
            case TipoAtualizacao::Outra:
                break;
        }
    }
    return linhas;
}

}  // namespace ensino::diagnostics
