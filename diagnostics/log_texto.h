// The texts of an audit entry: key lines, field lines and values, worded as the suite's other
// modules write them in LOG_DB, so that every entry reads alike whoever wrote it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/banco.h"

namespace ensino::diagnostics {

// How the applied change is recorded: the provider's update kind.
enum class TipoAtualizacao { Modificacao = 0, Insercao = 1, Exclusao = 2, Outra = 3 };

// Field kinds that decide how a value is written.
enum class TipoCampoLog {
    Texto,
    Blob,
    Memo,
    MemoFormatado,
    InteiroPequeno,
    Inteiro,
    InteiroGrande,
    Logico,
    Real,
    Moeda,
    Bcd,
    Data,
    Hora,
    DataHora,
    Outro
};

struct HoraLog {
    int hora = 0, minuto = 0, segundo = 0;
    bool operator==(const HoraLog&) const = default;
};

struct NuloLog {
    bool operator==(const NuloLog&) const = default;
};

// A field value; db::Bytes is a binary value (an array), which field lines leave out.
using ValorLog = std::variant<NuloLog, std::string, int64_t, bool, double, db::Decimal, db::Data,
                              HoraLog, db::DataHora, db::Bytes>;

// One field of the changed record: its old value and its new one. A value that is not there
// (nullopt) is "unassigned": for `novo`, the field did not change.
struct CampoLog {
    std::string nome;
    TipoCampoLog tipo = TipoCampoLog::Texto;
    std::optional<ValorLog> antigo;
    std::optional<ValorLog> novo;
};

using RegistroLog = std::vector<CampoLog>;

// The field of that name, ignoring case; nullptr when the record has none.
const CampoLog* campoLog(const RegistroLog& registro, std::string_view nome);

// "Em branco" for unassigned, Null or empty values; otherwise the value in the kind's form
// (integers "0", money "0.00" with a full stop whatever the locale, dates "DD/MM/YYYY", ...).
std::string textoValorLog(TipoCampoLog tipo, const std::optional<ValorLog>& valor);

// The key line: "Old PK: COL=1" for changes and deletions, " -> New PK: COL=15" for insertions
// and key changes. `rotulo` is "PK" or "UNQ_IXU"; `colunas` the key's columns.
std::string textoChaveLog(std::string_view rotulo, const std::vector<std::string>& colunas,
                          TipoAtualizacao tipo, const RegistroLog& registro);

// The field lines of an insertion, a deletion or a change.
std::vector<std::string> textoCamposLog(TipoAtualizacao tipo, const RegistroLog& registro);

// The amount with two decimals and a full stop, rounded half away from zero on the value as
// 15 significant digits show it (1234.5 -> "1234.50", 1.005 -> "1.01").
std::string formatarDuasCasas(double valor);
std::string formatarDuasCasas(const db::Decimal& valor);

}  // namespace ensino::diagnostics
