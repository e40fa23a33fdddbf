/*
 * Turns ledger requests, held as data, into SQL over CONDIA_TCE and reads back either sums per
 * group or the postings behind a group. Filters check their texts when they are built, because
 * those texts are later spliced into the statement unescaped. A request collects the joins its
 * filter and groups read, closes that set over the joins these depend on, and writes them in the
 * order of one constant table. The sum statement groups postings before joining when the filter
 * allows it, and joins first otherwise. To list postings, parts with equal join sets share one
 * statement, and each row is handed out by a flag column per part.
 */
#include "framework/calculo/razao.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <stdexcept>

#include "framework/calculo/periodo.h"

namespace ensino::framework {

namespace {

// Prefixes and texts are the program's own codes; anything that could change the meaning of the
// pattern or leave the literal is a programming error, not something to escape.
void conferirPrefixo(const std::string& p) {
    // An empty prefix would become LIKE '%', which matches any non-Null value; '%' and '_' are
    // wildcards, and a quote would end the literal.
    if (p.empty() || p.find_first_of("'%_\\") != std::string::npos)
        throw std::invalid_argument("Prefixo inválido em filtro do diário: " + p);
}

// Only the quote is refused here: '=' and IN compare '%' and '_' as plain characters. An empty
// text passes, unlike an empty prefix.
void conferirTexto(const std::string& t) {
    if (t.find('\'') != std::string::npos)
        throw std::invalid_argument("Texto inválido em filtro do diário: " + t);
}

// Adds the quotes and escapes nothing, so the text must already have passed conferirTexto or
// conferirPrefixo.
std::string literal(const std::string& t) {
    return "'" + t + "'";
}

std::string entreParenteses(const Filtro& f) {
    bool composto = f.tipo() == Filtro::Tipo::Todos || f.tipo() == Filtro::Tipo::Algum;
    return composto ? "(" + f.sql() + ")" : f.sql();
}

// Empty parts are skipped, so a caller may pass a default Filtro for a condition that does not
// apply. The operator goes in only once something has been written, which leaves none dangling at
// either end.
std::string juntar(const std::vector<Filtro>& partes, std::string_view operador) {
    std::string r;
    for (const auto& p : partes) {
        if (p.vazio()) continue;
        if (!r.empty()) r += operador;
        r += entreParenteses(p);
    }
    return r;
}

}  // namespace

// naoComeca and naoComo build on this one and then change only the type, so the prefix check
// covers all three.
Filtro Filtro::comeca(Coluna c, std::string prefixo) {
    conferirPrefixo(prefixo);
    Filtro f;
    f.tipo_ = Tipo::Comeca;
    f.coluna_ = c;
    f.texto_ = std::move(prefixo);
    return f;
}

Filtro Filtro::naoComeca(Coluna c, std::string prefixo) {
    Filtro f = comeca(c, std::move(prefixo));
    f.tipo_ = Tipo::NaoComeca;
    return f;
}

// One LIKE per prefix: {"11", "12"} on CODRE gives P.CODRE LIKE '11%' OR P.CODRE LIKE '12%'. An
// empty list is refused by algum.
Filtro Filtro::algumPrefixo(Coluna c, const std::vector<std::string>& prefixos) {
    std::vector<Filtro> partes;
    for (const auto& p : prefixos) partes.push_back(comeca(c, p));
    return algum(std::move(partes));
}

Filtro Filtro::igual(Coluna c, std::string texto) {
    conferirTexto(texto);
    Filtro f;
    f.tipo_ = Tipo::Igual;
    f.coluna_ = c;
    f.texto_ = std::move(texto);
    return f;
}

// SQL has no empty IN list, so an empty vector is refused here rather than by the database when
// the statement runs.
Filtro Filtro::emLista(Coluna c, const std::vector<std::string>& textos) {
    if (textos.empty()) throw std::invalid_argument("Lista vazia em filtro do diário");
    for (const auto& t : textos) conferirTexto(t);
    Filtro f;
    f.tipo_ = Tipo::EmLista;
    f.coluna_ = c;
    f.textos_ = textos;
    return f;
}

// Passes through comeca for its check: with '%' and '_' refused, the pattern can match only the
// whole text. An empty text is refused as well.
Filtro Filtro::naoComo(Coluna c, std::string texto) {
    Filtro f = comeca(c, std::move(texto));
    f.tipo_ = Tipo::NaoComo;
    return f;
}

// An invalid date fails where the filter is built, not later when the statement is written.
Filtro Filtro::ateData(Coluna c, const db::Data& d) {
    if (!d.valida()) throw std::invalid_argument("Data inválida em filtro do diário");
    Filtro f;
    f.tipo_ = Tipo::AteData;
    f.coluna_ = c;
    f.data_ = d;
    return f;
}

Filtro Filtro::ateInteiro(Coluna c, int n) {
    Filtro f;
    f.tipo_ = Tipo::AteInteiro;
    f.coluna_ = c;
    f.inteiro_ = n;
    return f;
}

// Both integer bounds are inclusive, so desdeInteiro(c, 5) together with ateInteiro(c, 5) selects
// exactly 5.
Filtro Filtro::desdeInteiro(Coluna c, int n) {
    Filtro f = ateInteiro(c, n);
    f.tipo_ = Tipo::DesdeInteiro;
    return f;
}

Filtro Filtro::todos(std::vector<Filtro> partes) {
    Filtro f;
    f.tipo_ = Tipo::Todos;
    f.partes_ = std::move(partes);
    return f;
}

// An OR of no parts holds for no posting, yet its text would be empty and read as no condition at
// all; hence the refusal.
Filtro Filtro::algum(std::vector<Filtro> partes) {
    if (partes.empty()) throw std::invalid_argument("Alternativa vazia em filtro do diário");
    Filtro f;
    f.tipo_ = Tipo::Algum;
    f.partes_ = std::move(partes);
    return f;
}

// The single part is kept in partes_, so sql() may take front() without a test and juncoes() finds
// its joins like those of the other composites.
Filtro Filtro::nao(Filtro parte) {
    if (parte.vazio()) throw std::invalid_argument("Negação vazia em filtro do diário");
    Filtro f;
    f.tipo_ = Tipo::Nao;
    f.partes_.push_back(std::move(parte));
    return f;
}

// Composites recurse through juntar. An empty filter gives an empty text, so callers test vazio()
// before writing WHERE.
std::string Filtro::sql() const {
    const std::string c = coluna_.sql();
    switch (tipo_) {
        case Tipo::Vazio:
            return {};
        case Tipo::Comeca:
            return c + " LIKE '" + texto_ + "%'";
        case Tipo::NaoComeca:
            return c + " NOT LIKE '" + texto_ + "%'";
        case Tipo::Igual:
            return c + " = " + literal(texto_);
        case Tipo::EmLista: {
            std::string r = c + " IN (";
            for (std::size_t i = 0; i < textos_.size(); ++i)
                r += (i ? ", " : "") + literal(textos_[i]);
            return r + ")";
        }
        // No '%' is appended, which is the whole difference from NaoComeca.
        case Tipo::NaoComo:
            return c + " NOT LIKE " + literal(texto_);
        case Tipo::AteData:
            // "+ 0" keeps the optimizer off the date index: the bound runs from the start of the
            // exercise, so that index selects most of the ledger and only slows the account and
            // revenue-code indexes down (0.45 s against 0.08 s per sum on a year of 1,000,000
            // postings). The comparison itself is unchanged.
            return c + " + 0 <= " + literalDataTipada(data_);
        case Tipo::AteInteiro:
            return c + " <= " + std::to_string(inteiro_);
        case Tipo::DesdeInteiro:
            return c + " >= " + std::to_string(inteiro_);
        case Tipo::Todos:
            return juntar(partes_, " AND ");
        case Tipo::Algum:
            return juntar(partes_, " OR ");
        case Tipo::Nao:
            return "NOT (" + partes_.front().sql() + ")";
    }
    return {};
}

// The union over the whole tree of conditions. Joins that these joins depend on are not added
// here; PedidoRazao::juncoes does that through fechoJuncoes.
Juncao Filtro::juncoes() const {
    Juncao j = coluna_.juncoes();
    for (const auto& p : partes_) j = j | p.juncoes();
    return j;
}

namespace {

using expr::coalesce, expr::daJuncao, expr::diario;

// The order matters: an ON condition may read only aliases already written. Categoria and
// Subfuncao read E and D, so they follow Empenho and Ficha; AplicacaoDaConta reads C, so it
// follows ContaBancaria. fechoJuncoes relies on the same order. VINCODIGO is joined under two
// aliases, V by the posting's own codes and VC with the bank account's codes as fallback, so both
// can appear in one statement.
constexpr DefinicaoJuncao kJuncoes[] = {
    {Juncao::Fonte, "FONGRUPO", "F", {{{"FONGRUPO", diario("P.FONGRUPO")}}}},
    {Juncao::Aplicacao,
     "VINCODIGO",
     "V",
     {{{"VINGRUPO", diario("P.VINGRUPO")}, {"VINCODIGO", diario("P.VINCODIGO")}}}},
    {Juncao::Receita,
     "RECTAB",
     "R",
     {{{"CODRENUMERO", expr::concatenar(diario("P.CODRE"), expr::literal("0000"))}}}},
    {Juncao::Ficha, "DESDIS", "D", {{{"FICHA", diario("P.FICHA_DES")}}}},
    {Juncao::Empenho, "DESPES", "E", {{{"PKEMP", diario("P.PKEMP")}}}},
    {Juncao::Categoria,
     "TABCATEC",
     "T",
     {{{"CATEC",
        coalesce(diario("P.CDCATEC"), daJuncao("E.CATEC", Juncao::Empenho),
                 daJuncao("D.CATEC", Juncao::Ficha), daJuncao("E.CATEC_ANT", Juncao::Empenho))}}}},
    {Juncao::ContaBancaria, "DESCON", "C", {{{"CONTA", diario("P.CONTA")}}}},
    {Juncao::Empresa, "TABEMPRESA", "EM", {{{"EMPRESA", diario("P.UG")}}}},
    {Juncao::AplicacaoDaConta,
     "VINCODIGO",
     "VC",
     {{{"VINGRUPO", coalesce(diario("P.VINGRUPO"), daJuncao("C.VINGRUPO", Juncao::ContaBancaria),
                             expr::literal("000"))},
       {"VINCODIGO", coalesce(diario("P.VINCODIGO"), daJuncao("C.VINCODIGO", Juncao::ContaBancaria),
                              expr::literal("000"))}}}},
    // The sub-function found for a posting, as the function and category are found.
    {Juncao::Subfuncao,
     "TABSUBFUNCAO",
     "SF",
     {{{"SUBFUNCAO", coalesce(diario("P.CDSUBFUNCAO"), daJuncao("D.SUBFUNCAO", Juncao::Ficha),
                              expr::substring(daJuncao("E.CFPRO_ANT", Juncao::Empenho), 4, 3))}}}},
};

// Follows the order of kJuncoes, whatever order the joins were asked for. There is no leading
// blank; the caller adds one.
std::string textoJuncoes(Juncao j) {
    std::string r;
    for (const auto& d : kJuncoes)
        if (contem(j, d.juncao)) r += std::string(r.empty() ? "" : " ") + d.sql();
    return r;
}

// An empty list gives an empty text, which selecao, agrupamento and the ORDER BY tests take to
// mean a request without groups.
std::string listar(const std::vector<Coluna>& colunas) {
    std::string r;
    for (const auto& c : colunas) {
        if (!r.empty()) r += ", ";
        r += c.sql();
    }
    return r;
}

std::string listar(const std::vector<std::string_view>& colunas) {
    std::string r;
    for (const auto& c : colunas) {
        if (!r.empty()) r += ", ";
        r += c;
    }
    return r;
}

// The ledger columns the groups and the joins read, each once, in the order first met.
std::vector<std::string_view> colunasDoDiario(const std::vector<Coluna>& grupos, Juncao j) {
    std::vector<std::string_view> r;
    // Keeps the first occurrence only. The resulting position also numbers the COMPRIMENTO_n
    // columns in PedidoRazao::sql.
    auto juntar = [&](std::string_view c) {
        if (!c.empty() && std::find(r.begin(), r.end(), c) == r.end()) r.push_back(c);
    };
    for (const auto& g : grupos)
        for (auto c : g.expressao.diario()) juntar(c);
    for (const auto& d : kJuncoes)
        if (contem(j, d.juncao))
            for (auto c : d.diario()) juntar(c);
    return r;
}

// Ends in a comma because a sum always follows the group columns.
std::string selecao(const std::string& colunas) {
    return colunas.empty() ? std::string("SELECT ") : "SELECT " + colunas + ", ";
}

// The summed expression over the debit and credit columns of the ledger (or of its sums).
std::string expressaoSoma(Sinal sinal, const std::string& debito, const std::string& credito) {
    // Each column is summed before subtracting. SUM skips Nulls, so a posting with a Null credit
    // still brings its debit; but if all the credits of a group are Null, the difference is Null
    // too.
    const std::string d = "SUM(P." + debito + ")", c = "SUM(P." + credito + ")";
    switch (sinal) {
        case Sinal::DebitoMenosCredito:
            return d + "-" + c;
        case Sinal::CreditoMenosDebito:
            return c + "-" + d;
        case Sinal::Debitos:
            return d;
        case Sinal::Creditos:
            return c;
    }
    return d + "-" + c;
}

std::string agrupamento(const std::string& colunas) {
    return colunas.empty() ? std::string() : " GROUP BY " + colunas;
}

}  // namespace

// LEFT JOIN keeps postings that have no row in the catalogue, so their amounts stay in the sums.
// An entry with one key leaves the second slot empty, and it is skipped. Aplicacao gives LEFT JOIN
// VINCODIGO V ON V.VINGRUPO = P.VINGRUPO AND V.VINCODIGO = P.VINCODIGO.
std::string DefinicaoJuncao::sql() const {
    std::string r = "LEFT JOIN " + std::string(tabela) + " " + std::string(apelido) + " ON ";
    bool primeira = true;
    for (const auto& c : chaves) {
        if (c.coluna.empty()) continue;
        if (!primeira) r += " AND ";
        primeira = false;
        r += std::string(apelido) + "." + std::string(c.coluna) + " = " + c.expressao.sql();
    }
    return r;
}

std::vector<std::string_view> DefinicaoJuncao::diario() const {
    std::vector<std::string_view> r;
    for (const auto& c : chaves)
        for (auto d : c.expressao.diario())
            if (std::find(r.begin(), r.end(), d) == r.end()) r.push_back(d);
    return r;
}

std::span<const DefinicaoJuncao> definicoesJuncao() {
    return kJuncoes;
}

// Walks from the last definition to the first. A join requires only earlier ones, so whatever is
// added is still to be visited and one pass is enough: Categoria adds Empenho and Ficha, which are
// then checked in turn. A table out of order would break this.
Juncao fechoJuncoes(Juncao j, std::span<const DefinicaoJuncao> juncoes) {
    for (auto it = juncoes.rbegin(); it != juncoes.rend(); ++it)
        if (contem(j, it->juncao)) j = j | it->requer();
    return j;
}

Juncao PedidoRazao::juncoes() const {
    Juncao j = filtro.juncoes();
    for (const auto& g : cabeca.grupos) j = j | g.juncoes();
    return fechoJuncoes(j);
}

// The columns come as groups, sum, count. RazaoSql::somar reads them by position, so sql() must
// keep the same order.
std::string PedidoRazao::sqlJuntandoAntes() const {
    const std::string grupos = listar(cabeca.grupos);
    const std::string juncao = textoJuncoes(juncoes());
    const std::string soma = expressaoSoma(cabeca.sinal, "DEBIT", "CREDI");
    std::string r = selecao(grupos) + "CAST(" + soma + " AS NUMERIC(14,2)) AS \"" + cabeca.apelido +
                    "\", COUNT(*) FROM CONDIA_TCE P" + (juncao.empty() ? "" : " " + juncao);
    if (!filtro.vazio()) r += " WHERE " + filtro.sql();
    r += agrupamento(grupos);
    if (cabeca.ordenado && !grupos.empty()) r += " ORDER BY " + grupos;
    return r;
}

std::string PedidoRazao::sql() const {
    const Juncao j = juncoes();
    // The derived table below reads the ledger alone, so a filter that names a catalogue column
    // cannot go inside it. Without joins there is nothing to postpone, and the direct form is
    // already the simplest.
    if (j == Juncao::Nenhuma || filtro.juncoes() != Juncao::Nenhuma) return sqlJuntandoAntes();

    // Sums per group of every ledger column read (the derived table keeps the alias P, so the
    // joins read as written), then the joins, then the requested grouping.
    // Texts that differ only in trailing blanks are one group to GROUP BY but not to the joins
    // that concatenate them ("171151 "||'0000'): their lengths keep them apart.
    const std::string grupos = listar(cabeca.grupos);
    const auto diario = colunasDoDiario(cabeca.grupos, j);
    // For CODRE alone, `internos` becomes "P.CODRE, CHAR_LENGTH(P.CODRE) AS COMPRIMENTO_1" and
    // `agrupados` the same without the alias. The outer query never reads the lengths; they only
    // split the inner groups.
    std::string internos = listar(diario), agrupados = internos;
    for (std::size_t i = 0; i < diario.size(); ++i) {
        const std::string comprimento = "CHAR_LENGTH(" + std::string(diario[i]) + ")";
        internos += ", " + comprimento + " AS COMPRIMENTO_" + std::to_string(i + 1);
        agrupados += ", " + comprimento;
    }
    // Sums the inner sums once more after the joins. An inner group of 3 postings worth 100.00
    // that meets 2 catalogue rows gives 200.00 and a count of 6, as joining each posting first
    // would.
    const std::string soma = expressaoSoma(cabeca.sinal, "SOMA_DEBIT", "SOMA_CREDI");
    // Each group's count of postings is summed as its amounts are: a row that joins twice
    // counts twice, as the join-then-sum form counts it.
    std::string r = selecao(grupos) + "CAST(" + soma + " AS NUMERIC(14,2)) AS \"" + cabeca.apelido +
                    "\", SUM(P.LANCAMENTOS) FROM (" + selecao(internos) +
                    "SUM(P.DEBIT) AS SOMA_DEBIT, SUM(P.CREDI) AS SOMA_CREDI, COUNT(*) AS "
                    "LANCAMENTOS FROM CONDIA_TCE P" +
                    (filtro.vazio() ? "" : " WHERE " + filtro.sql()) + agrupamento(agrupados) +
                    ") P " + textoJuncoes(j) + agrupamento(grupos);
    if (cabeca.ordenado && !grupos.empty()) r += " ORDER BY " + grupos;
    return r;
}

// The statement is counted only after it has run, so one that throws is not included in
// consultas(). A request without groups still yields one row when no posting matches, with a Null
// value and 0 postings.
std::vector<LinhaRazao> RazaoSql::somar(const PedidoRazao& pedido) {
    db::Comando cmd(*t_, pedido.sql());
    cmd.executar();
    ++consultas_;
    // Result columns 0 to n-1 are the groups, n is the sum and n+1 the count.
    const int n = static_cast<int>(pedido.cabeca.grupos.size());
    std::vector<LinhaRazao> linhas;
    while (cmd.proxima()) {
        LinhaRazao l;
        l.grupos.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) l.grupos.push_back(cmd.texto(i));
        l.valor = cmd.decimal(n);
        l.lancamentos = cmd.inteiro(n + 1).value_or(0);  // Null: a sum over no row
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// DEBIT and CREDI must stay last: lerJuntas finds them at n-2 and n-1. The list is built once, on
// the first call, and shared by reference.
const std::vector<std::string>& LancamentoRazao::kColunas() {
    static const std::vector<std::string> k = {"DATAE",    "BALCO",       "IE",       "UG",
                                               "CODRE",    "FONGRUPO",    "VINGRUPO", "VINCODIGO",
                                               "CONTA",    "FICHA_DES",   "PKEMP",    "CDCATEC",
                                               "CDFUNCAO", "CDSUBFUNCAO", "DEBIT",    "CREDI"};
    return k;
}

std::string PedidoRazao::sqlDoGrupo(const std::vector<std::optional<std::string>>& grupo) const {
    // A mismatch would pair values with the wrong columns or read past the groups, so it stops
    // here.
    if (grupo.size() != cabeca.grupos.size())
        throw std::logic_error("Grupo com " + std::to_string(grupo.size()) +
                               " valores para um pedido de " +
                               std::to_string(cabeca.grupos.size()) + " colunas");
    // The parentheses keep a top-level OR in the filter from being split by the ANDs that follow.
    std::string condicao = filtro.vazio() ? std::string() : "(" + filtro.sql() + ")";
    for (std::size_t i = 0; i < grupo.size(); ++i) {
        if (!condicao.empty()) condicao += " AND ";
        // "= ?" is never true for a Null, so a Null group needs IS NULL and takes no parameter.
        // The group {"0101", Null} on CODRE and FONGRUPO gives "(P.CODRE = ?) AND (P.FONGRUPO IS
        // NULL)" with one value to bind.
        condicao += "(" + cabeca.grupos[i].sql() + (grupo[i] ? " = ?)" : " IS NULL)");
    }
    // With neither filter nor groups the text must still be a valid condition, since lerJuntas
    // places it in CASE WHEN and in WHERE.
    return condicao.empty() ? std::string("1 = 1") : condicao;
}

namespace {

// The amount in `escala` decimals.
int64_t naEscala(const db::Decimal& d, int escala) {
    // Works on the unscaled integer: 12.5 is 125 at scale 1 and becomes 1250 at scale 2. `escala`
    // must not be below the amount's own scale, as nothing is ever divided; contribuicao passes
    // the larger of the two.
    int64_t v = d.valor;
    for (int e = d.escala; e < escala; ++e) v *= 10;
    return v;
}

}  // namespace

// Both amounts are brought to the larger scale and subtracted as integers, so nothing is rounded.
// Debit 100.00 (10000, scale 2) and credit 30.5 (305, scale 1, taken to 3050) give 6950 at scale
// 2, or 69.50, for DebitoMenosCredito and -69.50 for CreditoMenosDebito.
db::Decimal contribuicao(Sinal sinal, const db::Decimal& debito, const db::Decimal& credito) {
    const int e = std::max(debito.escala, credito.escala);
    const int64_t d = naEscala(debito, e), c = naEscala(credito, e);
    switch (sinal) {
        case Sinal::DebitoMenosCredito:
            return {d - c, e};
        case Sinal::CreditoMenosDebito:
            return {c - d, e};
        case Sinal::Debitos:
            return {d, e};
        case Sinal::Creditos:
            return {c, e};
    }
    return {d - c, e};
}

namespace {

// The postings of parts that join the same catalogues: one statement, one read of the ledger,
// each posting tagged with the parts whose condition it meets (it may meet several).
void lerJuntas(db::Transacao& t, const std::vector<ParteDoRazao>& partes,
               const std::vector<std::size_t>& quais,
               std::vector<std::vector<LancamentoRazao>>& r) {
    // Each result row holds the ledger's own columns, then the distinct group columns, then one
    // 0/1 flag per part in the order of `quais`. The reading loop finds everything by these
    // positions.
    const auto& nomes = LancamentoRazao::kColunas();
    std::string colunas;
    for (const auto& c : nomes) colunas += (colunas.empty() ? "P." : ", P.") + c;
    // Every group column any part reads, once.
    std::vector<std::string> grupos;
    std::vector<std::vector<std::size_t>> posicoes;  // per part, its groups among `grupos`
    for (std::size_t q : quais) {
        std::vector<std::size_t> pos;
        // Group columns are matched by their SQL text. If one part groups by CODRE and FONGRUPO
        // and the next by FONGRUPO, `grupos` holds the two columns and the positions are {0, 1}
        // and {1}.
        for (const auto& g : partes[q].pedido->cabeca.grupos) {
            const std::string sql = g.sql();
            auto it = std::find(grupos.begin(), grupos.end(), sql);
            if (it == grupos.end()) it = grupos.insert(grupos.end(), sql);
            pos.push_back(static_cast<std::size_t>(it - grupos.begin()));
        }
        posicoes.push_back(std::move(pos));
    }
    for (const auto& g : grupos) colunas += ", " + g;
    std::vector<db::Parametro> valores, daCondicao;
    std::string onde;
    // The parts' filters alone, before the groups: when they read only the ledger's own
    // columns the database tests them before joining the catalogues, which an OR of the parts'
    // whole conditions would keep it from doing.
    std::vector<std::string> filtros;
    bool semFiltro = false;
    for (std::size_t q : quais) {
        // The same condition serves twice: as the part's flag in the SELECT list and as one
        // alternative of the WHERE.
        const std::string c = partes[q].pedido->sqlDoGrupo(partes[q].grupo);
        colunas += ", CASE WHEN " + c + " THEN 1 ELSE 0 END";
        onde += (onde.empty() ? "(" : " OR (") + c + ")";
        for (const auto& v : partes[q].grupo)
            if (v) valores.emplace_back(*v);  // the ledger's own values, never spliced
        const Filtro& f = partes[q].pedido->filtro;
        // One part without a filter accepts any posting, so the preliminary OR of filters would
        // wrongly drop rows it needs; it is then left out altogether.
        semFiltro = semFiltro || f.vazio();
        if (!f.vazio() && std::find(filtros.begin(), filtros.end(), f.sql()) == filtros.end())
            filtros.push_back(f.sql());
    }
    // This changes no result, since each part's condition already implies its filter. With a
    // single part it would merely repeat the filter.
    if (!semFiltro && quais.size() > 1) {
        std::string antes;
        for (const auto& f : filtros) antes += (antes.empty() ? "(" : " OR (") + f + ")";
        onde = "(" + antes + ") AND (" + onde + ")";
    }
    // Parameters bind in the order the marks appear: first those of the CASE flags, then those of
    // the WHERE. Values a, b for one part and c for the next are bound as a, b, c, a, b, c. The
    // preliminary filters hold no marks, so they shift nothing.
    daCondicao = valores;
    valores.insert(valores.end(), daCondicao.begin(), daCondicao.end());
    // Any part's joins would do, because lerLancamentos puts together only parts with equal join
    // sets.
    const std::string juncao = textoJuncoes(partes[quais.front()].pedido->juncoes());
    db::Comando cmd(t, "SELECT " + colunas + " FROM CONDIA_TCE P" +
                           (juncao.empty() ? "" : " " + juncao) + " WHERE " + onde +
                           " ORDER BY P.DATAE, P.BALCO, P.IE, P.UG, P.CODRE");
    if (!valores.empty()) cmd.parametros(valores);
    cmd.executar();
    const int n = static_cast<int>(nomes.size()), ng = static_cast<int>(grupos.size());
    const int debito = n - 2, credito = n - 1;
    while (cmd.proxima()) {
        std::vector<std::optional<std::string>> proprias, deGrupos;
        for (int i = 0; i < n; ++i) proprias.push_back(cmd.texto(i));
        for (int i = 0; i < ng; ++i) deGrupos.push_back(cmd.texto(n + i));
        // A Null amount counts as 0.00, so the posting is still listed and contributes its other
        // column.
        const db::Decimal d = cmd.decimal(debito).value_or(db::Decimal{0, 2}),
                          c = cmd.decimal(credito).value_or(db::Decimal{0, 2});
        // A posting that meets the conditions of several parts is copied to each, with that part's
        // own groups and sign.
        for (std::size_t k = 0; k < quais.size(); ++k) {
            if (cmd.inteiro(n + ng + static_cast<int>(k)).value_or(0) != 1) continue;
            LancamentoRazao l;
            l.colunas = proprias;
            for (std::size_t p : posicoes[k]) l.colunas.push_back(deGrupos[p]);
            l.valor = contribuicao(partes[quais[k]].pedido->cabeca.sinal, d, c);
            // `r` is indexed by the part's place in the caller's list, not by its place in
            // `quais`.
            r[quais[k]].push_back(std::move(l));
        }
    }
}

}  // namespace

std::vector<std::vector<LancamentoRazao>> Razao::lancamentos(const std::vector<ParteDoRazao>&) {
    throw std::logic_error("Este respondedor do razão não lê lançamentos");
}

// Each `pedido` must be set, as it is read without a test. An empty list of parts sends no
// statement, and a part with no matching posting keeps an empty list.
std::vector<std::vector<LancamentoRazao>> lerLancamentos(db::Transacao& transacao,
                                                         const std::vector<ParteDoRazao>& partes) {
    std::vector<std::vector<LancamentoRazao>> r(partes.size());
    std::vector<bool> lidas(partes.size(), false);
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (lidas[i]) continue;
        const Juncao j = partes[i].pedido->juncoes();
        std::vector<std::size_t> quais;
        // Gathers the parts still unread whose joins equal those of part i; earlier parts are
        // already read, so the search starts at i. Parts joining Fonte, nothing and Fonte take two
        // statements, for {0, 2} and {1}.
        for (std::size_t k = i; k < partes.size(); ++k)
            if (!lidas[k] && partes[k].pedido->juncoes() == j) {
                quais.push_back(k);
                lidas[k] = true;
            }
        lerJuntas(transacao, partes, quais, r);
    }
    return r;
}

double emReal(const db::Decimal& d) {
    // Both operands are exact doubles, so the one division is correctly rounded: the nearest
    // double to the amount. Amounts beyond 2^53 units go through the decimal text instead.
    static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                            1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                            1e14, 1e15, 1e16, 1e17, 1e18};
    static constexpr int64_t kExato = int64_t{1} << 53;
    // The scale test also keeps the index inside the table of powers. 123.45 is 12345 at scale 2
    // and returns 12345 / 100.
    if (d.escala >= 0 && d.escala <= 18 && d.valor < kExato && d.valor > -kExato)
        return static_cast<double>(d.valor) / kPotencias[d.escala];
    std::string t = d.texto();
    double r = 0;
    std::from_chars(t.data(), t.data() + t.size(), r);  // locale-free
    return r;
}

}  // namespace ensino::framework
