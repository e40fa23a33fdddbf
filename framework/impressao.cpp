#include "framework/impressao.h"

#include <stdexcept>

#include "diagnostics/erros.h"

namespace ensino::framework {

const TabelaLinhas& QuadroCalculado::tabela(std::string_view nome) const {
    for (const auto& t : tabelas)
        if (t.nome() == nome) return t;
    throw std::out_of_range("Tabela " + std::string(nome) + " inexistente no Quadro " + numero);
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

QuadroCalculado calcularNoContexto(const DefinicaoQuadro& quadro, ContextoImpressao& ctx) {
    QuadroCalculado r{quadro.numero, ctx.periodo(), gerarQuadro(ctx, quadro)};
    if (quadro.valores) r.valores = quadro.valores(ctx);
    return r;
}

void verificarDiario(db::Conexao& conexao, const db::Data& dataFinal) {
    std::optional<db::Data> ultima;
    {
        auto t = conexao.iniciar();
        db::Comando cmd(t, "SELECT MAX(DATAE) AS \"DATA\" FROM CONDIA_TCE");
        cmd.executar();
        if (cmd.proxima()) ultima = cmd.data(0);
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
    ctx.ensaiar([&](ContextoImpressao& c) {
        quadro.gerar(c);
        if (quadro.valores) quadro.valores(c);
    });
    return quadro.gerar(ctx);
}

}  // namespace ensino::framework
