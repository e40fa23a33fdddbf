// The one-pass answerer's state, shared by its parts: the plan (razao_plano.cpp: which requests,
// what they read, the pass's condition), the one read of the ledger and the catalogues
// (razao_leitura.cpp) and the evaluation over the joined rows (razao_avaliacao.cpp), on the
// values of razao_valores.h. Internal to the answerer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/calculo/razao_memoria.h"
#include "framework/calculo/razao_valores.h"

namespace ensino::framework {

namespace leitura {

// A node of a column or join key, with the expression it belongs to (which outlives it).
struct Termo {
    const Expressao* e = nullptr;
    std::size_t i = 0;

    const Expressao::No& no() const { return e->no(i); }
    Termo filho(std::size_t f) const { return {e, no().filhos[f]}; }
    std::string chave() const { return e->sql(i); }  // what its values are kept under
};
inline Termo raiz(const Expressao& e) {
    return {&e, e.raiz()};
}

// Joined rows: the ledger pass row each comes from, the catalogue row each alias matched.
struct Universo {
    std::vector<uint32_t> linha;                         // ledger pass row of each joined row
    std::map<std::string, std::vector<int32_t>> casado;  // alias -> catalogue row, -1 for none
    std::map<std::string, Valores> colunas;              // expression key -> values
};

// A compiled condition over the joined rows.
struct Condicao {
    Filtro::Tipo tipo = Filtro::Tipo::Vazio;
    const Filtro* filtro = nullptr;
    const Valores* valores = nullptr;
    std::vector<int8_t> porValor;  // truth per dictionary id, computed on first use (-1)
    std::vector<Condicao> filhos;
};
// Its truth at joined row `i`: Verdadeiro, Falso or Desconhecido.
int8_t avaliar(Condicao& c, std::size_t i);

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
               bool agrupar = false, std::vector<Fonte> fontes = {});

// Days from a fixed origin; only the order matters.
int64_t numeroDoDia(const db::Data& d);

// How the plan reads a ledger column. A column read only against constant bounds (the date up
// to the period end, the posting-type range) is read as the band between two bounds, each band
// as its upper bound: the comparisons come out the same and the pass holds a few bands instead
// of every day of the year. A bound every request has goes into the pass's condition; a column
// left with one band is not read at all.
struct Uso {
    bool outro = false;        // read any other way
    bool comprimento = false;  // trailing blanks can change an answer
    bool data = false;
    std::map<int64_t, db::Data> datas;     // day number -> date
    std::set<int64_t> limiares;            // x <= t for each (x >= m counts as NOT x <= m-1)
    std::optional<int64_t> acima, abaixo;  // bounds every request has: x <= acima, x > abaixo

    std::vector<int64_t> faixas() const;
    bool emFaixas() const { return !outro && !limiares.empty(); }
    std::string literal(int64_t t) const;
    // The one band every row falls in, as the database prints it; none when several.
    std::optional<std::string> constante() const;
    // The band of the column as the database would compute it.
    std::string expressao(const std::string& coluna) const;
    // The band of the row's value in statement column `c`, as expressao() has the database
    // give it: summed here, the pass reads the column itself and bands it once per value.
    std::optional<std::string> faixa(const db::Comando& cmd, int c) const;
    // The bounds every request has, for the pass's condition.
    std::string condicao(const std::string& coluna) const;
};

// The amounts of the pass's rows as they arrive, exact: debits and credits per row of the pass.
struct Somas {
    std::vector<std::optional<int64_t>> debitos, creditos;
    std::vector<int64_t> contagem;  // postings per row of the pass
    int escala = 2;
    bool escalaLida = false;
    int64_t lancamentos = 0;  // postings summed

    // Adds the amounts in statement columns `k` and `k` + 1 to row `linha` (first met when
    // `nova`), which stands for `quantos` postings.
    void somar(const db::Comando& c, int k, std::size_t linha, bool nova, int64_t quantos);
    // Adds another's row `de` to row `linha` (first met when `nova`).
    void juntar(const Somas& outra, std::size_t de, std::size_t linha, bool nova);
};

// Upper and lower bounds of the plain ledger columns.
using Limites = std::map<std::string, std::pair<std::optional<int64_t>, std::optional<int64_t>>>;

}  // namespace leitura

struct RazaoEmUmaLeitura::Estado {
    using Termo = leitura::Termo;
    using Valores = leitura::Valores;
    using TabelaLida = leitura::TabelaLida;

    db::Transacao* t = nullptr;
    RazaoSql avulsa;
    std::shared_ptr<Medidas> registro;
    Medidas& medidas;
    std::span<const DefinicaoJuncao> juncoes;  // the program's own unless given; outlive it

    std::vector<PedidoRazao> plano;
    std::unordered_set<std::string> planejados;  // statement texts of the plan
    bool lido = false;

    TabelaLida diario;  // the ledger pass
    std::vector<std::optional<int64_t>> debitos, creditos;
    std::vector<int64_t> contagem;  // postings per row of the pass
    int escala = 2;
    std::map<std::string, TabelaLida> catalogos;  // by alias
    std::set<std::string> naLeitura;              // registers joined in the ledger pass
    // A register joined in the pass as it is read: read whole first, its row found by the
    // posting's key.
    struct Registro {
        TabelaLida tabela;
        std::string chaveDiario;  // the ledger column its key matches
        leitura::Tipo tipoChave = leitura::Tipo::Numero;
        std::unordered_map<std::string, uint32_t> linhaPorChave;  // key as `=` sees it -> row

        // Column `v` of the row whose key is `chave`; Null when no row matches, as LEFT JOIN.
        std::optional<std::string> valor(const Valores& v,
                                         const std::optional<std::string>& chave) const;
    };
    std::map<std::string, Registro> registros;  // by alias: those naLeitura holds, summed here
    bool somarNoBanco = false;
    std::map<unsigned, leitura::Universo> universos;  // by join set
    // A pass for the postings of parts: each posting is a row of its own (identical ones too),
    // carrying its identifying columns as the database prints them (`identidade`), and the
    // database also tests `condicaoDasPartes`, when there is one.
    bool porLancamento = false;
    std::string condicaoDasPartes;
    static std::string identidade(const std::string& coluna) { return "#" + coluna; }

    Estado(db::Transacao& tr, std::shared_ptr<Medidas> m, bool somar,
           std::span<const DefinicaoJuncao> js)
        : t(&tr),
          avulsa(tr),
          registro(m ? std::move(m) : std::make_shared<Medidas>()),
          medidas(*registro),
          juncoes(js),
          somarNoBanco(somar) {}

    // Columns the ledger pass returns: the ledger's and those of the registers it joins.
    bool daLeitura(std::string_view alias) const {
        return alias == "P" || naLeitura.contains(std::string(alias));
    }

    // ---- the plan (razao_plano.cpp)
    // The joins a request reads, with those they depend on, in this answerer's joins.
    Juncao juncoesDe(const PedidoRazao& p) const;
    // Whether the one pass can answer it: every column, condition and join key it reads is
    // one the evaluator knows.
    bool respondivel(const PedidoRazao& p) const;
    std::map<std::string, std::set<std::string>> referenciasDoPlano() const;
    std::string condicaoDaLeitura() const;
    std::map<std::string, leitura::Uso> usosDoDiario() const;

    // ---- the read (razao_leitura.cpp)
    TabelaLida lerCatalogo(const DefinicaoJuncao& d, const std::set<std::string>& nomes);
    void escolherRegistrosNaLeitura();
    void ler();
    // The pass as one statement on the print's snapshot, or by the partitions its partners
    // read at once (razao_paralela.cpp), each summed as its rows arrive and merged here.
    void lerDiario(const std::string& sql, const std::vector<std::string>& lidas,
                   std::vector<leitura::Fonte> fontes, bool temCondicao, int k);
    void lerEmPartes(const std::string& sql, const std::vector<std::string>& lidas,
                     const std::vector<leitura::Fonte>& fontes, bool temCondicao);

    // ---- the evaluation (razao_avaliacao.cpp)
    const Valores& valores(leitura::Universo& u, Termo e);
    leitura::Universo& universo(Juncao j);
    leitura::Condicao compilar(leitura::Universo& u, const Filtro& f);
    std::vector<LinhaRazao> somarDaMemoria(const PedidoRazao& p);

    // ---- the postings of parts (razao_lancamentos.cpp)
    // Those of `partes[quais]` (every request one the pass can answer) into `r`, from one pass
    // of this state, which must be fresh and `porLancamento`.
    void lancamentosDaMemoria(const std::vector<ParteDoRazao>& partes,
                              const std::vector<std::size_t>& quais,
                              std::vector<std::vector<LancamentoRazao>>& r);
};

}  // namespace ensino::framework
