#include "framework/calculo/razao_memoria.h"

#include "base/texto.h"
#include "framework/calculo/periodo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace ensino::framework {

namespace {

// ------------------------------------------------------------------ column expressions

// The expressions the program writes for its columns and join keys: a column of an alias, a
// text literal, COALESCE, TRIM, SUBSTRING(x FROM a FOR b) and ||.
struct Expr {
    enum class K { Ref, Lit, Coalesce, Trim, Substring, Concat };
    K k = K::Ref;
    std::string alias, nome;  // Ref
    std::string lit;          // Lit
    std::vector<Expr> args;
    int de = 1, para = 0;  // Substring
};

class Analisador {
  public:
    explicit Analisador(std::string_view s) : s_(s) {}

    Expr tudo() {
        Expr e = expressao();
        espacos();
        if (i_ != s_.size()) erro();
        return e;
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;

    [[noreturn]] void erro() const {
        throw std::logic_error("Expressão de coluna não suportada na leitura única: " +
                               std::string(s_));
    }
    void espacos() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool ver(std::string_view t) {
        espacos();
        return s_.substr(i_, t.size()) == t;
    }
    void exigir(std::string_view t) {
        if (!ver(t)) erro();
        i_ += t.size();
    }
    std::string palavra() {
        espacos();
        std::size_t j = i_;
        while (j < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '_' || s_[j] == '$'))
            ++j;
        if (j == i_) erro();
        std::string r(s_.substr(i_, j - i_));
        i_ = j;
        for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return r;
    }
    int inteiro() {
        std::string w = palavra();
        if (w.find_first_not_of("0123456789") != std::string::npos) erro();
        return std::stoi(w);
    }
    void exigirPalavra(std::string_view w) {
        if (palavra() != w) erro();
    }

    Expr expressao() {
        Expr e = termo();
        if (!ver("||")) return e;
        Expr c;
        c.k = Expr::K::Concat;
        c.args.push_back(std::move(e));
        while (ver("||")) {
            i_ += 2;
            c.args.push_back(termo());
        }
        return c;
    }

    Expr termo() {
        if (ver("(")) {
            ++i_;
            Expr e = expressao();
            exigir(")");
            return e;
        }
        if (ver("'")) {
            ++i_;
            Expr e;
            e.k = Expr::K::Lit;
            for (;;) {
                if (i_ >= s_.size()) erro();
                if (s_[i_] == '\'') {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                        e.lit += '\'';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    return e;
                }
                e.lit += s_[i_++];
            }
        }
        std::string w = palavra();
        Expr e;
        if (w == "COALESCE") {
            e.k = Expr::K::Coalesce;
            exigir("(");
            e.args.push_back(expressao());
            while (ver(",")) {
                ++i_;
                e.args.push_back(expressao());
            }
            exigir(")");
            return e;
        }
        if (w == "TRIM") {
            e.k = Expr::K::Trim;
            exigir("(");
            e.args.push_back(expressao());
            exigir(")");
            return e;
        }
        if (w == "SUBSTRING") {
            e.k = Expr::K::Substring;
            exigir("(");
            e.args.push_back(expressao());
            exigirPalavra("FROM");
            e.de = inteiro();
            exigirPalavra("FOR");
            e.para = inteiro();
            exigir(")");
            return e;
        }
        e.k = Expr::K::Ref;
        e.alias = w;
        exigir(".");
        e.nome = palavra();
        return e;
    }
};

// A canonical text of an expression: the cache key of its values.
std::string chave(const Expr& e) {
    switch (e.k) {
        case Expr::K::Ref:
            return e.alias + "." + e.nome;
        case Expr::K::Lit:
            return "'" + e.lit + "'";
        case Expr::K::Trim:
            return "TRIM(" + chave(e.args[0]) + ")";
        case Expr::K::Substring:
            return "SUBSTRING(" + chave(e.args[0]) + "," + std::to_string(e.de) + "," +
                   std::to_string(e.para) + ")";
        case Expr::K::Coalesce:
        case Expr::K::Concat: {
            std::string r = e.k == Expr::K::Coalesce ? "COALESCE(" : "CONCAT(";
            for (std::size_t i = 0; i < e.args.size(); ++i) r += (i ? "," : "") + chave(e.args[i]);
            return r + ")";
        }
    }
    return {};
}

void referencias(const Expr& e, std::map<std::string, std::set<std::string>>& r) {
    if (e.k == Expr::K::Ref) r[e.alias].insert(e.nome);
    for (const auto& a : e.args) referencias(a, r);
}

// ------------------------------------------------------------------ values

enum class Tipo : uint8_t { Texto, Numero, Data };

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

// The value as `=` compares it: texts without trailing blanks, numbers by amount.
std::string normalizado(const std::string& v, Tipo t) {
    switch (t) {
        case Tipo::Texto:
            return base::semBrancosFinais(v);
        case Tipo::Numero:
            try {
                db::Decimal d = db::Decimal::deTexto(v);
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

// "dd/mm/aaaa" as aaaammdd.
int diaDe(const std::string& v) {
    if (v.size() != 10) return 0;
    return std::stoi(v.substr(6, 4)) * 10000 + std::stoi(v.substr(3, 2)) * 100 +
           std::stoi(v.substr(0, 2));
}

// The distinct values of a column: id 0 is Null. Values are UTF-8, as the statements return
// them; `classe` groups the ids that `=` finds equal.
struct Dicionario {
    Tipo tipo = Tipo::Texto;
    std::vector<std::optional<std::string>> valores{std::nullopt};
    std::vector<uint32_t> classe{0};
    std::unordered_map<std::string, uint32_t> indice;
    std::unordered_map<std::string, uint32_t> classes;

    uint32_t id(const std::optional<std::string>& v) {
        if (!v) return 0;
        auto [it, novo] = indice.try_emplace(*v, static_cast<uint32_t>(valores.size()));
        if (novo) {
            valores.push_back(*v);
            auto [ic, nova] = classes.try_emplace(normalizado(*v, tipo),
                                                  static_cast<uint32_t>(classes.size() + 1));
            (void)nova;
            classe.push_back(ic->second);
        }
        return it->second;
    }
};

// A column's values over a set of rows.
struct Valores {
    std::shared_ptr<Dicionario> dic;
    std::vector<uint32_t> ids;
};

// A table read into memory: its columns, dictionary-coded.
struct TabelaLida {
    std::size_t linhas = 0;
    std::map<std::string, Valores> colunas;
};

// Looks texts up by view, without copying the row's bytes.
struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Where a column of a table read comes from: one column of the statement, taken as it is or,
// with `converter`, turned into another value once per distinct non-Null value.
struct Fonte {
    int coluna = 0;
    std::function<std::optional<std::string>(const db::Comando&)> converter;
    std::optional<Tipo> tipo;  // none: the statement column's
};

// Reads every row of `cmd` into `t`: its columns `nomes`, dictionary-coded (each distinct value
// converted once), from `fontes` or else from the statement's first columns;
// `maisPorLinha(cmd, linha, nova)` reads whatever else each row carries. With `agrupar`, rows
// of equal values are one row of `t` (`linha` is that row, `nova` tells whether the row was
// first met now).
void lerTabela(db::Comando& cmd, const std::vector<std::string>& nomes, TabelaLida& t,
               const std::function<void(db::Comando&, std::size_t, bool)>& maisPorLinha = {},
               bool agrupar = false, std::vector<Fonte> fontes = {}) {
    const std::size_t n = nomes.size();
    if (fontes.empty())
        for (std::size_t i = 0; i < n; ++i)
            fontes.push_back({static_cast<int>(i), {}, std::nullopt});
    std::vector<Valores*> cols;
    std::vector<bool> texto;
    std::vector<std::unordered_map<std::string, uint32_t, HashTexto, std::equal_to<>>> brutos(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& v = t.colunas[nomes[i]];
        v.dic = std::make_shared<Dicionario>();
        v.dic->tipo = fontes[i].tipo.value_or(tipoDe(cmd.tipo(fontes[i].coluna)));
        texto.push_back(cmd.tipo(fontes[i].coluna) == db::TipoColuna::Texto);
        cols.push_back(&v);
    }
    std::unordered_map<std::string, std::size_t> linhas;
    std::string chave;
    std::vector<uint32_t> ids(n);
    while (cmd.proxima()) {
        for (std::size_t i = 0; i < n; ++i) {
            const Fonte& f = fontes[i];
            uint32_t id = 0;
            if (auto b = cmd.valorBruto(f.coluna)) {
                auto it = brutos[i].find(*b);
                if (it == brutos[i].end()) {
                    const std::string bruto(*b);
                    const uint32_t novo =
                        cols[i]->dic->id(f.converter ? f.converter(cmd)
                                         : texto[i]  ? std::optional(db::win1252ParaUtf8(bruto))
                                                     : cmd.texto(f.coluna));
                    it = brutos[i].emplace(bruto, novo).first;
                }
                id = it->second;
            }
            ids[i] = id;  // a Null stays Null: no band, no register row
        }
        std::size_t linha = t.linhas;
        bool nova = true;
        if (agrupar) {
            chave.assign(reinterpret_cast<const char*>(ids.data()), ids.size() * sizeof(uint32_t));
            auto [it, inserida] = linhas.try_emplace(chave, t.linhas);
            linha = it->second;
            nova = inserida;
        }
        if (nova) {
            for (std::size_t i = 0; i < n; ++i) cols[i]->ids.push_back(ids[i]);
            ++t.linhas;
        }
        if (maisPorLinha) maisPorLinha(cmd, linha, nova);
    }
}

// Characters of UTF-8 text from `de` (1-based), at most `para` of them.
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
    return s.substr(inicio, std::min(i, s.size()) - inicio);
}

std::string semBrancosNasPontas(const std::string& s) {
    auto ini = s.find_first_not_of(' ');
    if (ini == std::string::npos) return {};
    auto fim = s.find_last_not_of(' ');
    return s.substr(ini, fim - ini + 1);
}

// Texts ordered as the database orders them: the connection's bytes, the shorter padded with
// blanks.
int compararTextos(const std::string& a, const std::string& b) {
    const std::string x = db::utf8ParaWin1252(a), y = db::utf8ParaWin1252(b);
    const std::size_t n = std::max(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char cx = i < x.size() ? static_cast<unsigned char>(x[i]) : ' ';
        unsigned char cy = i < y.size() ? static_cast<unsigned char>(y[i]) : ' ';
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
}

int compararNumeros(const std::string& a, const std::string& b) {
    db::Decimal x = db::Decimal::deTexto(a), y = db::Decimal::deTexto(b);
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

// Three-valued truth: the WHERE keeps only Verdade.
constexpr int8_t Falso = 0, Verdadeiro = 1, Desconhecido = 2;

// ------------------------------------------------------------------ rows joined to the catalogues

struct Universo {
    std::vector<uint32_t> linha;                         // ledger pass row of each joined row
    std::map<std::string, std::vector<int32_t>> casado;  // alias -> catalogue row, -1 for none
    std::map<std::string, Valores> colunas;              // expression key -> values
};

// A compiled condition over the joined rows.
struct No {
    Filtro::Tipo tipo = Filtro::Tipo::Vazio;
    const Filtro* filtro = nullptr;
    const Valores* valores = nullptr;
    std::vector<int8_t> porValor;  // truth per dictionary id, computed on first use (-1)
    std::vector<No> filhos;
};

}  // namespace

// ------------------------------------------------------------------ the answerer

struct RazaoEmUmaLeitura::Estado {
    db::Transacao* t = nullptr;
    RazaoSql avulsa;
    std::shared_ptr<Medidas> registro;
    Medidas& medidas;

    std::vector<PedidoRazao> plano;
    std::unordered_set<std::string> planejados;  // statement texts of the plan
    bool lido = false;

    std::map<std::string, Expr> expressoes;  // parsed column texts
    TabelaLida diario;                       // the ledger pass
    std::vector<std::optional<int64_t>> debitos, creditos;
    int escala = 2;
    std::map<std::string, TabelaLida> catalogos;  // by alias
    std::set<std::string> naLeitura;              // registers joined in the ledger pass
    // A register joined in the pass as it is read: read whole first, its row found by the
    // posting's key.
    struct Registro {
        TabelaLida tabela;
        std::string chaveDiario;  // the ledger column its key matches
        Tipo tipoChave = Tipo::Numero;
        std::unordered_map<std::string, uint32_t> linhaPorChave;  // key as `=` sees it -> row

        // Column `v` of the row whose key is `chave`; Null when no row matches, as LEFT JOIN.
        std::optional<std::string> valor(const Valores& v,
                                         const std::optional<std::string>& chave) const {
            if (!chave) return std::nullopt;
            auto l = linhaPorChave.find(normalizado(*chave, tipoChave));
            if (l == linhaPorChave.end()) return std::nullopt;
            return v.dic->valores[v.ids[l->second]];
        }
    };
    std::map<std::string, Registro> registros;  // by alias: those naLeitura holds, summed here
    bool somarNoBanco = false;
    std::map<unsigned, Universo> universos;  // by join set

    Estado(db::Transacao& tr, std::shared_ptr<Medidas> m, bool somar)
        : t(&tr),
          avulsa(tr),
          registro(m ? std::move(m) : std::make_shared<Medidas>()),
          medidas(*registro),
          somarNoBanco(somar) {}

    // Columns the ledger pass returns: the ledger's and those of the registers it joins.
    bool daLeitura(const std::string& alias) const {
        return alias == "P" || naLeitura.contains(alias);
    }

    const Expr& expressao(std::string_view sql) {
        auto it = expressoes.find(std::string(sql));
        if (it == expressoes.end())
            it = expressoes.emplace(std::string(sql), Analisador(sql).tudo()).first;
        return it->second;
    }

    // ---------------------------------------------------------------- what the plan reads

    static void colunasDoFiltro(const Filtro& f, std::vector<std::string_view>& r) {
        if (f.vazio()) return;
        if (!f.coluna().sql.empty()) r.push_back(f.coluna().sql);
        for (const auto& p : f.partes()) colunasDoFiltro(p, r);
    }

    std::map<std::string, std::set<std::string>> referenciasDoPlano() {
        std::map<std::string, std::set<std::string>> refs;
        for (const auto& p : plano) {
            std::vector<std::string_view> cols;
            for (const auto& g : p.cabeca.grupos) cols.push_back(g.sql);
            colunasDoFiltro(p.filtro, cols);
            for (auto c : cols) referencias(expressao(c), refs);
            const Juncao j = p.juncoes();
            for (const auto& d : definicoesJuncao()) {
                if (!contem(j, d.juncao) || naLeitura.contains(std::string(d.apelido))) continue;
                for (const auto& k : d.chaves) {
                    if (k.coluna.empty()) continue;
                    referencias(expressao(k.expressao), refs);
                    refs[std::string(d.apelido)].insert(std::string(k.coluna));
                }
            }
        }
        return refs;
    }

    // Prefixes of the account such that every posting the filter selects has an account
    // starting with one of them; none when the filter does not bound the account. A LIKE
    // chain costs the database little; the whole filters of a print, ORed, cost it more than
    // the pass itself.
    static std::optional<std::set<std::string>> prefixosDaConta(const Filtro& f) {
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

    // The condition of the pass: the accounts some request can select, without the prefixes
    // a shorter one already covers; empty when some request can select any account.
    std::string condicaoDaLeitura() const {
        std::set<std::string> todos;
        for (const auto& p : plano) {
            auto n = prefixosDaConta(p.filtro);
            if (!n) return {};
            for (std::string t : *n) {
                t = base::semBrancosFinais(t);  // = ignores trailing blanks
                // A text that is no plain prefix (empty, or holding LIKE's own characters)
                // cannot bound the pass.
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

    // The account starting with one of `p[de, ate)` (sorted, none covering another), nested by
    // their common beginnings: an account outside them fails about one test per first
    // character instead of one per prefix, which the database pays for every posting (the 24
    // prefixes of Quadro 8 over 1,000,000 postings: 0.6 s instead of 1.2 s). For these
    // prefixes STARTING WITH says what LIKE 'p%' says.
    static std::string arvoreDePrefixos(const std::vector<std::string>& p, std::size_t de,
                                        std::size_t ate) {
        const std::string conta(col::BALCO.sql);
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
        return n == 0 ? "(" + corpo + ")"
                      : "(" + comeca(p[de].substr(0, n)) + " AND (" + corpo + "))";
    }

    // How the plan reads each ledger column. A column read only against constant bounds
    // (the date up to the period end, the posting-type range) is read as the band between two
    // bounds, each band as its upper bound: the comparisons come out the same and the pass
    // holds a few bands instead of every day of the year. A bound every request has goes into
    // the pass's condition; a column left with one band is not read at all.
    struct Uso {
        bool outro = false;        // read any other way
        bool comprimento = false;  // trailing blanks can change an answer
        bool data = false;
        std::map<int64_t, db::Data> datas;     // day number -> date
        std::set<int64_t> limiares;            // x <= t for each (x >= m counts as NOT x <= m-1)
        std::optional<int64_t> acima, abaixo;  // bounds every request has: x <= acima, x > abaixo

        std::vector<int64_t> faixas() const {
            std::vector<int64_t> r;
            for (int64_t t : limiares)
                if ((!abaixo || t > *abaixo) && (!acima || t <= *acima)) r.push_back(t);
            return r;
        }
        bool emFaixas() const { return !outro && !limiares.empty(); }
        std::string literal(int64_t t) const {
            return data ? literalDataTipada(datas.at(t)) : std::to_string(t);
        }
        // The one band every row falls in, as the database prints it; none when several.
        std::optional<std::string> constante() const {
            auto f = faixas();
            if (!emFaixas() || !acima || f.size() != 1) return std::nullopt;
            return data ? datas.at(f[0]).ddmmaaaa() : std::to_string(f[0]);
        }
        std::string expressao(const std::string& coluna) const {
            if (!emFaixas()) return coluna;
            std::string r = "CASE WHEN " + coluna + " IS NULL THEN NULL";
            for (int64_t t : faixas())
                r += " WHEN " + coluna + " <= " + literal(t) + " THEN " + literal(t);
            if (!acima) r += " ELSE " + literal(*limiares.rbegin()) + " + 1";
            return r + " END";
        }
        // The band of the row's value in statement column `c`, as expressao() has the database
        // give it: summed here, the pass reads the column itself and bands it once per value.
        std::optional<std::string> faixa(const db::Comando& cmd, int c) const {
            std::optional<db::Decimal> x;
            if (data) {
                if (auto d = cmd.data(c)) x = db::Decimal{numeroDoDia(*d), 0};
            } else {
                x = cmd.decimal(c);
            }
            if (!x) return std::nullopt;
            auto texto = [&](int64_t t) {
                return data ? datas.at(t).ddmmaaaa() : std::to_string(t);
            };
            for (int64_t t : faixas())
                if (compararNumeros(x->texto(), std::to_string(t)) <= 0) return texto(t);
            if (acima) return std::nullopt;  // beyond the pass's own bound: never read
            const int64_t ultimo = *limiares.rbegin();
            if (!data) return std::to_string(ultimo + 1);
            return diaSeguinte(datas.at(ultimo)).ddmmaaaa();
        }
        std::string condicao(const std::string& coluna) const {
            if (!emFaixas()) return {};
            std::string r;
            if (acima) r = coluna + (data ? " + 0" : "") + " <= " + literal(*acima);
            if (abaixo && !data)
                r += (r.empty() ? "" : " AND ") + coluna + " > " + literal(*abaixo);
            return r;
        }
    };

    static int64_t numeroDoDia(const db::Data& d) {
        // Days from a fixed origin; only the order matters.
        return static_cast<int64_t>(d.ano) * 372 + (d.mes - 1) * 31 + (d.dia - 1);
    }

    // The bounds a filter puts on the plain ledger columns in all its alternatives: those of
    // the conditions it ANDs at the top.
    static void limitesDoFiltro(
        const Filtro& f,
        std::map<std::string, std::pair<std::optional<int64_t>, std::optional<int64_t>>>& r,
        Estado& e) {
        if (f.tipo() == Filtro::Tipo::Todos) {
            for (const auto& p : f.partes()) limitesDoFiltro(p, r, e);
            return;
        }
        if (f.coluna().sql.empty()) return;
        const Expr& x = e.expressao(f.coluna().sql);
        if (x.k != Expr::K::Ref || x.alias != "P") return;
        auto& [acima, abaixo] = r["P." + x.nome];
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

    std::map<std::string, Uso> usosDoDiario() {
        std::map<std::string, Uso> usos;
        std::function<void(const Expr&, bool)> marcar = [&](const Expr& e, bool comprimento) {
            if (e.k == Expr::K::Ref && daLeitura(e.alias)) {
                Uso& u = usos[e.alias + "." + e.nome];
                u.outro = true;
                u.comprimento = u.comprimento || comprimento;
            }
            const bool filhos = e.k == Expr::K::Concat || e.k == Expr::K::Substring ||
                                (e.k != Expr::K::Trim && comprimento);
            for (const auto& a : e.args) marcar(a, filhos);
        };
        std::function<void(const Filtro&)> filtro = [&](const Filtro& f) {
            for (const auto& p : f.partes()) filtro(p);
            if (f.coluna().sql.empty()) return;
            const Expr& e = expressao(f.coluna().sql);
            const bool simples = e.k == Expr::K::Ref && e.alias == "P";
            switch (f.tipo()) {
                case Filtro::Tipo::AteInteiro:
                case Filtro::Tipo::DesdeInteiro:
                    if (!simples) break;
                    usos["P." + e.nome].limiares.insert(
                        f.tipo() == Filtro::Tipo::AteInteiro ? f.inteiro() : f.inteiro() - 1);
                    return;
                case Filtro::Tipo::AteData: {
                    if (!simples) break;
                    const int64_t t = numeroDoDia(f.data());
                    Uso& u = usos["P." + e.nome];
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
            marcar(e, exato);
        };
        for (const auto& p : plano) {
            for (const auto& g : p.cabeca.grupos) marcar(expressao(g.sql), false);
            filtro(p.filtro);
            const Juncao j = p.juncoes();
            for (const auto& d : definicoesJuncao())
                if (contem(j, d.juncao) && !naLeitura.contains(std::string(d.apelido)))
                    for (const auto& k : d.chaves)
                        if (!k.coluna.empty()) marcar(expressao(k.expressao), false);
        }
        // Bounds every request has.
        std::map<std::string, std::pair<std::optional<int64_t>, std::optional<int64_t>>> comuns;
        bool primeiro = true;
        for (const auto& p : plano) {
            std::map<std::string, std::pair<std::optional<int64_t>, std::optional<int64_t>>> l;
            limitesDoFiltro(p.filtro, l, *this);
            if (primeiro) {
                comuns = l;
                primeiro = false;
                continue;
            }
            for (auto& [nome, c] : comuns) {
                auto it = l.find(nome);
                auto [acima, abaixo] =
                    it == l.end() ? std::pair<std::optional<int64_t>, std::optional<int64_t>>{}
                                  : it->second;
                c.first =
                    c.first && acima ? std::optional(std::max(*c.first, *acima)) : std::nullopt;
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

    // ---------------------------------------------------------------- reading

    TabelaLida lerCatalogo(const DefinicaoJuncao& d, const std::set<std::string>& nomes) {
        const std::vector<std::string> cols(nomes.begin(), nomes.end());
        std::string s;
        for (const auto& c : cols) s += (s.empty() ? "" : ", ") + std::string(d.apelido) + "." + c;
        db::Comando c(
            *t, "SELECT " + s + " FROM " + std::string(d.tabela) + " " + std::string(d.apelido));
        c.executar();
        ++medidas.leiturasDeCatalogo;
        TabelaLida r;
        lerTabela(c, cols, r);
        return r;
    }

    // The registers the plan joins that can be joined in the pass itself: grouping by their
    // columns instead of their keys (one per commitment) keeps the pass small. Only a register
    // whose key no two rows share: a repeated key would repeat postings for the requests that
    // do not join it. Summed by the database, the pass joins them in its statement. Summed
    // here, each is read whole first and the pass reads the postings' keys: joined by the
    // database, they took 2 of the 5.8 s of Quadro 8's pass over 1,000,000 postings. A register
    // whose key repeats is then the catalogue it was read as.
    void escolherRegistrosNaLeitura() {
        Juncao usadas = Juncao::Nenhuma;
        for (const auto& p : plano) usadas = usadas | p.juncoes();
        const auto refs = referenciasDoPlano();
        for (const auto& d : definicoesJuncao()) {
            if (!d.registro() || !contem(usadas, d.juncao) || !d.chaves[1].coluna.empty()) continue;
            const std::string apelido(d.apelido), chave(d.chaves[0].coluna);
            if (somarNoBanco) {
                db::Comando c(*t, "SELECT COUNT(" + chave + "), COUNT(DISTINCT " + chave +
                                      ") FROM " + std::string(d.tabela));
                c.executar();
                ++medidas.leiturasDeCatalogo;
                if (c.proxima() && c.inteiro(0) == c.inteiro(1)) naLeitura.insert(apelido);
                continue;
            }
            const Expr& lado = expressao(d.chaves[0].expressao);
            if (lado.k != Expr::K::Ref || lado.alias != "P") continue;
            Registro r;
            r.tabela = lerCatalogo(d, refs.at(apelido));
            r.chaveDiario = "P." + lado.nome;
            const Valores& k = r.tabela.colunas.at(chave);
            r.tipoChave = k.dic->tipo;
            bool unica = true;
            for (std::size_t i = 0; i < r.tabela.linhas && unica; ++i)
                if (const auto& v = k.dic->valores[k.ids[i]])
                    unica = r.linhaPorChave
                                .emplace(normalizado(*v, r.tipoChave), static_cast<uint32_t>(i))
                                .second;
            if (!unica) {
                catalogos[apelido] = std::move(r.tabela);
                continue;
            }
            naLeitura.insert(apelido);
            registros.emplace(apelido, std::move(r));
        }
    }

    void ler() {
        lido = true;
        escolherRegistrosNaLeitura();
        auto refs = referenciasDoPlano();
        std::vector<std::string> colunas;
        for (const auto& [alias, nomes] : refs)
            if (daLeitura(alias))
                for (const auto& n : nomes) colunas.push_back(alias + "." + n);

        const auto usos = usosDoDiario();
        // The statement's columns, each once, and where each column of the pass comes from.
        std::vector<std::string> selecao;
        std::map<std::string, int> posicao;
        auto selecionar = [&](const std::string& expr) {
            auto [it, novo] = posicao.try_emplace(expr, static_cast<int>(selecao.size()));
            if (novo) selecao.push_back(expr);
            return it->second;
        };
        std::string limites;
        std::vector<std::string> lidas;  // the columns of the pass, in order
        std::vector<Fonte> fontes;
        std::map<std::string, std::string> constantes;
        for (const auto& c : colunas) {
            const std::string alias = c.substr(0, c.find('.'));
            if (auto r = registros.find(alias); r != registros.end()) {
                const Registro& reg = r->second;
                const Valores& v = reg.tabela.colunas.at(c.substr(alias.size() + 1));
                const int k = selecionar(reg.chaveDiario);
                lidas.push_back(c);
                fontes.push_back(
                    {k,
                     [&reg, &v, k](const db::Comando& cmd) { return reg.valor(v, cmd.texto(k)); },
                     v.dic->tipo});
                continue;
            }
            const auto it = usos.find(c);
            if (it != usos.end()) {
                const std::string cond = it->second.condicao(c);
                if (!cond.empty()) limites += " AND " + cond;
                if (auto v = it->second.constante()) {
                    constantes[c] = *v;
                    continue;
                }
            }
            lidas.push_back(c);
            if (it == usos.end() || !it->second.emFaixas()) {
                fontes.push_back({selecionar(c), {}, std::nullopt});
            } else if (somarNoBanco) {
                fontes.push_back({selecionar(it->second.expressao(c)), {}, std::nullopt});
            } else {
                // The database would evaluate the bands for every posting; here they are
                // worked out once per distinct value.
                const Uso& u = it->second;
                const int k = selecionar(c);
                fontes.push_back(
                    {k, [&u, k](const db::Comando& cmd) { return u.faixa(cmd, k); }, std::nullopt});
            }
        }
        std::string lista;
        for (const auto& e : selecao) lista += e + ", ";
        std::string grupos = lista.empty() ? "" : lista.substr(0, lista.size() - 2);
        // Texts that differ only in trailing blanks are one group to GROUP BY but not to LIKE
        // nor to ||: where the plan can tell them apart, their lengths keep them apart.
        std::size_t k = selecao.size();
        for (const auto& c : lidas) {
            const auto it = usos.find(c);
            // Summed here, the postings' own bytes keep such texts apart already.
            if (!somarNoBanco || it == usos.end() || !it->second.comprimento) continue;
            lista += "CHAR_LENGTH(" + c + "), ";
            grupos += (grupos.empty() ? "" : ", ") + ("CHAR_LENGTH(" + c + ")");
            ++k;
        }
        std::string onde = condicaoDaLeitura();
        if (!limites.empty()) onde = onde.empty() ? limites.substr(5) : onde + limites;
        // Summed by the database (GROUP BY sorts every posting it selects) or here, as the
        // postings arrive. Without groups the statement gives one row even over no posting:
        // the count tells.
        std::string sql =
            "SELECT " + lista +
            (somarNoBanco ? "SUM(P.DEBIT), SUM(P.CREDI), COUNT(*)" : "P.DEBIT, P.CREDI") +
            " FROM CONDIA_TCE P";
        if (somarNoBanco)
            for (const auto& d : definicoesJuncao())
                if (naLeitura.contains(std::string(d.apelido))) sql += " " + d.sql();
        if (!onde.empty()) sql += " WHERE " + onde;
        if (somarNoBanco && !grupos.empty()) sql += " GROUP BY " + grupos;

        medidas.sqlDaLeitura = sql;
        db::Comando cmd(*t, sql);
        cmd.executar();
        ++medidas.leiturasDoDiario;
        bool escalaLida = false;
        int64_t lancamentos = 0;
        lerTabela(
            cmd, lidas, diario,
            [&](db::Comando& c, std::size_t linha, bool nova) {
                lancamentos += somarNoBanco ? c.inteiro(static_cast<int>(k) + 2).value_or(0) : 1;
                if (nova) {
                    debitos.emplace_back();
                    creditos.emplace_back();
                }
                for (int soma = 0; soma < 2; ++soma) {
                    auto v = c.decimal(static_cast<int>(k) + soma);
                    if (!v) continue;
                    if (!escalaLida) {
                        escala = v->escala;
                        escalaLida = true;
                    }
                    auto& total = (soma == 0 ? debitos : creditos)[linha];
                    total = total.value_or(0) + v->valor;
                }
            },
            !somarNoBanco, std::move(fontes));
        if (lancamentos == 0) {
            diario.linhas = 0;
            debitos.clear();
            creditos.clear();
        }
        for (const auto& [c, v] : constantes) {
            Valores& col = diario.colunas[c];
            col.dic = std::make_shared<Dicionario>();
            col.dic->tipo = usos.at(c).data ? Tipo::Data : Tipo::Numero;
            col.ids.assign(diario.linhas, col.dic->id(v));
        }
        medidas.linhasLidas = diario.linhas;

        for (const auto& d : definicoesJuncao()) {
            const std::string apelido(d.apelido);
            auto it = refs.find(apelido);
            if (it == refs.end() || naLeitura.contains(apelido) || catalogos.contains(apelido))
                continue;
            catalogos[apelido] = lerCatalogo(d, it->second);
        }
    }

    // ---------------------------------------------------------------- expressions over rows

    const Valores& valores(Universo& u, const Expr& e) {
        const std::string k = chave(e);
        if (auto it = u.colunas.find(k); it != u.colunas.end()) return it->second;
        Valores r;
        const std::size_t n = u.linha.size();
        switch (e.k) {
            case Expr::K::Ref: {
                if (daLeitura(e.alias)) {
                    const Valores& base = diario.colunas.at(e.alias + "." + e.nome);
                    r.dic = base.dic;
                    r.ids.resize(n);
                    for (std::size_t i = 0; i < n; ++i) r.ids[i] = base.ids[u.linha[i]];
                } else {
                    const Valores& base = catalogos.at(e.alias).colunas.at(e.nome);
                    const auto& casado = u.casado.at(e.alias);
                    r.dic = base.dic;
                    r.ids.resize(n);
                    for (std::size_t i = 0; i < n; ++i)
                        r.ids[i] =
                            casado[i] < 0 ? 0 : base.ids[static_cast<std::size_t>(casado[i])];
                }
                break;
            }
            case Expr::K::Lit: {
                r.dic = std::make_shared<Dicionario>();
                r.ids.assign(n, r.dic->id(e.lit));
                break;
            }
            default: {
                std::vector<const Valores*> filhos;
                for (const auto& a : e.args) filhos.push_back(&valores(u, a));
                r.dic = std::make_shared<Dicionario>();
                r.dic->tipo = e.k == Expr::K::Coalesce ? filhos.front()->dic->tipo : Tipo::Texto;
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

    static std::optional<std::string> calcular(const Expr& e,
                                               const std::vector<const Valores*>& filhos,
                                               std::size_t i) {
        auto valor = [&](std::size_t f) -> const std::optional<std::string>& {
            return filhos[f]->dic->valores[filhos[f]->ids[i]];
        };
        switch (e.k) {
            case Expr::K::Coalesce:
                for (std::size_t f = 0; f < filhos.size(); ++f)
                    if (valor(f)) return valor(f);
                return std::nullopt;
            case Expr::K::Trim:
                if (!valor(0)) return std::nullopt;
                return semBrancosNasPontas(*valor(0));
            case Expr::K::Substring:
                if (!valor(0)) return std::nullopt;
                return subtexto(*valor(0), e.de, e.para);
            case Expr::K::Concat: {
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

    // ---------------------------------------------------------------- joins

    Universo& universo(Juncao j) {
        const unsigned chaveJ = static_cast<unsigned>(j);
        if (auto it = universos.find(chaveJ); it != universos.end()) return it->second;
        Universo u;
        u.linha.resize(diario.linhas);
        std::iota(u.linha.begin(), u.linha.end(), 0u);
        for (const auto& d : definicoesJuncao()) {
            if (!contem(j, d.juncao) || naLeitura.contains(std::string(d.apelido))) continue;
            const std::string alias(d.apelido);
            const TabelaLida& cat = catalogos.at(alias);
            // The catalogue rows by their key, as `=` compares.
            std::vector<const Valores*> chavesCat, chavesDiario;
            for (const auto& k : d.chaves) {
                if (k.coluna.empty()) continue;
                chavesCat.push_back(&cat.colunas.at(std::string(k.coluna)));
                chavesDiario.push_back(&valores(u, expressao(k.expressao)));
            }
            std::unordered_map<std::string, std::vector<int32_t>> indice;
            std::string ch;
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
                auto [it, novo] = porIds.try_emplace(idsLinha, &kNenhum);
                if (novo) {
                    ch.clear();
                    bool nulo = false;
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
                if (casamentos.empty()) {
                    linha.push_back(u.linha[i]);
                    origem.push_back(i);
                    casado.push_back(-1);
                } else {
                    expandiu = expandiu || casamentos.size() > 1;
                    for (int32_t r : casamentos) {
                        linha.push_back(u.linha[i]);
                        origem.push_back(i);
                        casado.push_back(r);
                    }
                }
            }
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

    // ---------------------------------------------------------------- conditions

    No compilar(Universo& u, const Filtro& f) {
        No no;
        no.tipo = f.tipo();
        no.filtro = &f;
        if (!f.coluna().sql.empty()) {
            no.valores = &valores(u, expressao(f.coluna().sql));
            no.porValor.assign(no.valores->dic->valores.size(), -1);
        }
        for (const auto& p : f.partes())
            if (!p.vazio()) no.filhos.push_back(compilar(u, p));
        return no;
    }

    static int8_t folha(const No& no, const std::string& v) {
        const Filtro& f = *no.filtro;
        const Tipo t = no.valores->dic->tipo;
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

    static int8_t avaliar(No& no, std::size_t i) {
        switch (no.tipo) {
            case Filtro::Tipo::Vazio:
                return Verdadeiro;
            case Filtro::Tipo::Todos: {
                int8_t r = Verdadeiro;
                for (auto& f : no.filhos) {
                    int8_t v = avaliar(f, i);
                    if (v == Falso) return Falso;
                    if (v == Desconhecido) r = Desconhecido;
                }
                return r;
            }
            case Filtro::Tipo::Algum: {
                int8_t r = Falso;
                for (auto& f : no.filhos) {
                    int8_t v = avaliar(f, i);
                    if (v == Verdadeiro) return Verdadeiro;
                    if (v == Desconhecido) r = Desconhecido;
                }
                return r;
            }
            case Filtro::Tipo::Nao: {
                int8_t v = avaliar(no.filhos.front(), i);
                return v == Desconhecido ? Desconhecido : v == Verdadeiro ? Falso : Verdadeiro;
            }
            default: {
                const uint32_t id = no.valores->ids[i];
                if (id >= no.porValor.size()) no.porValor.resize(id + 1, -1);
                int8_t& c = no.porValor[id];
                if (c < 0) {
                    const auto& v = no.valores->dic->valores[id];
                    c = v ? folha(no, *v) : Desconhecido;
                }
                return c;
            }
        }
    }

    // ---------------------------------------------------------------- sums

    std::vector<LinhaRazao> somarDaMemoria(const PedidoRazao& p) {
        Universo& u = universo(p.juncoes());
        No filtro = compilar(u, p.filtro);
        std::vector<const Valores*> grupos;
        for (const auto& g : p.cabeca.grupos) grupos.push_back(&valores(u, expressao(g.sql)));

        struct Acumulado {
            std::vector<uint32_t> ids;  // the group's values, as first met
            int64_t debito = 0, credito = 0;
            bool comDebito = false, comCredito = false;
        };
        std::vector<Acumulado> acumulados;
        std::unordered_map<std::string, std::size_t> indice;
        std::string chaveGrupo;
        bool algumaLinha = false;
        for (std::size_t i = 0; i < u.linha.size(); ++i) {
            if (avaliar(filtro, i) != Verdadeiro) continue;
            algumaLinha = true;
            chaveGrupo.clear();
            for (const auto* g : grupos) {
                const uint32_t c = g->dic->classe[g->ids[i]];
                chaveGrupo.append(reinterpret_cast<const char*>(&c), 4);
            }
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
                if (dic.valores[id]->size() < dic.valores[a.ids[g]]->size()) a.ids[g] = id;
            }
            const uint32_t l = u.linha[i];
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
        std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
            for (std::size_t g = 0; g < grupos.size(); ++g) {
                const auto& dic = *grupos[g]->dic;
                int c = comparar(dic.valores[acumulados[a].ids[g]],
                                 dic.valores[acumulados[b].ids[g]], dic.tipo);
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
            l.valor = valor(p.cabeca.sinal, a);
            r.push_back(std::move(l));
        }
        return r;
    }

    template <class A>
    std::optional<db::Decimal> valor(Sinal sinal, const A& a) const {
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

    // CAST(... AS NUMERIC(14,2)): more decimals are rounded half away from zero.
    static db::Decimal emDuasCasas(int64_t v, int escala) {
        for (; escala < 2; ++escala) v *= 10;
        for (; escala > 2; --escala) {
            const int64_t resto = v % 10;
            v /= 10;
            if (resto >= 5) ++v;
            if (resto <= -5) --v;
        }
        return {v, 2};
    }
};

RazaoEmUmaLeitura::RazaoEmUmaLeitura(db::Transacao& transacao, std::shared_ptr<Medidas> medidas,
                                     bool somarNoBanco)
    : e_(std::make_unique<Estado>(transacao, std::move(medidas), somarNoBanco)) {}

RazaoEmUmaLeitura::~RazaoEmUmaLeitura() = default;

void RazaoEmUmaLeitura::planejar(const std::vector<PedidoRazao>& pedidos) {
    // Once the ledger has been read, later plans are answered request by request.
    if (e_->lido) return;
    for (const auto& p : pedidos) {
        // Requests whose columns this answerer cannot evaluate stay outside the plan.
        try {
            for (const auto& g : p.cabeca.grupos) e_->expressao(g.sql);
            std::vector<std::string_view> cols;
            Estado::colunasDoFiltro(p.filtro, cols);
            for (auto c : cols) e_->expressao(c);
        } catch (const std::logic_error&) {
            continue;
        }
        if (e_->planejados.insert(p.sqlJuntandoAntes()).second) e_->plano.push_back(p);
    }
}

std::vector<LinhaRazao> RazaoEmUmaLeitura::somar(const PedidoRazao& pedido) {
    if (!e_->planejados.contains(pedido.sqlJuntandoAntes())) {
        ++e_->medidas.consultasAvulsas;
        return e_->avulsa.somar(pedido);
    }
    using Relogio = std::chrono::steady_clock;
    auto segundos = [](Relogio::time_point t) {
        return std::chrono::duration<double>(Relogio::now() - t).count();
    };
    if (!e_->lido) {
        const auto inicio = Relogio::now();
        e_->ler();
        e_->medidas.segundosLendo += segundos(inicio);
    }
    const auto inicio = Relogio::now();
    auto r = e_->somarDaMemoria(pedido);
    e_->medidas.segundosSomando += segundos(inicio);
    return r;
}

int RazaoEmUmaLeitura::consultas() const {
    return e_->medidas.leiturasDoDiario + e_->medidas.leiturasDeCatalogo + e_->avulsa.consultas();
}

const RazaoEmUmaLeitura::Medidas& RazaoEmUmaLeitura::medidas() const {
    return e_->medidas;
}

}  // namespace ensino::framework
