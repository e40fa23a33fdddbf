// The postings of parts from a pass of their own: each posting a row carrying its identifying
// columns, the joins, filters and groups evaluated over those rows as for the sums, and the
// postings of each part given in the order of the statement that would read them.
#include <algorithm>
#include <array>
#include <numeric>

#include "framework/calculo/razao_estado.h"

namespace ensino::framework {

using namespace leitura;

namespace {

// Each value's place in the order ORDER BY gives the column: equal values, equal places.
std::vector<uint32_t> lugares(const Valores& v) {
    const Dicionario& d = *v.dic;
    std::vector<uint32_t> ids(d.valores.size());
    std::iota(ids.begin(), ids.end(), 0u);
    auto antes = [&](uint32_t a, uint32_t b) {
        return comparar(d.valores[a], d.valores[b], d.tipo) < 0;
    };
    std::sort(ids.begin(), ids.end(), antes);
    std::vector<uint32_t> r(ids.size());
    uint32_t lugar = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && antes(ids[i - 1], ids[i])) ++lugar;
        r[ids[i]] = lugar;
    }
    return r;
}

// Per value of a group column, whether it is the part's: `=` as the database compares (trailing
// blanks aside, numbers by amount), IS NULL for a Null.
std::vector<bool> doGrupo(const Valores& v, const std::optional<std::string>& valor) {
    const Dicionario& d = *v.dic;
    std::vector<bool> r(d.valores.size(), false);
    if (!valor) {
        r[0] = true;
        return r;
    }
    const auto c = d.classes.find(normalizado(*valor, d.tipo));
    if (c == d.classes.end()) return r;
    for (std::size_t id = 1; id < r.size(); ++id) r[id] = d.classe[id] == c->second;
    return r;
}

// The longest condition of the parts' filters given to the database.
constexpr std::size_t kCondicaoMaxima = 16'000;

}  // namespace

void RazaoEmUmaLeitura::Estado::lancamentosDaMemoria(const std::vector<ParteDoRazao>& partes,
                                                     const std::vector<std::size_t>& quais,
                                                     std::vector<std::vector<LancamentoRazao>>& r) {
    // The plan: the parts' requests, each once. When every filter reads the ledger alone, the
    // database tests them too (ORed) and returns only the postings some part can select.
    std::vector<std::string> filtros;
    bool doDiario = true;
    for (std::size_t q : quais) {
        const PedidoRazao& p = *partes[q].pedido;
        if (planejados.insert(p.sqlJuntandoAntes()).second) plano.push_back(p);
        doDiario = doDiario && !p.filtro.vazio() && p.filtro.juncoes() == Juncao::Nenhuma;
        if (doDiario && std::find(filtros.begin(), filtros.end(), p.filtro.sql()) == filtros.end())
            filtros.push_back(p.filtro.sql());
    }
    if (doDiario)
        for (const auto& f : filtros)
            condicaoDasPartes += (condicaoDasPartes.empty() ? "(" : " OR (") + f + ")";
    // Many parts at once: a statement of that size would cost the database more to test on
    // every posting than it saves, and may exceed what it accepts; the pass's own bounds do.
    if (condicaoDasPartes.size() > kCondicaoMaxima) condicaoDasPartes.clear();
    ler();

    const auto& nomes = LancamentoRazao::kColunas();
    std::vector<const Valores*> proprias;
    for (const auto& c : nomes) proprias.push_back(&diario.colunas.at(identidade(c)));
    // ORDER BY P.DATAE, P.BALCO, P.IE, P.UG, P.CODRE: the first five of the posting's columns.
    constexpr std::size_t kOrdem = 5;
    std::array<std::vector<uint32_t>, kOrdem> lugar;
    for (std::size_t k = 0; k < kOrdem; ++k) lugar[k] = lugares(*proprias[k]);
    auto antes = [&](uint32_t a, uint32_t b) {
        for (std::size_t k = 0; k < kOrdem; ++k) {
            const uint32_t x = lugar[k][proprias[k]->ids[a]], y = lugar[k][proprias[k]->ids[b]];
            if (x != y) return x < y;
        }
        return false;
    };

    for (std::size_t q : quais) {
        const PedidoRazao& p = *partes[q].pedido;
        Universo& u = universo(juncoesDe(p));
        Condicao filtro = compilar(u, p.filtro);
        std::vector<const Valores*> grupos;
        std::vector<std::vector<bool>> aceitos;
        for (std::size_t g = 0; g < p.cabeca.grupos.size(); ++g) {
            grupos.push_back(&valores(u, raiz(p.cabeca.grupos[g].expressao)));
            aceitos.push_back(doGrupo(*grupos.back(), partes[q].grupo[g]));
        }
        std::vector<std::size_t> escolhidas;
        for (std::size_t i = 0; i < u.linha.size(); ++i) {
            if (avaliar(filtro, i) != Verdadeiro) continue;
            bool noGrupo = true;
            for (std::size_t g = 0; g < grupos.size() && noGrupo; ++g)
                noGrupo = aceitos[g][grupos[g]->ids[i]];
            if (noGrupo) escolhidas.push_back(i);
        }
        // Equal keys keep the order read: the ledger's, then the catalogue rows a posting
        // joined.
        std::stable_sort(escolhidas.begin(), escolhidas.end(), [&](std::size_t a, std::size_t b) {
            return antes(u.linha[a], u.linha[b]);
        });
        auto& saida = r[q];
        saida.reserve(escolhidas.size());
        for (std::size_t i : escolhidas) {
            const uint32_t l = u.linha[i];
            LancamentoRazao lancamento;
            lancamento.colunas.reserve(proprias.size() + grupos.size());
            for (const auto* c : proprias) lancamento.colunas.push_back(c->dic->valores[c->ids[l]]);
            for (const auto* g : grupos) lancamento.colunas.push_back(g->dic->valores[g->ids[i]]);
            // A Null amount counts as nothing, as the statement reads it.
            const db::Decimal d = debitos[l] ? db::Decimal{*debitos[l], escala} : db::Decimal{0, 2},
                              c = creditos[l] ? db::Decimal{*creditos[l], escala}
                                              : db::Decimal{0, 2};
            lancamento.valor = contribuicao(p.cabeca.sinal, d, c);
            saida.push_back(std::move(lancamento));
        }
    }
}

}  // namespace ensino::framework
