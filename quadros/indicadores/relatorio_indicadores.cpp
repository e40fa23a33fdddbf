// The indicators page: one block per indicator — the amount applied, the percentage as the
// Quadros print it, the minimum, whether it is met and what is missing — with the Quadro rows
// each figure comes from and, where they read otherwise, the Quadro's own rounded reading.
#include <string>
#include <vector>

#include "framework/impressao/layout_comum.h"
#include "quadros/catalogo.h"
#include "quadros/indicadores/indicadores.h"
#include "report/definicao.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;

namespace {

constexpr const char* kTituloIndicadores = "Indicadores do Período - Aplicações Mínimas";
constexpr const char* kMoeda = "#,0.00;-#,0.00";

// Column positions (mm from the left margin) of the first line of a block.
struct Coluna {
    const char* titulo;
    const char* campo;
    double x, largura;
    const char* formato;
};
constexpr Coluna kColunas[] = {
    {"Aplicado", "VALOR", 100, 30, kMoeda},          {"%", "PERCENTUAL", 132, 16, "#,0.00"},
    {"Mínimo %", "PERCENTUAL_MINIMO", 150, 16, "0"}, {"Mínimo", "MINIMO", 168, 30, kMoeda},
    {"Atingido", "ATINGIDO", 200, 16, ""},           {"Falta", "FALTA", 218, 30, kMoeda},
};

report::Relatorio RelatorioIndicadores() {
    framework::CabecalhoQuadro c;
    c.anexo = "Indicadores";
    c.titulo = kTituloIndicadores;
    c.linhaLayout = std::string(kTituloIndicadores) + " ";
    report::Relatorio r = framework::layoutComum(c);

    auto& t = r.corpo.titulo;
    t.altura = 7;
    t.com(report::rotulo("Indicador", {2, 1.5, 95, 4}, fonteCorpo(8, true)));
    for (const auto& col : kColunas)
        t.com(report::rotulo(col.titulo, {col.x, 1.5, col.largura, 4}, fonteCorpo(8, true),
                             *col.formato ? Alinhamento::Direita : Alinhamento::Centro));
    t.com(report::linhaHorizontal(2, 250, 6.2, 0.3));

    auto& d = r.corpo.detalhe;
    d.altura = 17;
    d.estica = true;
    d.com(report::campo("INDICADOR", {2, 1, 95, 4}, fonteCorpo(8, true)));
    for (const auto& col : kColunas)
        d.com(report::campo(col.campo, {col.x, 1, col.largura, 4}, fonteCorpo(8, true),
                            *col.formato ? Alinhamento::Direita : Alinhamento::Centro,
                            col.formato));
    d.com(report::rotulo("Aplicado:", {6, 5.5, 16, 3.5}, fonteCorpo(7)))
        .com(report::campo("FONTE_VALOR", {22, 5.5, 200, 3.5}, fonteCorpo(7)))
        .com(report::rotulo("Base:", {6, 9, 16, 3.5}, fonteCorpo(7)))
        .com(report::campo("FONTE_BASE", {22, 9, 150, 3.5}, fonteCorpo(7)))
        .com(report::campo("BASE", {168, 9, 30, 3.5}, fonteCorpo(7), Alinhamento::Direita, kMoeda));
    auto observacao = report::campo("OBSERVACAO", {6, 12.5, 240, 3.5}, fonteCorpo(7, false, true));
    observacao.quebraLinhas = true;
    d.com(observacao).com(report::linhaHorizontal(2, 250, 16.8, 0.1));
    return r;
}

}  // namespace

framework::DefinicaoImpressao impressaoIndicadores() {
    framework::DefinicaoImpressao d;
    d.quadro.numero = "Indicadores";
    d.quadro.titulo = "INDICADORES DO PERÍODO - APLICAÇÕES MÍNIMAS";
    d.quadro.sigla = "INDICADORES_ENSINO";
    d.quadro.anexo = "Indicadores";
    // The Quadros the indicators read, computed in the print's snapshot (each generator once).
    d.quadro.gerar = [](framework::ContextoImpressao& ctx) {
        std::vector<framework::QuadroCalculado> fontes;
        for (const char* n : {"1", "5", "6", "7"}) {
            const auto* linha = localizarQuadro(n);
            if (!linha || !linha->calculo().disponivel()) continue;
            const framework::CalculoQuadro* q = &linha->calculo();
            framework::QuadroCalculado c{q->numero, ctx.periodo(), q->gerar(ctx)};
            if (q->valores) c.valores = q->valores(ctx);
            fontes.push_back(std::move(c));
        }
        return std::vector<framework::TabelaLinhas>{tabelaIndicadores(calcularIndicadores(fontes))};
    };
    d.layout = RelatorioIndicadores;
    return d;
}

}  // namespace ensino::quadros
