// The expressions of the ledger query: a column of the ledger (P = CONDIA_TCE) or of a join, a
// text literal, COALESCE, TRIM, SUBSTRING(x FROM a FOR b) and ||. One tree prints its SQL for the
// statements and is evaluated in memory by the one-pass answerer. Given SQL (`expr::soSql`)
// prints as written and is never evaluated: a request reading it goes to its own statement.
//
// The tree is a small fixed array of nodes, children before their parent, so that the program's
// columns stay compile-time constants.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ensino::framework {

// The catalogues and registers a request can join to the ledger. Each is a fixed text of the
// program; `Categoria` reads the expense registers (`Ficha`, `Empenho`) and comes after them.
enum class Juncao : unsigned {
    Nenhuma = 0,
    Fonte = 1u << 0,      // LEFT JOIN FONGRUPO F ON F.FONGRUPO = P.FONGRUPO
    Aplicacao = 1u << 1,  // LEFT JOIN VINCODIGO V ON V.VINGRUPO = P.VINGRUPO AND V.VINCODIGO = ...
    Receita = 1u << 2,    // LEFT JOIN RECTAB R ON R.CODRENUMERO = (P.CODRE||'0000')
    Ficha = 1u << 3,      // LEFT JOIN DESDIS D ON D.FICHA = P.FICHA_DES
    Empenho = 1u << 4,    // LEFT JOIN DESPES E ON E.PKEMP = P.PKEMP
    Categoria = 1u << 5,  // LEFT JOIN TABCATEC T ON T.CATEC = COALESCE(P.CDCATEC, E.CATEC, ...)
    ContaBancaria = 1u << 6,  // LEFT JOIN DESCON C ON C.CONTA = P.CONTA
    Empresa = 1u << 7,        // LEFT JOIN TABEMPRESA EM ON EM.EMPRESA = P.UG
    // LEFT JOIN VINCODIGO VC on the application group and code of the posting, else of its bank
    // account (reads ContaBancaria), else "000".
    AplicacaoDaConta = 1u << 8,
    // LEFT JOIN TABSUBFUNCAO SF ON SF.SUBFUNCAO = COALESCE(P.CDSUBFUNCAO, D.SUBFUNCAO, ...)
    Subfuncao = 1u << 9,
};
constexpr Juncao operator|(Juncao a, Juncao b) {
    return static_cast<Juncao>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contem(Juncao conjunto, Juncao j) {
    return (static_cast<unsigned>(conjunto) & static_cast<unsigned>(j)) != 0;
}

class Expressao {
  public:
    enum class Tipo : uint8_t {
        Vazia,
        Diario,        // "P.CODRE"
        DaJuncao,      // "R.NOMRE", of `juncao`
        Literal,       // a text
        Coalesce,      // the first child not Null
        Trim,          // without blanks at either end
        Subtexto,      // SUBSTRING(x FROM de FOR para), in characters
        Concatenacao,  // (a||b...): Null when any is
        SoSql,         // `texto` as written, reading `juncao` and its children (ledger columns)
    };
    static constexpr std::size_t kNos = 8, kFilhos = 4;
    struct No {
        Tipo tipo = Tipo::Vazia;
        std::string_view texto;
        Juncao juncao = Juncao::Nenhuma;
        int16_t de = 0, para = 0;
        uint8_t quantosFilhos = 0;
        std::array<uint8_t, kFilhos> filhos{};
        bool operator==(const No&) const = default;
    };

    constexpr Expressao() = default;
    // A node over `partes` (each a whole expression), copied below it.
    template <class... E>
    static constexpr Expressao sobre(No no, const E&... partes) {
        Expressao r;
        static_assert(sizeof...(partes) <= kFilhos);
        (r.acrescentar(no, partes), ...);
        if (r.n_ == kNos) throw std::length_error("Expressão de coluna longa demais");
        r.nos_[r.n_++] = no;
        return r;
    }

    constexpr bool vazia() const { return n_ == 0; }
    // The root is the last node; a node's children come before it.
    constexpr std::size_t raiz() const { return n_ - 1; }
    constexpr const No& no(std::size_t i) const { return nos_[i]; }

    std::string sql() const { return vazia() ? std::string() : sql(raiz()); }
    std::string sql(std::size_t i) const;  // of the subtree at node i
    // The joins it reads.
    constexpr Juncao juncoes() const {
        Juncao j = Juncao::Nenhuma;
        for (std::size_t i = 0; i < n_; ++i) j = j | nos_[i].juncao;
        return j;
    }
    // The ledger columns it reads, each once, in the order written.
    std::vector<std::string_view> diario() const;
    // Whether the one pass evaluates it: no given SQL anywhere in it.
    constexpr bool avaliavel() const {
        for (std::size_t i = 0; i < n_; ++i)
            if (nos_[i].tipo == Tipo::SoSql) return false;
        return true;
    }
    // Alias and column name of a column node: "R" and "NOMRE" of "R.NOMRE".
    static std::string_view apelido(const No& no) { return no.texto.substr(0, no.texto.find('.')); }
    static std::string_view nome(const No& no) { return no.texto.substr(no.texto.find('.') + 1); }

    bool operator==(const Expressao&) const = default;

  private:
    constexpr void acrescentar(No& pai, const Expressao& parte) {
        if (parte.vazia() || n_ + parte.n_ >= kNos)
            throw std::length_error("Expressão de coluna longa demais");
        const auto base = static_cast<uint8_t>(n_);
        for (std::size_t i = 0; i < parte.n_; ++i) {
            No no = parte.nos_[i];
            for (std::size_t f = 0; f < no.quantosFilhos; ++f)
                no.filhos[f] = static_cast<uint8_t>(no.filhos[f] + base);
            nos_[n_++] = no;
        }
        pai.filhos[pai.quantosFilhos++] = static_cast<uint8_t>(base + parte.raiz());
    }

    std::array<No, kNos> nos_{};
    std::size_t n_ = 0;
};

// The builders of the program's columns and join keys.
namespace expr {
using Tipo = Expressao::Tipo;

constexpr Expressao::No no(Tipo tipo, std::string_view texto = {}, Juncao j = Juncao::Nenhuma,
                           int16_t de = 0, int16_t para = 0) {
    Expressao::No r;
    r.tipo = tipo;
    r.texto = texto;
    r.juncao = j;
    r.de = de;
    r.para = para;
    return r;
}

// A column of the ledger ("P.CODRE").
constexpr Expressao diario(std::string_view coluna) {
    if (!coluna.starts_with("P.")) throw std::invalid_argument("Coluna do diário sem P.");
    return Expressao::sobre(no(Tipo::Diario, coluna));
}
// A column of a join ("R.NOMRE").
constexpr Expressao daJuncao(std::string_view coluna, Juncao j) {
    if (coluna.find('.') == std::string_view::npos || j == Juncao::Nenhuma)
        throw std::invalid_argument("Coluna de junção sem apelido");
    return Expressao::sobre(no(Tipo::DaJuncao, coluna, j));
}
// A text of the program's own ('000').
constexpr Expressao literal(std::string_view texto) {
    return Expressao::sobre(no(Tipo::Literal, texto));
}
template <class... E>
constexpr Expressao coalesce(const E&... partes) {
    return Expressao::sobre(no(Tipo::Coalesce), partes...);
}
constexpr Expressao trim(const Expressao& x) {
    return Expressao::sobre(no(Tipo::Trim), x);
}
// SUBSTRING(x FROM de FOR para).
constexpr Expressao substring(const Expressao& x, int16_t de, int16_t para) {
    return Expressao::sobre(no(Tipo::Subtexto, {}, Juncao::Nenhuma, de, para), x);
}
template <class... E>
constexpr Expressao concatenar(const E&... partes) {
    return Expressao::sobre(no(Tipo::Concatenacao), partes...);
}
// SQL the one pass does not evaluate, with the joins and the ledger columns it reads.
template <class... E>
constexpr Expressao soSql(std::string_view sql, Juncao j, const E&... colunasDoDiario) {
    return Expressao::sobre(no(Tipo::SoSql, sql, j), diario(colunasDoDiario)...);
}
}  // namespace expr

}  // namespace ensino::framework
