// The plan of the one pass: which requests it answers, the columns and joins they read, how it
// reads each ledger column, and the condition that narrows the pass to what they can select.
#include <algorithm>

#include "base/texto.h"
#include "framework/calculo/periodo.h"
#include "framework/calculo/razao_estado.h"

namespace ensino::framework {

using namespace leitura;

namespace {

// The columns a condition compares, of its parts too.
void colunasDoFiltro(const Filtro& f, std::vector<const Expressao*>& r) {
    if (f.vazio()) return;
    if (!f.coluna().vazia()) r.push_back(&f.coluna().expressao);
    for (const auto& p : f.partes()) colunasDoFiltro(p, r);
}

// The columns of the ledger and of the joins an expression reads, by alias.
void referencias(const Expressao& e, std::map<std::string, std::set<std::string>>& r) {
    if (e.vazia()) return;
    for (std::size_t i = 0; i <= e.raiz(); ++i) {
        const auto& no = e.no(i);
        if (no.tipo == Expressao::Tipo::Diario || no.tipo == Expressao::Tipo::DaJuncao)
            r[std::string(Expressao::apelido(no))].insert(std::string(Expressao::nome(no)));
    }
}

// The plain ledger column an expression is ("P.IE"), if it is one.
std::optional<std::string> colunaSimples(const Coluna& c) {
    if (c.vazia()) return std::nullopt;
    const auto& no = c.expressao.no(c.expressao.raiz());
    if (no.tipo != Expressao::Tipo::Diario) return std::nullopt;
    return std::string(no.texto);
}

// Prefixes of the account such that every posting the filter selects has an account starting
// with one of them; none when the filter does not bound the account. A LIKE chain costs the
// database little; the whole filters of a print, ORed, cost it more than the pass itself.
std::optional<std::set<std::string>> prefixosDaConta(const Filtro& f) {
    switch (f.tipo()) {
        case Filtro::Tipo::Comeca:
        case Filtro::Tipo::Igual:  // = ignores trailing blanks: the text is a prefix
            if (f.coluna() != col::BALCO) return std::nullopt;
            return std::set<std::string>{f.texto()};
        case Filtro::Tipo::EmLista:
            if (f.coluna() != col::BALCO) return std::nullopt;
            return std::set<std::string>(f.textos().begin(), f.textos().end());
        case Filtro::Tipo::Todos: {
            std::optional<std::set<std::string>> melhor;
            for (const auto& p : f.partes())
                if (auto n = prefixosDaConta(p); n && (!melhor || n->size() < melhor->size()))
                    melhor = std::move(n);
            return melhor;
        }
        case Filtro::Tipo::Algum: {
            std::set<std::string> r;
            for (const auto& p : f.partes()) {
                auto n = prefixosDaConta(p);
                if (!n) return std::nullopt;
                r.insert(n->begin(), n->end());
            }
            return r;
        }
        default:
            return std::nullopt;
    }
}

// The account starting with one of `p[de, ate)` (sorted, none covering another), nested by
// their common beginnings: an account outside them fails about one test per first character
// instead of one per prefix, which the database pays for every posting (the 24 prefixes of
// Quadro 8 over 1,000,000 postings: 0.6 s instead of 1.2 s). For these prefixes STARTING WITH
// says what LIKE 'p%' says.
std::string arvoreDePrefixos(const std::vector<std::string>& p, std::size_t de, std::size_t ate) {
    const std::string conta = col::BALCO.sql();
    auto comeca = [&](const std::string& x) { return conta + " STARTING WITH '" + x + "'"; };
    if (ate - de == 1) return comeca(p[de]);
    // Sorted: the first and the last share what all of them share.
    std::size_t n = 0;
    while (n < p[de].size() && n < p[ate - 1].size() && p[de][n] == p[ate - 1][n]) ++n;
    // Each is longer than that: one of length n would cover the others.
    std::string corpo;
    for (std::size_t i = de; i < ate;) {
        std::size_t j = i + 1;
        while (j < ate && p[j][n] == p[i][n]) ++j;
        corpo += (corpo.empty() ? "" : " OR ") + arvoreDePrefixos(p, i, j);
        i = j;
    }
    return n == 0 ? "(" + corpo + ")" : "(" + comeca(p[de].substr(0, n)) + " AND (" + corpo + "))";
}

// The bounds a filter puts on the plain ledger columns in all its alternatives: those of the
// conditions it ANDs at the top.
void limitesDoFiltro(const Filtro& f, Limites& r) {
    if (f.tipo() == Filtro::Tipo::Todos) {
        for (const auto& p : f.partes()) limitesDoFiltro(p, r);
        return;
    }
    const auto coluna = colunaSimples(f.coluna());
    if (!coluna) return;
    auto& [acima, abaixo] = r[*coluna];
    switch (f.tipo()) {
        case Filtro::Tipo::AteData:
        case Filtro::Tipo::AteInteiro: {
            const int64_t t =
                f.tipo() == Filtro::Tipo::AteData ? numeroDoDia(f.data()) : f.inteiro();
            acima = acima ? std::min(*acima, t) : t;
            break;
        }
        case Filtro::Tipo::DesdeInteiro: {
            const int64_t t = f.inteiro() - 1;
            abaixo = abaixo ? std::max(*abaixo, t) : t;
            break;
        }
        default:
            break;
    }
}

}  // namespace

namespace leitura {

int64_t numeroDoDia(const db::Data& d) {
    return static_cast<int64_t>(d.ano) * 372 + (d.mes - 1) * 31 + (d.dia - 1);
}

std::vector<int64_t> Uso::faixas() const {
    std::vector<int64_t> r;
    for (int64_t t : limiares)
        if ((!abaixo || t > *abaixo) && (!acima || t <= *acima)) r.push_back(t);
    return r;
}

std::string Uso::literal(int64_t t) const {
    return data ? literalDataTipada(datas.at(t)) : std::to_string(t);
}

std::optional<std::string> Uso::constante() const {
    auto f = faixas();
    if (!emFaixas() || !acima || f.size() != 1) return std::nullopt;
    return data ? datas.at(f[0]).ddmmaaaa() : std::to_string(f[0]);
}

std::string Uso::expressao(const std::string& coluna) const {
    if (!emFaixas()) return coluna;
    std::string r = "CASE WHEN " + coluna + " IS NULL THEN NULL";
    for (int64_t t : faixas()) r += " WHEN " + coluna + " <= " + literal(t) + " THEN " + literal(t);
    if (!acima) r += " ELSE " + literal(*limiares.rbegin()) + " + 1";
    return r + " END";
}

std::optional<std::string> Uso::faixa(const db::Comando& cmd, int c) const {
    std::optional<db::Decimal> x;
    if (data) {
        if (auto d = cmd.data(c)) x = db::Decimal{numeroDoDia(*d), 0};
    } else {
        x = cmd.decimal(c);
    }
    if (!x) return std::nullopt;
    auto texto = [&](int64_t t) { return data ? datas.at(t).ddmmaaaa() : std::to_string(t); };
    for (int64_t t : faixas())
        if (compararNumeros(x->texto(), std::to_string(t)) <= 0) return texto(t);
    if (acima) return std::nullopt;  // beyond the pass's own bound: never read
    const int64_t ultimo = *limiares.rbegin();
    if (!data) return std::to_string(ultimo + 1);
    return diaSeguinte(datas.at(ultimo)).ddmmaaaa();
}

std::string Uso::condicao(const std::string& coluna) const {
    if (!emFaixas()) return {};
    std::string r;
    if (acima) r = coluna + (data ? " + 0" : "") + " <= " + literal(*acima);
    if (abaixo && !data) r += (r.empty() ? "" : " AND ") + coluna + " > " + literal(*abaixo);
    return r;
}

}  // namespace leitura

Juncao RazaoEmUmaLeitura::Estado::juncoesDe(const PedidoRazao& p) const {
    Juncao j = p.filtro.juncoes();
    for (const auto& g : p.cabeca.grupos) j = j | g.juncoes();
    return fechoJuncoes(j, juncoes);
}

bool RazaoEmUmaLeitura::Estado::respondivel(const PedidoRazao& p) const {
    std::vector<const Expressao*> lidas;
    for (const auto& g : p.cabeca.grupos) lidas.push_back(&g.expressao);
    colunasDoFiltro(p.filtro, lidas);
    const Juncao j = juncoesDe(p);
    for (const auto& d : juncoes)
        if (contem(j, d.juncao))
            for (const auto& k : d.chaves) lidas.push_back(&k.expressao);
    return std::all_of(lidas.begin(), lidas.end(),
                       [](const Expressao* e) { return e->avaliavel(); });
}

std::map<std::string, std::set<std::string>> RazaoEmUmaLeitura::Estado::referenciasDoPlano() const {
    std::map<std::string, std::set<std::string>> refs;
    for (const auto& p : plano) {
        std::vector<const Expressao*> cols;
        for (const auto& g : p.cabeca.grupos) cols.push_back(&g.expressao);
        colunasDoFiltro(p.filtro, cols);
        for (const auto* c : cols) referencias(*c, refs);
        const Juncao j = juncoesDe(p);
        for (const auto& d : juncoes) {
            if (!contem(j, d.juncao) || naLeitura.contains(std::string(d.apelido))) continue;
            for (const auto& k : d.chaves) {
                if (k.coluna.empty()) continue;
                referencias(k.expressao, refs);
                refs[std::string(d.apelido)].insert(std::string(k.coluna));
            }
        }
    }
    return refs;
}

// The accounts some request can select, without the prefixes a shorter one already covers;
// empty when some request can select any account.
std::string RazaoEmUmaLeitura::Estado::condicaoDaLeitura() const {
    std::set<std::string> todos;
    for (const auto& p : plano) {
        auto n = prefixosDaConta(p.filtro);
        if (!n) return {};
        for (std::string t : *n) {
            t = base::semBrancosFinais(t);  // = ignores trailing blanks
            // A text that is no plain prefix (empty, or holding LIKE's own characters) cannot
            // bound the pass.
            if (t.empty() || t.find_first_of("%_\\'") != std::string::npos) return {};
            todos.insert(std::move(t));
        }
    }
    std::vector<std::string> prefixos;
    for (const auto& p : todos)  // ordered: a prefix comes before what it covers
        if (prefixos.empty() || !p.starts_with(prefixos.back())) prefixos.push_back(p);
    if (prefixos.empty()) return {};
    return arvoreDePrefixos(prefixos, 0, prefixos.size());
}

std::map<std::string, Uso> RazaoEmUmaLeitura::Estado::usosDoDiario() const {
    std::map<std::string, Uso> usos;
    std::function<void(Termo, bool)> marcar = [&](Termo e, bool comprimento) {
        const auto& no = e.no();
        if ((no.tipo == Expressao::Tipo::Diario || no.tipo == Expressao::Tipo::DaJuncao) &&
            daLeitura(Expressao::apelido(no))) {
            Uso& u = usos[std::string(no.texto)];
            u.outro = true;
            u.comprimento = u.comprimento || comprimento;
        }
        const bool filhos = no.tipo == Expressao::Tipo::Concatenacao ||
                            no.tipo == Expressao::Tipo::Subtexto ||
                            (no.tipo != Expressao::Tipo::Trim && comprimento);
        for (std::size_t f = 0; f < no.quantosFilhos; ++f) marcar(e.filho(f), filhos);
    };
    std::function<void(const Filtro&)> filtro = [&](const Filtro& f) {
        for (const auto& p : f.partes()) filtro(p);
        if (f.coluna().vazia()) return;
        const auto simples = colunaSimples(f.coluna());
        switch (f.tipo()) {
            case Filtro::Tipo::AteInteiro:
            case Filtro::Tipo::DesdeInteiro:
                if (!simples) break;
                usos[*simples].limiares.insert(
                    f.tipo() == Filtro::Tipo::AteInteiro ? f.inteiro() : f.inteiro() - 1);
                return;
            case Filtro::Tipo::AteData: {
                if (!simples) break;
                const int64_t t = numeroDoDia(f.data());
                Uso& u = usos[*simples];
                u.data = true;
                u.limiares.insert(t);
                u.datas[t] = f.data();
                return;
            }
            default:
                break;
        }
        const bool exato =
            f.tipo() == Filtro::Tipo::NaoComo ||
            ((f.tipo() == Filtro::Tipo::Comeca || f.tipo() == Filtro::Tipo::NaoComeca) &&
             f.texto().find(' ') != std::string::npos);
        marcar(raiz(f.coluna().expressao), exato);
    };
    for (const auto& p : plano) {
        for (const auto& g : p.cabeca.grupos) marcar(raiz(g.expressao), false);
        filtro(p.filtro);
        const Juncao j = juncoesDe(p);
        for (const auto& d : juncoes)
            if (contem(j, d.juncao) && !naLeitura.contains(std::string(d.apelido)))
                for (const auto& k : d.chaves)
                    if (!k.coluna.empty()) marcar(raiz(k.expressao), false);
    }
    // Bounds every request has.
    Limites comuns;
    bool primeiro = true;
    for (const auto& p : plano) {
        Limites l;
        limitesDoFiltro(p.filtro, l);
        if (primeiro) {
            comuns = l;
            primeiro = false;
            continue;
        }
        for (auto& [nome, c] : comuns) {
            auto it = l.find(nome);
            auto [acima, abaixo] = it == l.end() ? Limites::mapped_type{} : it->second;
            c.first = c.first && acima ? std::optional(std::max(*c.first, *acima)) : std::nullopt;
            c.second =
                c.second && abaixo ? std::optional(std::min(*c.second, *abaixo)) : std::nullopt;
        }
    }
    for (auto& [nome, u] : usos) {
        if (u.outro) continue;
        if (auto it = comuns.find(nome); it != comuns.end()) {
            u.acima = it->second.first;
            u.abaixo = it->second.second;
        }
    }
    return usos;
}

}  // namespace ensino::framework
