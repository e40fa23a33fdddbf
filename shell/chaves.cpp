/*
 * Recognises a table's key and DB columns by name and fills both in for a new row. New keys are
 * negative and temporary, drawn until the caller's check reports one as free. The draw is passed
 * in as a function, so the caller controls the sequence.
 */
#include "shell/chaves.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>

namespace ensino::shell {

namespace {
std::string maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
}  // namespace

std::optional<std::string> campoChave(const std::vector<std::string>& colunas) {
    for (const auto& c : colunas) {
        std::string m = maiusculas(c);
        // The first match wins and is returned in its original spelling.
        if (m.rfind("PK_", 0) == 0 && m != "PK_AD_REQ" && m != "PK_ORIGEM") return c;
    }
    return std::nullopt;
}

std::optional<std::string> campoDB(const std::vector<std::string>& colunas) {
    for (const auto& c : colunas)
        if (maiusculas(c) == "DB") return c;
    return std::nullopt;
}

SorteioChave sorteioAleatorio() {
    // Shared ownership makes copies of the returned function continue one sequence instead of
    // repeating it.
    auto gerador = std::make_shared<std::mt19937>(std::random_device{}());
    return [gerador] { return static_cast<uint32_t>((*gerador)()); };
}

int64_t chaveTemporaria(std::optional<int64_t> atual, const std::function<bool(int64_t)>& existe,
                        const SorteioChave& sorteio) {
    std::optional<int64_t> candidata;
    // A negative key already in place is tried first and kept if free.
    if (atual && *atual < 0) candidata = atual;
    for (;;) {
        if (!candidata) {
            // The draw as a signed 32-bit value, negated when positive.
            auto v = static_cast<int64_t>(static_cast<int32_t>(sorteio()));
            // A draw of 5 becomes -5, while 4294967295 reads as -1 and stays.
            if (v > 0) v = -v;
            if (v == 0) continue;  // zero is no temporary key
            candidata = v;
        }
        if (!existe(*candidata)) return *candidata;
        candidata.reset();
    }
}

void prepararNovaLinha(NovaLinha& linha, bool temCampoChave, bool temCampoDB, int dbCliente,
                       const std::function<bool(int64_t)>& chaveExiste,
                       const SorteioChave& sorteio) {
    // A DB value already set is kept, as is a key of zero or above.
    if (temCampoDB && !linha.db) linha.db = dbCliente;
    if (temCampoChave && (!linha.chave || *linha.chave < 0))
        linha.chave = chaveTemporaria(linha.chave, chaveExiste, sorteio);
}

}  // namespace ensino::shell
