/*
 * Keeps a table in memory as rows of typed cells that may be null. Fields are fixed first by
 * prepararCampos, then acrescentar adds a row and returns its position, and escrever checks and
 * stores each cell. Searches and sums walk the rows through ordem, which sorts positions by the
 * index fields and leaves the rows where they are. LinhaTabela reads one row by passing its
 * position back to the table. Misuse, such as an unknown field or a wrong type, throws
 * std::logic_error.
 */
#include "framework/calculo/tabela_linhas.h"

#include <algorithm>
#include <stdexcept>

namespace ensino::framework {

namespace {

// Only ASCII letters are folded, so accented letters in a name must match byte for byte.
bool mesmoNome(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto baixa = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return baixa(x) == baixa(y);
           });
}

// Cuts a UTF-8 text to at most `n` characters (never in the middle of one).
std::string cortar(std::string s, int n) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
        // The test runs at the first byte of a character, so the one before it is kept whole:
        // "ação" cut to 2 stops at byte 3 and leaves "aç".
        if (caracteres == static_cast<std::size_t>(n)) {
            s.resize(i);
            break;
        }
        ++caracteres;
    }
    return s;
}

// Null before values; numbers by value; texts byte by byte (UTF-8 keeps code-point order).
int comparar(const Valor& a, const Valor& b) {
    bool na = std::holds_alternative<std::monostate>(a);
    bool nb = std::holds_alternative<std::monostate>(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (auto* sa = std::get_if<std::string>(&a)) {
        // A text must meet a text here; std::get throws std::bad_variant_access otherwise. Sorting
        // meets this rule because it compares cells of one column.
        const auto& sb = std::get<std::string>(b);
        return sa->compare(sb) < 0 ? -1 : (*sa == sb ? 0 : 1);
    }
    double x = std::holds_alternative<int>(a) ? std::get<int>(a) : std::get<double>(a);
    double y = std::holds_alternative<int>(b) ? std::get<int>(b) : std::get<double>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Null equals null here, unlike in SQL, so a null key finds a null field. The int 3 equals the
// double 3.0, while a number and a text are simply different.
bool iguais(const Valor& a, const Valor& b) {
    if (a.index() != b.index()) {
        // An integer key may be compared with a double field and the other way round.
        bool numA = std::holds_alternative<int>(a) || std::holds_alternative<double>(a);
        bool numB = std::holds_alternative<int>(b) || std::holds_alternative<double>(b);
        return numA && numB && comparar(a, b) == 0;
    }
    return a == b;
}

}  // namespace

// ------------------------------------------------------------------------------ LinhaTabela

const Valor& LinhaTabela::valor(std::string_view campo) const {
    // The row keeps the table and a position, not the cells, so a read shows what the table holds
    // at that moment.
    return t_->valor(pos_, campo);
}
bool LinhaTabela::nulo(std::string_view campo) const {
    return t_->nulo(pos_, campo);
}
std::optional<int> LinhaTabela::inteiro(std::string_view campo) const {
    return t_->inteiro(pos_, campo);
}
std::optional<double> LinhaTabela::real(std::string_view campo) const {
    return t_->real(pos_, campo);
}
std::optional<std::string> LinhaTabela::texto(std::string_view campo) const {
    return t_->texto(pos_, campo);
}
double LinhaTabela::realOuZero(std::string_view campo) const {
    return t_->realOuZero(pos_, campo);
}
std::string LinhaTabela::textoOuVazio(std::string_view campo) const {
    // Null and a stored empty text look the same here; nulo tells them apart.
    return t_->texto(pos_, campo).value_or(std::string());
}

// ------------------------------------------------------------------------------ TabelaLinhas

void TabelaLinhas::prepararCampos(std::vector<Campo> campos) {
    // Fields are set once: a table that has them ignores a later call, whatever its list.
    if (temCampos()) return;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (mesmoNome(campos[i].nome, campos[j].nome))
                throw std::logic_error("Campo " + campos[i].nome + " repetido em " + nome_);
        // escrever cuts texts to tamanho, so a size of 0 would empty each one stored.
        if (campos[i].tipo == TipoCampo::Texto && campos[i].tamanho <= 0)
            throw std::logic_error("Campo texto " + campos[i].nome + " sem tamanho em " + nome_);
    }
    // Assigned after the checks, so a rejected list leaves the table without fields.
    campos_ = std::move(campos);
}

void TabelaLinhas::anotarOrigem(std::size_t linha, int campo,
                                std::shared_ptr<const Origem> origem) {
    // With recording off or no origin given, the call returns before the row is checked.
    if (!registraOrigens_ || !origem) return;
    if (linha >= linhas_.size()) throw std::logic_error("Linha inexistente em " + nome_);
    origens_[{linha, campo}] = std::move(origem);
}

std::shared_ptr<const Origem> TabelaLinhas::origemDe(std::size_t linha, int campo) const {
    const auto it = origens_.find({linha, campo});
    return it == origens_.end() ? nullptr : it->second;
}

int TabelaLinhas::campo(std::string_view nome) const {
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (mesmoNome(campos_[i].nome, nome)) return static_cast<int>(i);
    throw std::logic_error("Campo " + std::string(nome) + " inexistente em " + nome_);
}

bool TabelaLinhas::temCampo(std::string_view nome) const {
    return std::any_of(campos_.begin(), campos_.end(),
                       [&](const Campo& c) { return mesmoNome(c.nome, nome); });
}

std::size_t TabelaLinhas::acrescentar() {
    if (!temCampos()) throw std::logic_error("Tabela " + nome_ + " sem campos definidos");
    // One cell per field, in the order of campos_, so an index from campo also addresses the cell.
    linhas_.emplace_back(campos_.size());
    return linhas_.size() - 1;
}

void TabelaLinhas::escrever(std::size_t linha, std::string_view nomeCampo, Valor v) {
    escrever(linha, campo(nomeCampo), std::move(v));
}

void TabelaLinhas::escrever(std::size_t linha, int indiceCampo, Valor v) {
    if (linha >= linhas_.size()) throw std::logic_error("Linha inexistente em " + nome_);
    // A negative index becomes a huge one in the cast, and at throws std::out_of_range; the
    // unchecked access to the cell below relies on this.
    const Campo& c = campos_.at(static_cast<std::size_t>(indiceCampo));
    // The noted origin belongs to the old value, so any write drops it, null included. Call
    // anotarOrigem after escrever, not before.
    if (!origens_.empty()) origens_.erase({linha, indiceCampo});
    Valor& destino = linhas_[linha][static_cast<std::size_t>(indiceCampo)];
    // Null is accepted for a field of any type, so it is handled before the type is looked at.
    if (std::holds_alternative<std::monostate>(v)) {
        destino = std::monostate{};
        return;
    }
    switch (c.tipo) {
        case TipoCampo::Inteiro:
            // A break here leads to the throw after the switch; accepted values return.
            if (!std::holds_alternative<int>(v)) break;
            destino = std::move(v);
            return;
        case TipoCampo::Real:
            // An int is widened, so 3 is stored as 3.0 and a Real field holds doubles or null. The
            // reverse is refused: a double never goes into an Inteiro field.
            if (auto* i = std::get_if<int>(&v)) {
                destino = static_cast<double>(*i);
                return;
            }
            if (!std::holds_alternative<double>(v)) break;
            destino = std::move(v);
            return;
        case TipoCampo::Texto:
            if (!std::holds_alternative<std::string>(v)) break;
            destino = cortar(std::get<std::string>(std::move(v)), c.tamanho);
            return;
    }
    throw std::logic_error("Valor de tipo errado para o campo " + c.nome + " em " + nome_);
}

const Valor& TabelaLinhas::valor(std::size_t linha, int indiceCampo) const {
    if (linha >= linhas_.size()) throw std::logic_error("Linha inexistente em " + nome_);
    return linhas_[linha].at(static_cast<std::size_t>(indiceCampo));
}

bool TabelaLinhas::nulo(std::size_t linha, std::string_view c) const {
    return std::holds_alternative<std::monostate>(valor(linha, c));
}

std::optional<int> TabelaLinhas::inteiro(std::size_t linha, std::string_view c) const {
    const Valor& v = valor(linha, c);
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    if (auto* i = std::get_if<int>(&v)) return *i;
    throw std::logic_error("Campo " + std::string(c) + " não é inteiro em " + nome_);
}

std::optional<double> TabelaLinhas::real(std::size_t linha, std::string_view c) const {
    const Valor& v = valor(linha, c);
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    if (auto* d = std::get_if<double>(&v)) return *d;
    // Inteiro fields can be read as real too, whereas inteiro refuses a double.
    if (auto* i = std::get_if<int>(&v)) return *i;
    throw std::logic_error("Campo " + std::string(c) + " não é numérico em " + nome_);
}

std::optional<std::string> TabelaLinhas::texto(std::size_t linha, std::string_view c) const {
    const Valor& v = valor(linha, c);
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    throw std::logic_error("Campo " + std::string(c) + " não é texto em " + nome_);
}

double TabelaLinhas::realOuZero(std::size_t linha, std::string_view c) const {
    // Null counts as 0, but a text field still throws.
    return real(linha, c).value_or(0.0);
}

std::optional<std::size_t> TabelaLinhas::localizar(Chaves chaves) const {
    std::vector<std::pair<int, const Valor*>> alvo;
    // Names are resolved once, before the scan, so an unknown field throws even on an empty table.
    // The pointers lead into chaves, which must outlive alvo.
    for (const auto& [nome, v] : chaves) alvo.emplace_back(campo(nome), &v);
    for (std::size_t pos : ordem()) {
        // With no keys all_of is true, and the first row in index order is returned.
        bool ok = std::all_of(alvo.begin(), alvo.end(), [&](const auto& par) {
            return iguais(linhas_[pos][static_cast<std::size_t>(par.first)], *par.second);
        });
        if (ok) return pos;
    }
    return std::nullopt;
}

std::vector<std::size_t> TabelaLinhas::filtrar(const Predicado& p) const {
    std::vector<std::size_t> r;
    // The results are row positions, as acrescentar returns them, listed in index order; they are
    // not ranks.
    for (std::size_t pos : ordem())
        if (p(linha(pos))) r.push_back(pos);
    return r;
}

std::optional<std::size_t> TabelaLinhas::primeira(const Predicado& p) const {
    // Stops calling the predicate at the first match, though the whole order is computed
    // beforehand.
    for (std::size_t pos : ordem())
        if (p(linha(pos))) return pos;
    return std::nullopt;
}

double TabelaLinhas::somar(std::string_view nomeCampo, const Predicado& p) const {
    double soma = 0;
    // Null cells add 0. The field name is looked up at each read, so a wrong name goes unnoticed
    // when no row passes.
    for (std::size_t pos : filtrar(p)) soma += realOuZero(pos, nomeCampo);
    return soma;
}

void TabelaLinhas::definirIndice(std::string nomesCampos) {
    std::vector<int> idx;
    std::string_view resto = nomesCampos;
    while (!resto.empty()) {
        auto fim = resto.find(';');
        std::string_view nome = resto.substr(0, fim);
        while (!nome.empty() && nome.front() == ' ') nome.remove_prefix(1);
        while (!nome.empty() && nome.back() == ' ') nome.remove_suffix(1);
        // Empty pieces are skipped: "A; ;B" gives the two fields A and B. An unknown name throws
        // here, before the current index is touched.
        if (!nome.empty()) idx.push_back(campo(nome));
        if (fim == std::string_view::npos) break;
        resto.remove_prefix(fim + 1);
    }
    // The move must wait until the loop is over, because resto is a view into nomesCampos. An
    // empty string clears the index and brings back insertion order.
    indice_ = std::move(nomesCampos);
    camposIndice_ = std::move(idx);
}

std::vector<std::size_t> TabelaLinhas::ordem() const {
    std::vector<std::size_t> r(linhas_.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = i;
    if (camposIndice_.empty()) return r;
    // Sorted afresh at each call, so writes are reflected at once. The sort is stable: rows with
    // equal index fields keep insertion order, so keys 2, 1, 2 give positions 1, 0, 2.
    std::stable_sort(r.begin(), r.end(), [&](std::size_t a, std::size_t b) {
        for (int c : camposIndice_) {
            int cmp = comparar(linhas_[a][static_cast<std::size_t>(c)],
                               linhas_[b][static_cast<std::size_t>(c)]);
            // The first field that differs decides; later ones only break ties.
            if (cmp != 0) return cmp < 0;
        }
        return false;
    });
    return r;
}

}  // namespace ensino::framework
