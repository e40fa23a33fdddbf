// Several attachments reading one snapshot: a print's read-only snapshot started together with
// more on attachments of their own, which read a table's partitions at once. Firebird 3 gives
// no two transactions one snapshot; they see one table when they all start while a reservation
// for protected read keeps every writer out of it. That reservation must never make another
// program's work fail or wait, so it is taken only when no other attachment is connected, with
// no wait; whenever anything says no, the print reads with its one snapshot, as always.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/banco.h"

namespace ensino::db {

// The partners of a print's snapshot: one attachment and one read-only snapshot each, all
// seeing the table the snapshot sees.
struct LeituraParalela {
    std::vector<std::unique_ptr<Conexao>> conexoes;
    std::vector<Transacao> transacoes;  // destroyed before their connections
    std::string modo;                   // the engine's mode ("Classic", "SuperServer")
};

// Pages of cache for each partner attachment: under Classic each keeps its own.
inline constexpr int kPaginasCacheParceira = 256;

struct InicioInstantaneo {
    Transacao transacao;  // the print's snapshot; its paralela() holds the partners, if any
    std::string motivo;   // which way the print reads and why (for debug lines and benchmarks)
};

// Starts the read-only snapshot of a print on `conexao` and, when `partes` > 1 and it is safe,
// `partes` partners that see the same `tabela` (the program's own name). Never fails for the
// partners' sake: any refusal or failure leaves the snapshot alone. Database failures of the
// snapshot itself propagate.
InicioInstantaneo iniciarInstantaneo(Conexao& conexao, int partes, std::string_view tabela);

// The partitions of a table by the low byte of each row's record number (taken from
// RDB$DB_KEY): the condition of partition `i` of `partes` over the table aliased `apelido`.
// The last is the complement of the others, so no row is left out.
std::string condicaoDaParte(std::string_view apelido, int i, int partes);

// The embedded engine's mode in this process: "Classic" when the program gave it its own
// configuration root (each attachment its own page cache, several programs on one file), else
// the installation's "SuperServer".
std::string modoDoMotorEmbutido();

// Gives the embedded engine of this process its own configuration root, once, before the first
// call into it: the installation's files linked, its firebird.conf with `ServerMode = Classic`.
// The lock directory stays the machine's own (FIREBIRD_LOCK, else the engine's default), shared
// with every other program on the file. Left alone when FIREBIRD is set, or the installation's
// root is not found. Called by the db layer itself.
void prepararMotorEmbutido();
// After the first call into the engine, which has then read its root: FIREBIRD is unset again,
// so that the programs this one starts run with the installation's configuration.
void motorCarregado();

// A table of fewer pointer pages than this (each maps some 13 MB of rows at 8 KB pages) is read
// with the one statement: the partners would cost more to attach than they save.
inline constexpr int kPonteirosMinimos = 2;
// For tests and measurements: the smallest table, in pointer pages, that is read by partitions.
void definirPonteirosMinimos(int paginas);

// For tests: runs under the reservation, after the print's snapshot started and before its
// partners start.
void definirGanchoDoInicio(std::function<void()> gancho);

}  // namespace ensino::db
