// Computing a Quadro for a period: the steps every print shares before anything is laid out.
// The desktop program, ensino-cli and the publication all compute through `calcularQuadro`.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/banco.h"
#include "framework/contexto.h"
#include "framework/periodo.h"
#include "framework/tabela_linhas.h"

namespace ensino::framework {

// A figure a report prints outside its tables, named as the report's label that shows it
// ("PP_VAAT_ARRECADADO"), in the unit of the print.
struct ValorNomeado {
    std::string nome;
    double valor = 0;
};

// What the program knows about one Quadro of the catalogue.
struct DefinicaoQuadro {
    std::string numero;  // as the catalogue shows it: "1", "5.1"
    std::string titulo;  // "QUADRO 1 - RECEITAS DE IMPOSTOS"
    std::string sigla;   // report code: "QUADRO 1_ENSINO"
    std::string anexo;   // "Anexo I"

    // Work on the database the Quadro needs before its snapshot starts (Quadro 1 rewrites the
    // revenue catalogue's numeric codes; the Quadros that read bank accounts fill the account
    // numbers of the ledger). Runs after the ledger check; may be empty. Quadros computed
    // together that share one preparation (the same function) run it once.
    std::function<void(db::Conexao&)> preparar;

    // Fills the Quadro's tables, named as the report's datasets and in the order the report
    // prints them. Empty while the Quadro is not available in this version.
    std::function<std::vector<TabelaLinhas>(ContextoImpressao&)> gerar;

    // The figures the report prints besides its tables, computed in the same print after
    // `gerar`. Empty for most Quadros.
    std::function<std::vector<ValorNomeado>(ContextoImpressao&)> valores;

    bool disponivel() const { return static_cast<bool>(gerar); }
};

// The writes of a preparation: one short read-committed transaction that waits a while for rows
// another writer holds and is committed at the end. When that writer committed first, the rows
// changed under us: `trabalho` runs again in a new transaction (a few times at most), so it must
// read there what it is about to change. Throws db::ErroBanco, everything rolled back.
void gravarPreparacao(db::Conexao& conexao, const std::function<void(db::Transacao&)>& trabalho);

// A Quadro whose report prints one table, `tabela` ("cdsQ1"), filled by `gerar`.
DefinicaoQuadro quadroDeUmaTabela(std::string numero, std::string titulo, std::string sigla,
                                  std::string anexo, std::string tabela, Gerador gerar);

// A Quadro whose report prints one table, `tabela`, a copy of the rows `linhas` keeps for the
// print (a generator's once-per-print accessor, so that Quadros sharing those rows compute them
// once).
DefinicaoQuadro quadroDeLinhasMemorizadas(
    std::string numero, std::string titulo, std::string sigla, std::string anexo,
    std::string tabela, std::function<const TabelaLinhas&(ContextoImpressao&)> linhas);

// A computed Quadro: its tables as the report prints them, each in its browse order, and the
// figures it prints outside them.
struct QuadroCalculado {
    std::string numero;
    Periodo periodo;
    std::vector<TabelaLinhas> tabelas;
    std::vector<ValorNomeado> valores = {};

    const TabelaLinhas& tabela(std::string_view nome) const;  // throws std::out_of_range
};

// The Quadro's tables and figures for the print of `ctx` (no check, no preparation).
QuadroCalculado calcularNoContexto(const DefinicaoQuadro& quadro, ContextoImpressao& ctx);

// The ledger must be posted up to the month of the period end: MAX(DATAE) of CONDIA_TCE in a
// month before the end's month, or no posting at all, is refused with diagnostics::ErroUsuario
// "O diário só foi lançado até a data de <dd/mm/aaaa>. Modifique a data final até <dd/mm/aaaa>"
// (empty dates for an empty ledger). Only months are compared: the ledger holds one exercise.
void verificarDiario(db::Conexao& conexao, const db::Data& dataFinal);

// The Quadro's tables computed in `ctx`: a rehearsal of its generators first, so that the
// ledger is read once for all of them, then the generators.
std::vector<TabelaLinhas> gerarQuadro(ContextoImpressao& ctx, const DefinicaoQuadro& quadro);

// Ledger check, the Quadro's own preparation, then its generator in one read-only snapshot.
// Throws diagnostics::ErroUsuario (not posted, not available), db::ErroBanco (database).
// `fabrica` replaces the answerer of ledger requests (measurements, a one-pass ledger reader).
QuadroCalculado calcularQuadro(db::Conexao& conexao, const DefinicaoQuadro& quadro,
                               const Periodo& periodo,
                               const ContextoImpressao::FabricaRazao& fabrica = {});

// Several Quadros computed together, and the ledger's last posting date their snapshot saw.
struct QuadrosCalculados {
    std::vector<QuadroCalculado> quadros;  // in the order asked
    std::optional<db::Data> ultimoLancamento;
};

// Several Quadros in ONE read-only snapshot, so that every figure one takes from another agrees:
// the ledger check once, every Quadro's preparation, one rehearsal of all their generators (the
// ledger is read once for them all), then each Quadro in turn, each shared result computed once.
// `aoCalcular` hears of each Quadro as soon as it is computed (its position and its tables).
// Throws as calcularQuadro does; a Quadro that fails stops the whole computation.
QuadrosCalculados calcularQuadros(
    db::Conexao& conexao, const std::vector<DefinicaoQuadro>& quadros, const Periodo& periodo,
    const std::function<void(std::size_t, const QuadroCalculado&)>& aoCalcular = {},
    const ContextoImpressao::FabricaRazao& fabrica = {});

}  // namespace ensino::framework
