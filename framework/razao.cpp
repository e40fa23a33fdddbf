#include "framework/razao.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "framework/periodo.h"

namespace ensino::framework {

namespace {

// Prefixes are the program's own codes; anything that could change the meaning of the LIKE
// pattern or leave the literal is a programming error, not something to escape.
void conferirPrefixo(const std::string& p) {
    // An empty prefix would become LIKE '%', which keeps every non-Null value, and a '_' would
    // match any character in its place.
    if (p.empty() || p.find_first_of("'%_\\") != std::string::npos)
        throw std::invalid_argument("Prefixo inválido em filtro do diário: " + p);
}

// AND binds tighter than OR, so an OR placed bare inside an AND would change meaning. Single
// comparisons need no parentheses, and a negation already writes its own.
std::string entreParenteses(const Filtro& f) {
    bool composto = f.tipo() == Filtro::Tipo::Todos || f.tipo() == Filtro::Tipo::Algum;
    return composto ? "(" + f.sql() + ")" : f.sql();
}

// Empty parts are skipped before the operator is added, so they leave no dangling AND or OR.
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

Filtro Filtro::comeca(Coluna c, std::string prefixo) {
    // This check also covers naoComeca, naoComo and algumPrefixo, which build their conditions
    // through this function.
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

// Prefixes "11" and "12" become c LIKE '11%' OR c LIKE '12%'. An empty list is refused by algum.
Filtro Filtro::algumPrefixo(Coluna c, const std::vector<std::string>& prefixos) {
    std::vector<Filtro> partes;
    for (const auto& p : prefixos) partes.push_back(comeca(c, p));
    return algum(std::move(partes));
}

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

Filtro Filtro::todos(std::vector<Filtro> partes) {
    Filtro f;
    f.tipo_ = Tipo::Todos;
    f.partes_ = std::move(partes);
    return f;
}

Filtro Filtro::algum(std::vector<Filtro> partes) {
    // An OR over nothing holds for no row, but it would be written as no text at all, which reads
    // as no condition.
    if (partes.empty()) throw std::invalid_argument("Alternativa vazia em filtro do diário");
    Filtro f;
    f.tipo_ = Tipo::Algum;
    f.partes_ = std::move(partes);
    return f;
}

std::string Filtro::sql() const {
    switch (tipo_) {
        case Tipo::Vazio:
            return {};
        case Tipo::Comeca:
            return std::string(coluna_.sql) + " LIKE '" + texto_ + "%'";
        case Tipo::NaoComeca:
            return std::string(coluna_.sql) + " NOT LIKE '" + texto_ + "%'";
        case Tipo::AteData:
            // "+ 0" keeps the optimizer off the date index: the bound runs from the start of the
            // exercise, so that index selects most of the ledger and only slows the account and
            // revenue-code indexes down (0.45 s against 0.08 s per sum on a year of 1,000,000
            // postings). The comparison itself is unchanged.
            return std::string(coluna_.sql) + " + 0 <= " + literalData(data_);
        case Tipo::AteInteiro:
            return std::string(coluna_.sql) + " <= " + std::to_string(inteiro_);
        case Tipo::Todos:
            return juntar(partes_, " AND ");
        case Tipo::Algum:
            return juntar(partes_, " OR ");
    }
    return {};
}

namespace {

std::string listar(const std::vector<Coluna>& colunas) {
    std::string r;
    for (const auto& c : colunas) {
        if (!r.empty()) r += ", ";
        r += c.sql;
    }
    return r;
}

}  // namespace

std::string PedidoRazao::sql() const {
    const bool debitoMenosCredito = cabeca.sinal == Sinal::DebitoMenosCredito;
    const std::string grupos = listar(cabeca.grupos);
    const std::string where = filtro.vazio() ? std::string() : "WHERE " + filtro.sql() + " ";
    auto selecao = [](const std::string& colunas) {
        return colunas.empty() ? std::string("SELECT ") : "SELECT " + colunas + ", ";
    };
    auto agrupamento = [](const std::string& colunas) {
        return colunas.empty() ? std::string() : "GROUP BY " + colunas;
    };

    if (cabeca.descricoes.empty()) {
        const char* soma =
            debitoMenosCredito ? "SUM(P.DEBIT)-SUM(P.CREDI)" : "SUM(P.CREDI)-SUM(P.DEBIT)";
        return selecao(grupos) + "CAST(" + soma + " AS NUMERIC(14,2)) AS \"" + cabeca.apelido +
               "\" FROM CONDIA_TCE P " + where + agrupamento(grupos);
    }

    if (cabeca.grupos.empty())
        throw std::invalid_argument("Descrições sem agrupamento em consulta ao diário");
    // Sums per group first (the derived table keeps the alias P, so the joins read as written),
    // then the catalogues, then the same grouping with the names.
    const std::string todos = grupos + ", " + listar(cabeca.descricoes);
    const char* soma = debitoMenosCredito ? "SUM(P.SOMA_DEBIT)-SUM(P.SOMA_CREDI)"
                                          : "SUM(P.SOMA_CREDI)-SUM(P.SOMA_DEBIT)";
    return selecao(todos) + "CAST(" + soma + " AS NUMERIC(14,2)) AS \"" + cabeca.apelido +
           "\" FROM (" + selecao(grupos) +
           "SUM(P.DEBIT) AS SOMA_DEBIT, SUM(P.CREDI) AS SOMA_CREDI FROM CONDIA_TCE P " + where +
           agrupamento(grupos) + ") P " + cabeca.juncoes + " " + agrupamento(todos);
}

std::vector<LinhaRazao> RazaoSql::somar(const PedidoRazao& pedido) {
    db::Comando cmd(*t_, pedido.sql());
    cmd.executar();
    ++consultas_;
    const int n = static_cast<int>(pedido.cabeca.grupos.size() + pedido.cabeca.descricoes.size());
    std::vector<LinhaRazao> linhas;
    while (cmd.proxima()) {
        LinhaRazao l;
        l.grupos.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) l.grupos.push_back(cmd.texto(i));
        l.valor = cmd.decimal(n);
        linhas.push_back(std::move(l));
    }
    return linhas;
}

double emReal(const db::Decimal& d) {
    // Both operands are exact doubles, so the one division is correctly rounded: the nearest
    // double to the amount. Amounts beyond 2^53 units go through the decimal text instead.
    static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                            1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                            1e14, 1e15, 1e16, 1e17, 1e18};
    static constexpr int64_t kExato = int64_t{1} << 53;
    // The scale test also keeps the index inside the table of powers. A value of 12345 with scale
    // 2 becomes 12345.0 / 100, or 123.45. At scale 2 the limit is 90,071,992,547,409.92, and that
    // amount itself already takes the text path.
    if (d.escala >= 0 && d.escala <= 18 && d.valor < kExato && d.valor > -kExato)
        return static_cast<double>(d.valor) / kPotencias[d.escala];
    std::string t = d.texto();
    double r = 0;
    std::from_chars(t.data(), t.data() + t.size(), r);  // locale-free
    return r;
}

}  // namespace ensino::framework
