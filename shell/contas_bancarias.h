// `ACERTA_CONTAS_BANCARIA`: fills the entity account number of bank postings that carry only the
// audit court's account code, from the bank-account register `DESCON`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/banco.h"

namespace ensino::shell {

// A court account code and check digit found on bank postings without an entity account number.
struct ContaPendente {
    std::string contaXml;
    std::optional<std::string> dvContaXml;
};

// Bank postings (`BALCO` 111...) of entities not merged into another that have `CONTA_XML` but
// no `CONTA`, one row per distinct code and digit: read in `t`, or in a transaction of its own.
std::vector<ContaPendente> contasBancariasPendentes(db::Transacao& t);
std::vector<ContaPendente> contasBancariasPendentes(db::Conexao& conexao);

// A row of the register and the court code it stands for.
struct RegistroConta {
    std::optional<std::string> conta;
    std::optional<std::string> contaXml;
    std::optional<std::string> dvContaXml;
};

// The code and digit (c', d') that the ledger rows of a register row carry: its `CONTA_XML` and
// `DV_CONTA_XML` when filled, else the digits of `CONTA` before its last character and that
// character in upper case ("12.345-x" gives "12345" and "X"). Nullopt when `CONTA` is blank.
std::optional<std::pair<std::string, std::string>> codigoTribunal(const RegistroConta& r);

// The register row for a pending code: exact code and digit, else the code alone, else the
// first account number starting with the code. Nullptr when none.
const RegistroConta* localizaRegistro(const std::vector<RegistroConta>& registro,
                                      const ContaPendente& p);

// Lifts the ledger locks of every entity (`TRAVADIARIO`, saved in `BKP_TRAVADIARIO`), fills the
// account numbers and restores the locks. All of it is one transaction — `t`, which the caller
// commits, or one of its own: any failure rolls back everything, so the locks can never be lost
// or left lifted. Returns the ledger rows updated.
long ACERTA_CONTAS_BANCARIA(db::Transacao& t, const std::vector<ContaPendente>& pendentes);
long ACERTA_CONTAS_BANCARIA(db::Conexao& conexao, const std::vector<ContaPendente>& pendentes);

}  // namespace ensino::shell
