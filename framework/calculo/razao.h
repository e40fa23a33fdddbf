// The one way generators read ledger sums. A generator describes what it wants — a head (which
// columns it groups by, the sign of the sum) and a filter (account and code prefixes, date bound,
// posting types) — and gets rows of exact sums back. It never runs a statement itself.
//
// `RazaoSql` answers each request with one SQL statement in the print's snapshot. Because the
// requests are data rather than text, another answerer (one pass over the ledger for a whole
// print) can take its place without touching any generator.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/banco.h"
#include "framework/calculo/expressao.h"

namespace ensino::framework {

// A column of the ledger query: an expression over the ledger (P = CONDIA_TCE) and its joins.
struct Coluna {
    Expressao expressao;

    constexpr Coluna() = default;
    constexpr Coluna(Expressao e) : expressao(e) {}  // implicit: a column is its expression
    // A column of the ledger itself ("P.CODRE").
    static constexpr Coluna doDiario(std::string_view sql) { return expr::diario(sql); }
    // A column of a join ("R.NOMRE").
    static constexpr Coluna daJuncao(std::string_view sql, Juncao j) {
        return expr::daJuncao(sql, j);
    }
    bool vazia() const { return expressao.vazia(); }
    std::string sql() const { return expressao.sql(); }
    constexpr Juncao juncoes() const { return expressao.juncoes(); }
    bool operator==(const Coluna&) const = default;
};

namespace col {
inline constexpr Coluna BALCO = Coluna::doDiario("P.BALCO");          // account of the plan (text)
inline constexpr Coluna CODRE = Coluna::doDiario("P.CODRE");          // revenue code (text)
inline constexpr Coluna DATAE = Coluna::doDiario("P.DATAE");          // posting date
inline constexpr Coluna IE = Coluna::doDiario("P.IE");                // posting-type code (integer)
inline constexpr Coluna UG = Coluna::doDiario("P.UG");                // entity (integer)
inline constexpr Coluna FONGRUPO = Coluna::doDiario("P.FONGRUPO");    // resource group
inline constexpr Coluna VINGRUPO = Coluna::doDiario("P.VINGRUPO");    // application group
inline constexpr Coluna VINCODIGO = Coluna::doDiario("P.VINCODIGO");  // application code
inline constexpr Coluna CONTA = Coluna::doDiario("P.CONTA");          // bank account of the entity
inline constexpr Coluna NOMRE = Coluna::daJuncao("R.NOMRE", Juncao::Receita);  // revenue name
inline constexpr Coluna FONGRUPODESC = Coluna::daJuncao("F.FONGRUPODESC", Juncao::Fonte);
inline constexpr Coluna VINCODIGONOME = Coluna::daJuncao("V.VINCODIGONOME", Juncao::Aplicacao);
// The economic category found for a posting: its own, else its commitment's, else its expense
// record's, else the commitment's earlier one, kept only when TABCATEC has it.
inline constexpr Coluna CATEC = Coluna::daJuncao("T.CATEC", Juncao::Categoria);
}  // namespace col

// A condition on the ledger postings, built only from the program's own constants and dates.
// Texts are compared as SQL compares them: `LIKE` sees trailing blanks, `=` ignores them, and a
// Null column satisfies neither a condition nor its negation.
class Filtro {
  public:
    Filtro() = default;  // no condition: a request without a filter is not sent

    static Filtro comeca(Coluna c, std::string prefixo);     // c LIKE 'prefixo%'
    static Filtro naoComeca(Coluna c, std::string prefixo);  // c NOT LIKE 'prefixo%'
    static Filtro algumPrefixo(Coluna c, const std::vector<std::string>& prefixos);  // OR
    static Filtro igual(Coluna c, std::string texto);                                // c = 'texto'
    static Filtro emLista(Coluna c, const std::vector<std::string>& textos);  // c IN ('a', 'b')
    static Filtro naoComo(Coluna c, std::string texto);  // c NOT LIKE 'texto' (no wildcard)
    static Filtro ateData(Coluna c, const db::Data& d);  // c <= 'dd.mm.yyyy' (no index)
    static Filtro ateInteiro(Coluna c, int n);           // c <= n
    static Filtro desdeInteiro(Coluna c, int n);         // c >= n
    static Filtro todos(std::vector<Filtro> partes);     // AND
    static Filtro algum(std::vector<Filtro> partes);     // OR
    static Filtro nao(Filtro parte);                     // NOT (...)

    bool vazio() const { return tipo_ == Tipo::Vazio; }
    // The condition as SQL, composite parts in parentheses: "(P.BALCO LIKE '6212%') AND (...)".
    std::string sql() const;
    // The joins the condition reads.
    Juncao juncoes() const;

    enum class Tipo {
        Vazio,
        Comeca,
        NaoComeca,
        Igual,
        EmLista,
        NaoComo,
        AteData,
        AteInteiro,
        DesdeInteiro,
        Todos,
        Algum,
        Nao
    };
    Tipo tipo() const { return tipo_; }
    const Coluna& coluna() const { return coluna_; }
    const std::string& texto() const { return texto_; }                 // prefix or text
    const std::vector<std::string>& textos() const { return textos_; }  // EmLista
    const db::Data& data() const { return data_; }
    int inteiro() const { return inteiro_; }
    const std::vector<Filtro>& partes() const { return partes_; }

  private:
    Tipo tipo_ = Tipo::Vazio;
    Coluna coluna_{};
    std::string texto_;
    std::vector<std::string> textos_;
    db::Data data_{};
    int inteiro_ = 0;
    std::vector<Filtro> partes_;
};

// The sum of a request: the balance either way, or the debits or the credits alone.
enum class Sinal { DebitoMenosCredito, CreditoMenosDebito, Debitos, Creditos };

// The fixed head of a family of ledger sums: the columns it groups by (of the ledger or of its
// joins), the sign of the sum (cast to NUMERIC(14,2) as the ledger always is), and whether the
// rows come ordered by those columns (Null first, texts by their bytes).
struct Cabeca {
    std::vector<Coluna> grupos;
    Sinal sinal = Sinal::DebitoMenosCredito;
    std::string apelido;  // name of the sum column ("PREVISAO")
    bool ordenado = false;
};

struct PedidoRazao {
    Cabeca cabeca;
    Filtro filtro;

    // The joins the request reads, with those they depend on.
    Juncao juncoes() const;

    // The statement. It gives the rows of
    //   SELECT grupos, CAST(SUM(P.DEBIT)-SUM(P.CREDI) AS NUMERIC(14,2)) AS "apelido", COUNT(*)
    //   FROM CONDIA_TCE P <joins> WHERE filtro GROUP BY grupos [ORDER BY grupos]
    // but, when the filter reads the ledger alone, sums the postings before joining: grouped by
    // every ledger column the joins and the groups read, each group's sum is multiplied by the
    // number of rows it joins, exactly as the join-then-sum form does (and so is its count of
    // postings), while the catalogues are read once per group instead of once per posting.
    std::string sql() const;
    // The join-then-sum form above, as written (the reference the tests compare with).
    std::string sqlJuntandoAntes() const;
    // The condition of one group's postings: the filter AND each group "= ?" (IS NULL for a
    // Null group), the group's values bound in order.
    std::string sqlDoGrupo(const std::vector<std::optional<std::string>>& grupo) const;
};

// One posting behind a group of a request: the columns that identify it (the ledger has no key
// of its own: `LancamentoRazao::kColunas`, then the request's group values as the posting joined
// them) and its contribution to the request's sum, signed as the request sums. A posting that
// joins a catalogue twice is two lines, as it counts twice in the sum.
struct LancamentoRazao {
    // "DATAE", "BALCO", "IE", "UG", "CODRE", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CONTA",
    // "FICHA_DES", "PKEMP", "CDCATEC", "CDFUNCAO", "CDSUBFUNCAO", "DEBIT", "CREDI".
    static const std::vector<std::string>& kColunas();
    std::vector<std::optional<std::string>> colunas;  // kColunas(), then the groups
    db::Decimal valor{};
};

// One group of a request whose postings are asked for.
struct ParteDoRazao {
    const PedidoRazao* pedido = nullptr;
    std::vector<std::optional<std::string>> grupo;
};

struct LinhaRazao {
    // Values of Cabeca::grupos, as texts (numbers and dates in the database's text form).
    std::vector<std::optional<std::string>> grupos;
    std::optional<db::Decimal> valor;  // Null when every amount summed was Null
    // Postings that went into the sum, those of Null amounts too, counted as the join gives
    // them (a posting that joins a catalogue twice counts twice, as it sums twice).
    std::int64_t lancamentos = 0;
};

class Razao {
  public:
    virtual ~Razao() = default;
    // The sums for one request, one row per group with postings, each with how many postings
    // it summed, counted in the same read; ordered by the groups as the statement's grouping
    // orders them. Database failures propagate.
    virtual std::vector<LinhaRazao> somar(const PedidoRazao& pedido) = 0;
    // The requests the print is about to make (known from a rehearsal of its generators), so
    // that an answerer can read for all of them at once. Requests outside the plan must still
    // be answered. The default ignores it.
    virtual void planejar(const std::vector<PedidoRazao>& pedidos) { (void)pedidos; }
    // Statements sent to the database so far.
    virtual int consultas() const = 0;
    // The postings of groups of requests (each `grupo`: the values the group took, as `somar`
    // gave them), one list per part, read in the print's snapshot only when asked: the parts
    // that join the same catalogues in one statement of their filters with the groups' values
    // as bound parameters. Answerers without a snapshot refuse (std::logic_error).
    virtual std::vector<std::vector<LancamentoRazao>> lancamentos(
        const std::vector<ParteDoRazao>& partes);
};

// A posting's share of a sum of `sinal`, exact.
db::Decimal contribuicao(Sinal sinal, const db::Decimal& debito, const db::Decimal& credito);

// The postings of groups of requests, as Razao::lancamentos, by statements in `transacao`.
std::vector<std::vector<LancamentoRazao>> lerLancamentos(db::Transacao& transacao,
                                                         const std::vector<ParteDoRazao>& partes);

// Answers each request with its own statement inside the given transaction (the print's
// read-only snapshot), which must outlive it.
class RazaoSql final : public Razao {
  public:
    explicit RazaoSql(db::Transacao& transacao) : t_(&transacao) {}
    std::vector<LinhaRazao> somar(const PedidoRazao& pedido) override;
    int consultas() const override { return consultas_; }
    std::vector<std::vector<LancamentoRazao>> lancamentos(
        const std::vector<ParteDoRazao>& partes) override {
        return lerLancamentos(*t_, partes);
    }

  private:
    db::Transacao* t_;
    int consultas_ = 0;
};

// What answerers other than the statements need to know of the joins: each is
//   LEFT JOIN tabela apelido ON apelido.coluna = expressao [AND ...]
// with expressions over the ledger (P) and the joins written before it.
struct ChaveJuncao {
    std::string_view coluna;
    Expressao expressao;
};
struct DefinicaoJuncao {
    Juncao juncao;
    std::string_view tabela;
    std::string_view apelido;
    std::array<ChaveJuncao, 2> chaves;  // unused ones empty
    std::string sql() const;
    // The joins its condition reads.
    constexpr Juncao requer() const {
        return chaves[0].expressao.juncoes() | chaves[1].expressao.juncoes();
    }
    // The ledger columns its condition reads, each once.
    std::vector<std::string_view> diario() const;
    // A register with about one row per posting (an expense record, a commitment): an
    // answerer that reads the ledger once joins it in that read rather than keep its key.
    bool registro() const { return juncao == Juncao::Ficha || juncao == Juncao::Empenho; }
};
std::span<const DefinicaoJuncao> definicoesJuncao();  // in the order they are written
// With the joins they require, in `juncoes` (the program's own unless given).
Juncao fechoJuncoes(Juncao j, std::span<const DefinicaoJuncao> juncoes = definicoesJuncao());

// The exact NUMERIC value as the nearest double (never through locale-dependent text).
double emReal(const db::Decimal& d);

}  // namespace ensino::framework
