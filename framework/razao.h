// The one way generators read ledger sums. A generator describes what it wants — a head (which
// columns it groups by, the sign of the sum) and a filter (account and code prefixes, date bound,
// posting types) — and gets rows of exact sums back. It never runs a statement itself.
//
// `RazaoSql` answers each request with one SQL statement in the print's snapshot. Because the
// requests are data rather than text, another answerer (one pass over the ledger for a whole
// print) can take its place without touching any generator.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/banco.h"

namespace ensino::framework {

// A column of the ledger query: its SQL expression over the aliases of the head (P = CONDIA_TCE).
struct Coluna {
    std::string_view sql;
    bool operator==(const Coluna&) const = default;
};

namespace col {
inline constexpr Coluna BALCO{"P.BALCO"};  // account of the accounting plan (text)
inline constexpr Coluna CODRE{"P.CODRE"};  // revenue code (text)
inline constexpr Coluna DATAE{"P.DATAE"};  // posting date
inline constexpr Coluna IE{"P.IE"};        // posting-type code (integer)
inline constexpr Coluna NOMRE{"R.NOMRE"};  // revenue name, through the RECTAB join
}  // namespace col

// A condition on the ledger postings, built only from the program's own constants and dates.
class Filtro {
  public:
    Filtro() = default;  // no condition: a request without a filter is not sent

    static Filtro comeca(Coluna c, std::string prefixo);     // c LIKE 'prefixo%'
    static Filtro naoComeca(Coluna c, std::string prefixo);  // c NOT LIKE 'prefixo%'
    static Filtro algumPrefixo(Coluna c, const std::vector<std::string>& prefixos);  // OR
    static Filtro ateData(Coluna c, const db::Data& d);  // c <= 'dd.mm.yyyy' (no index)
    static Filtro ateInteiro(Coluna c, int n);           // c <= n
    static Filtro todos(std::vector<Filtro> partes);     // AND
    static Filtro algum(std::vector<Filtro> partes);     // OR

    bool vazio() const { return tipo_ == Tipo::Vazio; }
    // The condition as SQL, composite parts in parentheses: "(P.BALCO LIKE '6212%') AND (...)".
    std::string sql() const;

    enum class Tipo { Vazio, Comeca, NaoComeca, AteData, AteInteiro, Todos, Algum };
    Tipo tipo() const { return tipo_; }
    Coluna coluna() const { return coluna_; }
    const std::string& texto() const { return texto_; }  // prefix
    const db::Data& data() const { return data_; }
    int inteiro() const { return inteiro_; }
    const std::vector<Filtro>& partes() const { return partes_; }

  private:
    Tipo tipo_ = Tipo::Vazio;
    Coluna coluna_{};
    std::string texto_;
    db::Data data_{};
    int inteiro_ = 0;
    std::vector<Filtro> partes_;
};

enum class Sinal { DebitoMenosCredito, CreditoMenosDebito };

// The fixed head of a family of ledger sums: the ledger columns it groups by, the catalogue
// columns that name each group (through `juncoes`, whose conditions use only the grouped ledger
// columns over alias P), and the sign of the sum (cast to NUMERIC(14,2) as the ledger always is).
struct Cabeca {
    std::vector<Coluna> grupos;      // P columns: P.CODRE
    std::vector<Coluna> descricoes;  // columns of the joins: R.NOMRE
    std::string juncoes;             // "LEFT JOIN RECTAB R ON R.CODRENUMERO = (P.CODRE||'0000')"
    Sinal sinal = Sinal::DebitoMenosCredito;
    std::string apelido;  // name of the sum column ("PREVISAO")
};

struct PedidoRazao {
    Cabeca cabeca;
    Filtro filtro;

    // The statement. It gives the rows of
    //   SELECT grupos, descricoes, CAST(SUM(P.DEBIT)-SUM(P.CREDI) AS NUMERIC(14,2)) AS "apelido"
    //   FROM CONDIA_TCE P juncoes WHERE filtro GROUP BY grupos, descricoes
    // but sums the postings before joining the catalogues: each group's sum is multiplied by
    // the number of catalogue rows it joins, exactly as the join-then-sum form does, while the
    // catalogue is read once per group instead of once per posting.
    std::string sql() const;
};

struct LinhaRazao {
    // Values of Cabeca::grupos, then of Cabeca::descricoes.
    std::vector<std::optional<std::string>> grupos;
    std::optional<db::Decimal> valor;  // Null when every amount summed was Null
};

class Razao {
  public:
    virtual ~Razao() = default;
    // The sums for one request, one row per group with postings. Database failures propagate.
    virtual std::vector<LinhaRazao> somar(const PedidoRazao& pedido) = 0;
};

// Answers each request with its own statement inside the given transaction (the print's
// read-only snapshot), which must outlive it.
class RazaoSql final : public Razao {
  public:
    explicit RazaoSql(db::Transacao& transacao) : t_(&transacao) {}
    std::vector<LinhaRazao> somar(const PedidoRazao& pedido) override;
    int consultas() const { return consultas_; }  // statements run so far

  private:
    db::Transacao* t_;
    int consultas_ = 0;
};

// The exact NUMERIC value as the nearest double (never through locale-dependent text).
double emReal(const db::Decimal& d);

}  // namespace ensino::framework
