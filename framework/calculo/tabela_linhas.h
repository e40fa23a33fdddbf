// The in-memory row table a generator fills and a report prints: typed fields (32-bit integer,
// fixed-size text, double), rows appended in layout order, located by several keys, filtered by
// C++ predicates and browsed in the order of its index fields (Null before any value).
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ensino::framework {

enum class TipoCampo { Inteiro, Texto, Real };

struct Campo {
    std::string nome;
    TipoCampo tipo = TipoCampo::Inteiro;
    int tamanho = 0;  // characters; text fields only

    static Campo inteiro(std::string nome) { return {std::move(nome), TipoCampo::Inteiro, 0}; }
    static Campo texto(std::string nome, int tamanho) {
        return {std::move(nome), TipoCampo::Texto, tamanho};
    }
    static Campo real(std::string nome) { return {std::move(nome), TipoCampo::Real, 0}; }
    bool operator==(const Campo&) const = default;
};

// std::monostate is Null.
using Valor = std::variant<std::monostate, int, double, std::string>;
inline constexpr std::monostate Nulo{};

class TabelaLinhas;
struct Origem;  // framework/calculo/origem.h

// A read-only view of one row, handed to filter predicates.
class LinhaTabela {
  public:
    LinhaTabela(const TabelaLinhas& tabela, std::size_t posicao) : t_(&tabela), pos_(posicao) {}
    std::size_t posicao() const { return pos_; }
    const Valor& valor(std::string_view campo) const;
    bool nulo(std::string_view campo) const;
    std::optional<int> inteiro(std::string_view campo) const;
    std::optional<double> real(std::string_view campo) const;
    std::optional<std::string> texto(std::string_view campo) const;
    double realOuZero(std::string_view campo) const;  // Null counts as 0
    std::string textoOuVazio(std::string_view campo) const;

  private:
    const TabelaLinhas* t_;
    std::size_t pos_;
};

using Predicado = std::function<bool(const LinhaTabela&)>;
using Chaves = std::initializer_list<std::pair<std::string_view, Valor>>;

// Field names are matched without regard to case. Row positions are insertion order; searches,
// filters and `ordem()` follow the browse order (the index when one is set, else insertion).
// Misuse (an unknown field, a value of the wrong kind) is a programming error: std::logic_error.
class TabelaLinhas {
  public:
    explicit TabelaLinhas(std::string nome = {}) : nome_(std::move(nome)) {}

    // Name of the table as the report knows it ("cdsQ1").
    const std::string& nome() const { return nome_; }
    // A copy of the rows under another name (a Quadro printing rows another Quadro shares).
    TabelaLinhas copiaComo(std::string nome) const {
        TabelaLinhas t = *this;
        t.nome_ = std::move(nome);
        return t;
    }

    bool temCampos() const { return !campos_.empty(); }
    // Defines the fields only when the table has none: a table keeps the definition of its
    // first run, so running a generator again never adds fields twice.
    void prepararCampos(std::vector<Campo> campos);
    const std::vector<Campo>& campos() const { return campos_; }
    int campo(std::string_view nome) const;  // position of a field; throws if missing
    bool temCampo(std::string_view nome) const;

    std::size_t tamanho() const { return linhas_.size(); }
    bool vazia() const { return linhas_.empty(); }

    std::size_t acrescentar();  // a new last row with every field Null; returns its position
    // Texts longer than the field are cut to its size; an integer may go into a double field.
    void escrever(std::size_t linha, std::string_view campo, Valor v);
    void escrever(std::size_t linha, int campo, Valor v);

    const Valor& valor(std::size_t linha, int campo) const;
    const Valor& valor(std::size_t linha, std::string_view campo) const {
        return valor(linha, this->campo(campo));
    }
    bool nulo(std::size_t linha, std::string_view campo) const;
    std::optional<int> inteiro(std::size_t linha, std::string_view campo) const;
    std::optional<double> real(std::size_t linha, std::string_view campo) const;
    std::optional<std::string> texto(std::size_t linha, std::string_view campo) const;
    double realOuZero(std::size_t linha, std::string_view campo) const;
    LinhaTabela linha(std::size_t posicao) const { return {*this, posicao}; }

    // First row in browse order whose fields equal the values (Null matches Null only).
    std::optional<std::size_t> localizar(Chaves chaves) const;
    // Rows that satisfy the predicate, in browse order.
    std::vector<std::size_t> filtrar(const Predicado& p) const;
    std::optional<std::size_t> primeira(const Predicado& p) const;
    // Sum of a numeric field over the rows that satisfy the predicate (Null counts as 0).
    double somar(std::string_view campo, const Predicado& p) const;

    // Browse order by field names separated by ";" ("QUADRO;SEQ;RECEITA"), ascending, Null
    // first, rows with equal keys in insertion order. Empty: insertion order.
    void definirIndice(std::string nomesCampos);
    const std::string& indice() const { return indice_; }
    std::vector<std::size_t> ordem() const;

    // Drops every row; the fields and the index stay.
    void esvaziar() {
        linhas_.clear();
        origens_.clear();
    }

    // Where each figure came from, kept only when the print asks for it (framework/calculo/
    // origem.h): off, a table keeps nothing and annotations are ignored. Copies keep both.
    bool registraOrigens() const { return registraOrigens_; }
    void ligarOrigens(bool ligar = true) { registraOrigens_ = ligar; }
    // A write to a cell forgets its origin: an origin is annotated after its figure is written.
    void anotarOrigem(std::size_t linha, int campo, std::shared_ptr<const Origem> origem);
    // The origin of a cell; null when none was annotated.
    std::shared_ptr<const Origem> origemDe(std::size_t linha, int campo) const;

  private:
    std::string nome_;
    std::vector<Campo> campos_;
    std::vector<std::vector<Valor>> linhas_;
    std::string indice_;
    std::vector<int> camposIndice_;
    bool registraOrigens_ = false;
    std::map<std::pair<std::size_t, int>, std::shared_ptr<const Origem>> origens_;
};

}  // namespace ensino::framework
