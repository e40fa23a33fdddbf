#include "framework/calculo/calculo_quadro.h"

#include <algorithm>
#include <stdexcept>

#include "base/erros.h"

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

CalculoQuadro quadroDeUmaTabela(std::string numero, std::string titulo, std::string sigla,
                                std::string anexo, std::string tabela, Gerador gerar) {
    CalculoQuadro d;
    d.numero = std::move(numero);
    d.titulo = std::move(titulo);
    d.sigla = std::move(sigla);
    d.anexo = std::move(anexo);
    d.gerar = [tabela = std::move(tabela), gerar = std::move(gerar)](ContextoImpressao& ctx) {
        std::vector<TabelaLinhas> tabelas;
        tabelas.emplace_back(tabela);
        tabelas.back().ligarOrigens(ctx.registraOrigens());
        gerar(ctx, tabelas.back());
        return tabelas;
    };
    return d;
}

namespace {

// The Quadro's tables and figures in `ctx`, whose answerer is already planned.
QuadroCalculado calcularEnsaiado(const CalculoQuadro& quadro, ContextoImpressao& ctx) {
    QuadroCalculado r{quadro.numero, ctx.periodo(), quadro.gerar(ctx)};
    if (quadro.valores) r.valores = quadro.valores(ctx);
    if (quadro.internas && ctx.registraOrigens()) r.internas = quadro.internas(ctx);
    return r;
}

// Every ledger request of the Quadro, recorded in a rehearsal.
void ensaiarQuadro(const CalculoQuadro& quadro, ContextoImpressao& ctx) {
    quadro.gerar(ctx);
    if (quadro.valores) quadro.valores(ctx);
    if (quadro.internas && ctx.registraOrigens()) quadro.internas(ctx);
}

void exigirDisponiveis(const std::vector<CalculoQuadro>& quadros) {
    for (const auto& q : quadros)
        if (!q.disponivel())
            throw base::ErroUsuario("O Quadro " + q.numero +
                                    " ainda não está disponível nesta versão.");
}

// Each Quadro's preparation, one that several share (the same function) once.
void prepararQuadros(db::Conexao& conexao, const std::vector<CalculoQuadro>& quadros) {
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

CalculoQuadro quadroDeLinhasMemorizadas(
    std::string numero, std::string titulo, std::string sigla, std::string anexo,
    std::string tabela, std::function<const TabelaLinhas&(ContextoImpressao&)> linhas) {
    return quadroDeUmaTabela(
        std::move(numero), std::move(titulo), std::move(sigla), std::move(anexo), tabela,
        [tabela, linhas = std::move(linhas)](ContextoImpressao& ctx, TabelaLinhas& cds) {
            cds = linhas(ctx).copiaComo(tabela);
        });
}

QuadroCalculado calcularNoContexto(const CalculoQuadro& quadro, ContextoImpressao& ctx) {
    ctx.ensaiar([&](ContextoImpressao& c) { ensaiarQuadro(quadro, c); });
    return calcularEnsaiado(quadro, ctx);
}

namespace {

db::Data primeiroDiaDoMes(const db::Data& d) {
    return {d.ano, d.mes, 1};
}

// The last posting's date among those dated from `de` to `ate`.
std::optional<db::Data> ultimoEntre(db::Transacao& t, const db::Data& de, const db::Data& ate) {
    db::Comando cmd(t,
                    "SELECT MAX(DATAE) FROM CONDIA_TCE WHERE DATAE BETWEEN CAST(? AS DATE) AND "
                    "CAST(? AS DATE)");
    cmd.parametros({de, ate});
    cmd.executar();
    return cmd.proxima() ? cmd.data(0) : std::nullopt;
}

// The last posting of the exercise, known to be posted up to `dataFinal`'s month: with the date
// index the database reads that month on alone, where MAX over the ledger reads every posting.
// A ledger changed since the check (or reaching the month only with postings of a later year)
// falls back to the whole exercise.
std::optional<db::Data> ultimoLancamentoDesde(db::Transacao& t, int exercicio,
                                              const db::Data& dataFinal) {
    const db::Data fimExercicio{exercicio, 12, 31};
    if (auto d = ultimoEntre(t, primeiroDiaDoMes(dataFinal), fimExercicio)) return d;
    return ultimoEntre(t, {exercicio, 1, 1}, fimExercicio);
}

}  // namespace

std::optional<db::Data> ultimoLancamentoDoExercicio(db::Conexao& conexao, int exercicio) {
    auto t = conexao.iniciar();
    auto d = ultimoEntre(t, {exercicio, 1, 1}, {exercicio, 12, 31});
    t.commit();
    return d;
}

namespace {

enum class EstadoDiario { Lancado, SemExercicio, NaoLancado };

// One statement, each test an EXISTS over a bounded range of dates that stops at the first
// posting it meets; the searched CASE stops at the first test that answers. Posted: some posting
// of the exercise from the first day of the end's month on, or one of a later year.
EstadoDiario estadoDoDiario(db::Transacao& t, int exercicio, const db::Data& dataFinal) {
    db::Comando cmd(
        t,
        "SELECT CASE "
        "WHEN EXISTS (SELECT 1 FROM CONDIA_TCE WHERE DATAE BETWEEN CAST(? AS DATE) AND "
        "CAST(? AS DATE)) THEN 0 "
        "WHEN NOT EXISTS (SELECT 1 FROM CONDIA_TCE WHERE DATAE BETWEEN CAST(? AS DATE) AND "
        "CAST(? AS DATE)) THEN 1 "
        "WHEN EXISTS (SELECT 1 FROM CONDIA_TCE WHERE DATAE > CAST(? AS DATE)) THEN 0 "
        "ELSE 2 END FROM RDB$DATABASE");
    const db::Data inicioExercicio{exercicio, 1, 1}, fimExercicio{exercicio, 12, 31};
    cmd.parametros(
        {primeiroDiaDoMes(dataFinal), fimExercicio, inicioExercicio, fimExercicio, fimExercicio});
    cmd.executar();
    const int64_t estado = cmd.proxima() ? cmd.inteiro(0).value_or(2) : 2;
    return estado == 0   ? EstadoDiario::Lancado
           : estado == 1 ? EstadoDiario::SemExercicio
                         : EstadoDiario::NaoLancado;
}

// The refusal of an exercise the ledger does not hold, naming the years it holds.
[[noreturn]] void recusarExercicio(db::Transacao& t, int exercicio) {
    db::Comando cmd(t, "SELECT MIN(DATAE), MAX(DATAE) FROM CONDIA_TCE");
    cmd.executar();
    std::optional<db::Data> primeiro, ultimo;
    if (cmd.proxima()) {
        primeiro = cmd.data(0);
        ultimo = cmd.data(1);
    }
    const std::string ano = std::to_string(exercicio);
    if (!primeiro || !ultimo)
        throw base::ErroUsuario(
            "O diário do banco não tem lançamentos: nada há para calcular no exercício de " + ano +
            ". Confira se este é o banco do exercício e se o diário já foi lançado.");
    const std::string anos =
        primeiro->ano == ultimo->ano
            ? "do exercício de " + std::to_string(ultimo->ano)
            : "dos anos de " + std::to_string(primeiro->ano) + " a " + std::to_string(ultimo->ano);
    throw base::ErroUsuario(
        "O diário do banco não tem lançamentos do exercício de " + ano +
        " (exercício do cliente, CADCLI.MEXER): os lançamentos deste banco são " + anos + ", de " +
        primeiro->ddmmaaaa() + " a " + ultimo->ddmmaaaa() +
        ". Corrija o exercício no cadastro do cliente ou abra o banco do exercício de " + ano +
        ".");
}

}  // namespace

void verificarDiario(db::Conexao& conexao, const Periodo& periodo) {
    const int exercicio = exercicioDoCliente(periodo.vExercicio);
    std::optional<db::Data> ultima;
    {
        auto t = conexao.iniciar();
        switch (estadoDoDiario(t, exercicio, periodo.dataFinal)) {
            case EstadoDiario::Lancado:
                return;
            case EstadoDiario::SemExercicio:
                recusarExercicio(t, exercicio);
            case EstadoDiario::NaoLancado:
                break;
        }
        ultima = ultimoEntre(t, {exercicio, 1, 1}, {exercicio, 12, 31});  // for the message
        t.commit();
    }
    const std::string data = ultima ? ultima->ddmmaaaa() : std::string();
    throw DiarioNaoLancado("O diário só foi lançado até a data de " + data +
                           ". Modifique a data final até " + data);
}

void conferirEPreparar(db::Conexao& conexao, const CalculoQuadro& quadro, const Periodo& periodo) {
    conferirEPreparar(conexao, quadro, {}, periodo);
}

void conferirEPreparar(db::Conexao& conexao, const CalculoQuadro& quadro,
                       const std::vector<CalculoQuadro>& outros, const Periodo& periodo) {
    exigirDisponiveis({quadro});
    verificarPeriodo(periodo.vExercicio, periodo.dataInicial, periodo.dataFinal);
    verificarDiario(conexao, periodo);
    std::vector<CalculoQuadro> todos{quadro};
    for (const auto& q : outros)
        if (q.disponivel() && q.numero != quadro.numero) todos.push_back(q);
    prepararQuadros(conexao, todos);
}

QuadroCalculado calcularQuadro(db::Conexao& conexao, const CalculoQuadro& quadro,
                               const Periodo& periodo,
                               const ContextoImpressao::FabricaRazao& fabrica) {
    conferirEPreparar(conexao, quadro, periodo);
    // The snapshot starts after the preparation so that it sees what the preparation wrote.
    ContextoImpressao ctx(conexao, periodo, fabrica);
    return calcularNoContexto(quadro, ctx);
}

namespace {

// Every Quadro's requests for the context's current period recorded in its rehearsal.
void ensaiarTodos(const std::vector<CalculoQuadro>& quadros, ContextoImpressao& c) {
    // A Quadro whose rehearsal fails still leaves the others' requests in the plan.
    for (const auto& q : quadros) try {
            ensaiarQuadro(q, c);
        } catch (const base::ErroUsuario&) {  // the real run reports what went wrong
        } catch (const base::ErroConversao&) {
        } catch (const db::ErroBanco&) {
        }
}

}  // namespace

QuadrosNosPeriodos calcularQuadrosNosPeriodos(const std::vector<CalculoQuadro>& quadros,
                                              db::Conexao& conexao,
                                              const std::vector<Periodo>& periodos,
                                              const ContextoImpressao::FabricaRazao& fabrica) {
    if (periodos.empty()) throw std::logic_error("Cálculo sem período");
    exigirDisponiveis(quadros);
    const Periodo* ultimo = &periodos.front();
    for (const auto& p : periodos) {
        verificarPeriodo(p.vExercicio, p.dataInicial, p.dataFinal);
        if (p.vExercicio != periodos.front().vExercicio)
            throw std::logic_error("Períodos de exercícios diferentes");
        if (ultimo->dataFinal < p.dataFinal) ultimo = &p;
    }
    verificarDiario(conexao, *ultimo);
    prepararQuadros(conexao, quadros);
    ContextoImpressao ctx(conexao, *ultimo, fabrica);
    QuadrosNosPeriodos r;
    r.ultimoLancamento = ultimoLancamentoDesde(
        ctx.transacao(), exercicioDoCliente(ultimo->vExercicio), ultimo->dataFinal);
    ctx.ensaiar([&](ContextoImpressao& c) {
        for (const auto& p : periodos) {
            c.trocarPeriodo(p);
            ensaiarTodos(quadros, c);
        }
    });
    for (const auto& p : periodos) {
        ctx.trocarPeriodo(p);
        auto& calculados = r.porPeriodo.emplace_back();
        for (const auto& q : quadros) calculados.push_back(calcularEnsaiado(q, ctx));
    }
    r.consultas = ctx.razao().consultas();
    return r;
}

QuadrosCalculados calcularQuadros(
    db::Conexao& conexao, const std::vector<CalculoQuadro>& quadros, const Periodo& periodo,
    const std::function<void(std::size_t, const QuadroCalculado&)>& aoCalcular,
    const ContextoImpressao::FabricaRazao& fabrica, const TrabalhoNoInstantaneo& depois,
    bool origens) {
    exigirDisponiveis(quadros);
    verificarPeriodo(periodo.vExercicio, periodo.dataInicial, periodo.dataFinal);
    verificarDiario(conexao, periodo);
    prepararQuadros(conexao, quadros);
    ContextoImpressao ctx(conexao, periodo, fabrica);
    if (origens) ctx.registrarOrigens();
    QuadrosCalculados r;
    r.ultimoLancamento = ultimoLancamentoDesde(
        ctx.transacao(), exercicioDoCliente(periodo.vExercicio), periodo.dataFinal);
    ctx.ensaiar([&](ContextoImpressao& c) {
        ensaiarTodos(quadros, c);
        if (depois.ensaiar) try {
                depois.ensaiar(c);
            } catch (const base::ErroUsuario&) {  // the real run reports what went wrong
            } catch (const base::ErroConversao&) {
            } catch (const db::ErroBanco&) {
            }
    });
    for (std::size_t i = 0; i < quadros.size(); ++i) {
        r.quadros.push_back(calcularEnsaiado(quadros[i], ctx));
        if (aoCalcular) aoCalcular(i, r.quadros.back());
    }
    if (depois.executar) depois.executar(ctx, r);
    return r;
}

}  // namespace ensino::framework
