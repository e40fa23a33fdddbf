// The data a report prints: rows of named fields, read through a small interface so that the
// engine does not depend on the framework's row tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ensino::report {

// A field value: Null, integer, floating-point (money) or text.
using Valor = std::variant<std::monostate, int64_t, double, std::string>;

inline bool nulo(const Valor& v) {
    return std::holds_alternative<std::monostate>(v);
}

// The number in a value (integers widened); nullopt for Null and for text.
std::optional<double> numero(const Valor& v);

// Plain text of a value, as a group key or a text field prints it: Null -> "", integers in
// decimal, doubles with up to 15 significant digits (no separators), text as is.
std::string texto(const Valor& v);

// Equality used for group breaks: Null equals Null; numbers compare by value.
bool mesmoValor(const Valor& a, const Valor& b);

// Rows of named fields. Row and field indexes are 0-based; field names are matched
// case-insensitively, as the suite's column names are.
class FonteDados {
  public:
    virtual ~FonteDados() = default;
    virtual std::size_t linhas() const = 0;
    virtual std::optional<std::size_t> indiceCampo(std::string_view nome) const = 0;
    virtual Valor valor(std::size_t linha, std::size_t campo) const = 0;
};

// A small owning table: for tests, for one-row sources (client record) and for modules that
// build a few rows of their own.
class TabelaDados : public FonteDados {
  public:
    TabelaDados() = default;
    explicit TabelaDados(std::vector<std::string> campos);

    void adicionar(std::vector<Valor> linha);  // throws std::invalid_argument on a wrong width
    const std::vector<std::string>& campos() const { return campos_; }

    std::size_t linhas() const override { return linhas_.size(); }
    std::optional<std::size_t> indiceCampo(std::string_view nome) const override;
    Valor valor(std::size_t linha, std::size_t campo) const override;

  private:
    std::vector<std::string> campos_;
    std::vector<std::vector<Valor>> linhas_;
};

// The named data sources one print binds: the report's main data and those of its
// sub-reports and header fields ("Dados", "Cliente", "ppsub" ...). Not owned.
using Conjuntos = std::map<std::string, const FonteDados*, std::less<>>;

}  // namespace ensino::report
