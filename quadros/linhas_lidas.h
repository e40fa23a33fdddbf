// What the composite Quadros share when they read the rows of other Quadros: the texts of a
// called row as the conditions compare them, Quadro 3's expenses as the conditions read them,
// the fields of the expense tables and the shares of a base.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/texto.h"
#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "framework/calculo/tabela_linhas.h"
#include "report/formato.h"

namespace ensino::quadros::lidas {

// A text of a called Quadro's row as the conditions compare it: Null is an empty text, trailing
// blanks do not count.
inline std::string texto(const framework::LinhaTabela& l, std::string_view campo) {
    return base::semBrancosFinais(l.textoOuVazio(campo));
}

inline bool comeca(std::string_view v, std::string_view prefixo) {
    return v.substr(0, prefixo.size()) == prefixo;
}
inline bool algumPrefixo(std::string_view v, std::initializer_list<std::string_view> prefixos) {
    return std::any_of(prefixos.begin(), prefixos.end(),
                       [&](std::string_view p) { return comeca(v, p); });
}
inline bool em(std::string_view v, std::initializer_list<std::string_view> lista) {
    return std::find(lista.begin(), lista.end(), v) != lista.end();
}

// A field of the first row (browse order) of a called table with these keys; a row the table
// does not have reads as 0.
inline double lido(const framework::TabelaLinhas& t, framework::Chaves chaves,
                   std::string_view campo) {
    const auto pos = t.localizar(chaves);
    return pos ? t.realOuZero(*pos, campo) : 0.0;
}

// A term that enters with the operation given ("+", "-").
inline framework::Termo comOperacao(framework::Termo t, std::string operacao) {
    t.operacao = std::move(operacao);
    return t;
}

// The term of `campo` of the row `lido` reads, as table `tabela` of Quadro `quadro`, entering
// with `operacao`; none when the table does not have the row (read as 0).
inline std::vector<framework::Termo> termoLido(const framework::TabelaLinhas& t,
                                               framework::Chaves chaves, std::string_view campo,
                                               std::string quadro, std::string tabela,
                                               std::string operacao = {}) {
    const auto pos = t.localizar(chaves);
    if (!pos) return {};
    return {comOperacao(framework::termo(t, *pos, campo, std::move(quadro), std::move(tabela)),
                        std::move(operacao))};
}

// A share of a base, in percent, rounded once. A base that is zero up to the noise of summed
// doubles (below half a cent) has no share: Null, as a zero base.
inline framework::Valor percentual(double soma, std::optional<double> base) {
    if (!base || std::fabs(*base) < 0.005) return framework::Nulo;
    return framework::Arredonda(2, soma / *base * 100);
}

// A row of Quadro 3 as the conditions read it.
struct Despesa {
    std::string fongrupo, funcao, subfuncao, catec, vingrupo, vincodigo;
    double atualizado = 0, empenhado = 0, liquidado = 0, pago = 0;
    std::size_t linha = 0;  // its position in Quadro 3's table
};

inline std::vector<Despesa> despesas(const framework::TabelaLinhas& d3) {
    std::vector<Despesa> r;
    for (std::size_t pos : d3.ordem()) {
        const framework::LinhaTabela l = d3.linha(pos);
        r.push_back({texto(l, "FONGRUPO"), texto(l, "FUNCAO"), texto(l, "SUBFUNCAO"),
                     texto(l, "CATEC"), texto(l, "VINGRUPO"), texto(l, "VINCODIGO"),
                     l.realOuZero("ATUALIZADO"), l.realOuZero("EMPENHADO"),
                     l.realOuZero("LIQUIDADO"), l.realOuZero("PAGO"), pos});
    }
    return r;
}

using Condicao = std::function<bool(const Despesa&)>;

// The appropriation (ATUALIZADO) and the execution (EMPENHADO, LIQUIDADO, PAGO) of the
// expenses that meet a condition, summed over every matching row.
struct Somas {
    double atualizado = 0, empenhado = 0, liquidado = 0, pago = 0;
    std::vector<std::size_t> linhas;  // the rows of Quadro 3 summed
};
inline Somas somar(const std::vector<Despesa>& d3, const Condicao& c) {
    Somas s;
    for (const auto& d : d3) {
        if (!c(d)) continue;
        s.linhas.push_back(d.linha);
        s.atualizado += d.atualizado;
        s.empenhado += d.empenhado;
        s.liquidado += d.liquidado;
        s.pago += d.pago;
    }
    return s;
}

// The modality, characters 5 and 6 of the category (3.1.90.11 -> "90").
inline std::string_view modalidade(const Despesa& d) {
    return std::string_view(d.catec).substr(std::min<std::size_t>(4, d.catec.size()), 2);
}

inline bool FUN(const Despesa& d) {
    return d.funcao == "12";
}

// MOD, and with `tambem` MOD+x: modality 91 only for 3.1.91.13 (or x), never 71, 73 or 74.
inline bool MOD(const Despesa& d, std::string_view tambem = {}) {
    const auto m = modalidade(d);
    if (em(m, {"71", "73", "74"})) return false;
    if (m != "91") return true;
    return comeca(d.catec, "3.1.91.13") || (!tambem.empty() && comeca(d.catec, tambem));
}
// The consortium's other services, the one modality-91 code MOD+x lets in besides 3.1.91.13.
inline constexpr std::string_view kOutrasNoConsorcio = "3.3.91.39.44";

// The execution columns of the expense tables, in print order; each share is the field + "_PER".
inline constexpr const char* kExecucao[] = {"EMPENHADO", "LIQUIDADO", "PAGO"};

// The fields of the expense tables (QUADRO, ORDEM, GRUPO 255, SUBGRUPO 255, TITULO 255,
// DOTACAO, DOTACAO_PER, EMPENHADO, EMPENHADO_PER, LIQUIDADO, LIQUIDADO_PER, PAGO, PAGO_PER).
inline std::vector<framework::Campo> camposDespesas() {
    using framework::Campo;
    return {
        Campo::inteiro("QUADRO"),      Campo::inteiro("ORDEM"),      Campo::texto("GRUPO", 255),
        Campo::texto("SUBGRUPO", 255), Campo::texto("TITULO", 255),  Campo::real("DOTACAO"),
        Campo::real("DOTACAO_PER"),    Campo::real("EMPENHADO"),     Campo::real("EMPENHADO_PER"),
        Campo::real("LIQUIDADO"),      Campo::real("LIQUIDADO_PER"), Campo::real("PAGO"),
        Campo::real("PAGO_PER")};
}

// Appends a row of an expense table with its captions; every value stays Null.
inline std::size_t linhaDespesa(framework::TabelaLinhas& cds, int quadro, int ordem,
                                std::string_view grupo, std::string_view subgrupo,
                                std::string_view titulo) {
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "QUADRO", quadro);
    cds.escrever(l, "ORDEM", ordem);
    cds.escrever(l, "GRUPO", std::string(grupo));
    cds.escrever(l, "SUBGRUPO", std::string(subgrupo));
    cds.escrever(l, "TITULO", std::string(titulo));
    return l;
}

// The origin of a share: the value it takes unrounded, over the base (with `termoBase`, the
// figure the base is, as a term of its own).
inline void anotarPercentual(framework::TabelaLinhas& cds, std::size_t l, std::string_view campo,
                             std::optional<double> base,
                             const framework::Termo* termoBase = nullptr) {
    framework::anotar(cds, l, std::string(campo) + "_PER", [&] {
        framework::Origem o;
        o.calculo = !base || std::fabs(*base) < 0.005
                        ? std::string("Nulo: a base é zero ou não há base")
                        : "Valor ÷ base × 100, arredondado a centavos; o valor entra sem "
                          "arredondar; base: " +
                              report::formatarNumero(*base, "#,0.00##");
        o.termos.push_back(framework::termo(cds, l, campo, {}, {}, true));
        if (termoBase) {
            o.termos.push_back(*termoBase);
            o.termos.back().operacao = "÷";
        }
        return o;
    });
}

// A sum of Quadro 3's rows (as the other Quadros read it) written in `campo` of row `l`,
// rounded, with its origin.
inline void escreverSoma(framework::TabelaLinhas& cds, std::size_t l, std::string_view campo,
                         double valor, const framework::TabelaLinhas& d3,
                         const std::vector<std::size_t>& linhas, std::string_view campoQ3) {
    cds.escrever(l, campo, framework::Arredonda(2, valor));
    framework::anotarCalculo(
        cds, l, campo, "Soma das despesas do Quadro 3 que atendem à regra da linha, arredondada",
        [&] {
            std::vector<framework::Termo> t;
            for (std::size_t pos : linhas)
                t.push_back(framework::termo(d3, pos, campoQ3, "3", "cdsQ3SemExclusoes"));
            return t;
        });
}

// The three execution values of row `l`, rounded, and their shares of `base`. With `d3`, each
// value is the sum of those rows of Quadro 3 (`somas`), and says so.
inline void escreverExecucao(framework::TabelaLinhas& cds, std::size_t l,
                             const double (&valores)[3], std::optional<double> base,
                             const framework::TabelaLinhas* d3 = nullptr,
                             const Somas* somas = nullptr,
                             const framework::Termo* termoBase = nullptr) {
    for (int i = 0; i < 3; ++i) {
        if (d3 && somas)
            escreverSoma(cds, l, kExecucao[i], valores[i], *d3, somas->linhas, kExecucao[i]);
        else
            cds.escrever(l, kExecucao[i], framework::Arredonda(2, valores[i]));
        cds.escrever(l, std::string(kExecucao[i]) + "_PER", percentual(valores[i], base));
        anotarPercentual(cds, l, kExecucao[i], base, termoBase);
    }
}

// The fields of the two-column tables (ORDEM, GRUPO 80, COLUNA1 80, COLUNA2 80, VALOR1, VALOR2).
inline std::vector<framework::Campo> camposColunas() {
    using framework::Campo;
    return {Campo::inteiro("ORDEM"),     Campo::texto("GRUPO", 80), Campo::texto("COLUNA1", 80),
            Campo::texto("COLUNA2", 80), Campo::real("VALOR1"),     Campo::real("VALOR2")};
}

// The fields of the revenue tables (ORDEM, GRUPO 80, SUBGRUPO 80, TITULO 80, VALOR1, VALOR2).
inline std::vector<framework::Campo> camposReceitas() {
    using framework::Campo;
    return {Campo::inteiro("ORDEM"),    Campo::texto("GRUPO", 80), Campo::texto("SUBGRUPO", 80),
            Campo::texto("TITULO", 80), Campo::real("VALOR1"),     Campo::real("VALOR2")};
}

}  // namespace ensino::quadros::lidas
