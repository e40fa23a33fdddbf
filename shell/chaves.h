// Key rules for rows the program adds to the suite's tables (portal and file tables): which
// column is the key, the entity database number, and the temporary negative key a new row
// carries until the database's trigger gives it its real one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ensino::shell {

// The first column whose upper-cased name starts with "PK_" and is neither "PK_AD_REQ" nor
// "PK_ORIGEM" (those name keys of other tables); nullopt when there is none.
std::optional<std::string> campoChave(const std::vector<std::string>& colunas);

// The first column named "DB" (without regard to case); nullopt when there is none.
std::optional<std::string> campoDB(const std::vector<std::string>& colunas);

// Draws 32 random bits; replaceable so tests can fix the sequence.
using SorteioChave = std::function<uint32_t()>;
SorteioChave sorteioAleatorio();

// A temporary key for a new row. `atual` is the key the row holds: a negative value is kept
// unless `existe` finds it in the other rows; otherwise random 32-bit values, made negative,
// are drawn until one is not found. Never 0 and never positive.
int64_t chaveTemporaria(std::optional<int64_t> atual, const std::function<bool(int64_t)>& existe,
                        const SorteioChave& sorteio = sorteioAleatorio());

// The new-row rule as a whole: a Null database-number field takes `dbCliente` (the client
// record's `DB`); a Null or negative key takes a temporary key. A positive key is left alone.
struct NovaLinha {
    std::optional<int64_t> chave;
    std::optional<int64_t> db;
};
void prepararNovaLinha(NovaLinha& linha, bool temCampoChave, bool temCampoDB, int dbCliente,
                       const std::function<bool(int64_t)>& chaveExiste,
                       const SorteioChave& sorteio = sorteioAleatorio());

}  // namespace ensino::shell
