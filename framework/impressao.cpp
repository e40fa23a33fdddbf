#include "framework/impressao.h"

#include <algorithm>
#include <stdexcept>

#include "diagnostics/erros.h"

namespace ensino::framework {

const TabelaLinhas& QuadroCalculado::tabela(std::string_view nome) const {
    for (const auto& t : tabelas)
        if (t.nome() == nome) return t;
    throw std::out_of_range("Tabela " + std::string(nome) + " inexistente no Quadro " + numero);
}

void gravarPreparacao(db::Conexao& conexao, const std::function<void(db::Transacao&)>& trabalho) {
    // A print that does write waits a while for another one writing the same rows.
    constexpr int kEsperaSegundos = 30;
    constexpr int kTentativas = 5;
    for (int tentativa = 1;; ++tentativa) {
        try {
            auto t = conexao.iniciar(db::Isolamento::LeituraConfirmada, kEsperaSegundos);
            trabalho(t);
            t.commit();
            return;
        } catch (const db::ErroBanco& e) {
            if (!e.conflitoDeBloqueio() || tentativa == kTentativas) throw;
        }
    }
}

DefinicaoQuadro quadroDeUmaTabela(std::string numero, std::string titulo, std::string sigla,
                                  std::string anexo, std::string tabela, Gerador gerar) {
    DefinicaoQuadro d;
    d.numero = std::move(numero);
    d.titulo = std::move(titulo);
    d.sigla = std::move(sigla);
    d.anexo = std::move(anexo);
    d.gerar = [tabela = std::move(tabela), gerar = std::move(gerar)](ContextoImpressao& ctx) {
        std::vector<TabelaLinhas> tabelas;
        tabelas.emplace_back(tabela);
        gerar(ctx, tabelas.back());
        return tabelas;
    };
    return d;
}

namespace {

// The Quadro's tables and figures in `ctx`, whose answerer is already planned.
QuadroCalculado calcularEnsaiado(const DefinicaoQuadro& quadro, ContextoImpressao& ctx) {
    QuadroCalculado r{quadro.numero, ctx.periodo(), quadro.gerar(ctx)};
    if (quadro.valores) r.valores = quadro.valores(ctx);
    return r;
}

// Every ledger request of the Quadro, recorded in a rehearsal.
void ensaiarQuadro(const DefinicaoQuadro& quadro, ContextoImpressao& ctx) {
    quadro.gerar(ctx);
    if (quadro.valores) quadro.valores(ctx);
}

// Each Quadro's preparation, one that several share (the same function) once.
void prepararQuadros(db::Conexao& conexao, const std::vector<DefinicaoQuadro>& quadros) {
    using Funcao = void (*)(db::Conexao&);
    std::vector<Funcao> feitas;
    for (const auto& q : quadros) {
        if (!q.preparar) continue;
        if (const Funcao* f = q.preparar.target<Funcao>()) {
            if (std::find(feitas.begin(), feitas.end(), *f) != feitas.end()) continue;
            feitas.push_back(*f);
        }
        q.preparar(conexao);
    }
}

}  // namespace

DefinicaoQuadro quadroDeLinhasMemorizadas(
    std::string numero, std::string titulo, std::string sigla, std::string anexo,
    std::string tabela, std::function<const TabelaLinhas&(ContextoImpressao&)> linhas) {
    return quadroDeUmaTabela(
        std::move(numero), std::move(titulo), std::move(sigla), std::move(anexo), tabela,
        [tabela, linhas = std::move(linhas)](ContextoImpressao& ctx, TabelaLinhas& cds) {
            cds = linhas(ctx).copiaComo(tabela);
        });
}

QuadroCalculado calcularNoContexto(const DefinicaoQuadro& quadro, ContextoImpressao& ctx) {
    ctx.ensaiar([&](ContextoImpressao& c) { ensaiarQuadro(quadro, c); });
    return calcularEnsaiado(quadro, ctx);
}

namespace {

std::optional<db::Data> ultimoLancamento(db::Transacao& t) {
    db::Comando cmd(t, "SELECT MAX(DATAE) AS \"DATA\" FROM CONDIA_TCE");
    cmd.executar();
    return cmd.proxima() ? cmd.data(0) : std::nullopt;
}

db::Data primeiroDiaDoMes(const db::Data& d) {
    return {d.ano, d.mes, 1};
}

// The last posting's date, known to lie in `dataFinal`'s month or later: with the date index
// the database reads that month alone, where MAX over the ledger reads every posting. A ledger
// changed since the check falls back to the whole ledger.
std::optional<db::Data> ultimoLancamentoDesde(db::Transacao& t, const db::Data& dataFinal) {
    db::Comando cmd(t, "SELECT MAX(DATAE) FROM CONDIA_TCE WHERE DATAE >= CAST(? AS DATE)");
    cmd.parametro(0, primeiroDiaDoMes(dataFinal));
    cmd.executar();
    if (auto d = cmd.proxima() ? cmd.data(0) : std::nullopt) return d;
    return ultimoLancamento(t);
}

// Whether some posting is dated in the final month or later: the ledger holds one year, so
// this is the month of the last posting reaching the final month. With the date index the
// database finds one at once; without it, it stops at the first one it meets, where MAX reads
// the whole ledger.
bool lancadoNoMes(db::Transacao& t, const db::Data& dataFinal) {
    db::Comando cmd(t,
                    "SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM CONDIA_TCE WHERE "
                    "DATAE >= CAST(? AS DATE))");
    cmd.parametro(0, primeiroDiaDoMes(dataFinal));
    cmd.executar();
    return cmd.proxima();
}

}  // namespace

void verificarDiario(db::Conexao& conexao, const db::Data& dataFinal) {
    std::optional<db::Data> ultima;
    {
        auto t = conexao.iniciar();
        if (lancadoNoMes(t, dataFinal)) return;
        ultima = ultimoLancamento(t);  // for the message
        t.commit();
    }
    if (ultima && ultima->mes >= dataFinal.mes) return;
    const std::string data = ultima ? ultima->ddmmaaaa() : std::string();
    throw diagnostics::ErroUsuario("O diário só foi lançado até a data de " + data +
                                   ". Modifique a data final até " + data);
}

QuadroCalculado calcularQuadro(db::Conexao& conexao, const DefinicaoQuadro& quadro,
                               const Periodo& periodo,
                               const ContextoImpressao::FabricaRazao& fabrica) {
    if (!quadro.disponivel())
        throw diagnostics::ErroUsuario("O Quadro " + quadro.numero +
                                       " ainda não está disponível nesta versão.");
    verificarPeriodo(periodo.vExercicio, periodo.dataInicial, periodo.dataFinal);
    verificarDiario(conexao, periodo.dataFinal);
    if (quadro.preparar) quadro.preparar(conexao);
    // The snapshot starts after the preparation so that it sees what the preparation wrote.
    ContextoImpressao ctx(conexao, periodo, fabrica);
    return calcularNoContexto(quadro, ctx);
}

std::vector<TabelaLinhas> gerarQuadro(ContextoImpressao& ctx, const DefinicaoQuadro& quadro) {
    ctx.ensaiar([&](ContextoImpressao& c) { ensaiarQuadro(quadro, c); });
    return quadro.gerar(ctx);
}

QuadrosCalculados calcularQuadros(
    db::Conexao& conexao, const std::vector<DefinicaoQuadro>& quadros, const Periodo& periodo,
    const std::function<void(std::size_t, const QuadroCalculado&)>& aoCalcular,
    const ContextoImpressao::FabricaRazao& fabrica) {
    for (const auto& q : quadros)
        if (!q.disponivel())
            throw diagnostics::ErroUsuario("O Quadro " + q.numero +
                                           " ainda não está disponível nesta versão.");
    verificarPeriodo(periodo.vExercicio, periodo.dataInicial, periodo.dataFinal);
    verificarDiario(conexao, periodo.dataFinal);
    prepararQuadros(conexao, quadros);
    ContextoImpressao ctx(conexao, periodo, fabrica);
    QuadrosCalculados r;
    r.ultimoLancamento = ultimoLancamentoDesde(ctx.transacao(), periodo.dataFinal);
    ctx.ensaiar([&](ContextoImpressao& c) {
        // A Quadro whose rehearsal fails still leaves the others' requests in the plan.
        for (const auto& q : quadros) try {
                ensaiarQuadro(q, c);
            } catch (...) {  // NOLINT(bugprone-empty-catch): the real run reports it
            }
    });
    for (std::size_t i = 0; i < quadros.size(); ++i) {
        r.quadros.push_back(calcularEnsaiado(quadros[i], ctx));
        if (aoCalcular) aoCalcular(i, r.quadros.back());
    }
    return r;
}

}  // namespace ensino::framework
