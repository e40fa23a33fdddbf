// The suite's database schema, as far as this program reads or writes it: the ledger, the revenue
// and expense registers, the client record, users, the portal table, the audit log and the
// procedures and triggers behind them. The suite's main module owns the real database; tests and
// the demo database build this one into an empty file.
#pragma once

#include <optional>

#include "db/banco.h"

namespace ensino::demo {

// Structure version of a database without the multi-entity structure (the highest such number).
inline constexpr int kNroScriptSemMultiEntidade = 15343;
// Structure version written when the multi-entity structure is present.
inline constexpr int kNroScriptMultiEntidade = 15400;

struct OpcoesEsquema {
    // DB columns in CADCLI, SENHA, TAB_TRANSP_WEB and LOG_DB, PK_ keys filled by the database,
    // and VERSAO.NROSCRIPT above 15343.
    bool multiEntidade = false;
    // The suite logs changes itself: trigger TLOG_CADCLI (and one on TAB_TRANSP_WEB).
    bool logPorTriggers = false;
    // CADCLI's EST, MEXER, CGC, CLNT1, CONTROLE_RESERVA, CID, SEMXML, CICLO_PPA, PCASP,
    // CIDADE_IBGE, CARREGA_XML, EMPRESA and TABEMPRESA.TIPO. False builds an older database
    // that lacks them, as the program finds in installations it has to bring up to date.
    bool colunasDoCliente = true;
    // VERSAO.NROSCRIPT; default: 15400 with the multi-entity structure, 15343 without.
    std::optional<int> nroScript;
    // Ledger indexes now (false: the caller loads the ledger first and then calls
    // criarIndicesDoRazao, which is much faster for large ledgers).
    bool indicesDoRazao = true;
};

// Creates every table, generator, procedure and trigger in an empty database and writes the
// VERSAO row. Each statement is committed on its own; throws db::ErroBanco on the first failure.
void criarEsquema(db::Conexao& con, const OpcoesEsquema& opcoes = {});

// The ledger (CONDIA_TCE) indexes: account, revenue code, date (descending), bank account.
void criarIndicesDoRazao(db::Conexao& con);

}  // namespace ensino::demo
