// Computing a Quadro for a period: the steps every print shares before anything is laid out.
// The desktop program, ensino-cli and the publication all compute through `calcularQuadro`.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/erros.h"
#include "db/banco.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/periodo.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::framework {

// A figure a report prints outside its tables, named as the report's label that shows it
// ("PP_VAAT_ARRECADADO"), in the unit of the print.
struct Origem;
struct ValorNomeado {
    std::string nome;
    double valor = 0;
    // Where it comes from (framework/calculo/origem.h), when the print records origins.
    std::shared_ptr<const Origem> origem = {};
};

// How a Quadro is computed: its names, its preparation, its generators.
struct CalculoQuadro {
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

    // Tables no report prints that the Quadro's figures read (a linked-resources table, a
    // Quadro computed without its report switch), filled only when origins are asked for, so
    // that every term of an origin names a table. May be empty.
    std::function<std::vector<TabelaLinhas>(ContextoImpressao&)> internas;

    bool disponivel() const { return static_cast<bool>(gerar); }
};

// The writes of a preparation: one short read-committed transaction that waits a while for rows
// another writer holds and is committed at the end. When that writer committed first, the rows
// changed under us: `trabalho` runs again in a new transaction (a few times at most), so it must
// read there what it is about to change. Throws db::ErroBanco, everything rolled back.
void gravarPreparacao(db::Conexao& conexao, const std::function<void(db::Transacao&)>& trabalho);

// A Quadro whose report prints one table, `tabela` ("cdsQ1"), filled by `gerar`.
CalculoQuadro quadroDeUmaTabela(std::string numero, std::string titulo, std::string sigla,
                                std::string anexo, std::string tabela, Gerador gerar);

// A Quadro whose report prints one table, `tabela`, a copy of the rows `linhas` keeps for the
// print (a generator's once-per-print accessor, so that Quadros sharing those rows compute them
// once).
CalculoQuadro quadroDeLinhasMemorizadas(
    std::string numero, std::string titulo, std::string sigla, std::string anexo,
    std::string tabela, std::function<const TabelaLinhas&(ContextoImpressao&)> linhas);

// A computed Quadro: its tables as the report prints them, each in its browse order, and the
// figures it prints outside them.
struct QuadroCalculado {
    std::string numero;
    Periodo periodo;
    std::vector<TabelaLinhas> tabelas;
    std::vector<ValorNomeado> valores = {};
    std::vector<TabelaLinhas> internas = {};  // CalculoQuadro::internas, with origins only

    const TabelaLinhas& tabela(std::string_view nome) const;  // throws std::out_of_range
};

// The Quadro's tables and figures for the print of `ctx` (no check, no preparation).
QuadroCalculado calcularNoContexto(const CalculoQuadro& quadro, ContextoImpressao& ctx);

// The ledger's refusal of a period whose end month it has not reached yet (Quadro 5.1's print
// answers it without a word; every other refusal of the ledger check is told).
class DiarioNaoLancado : public base::ErroUsuario {
  public:
    using base::ErroUsuario::ErroUsuario;
};

// The ledger (CONDIA_TCE) must hold the period's exercise and be posted up to the month of the
// period end. Refused with base::ErroUsuario, before anything is computed:
// - an exercise that is not a plausible year (exercicioDoCliente);
// - an exercise of which the ledger holds no posting: "O diário do banco não tem lançamentos do
//   exercício de <ano>: …", naming the years it does hold, or that it holds none at all;
// - with DiarioNaoLancado, no posting dated on or after the first day of the end's month (whole
//   dates, year included): "O diário só foi lançado até a data de <dd/mm/aaaa>. Modifique a data
//   final até <dd/mm/aaaa>", the last posting of the exercise.
// A few postings of other years do not stop a print. Each test is an EXISTS over a bounded range
// of DATAE: with the date index the database answers at once, without it it stops at the first
// posting that answers.
void verificarDiario(db::Conexao& conexao, const Periodo& periodo);

// The date of the last posting of `exercicio` (none: the ledger holds none of that year).
std::optional<db::Data> ultimoLancamentoDoExercicio(db::Conexao& conexao, int exercicio);

// What calcularQuadro does before the snapshot starts: the Quadro available, the period, the
// ledger check and the Quadro's own preparation.
void conferirEPreparar(db::Conexao& conexao, const CalculoQuadro& quadro, const Periodo& periodo);
// The same for `quadro` and the Quadros it may lead to (`outros`, of which those not yet
// available are left out), each preparation that several share run once.
void conferirEPreparar(db::Conexao& conexao, const CalculoQuadro& quadro,
                       const std::vector<CalculoQuadro>& outros, const Periodo& periodo);

// Ledger check, the Quadro's own preparation, then its generator in one read-only snapshot.
// Throws base::ErroUsuario (not posted, not available), db::ErroBanco (database).
// `fabrica` replaces the answerer of ledger requests (measurements, a one-pass ledger reader).
QuadroCalculado calcularQuadro(db::Conexao& conexao, const CalculoQuadro& quadro,
                               const Periodo& periodo,
                               const ContextoImpressao::FabricaRazao& fabrica = {});

// Several Quadros computed together, and the date of the last posting of the exercise their
// snapshot saw.
struct QuadrosCalculados {
    std::vector<QuadroCalculado> quadros;  // in the order asked
    std::optional<db::Data> ultimoLancamento;
};

// A caller's own work in the snapshot of several Quadros, after them: `ensaiar` (may be empty)
// makes its ledger requests in the rehearsal, so that they join the one read of the ledger;
// `executar` gets the context and the Quadros computed.
struct TrabalhoNoInstantaneo {
    std::function<void(ContextoImpressao&)> ensaiar;
    std::function<void(ContextoImpressao&, const QuadrosCalculados&)> executar;
};

// Several Quadros in ONE read-only snapshot, so that every figure one takes from another agrees:
// the ledger check once, every Quadro's preparation, one rehearsal of all their generators (the
// ledger is read once for them all), then each Quadro in turn, each shared result computed once.
// `aoCalcular` hears of each Quadro as soon as it is computed (its position and its tables).
// `depois` runs last in the same snapshot. With `origens`, every figure carries its origin
// (framework/calculo/origem.h).
// Throws as calcularQuadro does; a Quadro that fails stops the whole computation.
QuadrosCalculados calcularQuadros(
    db::Conexao& conexao, const std::vector<CalculoQuadro>& quadros, const Periodo& periodo,
    const std::function<void(std::size_t, const QuadroCalculado&)>& aoCalcular = {},
    const ContextoImpressao::FabricaRazao& fabrica = {}, const TrabalhoNoInstantaneo& depois = {},
    bool origens = false);

// The same Quadros for several periods of one exercise (the month ends of a year), in ONE
// read-only snapshot: the ledger check once, for the latest end; every preparation once; one
// rehearsal of every period's generators, so that the answerer plans their requests together
// (requests that differ only by their date bound are one read of the ledger, banded by date);
// then each period in turn. Throws as calcularQuadros does; `periodos` must not be empty.
struct QuadrosNosPeriodos {
    std::vector<std::vector<QuadroCalculado>> porPeriodo;  // per period, in the order asked
    std::optional<db::Data> ultimoLancamento;
    int consultas = 0;  // statements the answerer sent to the database
};
QuadrosNosPeriodos calcularQuadrosNosPeriodos(const std::vector<CalculoQuadro>& quadros,
                                              db::Conexao& conexao,
                                              const std::vector<Periodo>& periodos,
                                              const ContextoImpressao::FabricaRazao& fabrica = {});

}  // namespace ensino::framework
