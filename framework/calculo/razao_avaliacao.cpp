// The evaluation over the rows joined to the catalogues: the columns' expressions, the joins,
// the conditions with SQL's three-valued truth, and the sums of each request.
#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "framework/calculo/razao_estado.h"

namespace ensino::framework {

using namespace leitura;

namespace {

// The value of node `e` (neither a column nor a literal) from its children's at row `i`.
std::optional<std::string> calcular(Termo e, const std::vector<const Valores*>& filhos,
                                    std::size_t i) {
    // A column stores one id per row into its dictionary, so a child's value at row `i` takes two
    // lookups. Id 0 is the Null, which shows here as an empty optional.
    auto valor = [&](std::size_t f) -> const std::optional<std::string>& {
        return filhos[f]->dic->valores[filhos[f]->ids[i]];
    };
    const auto& no = e.no();
    switch (no.tipo) {
        case Expressao::Tipo::Coalesce:
            for (std::size_t f = 0; f < filhos.size(); ++f)
                if (valor(f)) return valor(f);
            return std::nullopt;
        case Expressao::Tipo::Trim:
            if (!valor(0)) return std::nullopt;
            return semBrancosNasPontas(*valor(0));
        case Expressao::Tipo::Subtexto:
            if (!valor(0)) return std::nullopt;
            return subtexto(*valor(0), no.de, no.para);
        // One Null piece makes the whole text Null, as SQL's `||` does: 'A', Null, 'B' gives Null,
        // not 'AB'.
        case Expressao::Tipo::Concatenacao: {
            std::string r;
            for (std::size_t f = 0; f < filhos.size(); ++f) {
                if (!valor(f)) return std::nullopt;
                r += *valor(f);
            }
            return r;
        }
        default:
            return std::nullopt;
    }
}

// The truth of a leaf condition for a value that is not Null; avaliar() settles Null before
// calling, so this answers only from the text and the column's type.
int8_t folha(const Condicao& no, const std::string& v) {
    const Filtro& f = *no.filtro;
    const Tipo t = no.valores->dic->tipo;
    // Equality normalises both sides by the column's type, so spellings the database holds equal
    // match here too. The prefix tests and NaoComo below compare the raw text instead, where a
    // trailing blank counts: 'A ' passes NaoComo 'A'.
    auto igual = [&](const std::string& texto) {
        return normalizado(v, t) == normalizado(texto, t);
    };
    switch (no.tipo) {
        case Filtro::Tipo::Comeca:
            return v.starts_with(f.texto()) ? Verdadeiro : Falso;
        case Filtro::Tipo::NaoComeca:
            return v.starts_with(f.texto()) ? Falso : Verdadeiro;
        case Filtro::Tipo::NaoComo:
            return v == f.texto() ? Falso : Verdadeiro;
        case Filtro::Tipo::Igual:
            return igual(f.texto()) ? Verdadeiro : Falso;
        case Filtro::Tipo::EmLista:
            for (const auto& x : f.textos())
                if (igual(x)) return Verdadeiro;
            return Falso;
        case Filtro::Tipo::AteData: {
            // The date becomes one number that sorts as dates do: 31 March 2024 is 2024 * 10000 +
            // 3 * 100 + 31 = 20240331. diaDe() has to give the value in the same form for the
            // comparison to hold.
            const int dia = f.data().ano * 10000 + f.data().mes * 100 + f.data().dia;
            return diaDe(v) <= dia ? Verdadeiro : Falso;
        }
        case Filtro::Tipo::AteInteiro:
            return compararNumeros(v, std::to_string(f.inteiro())) <= 0 ? Verdadeiro : Falso;
        case Filtro::Tipo::DesdeInteiro:
            return compararNumeros(v, std::to_string(f.inteiro())) >= 0 ? Verdadeiro : Falso;
        default:
            return Desconhecido;
    }
}

}  // namespace

// Walks the condition tree for one joined row. It takes the node by mutable reference because the
// leaves remember their answers in `porValor`; the inner nodes are worked out again for each row.
int8_t leitura::avaliar(Condicao& no, std::size_t i) {
    switch (no.tipo) {
        case Filtro::Tipo::Vazio:
            return Verdadeiro;
        // AND: a Falso settles it at once, but a Desconhecido is only noted, since a later Falso
        // must still win. Desconhecido then Falso gives Falso; Desconhecido then Verdadeiro gives
        // Desconhecido. Without children it is Verdadeiro.
        case Filtro::Tipo::Todos: {
            int8_t r = Verdadeiro;
            for (auto& f : no.filhos) {
                int8_t v = avaliar(f, i);
                if (v == Falso) return Falso;
                if (v == Desconhecido) r = Desconhecido;
            }
            return r;
        }
        // OR, the mirror of the case above: Verdadeiro settles it, Desconhecido is kept unless a
        // later child is Verdadeiro, and without children it is Falso.
        case Filtro::Tipo::Algum: {
            int8_t r = Falso;
            for (auto& f : no.filhos) {
                int8_t v = avaliar(f, i);
                if (v == Verdadeiro) return Verdadeiro;
                if (v == Desconhecido) r = Desconhecido;
            }
            return r;
        }
        // NOT leaves Desconhecido as it is, so a row whose value is Null passes neither a
        // condition nor its negation. It reads the first child, so the negated part must not be
        // empty: compilar() drops empty parts.
        case Filtro::Tipo::Nao: {
            int8_t v = avaliar(no.filhos.front(), i);
            return v == Desconhecido ? Desconhecido : v == Verdadeiro ? Falso : Verdadeiro;
        }
        default: {
            // The truth of a leaf depends only on the value, so it is computed once per dictionary
            // id and then reused: a column with 12 distinct values over a million rows calls
            // folha() at most 12 times. The -1 mark for "not computed" needs the three truths to
            // be non-negative.
            const uint32_t id = no.valores->ids[i];
            if (id >= no.porValor.size()) no.porValor.resize(id + 1, -1);
            int8_t& c = no.porValor[id];
            if (c < 0) {
                const auto& v = no.valores->dic->valores[id];
                // Null gives Desconhecido whatever the comparison, the negative ones included: a
                // Null does not satisfy NaoComeca.
                c = v ? folha(no, *v) : Desconhecido;
            }
            return c;
        }
    }
}

namespace {

// The signed total of a group, exact in integer units of `escala`. SQL's SUM over nothing but
// Nulls is Null, and so is a difference with a Null side: debits of 500 with no credit amount give
// Null for DebitoMenosCredito, not 500. The `com...` flags tell that case from a sum that came to
// zero.
template <class A>
std::optional<db::Decimal> valor(Sinal sinal, const A& a, int escala) {
    std::optional<int64_t> v;
    switch (sinal) {
        case Sinal::DebitoMenosCredito:
            if (a.comDebito && a.comCredito) v = a.debito - a.credito;
            break;
        case Sinal::CreditoMenosDebito:
            if (a.comDebito && a.comCredito) v = a.credito - a.debito;
            break;
        case Sinal::Debitos:
            if (a.comDebito) v = a.debito;
            break;
        case Sinal::Creditos:
            if (a.comCredito) v = a.credito;
            break;
    }
    if (!v) return std::nullopt;
    return emDuasCasas(*v, escala);
}

}  // namespace

// The values of an expression over the joined rows of `u`, built on first use and kept under its
// SQL text. The reference points into a std::map, so later insertions leave it valid; only
// clearing `colunas`, which universo() does while still joining, ends it.
const Valores& RazaoEmUmaLeitura::Estado::valores(Universo& u, Termo e) {
    const std::string k = e.chave();
    if (auto it = u.colunas.find(k); it != u.colunas.end()) return it->second;
    Valores r;
    const std::size_t n = u.linha.size();
    const auto& no = e.no();
    switch (no.tipo) {
        case Expressao::Tipo::Diario:
        case Expressao::Tipo::DaJuncao: {
            const auto alias = Expressao::apelido(no);
            // A column of the pass, or of a register already joined in it, is reached through
            // `linha`; a catalogue column goes through the row its alias matched. Either way the
            // dictionary is shared and only the ids are laid out again. The alias must have been
            // joined into `u` before, or `at` throws.
            if (daLeitura(alias)) {
                const Valores& base = diario.colunas.at(std::string(no.texto));
                r.dic = base.dic;
                r.ids.resize(n);
                for (std::size_t i = 0; i < n; ++i) r.ids[i] = base.ids[u.linha[i]];
            } else {
                const std::string apelido(alias);
                const Valores& base =
                    catalogos.at(apelido).colunas.at(std::string(Expressao::nome(no)));
                const auto& casado = u.casado.at(apelido);
                r.dic = base.dic;
                r.ids.resize(n);
                for (std::size_t i = 0; i < n; ++i)
                    r.ids[i] = casado[i] < 0 ? 0 : base.ids[static_cast<std::size_t>(casado[i])];
            }
            break;
        }
        case Expressao::Tipo::Literal: {
            r.dic = std::make_shared<Dicionario>();
            // One dictionary entry serves the whole column: each row carries the same id.
            r.ids.assign(n, r.dic->id(std::string(no.texto)));
            break;
        }
        case Expressao::Tipo::Vazia:
        case Expressao::Tipo::SoSql:
            // The plan keeps requests reading these out of the pass.
            throw std::logic_error("Expressão fora da leitura única: " + k);
        default: {
            std::vector<const Valores*> filhos;
            // The recursion adds the children to `u.colunas` while earlier pointers are held,
            // which is sound because map nodes do not move.
            for (std::size_t f = 0; f < no.quantosFilhos; ++f)
                filhos.push_back(&valores(u, e.filho(f)));
            r.dic = std::make_shared<Dicionario>();
            // The type decides how values compare later. A Coalesce compares as its first child
            // does, even where the value came from another one; the other computed expressions
            // compare as text.
            r.dic->tipo =
                no.tipo == Expressao::Tipo::Coalesce ? filhos.front()->dic->tipo : Tipo::Texto;
            // Rows with the same child ids have the same result, so calcular() runs once per
            // combination met. Each id takes exactly 4 bytes, so two different combinations cannot
            // give the same key.
            std::unordered_map<std::string, uint32_t> memo;
            std::string chaveLinha;
            r.ids.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                chaveLinha.clear();
                for (const auto* f : filhos)
                    chaveLinha.append(reinterpret_cast<const char*>(&f->ids[i]), 4);
                auto [it, novo] = memo.try_emplace(chaveLinha, 0);
                if (novo) it->second = r.dic->id(calcular(e, filhos, i));
                r.ids[i] = it->second;
            }
        }
    }
    return u.colunas.emplace(k, std::move(r)).first->second;
}

// The joined rows for a set of joins, built once and shared by the requests that read the same
// set. It starts with one row per pass row and applies the LEFT JOINs in the order of `juncoes`; a
// key that reads another catalogue needs that one to come earlier.
Universo& RazaoEmUmaLeitura::Estado::universo(Juncao j) {
    const unsigned chaveJ = static_cast<unsigned>(j);
    if (auto it = universos.find(chaveJ); it != universos.end()) return it->second;
    Universo u;
    u.linha.resize(diario.linhas);
    std::iota(u.linha.begin(), u.linha.end(), 0u);
    for (const auto& d : juncoes) {
        // A register joined in the pass is skipped because its columns are already in `diario`;
        // joining it again would look for a catalogue that was not kept under its alias.
        if (!contem(j, d.juncao) || naLeitura.contains(std::string(d.apelido))) continue;
        const std::string alias(d.apelido);
        const TabelaLida& cat = catalogos.at(alias);
        // The catalogue rows by their key, as `=` compares.
        std::vector<const Valores*> chavesCat, chavesDiario;
        // The two vectors stay in step, position `c` of one being compared with position `c` of
        // the other. A key without a catalogue column takes no part in the match.
        for (const auto& k : d.chaves) {
            if (k.coluna.empty()) continue;
            chavesCat.push_back(&cat.colunas.at(std::string(k.coluna)));
            chavesDiario.push_back(&valores(u, raiz(k.expressao)));
        }
        std::unordered_map<std::string, std::vector<int32_t>> indice;
        std::string ch;
        // The separator after each part keeps composite keys apart: ('1', '23') and ('12', '3')
        // would otherwise both read '123'. A catalogue row with a Null in its key is left out,
        // since `=` with Null is not true.
        for (std::size_t r = 0; r < cat.linhas; ++r) {
            ch.clear();
            bool nulo = false;
            for (const auto* c : chavesCat) {
                const auto& v = c->dic->valores[c->ids[r]];
                if (!v)
                    nulo = true;
                else
                    ch += normalizado(*v, c->dic->tipo) + '\x1f';
            }
            if (!nulo) indice[ch].push_back(static_cast<int32_t>(r));
        }
        // Each joined row with its matches (or none); the key of a row depends only on
        // the ids of its key values.
        std::unordered_map<std::string, const std::vector<int32_t>*> porIds;
        static const std::vector<int32_t> kNenhum;
        std::vector<uint32_t> linha;
        std::vector<std::size_t> origem;
        std::vector<int32_t> casado;
        bool expandiu = false;
        std::string idsLinha;
        for (std::size_t i = 0; i < u.linha.size(); ++i) {
            idsLinha.clear();
            for (const auto* c : chavesDiario)
                idsLinha.append(reinterpret_cast<const char*>(&c->ids[i]), 4);
            // The pointers lead into `indice`, which must not change from here on. A combination
            // of ids starts at the empty list and is normalised and looked up only when first met.
            auto [it, novo] = porIds.try_emplace(idsLinha, &kNenhum);
            if (novo) {
                ch.clear();
                bool nulo = false;
                // The posting's side is normalised by the catalogue column's type, not its own, so
                // both keys take the same form. With its own type, a number held as text in the
                // ledger could miss its numeric key.
                for (std::size_t c = 0; c < chavesDiario.size(); ++c) {
                    const auto& v = chavesDiario[c]->dic->valores[chavesDiario[c]->ids[i]];
                    if (!v)
                        nulo = true;
                    else
                        ch += normalizado(*v, chavesCat[c]->dic->tipo) + '\x1f';
                }
                if (!nulo)
                    if (auto f = indice.find(ch); f != indice.end()) it->second = &f->second;
            }
            const auto& casamentos = *it->second;
            // A row without a match stays, with -1, as LEFT JOIN requires; otherwise its amounts
            // would drop out of the sums.
            if (casamentos.empty()) {
                linha.push_back(u.linha[i]);
                origem.push_back(i);
                casado.push_back(-1);
            } else {
                expandiu = expandiu || casamentos.size() > 1;
                // One row per match. If row 0 matches catalogue rows 4 and 9 and row 1 matches
                // none, `origem` becomes 0, 0, 1 and `casado` 4, 9, -1.
                for (int32_t r : casamentos) {
                    linha.push_back(u.linha[i]);
                    origem.push_back(i);
                    casado.push_back(r);
                }
            }
        }
        // Without a multiple match the rows keep their number and order, so what was built before
        // still fits. Otherwise the matches of earlier aliases are spread through `origem` (2, 5
        // becomes 2, 2, 5 for the rows above), and the columns, still of the old length, are
        // dropped for valores() to rebuild.
        if (expandiu) {
            for (auto& [a, v] : u.casado) {
                std::vector<int32_t> novo(origem.size());
                for (std::size_t i = 0; i < origem.size(); ++i) novo[i] = v[origem[i]];
                v = std::move(novo);
            }
            u.colunas.clear();
        }
        u.linha = std::move(linha);
        u.casado[alias] = std::move(casado);
    }
    medidas.linhasMaximas = std::max(medidas.linhasMaximas, u.linha.size());
    return universos.emplace(chaveJ, std::move(u)).first->second;
}

// Ties a filter to the columns of `u` so that avaliar() needs no lookup by name. The result points
// into both `f` and `u`, which must outlive it.
Condicao RazaoEmUmaLeitura::Estado::compilar(Universo& u, const Filtro& f) {
    Condicao no;
    no.tipo = f.tipo();
    no.filtro = &f;
    if (!f.coluna().vazia()) {
        no.valores = &valores(u, raiz(f.coluna().expressao));
        no.porValor.assign(no.valores->dic->valores.size(), -1);
    }
    // Empty parts are dropped because an empty condition evaluates to Verdadeiro, which would make
    // a whole Algum true.
    for (const auto& p : f.partes())
        if (!p.vazio()) no.filhos.push_back(compilar(u, p));
    return no;
}

// Answers one request from what the pass holds: the filter and the group columns are resolved
// first, then one scan of the joined rows gathers the sums, and the groups are sorted at the end.
std::vector<LinhaRazao> RazaoEmUmaLeitura::Estado::somarDaMemoria(const PedidoRazao& p) {
    Universo& u = universo(juncoesDe(p));
    Condicao filtro = compilar(u, p.filtro);
    std::vector<const Valores*> grupos;
    for (const auto& g : p.cabeca.grupos) grupos.push_back(&valores(u, raiz(g.expressao)));

    struct Acumulado {
        std::vector<uint32_t> ids;  // the group's values, as first met
        int64_t debito = 0, credito = 0;
        bool comDebito = false, comCredito = false;
        int64_t lancamentos = 0;
    };
    std::vector<Acumulado> acumulados;
    std::unordered_map<std::string, std::size_t> indice;
    std::string chaveGrupo;
    bool algumaLinha = false;
    for (std::size_t i = 0; i < u.linha.size(); ++i) {
        // Desconhecido is left out along with Falso, as WHERE does.
        if (avaliar(filtro, i) != Verdadeiro) continue;
        algumaLinha = true;
        chaveGrupo.clear();
        for (const auto* g : grupos) {
            // The key uses the class of the value, which ids that compare equal share, so 'A' and
            // 'A ' fall in one group. Null has a single id, so its rows form one group as in GROUP
            // BY.
            const uint32_t c = g->dic->classe[g->ids[i]];
            chaveGrupo.append(reinterpret_cast<const char*>(&c), 4);
        }
        // The index is the size before the push below, so it is the place the new group will take.
        // The reference to the group is taken only after that push, which may move the vector.
        auto [it, novo] = indice.try_emplace(chaveGrupo, acumulados.size());
        if (novo) {
            Acumulado a;
            for (const auto* g : grupos) a.ids.push_back(g->ids[i]);
            acumulados.push_back(std::move(a));
        }
        Acumulado& a = acumulados[it->second];
        // Values `=` finds equal are one group, whose spelling the statement leaves open:
        // the one with the fewest trailing blanks.
        for (std::size_t g = 0; g < grupos.size(); ++g) {
            const uint32_t id = grupos[g]->ids[i];
            if (id == a.ids[g]) continue;
            const auto& dic = *grupos[g]->dic;
            // Both ids belong to one class and differ, so neither may be Null here: this needs the
            // Null's class to hold no other value. On equal lengths the spelling first met stays.
            if (dic.valores[id]->size() < dic.valores[a.ids[g]]->size()) a.ids[g] = id;
        }
        const uint32_t l = u.linha[i];
        a.lancamentos += contagem[l];  // each joined row counts its pass row's postings
        // A pass row joined to two catalogue rows adds its amount twice, as the statement's own
        // join would. A Null amount adds nothing and leaves the flag as it was.
        if (debitos[l]) {
            a.debito += *debitos[l];
            a.comDebito = true;
        }
        if (creditos[l]) {
            a.credito += *creditos[l];
            a.comCredito = true;
        }
    }
    // Without groups the statement gives one row even when nothing matched.
    if (grupos.empty() && !algumaLinha) acumulados.emplace_back();

    std::vector<std::size_t> ordem(acumulados.size());
    std::iota(ordem.begin(), ordem.end(), 0u);
    // Sorts positions rather than the groups themselves. The first group column that differs
    // decides, by the column's type and the spelling chosen above; ties keep the order in which
    // the groups were met.
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t g = 0; g < grupos.size(); ++g) {
            const auto& dic = *grupos[g]->dic;
            int c = comparar(dic.valores[acumulados[a].ids[g]], dic.valores[acumulados[b].ids[g]],
                             dic.tipo);
            if (c != 0) return c < 0;
        }
        return false;
    });

    std::vector<LinhaRazao> r;
    r.reserve(ordem.size());
    for (std::size_t o : ordem) {
        const Acumulado& a = acumulados[o];
        LinhaRazao l;
        for (std::size_t g = 0; g < grupos.size(); ++g)
            l.grupos.push_back(grupos[g]->dic->valores[a.ids[g]]);
        // A group whose sums are Null still gives its row, with an empty value and its count of
        // postings.
        l.valor = valor(p.cabeca.sinal, a, escala);
        l.lancamentos = a.lancamentos;
        r.push_back(std::move(l));
    }
    return r;
}

}  // namespace ensino::framework
