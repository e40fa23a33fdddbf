// The values the one-pass answerer holds, and SQL's way of comparing them: texts whose trailing
// blanks `=` ignores and `LIKE` sees, numbers by amount, dates by day, Null first in order and
// neither true nor false in a condition. Internal to the answerer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/banco.h"

namespace ensino::framework::leitura {

enum class Tipo : uint8_t { Texto, Numero, Data };

Tipo tipoDe(db::TipoColuna t);

// The value as `=` compares it: texts without trailing blanks, numbers by amount.
std::string normalizado(const std::string& v, Tipo t);

db::Data diaSeguinte(db::Data d);

// "dd/mm/aaaa" as aaaammdd.
int diaDe(const std::string& v);

// The distinct values of a column: id 0 is Null. Values are UTF-8, as the statements return
// them; `classe` groups the ids that `=` finds equal.
struct Dicionario {
    Tipo tipo = Tipo::Texto;
    std::vector<std::optional<std::string>> valores{std::nullopt};
    std::vector<uint32_t> classe{0};
    std::unordered_map<std::string, uint32_t> indice;
    std::unordered_map<std::string, uint32_t> classes;

    uint32_t id(const std::optional<std::string>& v);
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

// Characters of UTF-8 text from `de` (1-based), at most `para` of them.
std::string subtexto(const std::string& s, int de, int para);

std::string semBrancosNasPontas(const std::string& s);

// Texts ordered as the database orders them: the connection's bytes, the shorter padded with
// blanks.
int compararTextos(const std::string& a, const std::string& b);
int compararNumeros(const std::string& a, const std::string& b);
// Null first.
int comparar(const std::optional<std::string>& a, const std::optional<std::string>& b, Tipo t);

// Three-valued truth: the WHERE keeps only Verdadeiro.
constexpr int8_t Falso = 0, Verdadeiro = 1, Desconhecido = 2;

// CAST(... AS NUMERIC(14,2)) of an amount of `escala` decimals: more decimals are rounded half
// away from zero.
db::Decimal emDuasCasas(int64_t v, int escala);

}  // namespace ensino::framework::leitura
