// The indicators page: one block per indicator — the amount applied, the percentage as the
// Quadros print it, the minimum, whether it is met and what is missing — with the Quadro rows
// each figure comes from and, where they read otherwise, the Quadro's own rounded reading.
#include <memory>
#include <string>
#include <vector>

#include "framework/impressao/layout_comum.h"
#include "quadros/catalogo.h"
#include "quadros/evolucao/evolucao.h"
#include "quadros/indicadores/indicadores.h"
#include "report/definicao.h"
#include "report/grafico.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;

namespace {

constexpr const char* kTituloIndicadores = "Indicadores do Período - Aplicações Mínimas";
constexpr const char* kMoeda = "#,0.00;-#,0.00";

// The blocks lie within the header's rules.
constexpr double kEsquerda = framework::kReguaInicio, kDireita = framework::kReguaFim;

// Column positions (mm from the left margin) of the first line of a block.
struct Coluna {
    const char* titulo;
    const char* campo;
    double x, largura;
    const char* formato;
};
constexpr Coluna kColunas[] = {
    {"Aplicado", "VALOR", 108.4, 30, kMoeda},          {"%", "PERCENTUAL", 140.4, 16, "#,0.00"},
    {"Mínimo %", "PERCENTUAL_MINIMO", 158.4, 16, "0"}, {"Mínimo", "MINIMO", 176.4, 30, kMoeda},
    {"Atingido", "ATINGIDO", 208.4, 16, ""},           {"Falta", "FALTA", 230.4, 30, kMoeda},
};

report::Relatorio RelatorioIndicadores() {
    framework::CabecalhoQuadro c;
    c.anexo = "Indicadores";
    c.titulo = kTituloIndicadores;
    c.linhaLayout = std::string(kTituloIndicadores) + " ";
    report::Relatorio r = framework::layoutComum(c);

    // Above the table, the indicators at a glance: each amount against its own minimum.
    auto grafico = std::make_shared<report::DefinicaoGrafico>();
    grafico->categorias = "ROTULO";
    grafico->eixoValores = "Valor aplicado em % do mínimo de cada indicador (100 % = mínimo)";
    grafico->formatoValores = "#,0 %";
    grafico->minimoEixo = 100;
    grafico->series = {
        {"PERCENTUAL_DO_MINIMO", "Aplicado (% do mínimo)", "", {31, 88, 160}, false, 0.5, true},
        {"CEM", "Mínimo (100 %)", "", {200, 60, 40}, false, 0.35, false}};
    constexpr double g = 38;  // the chart's height; the captions come under it
    auto& t = r.corpo.titulo;
    t.altura = 7 + g;
    t.com(report::grafico({kEsquerda, 0.5, kDireita - kEsquerda, g - 1.5}, grafico));
    t.com(report::rotulo("Indicador", {kEsquerda, g + 1.5, 88, 4}, fonteCorpo(8, true)));
    for (const auto& col : kColunas)
        t.com(report::rotulo(col.titulo, {col.x, g + 1.5, col.largura, 4}, fonteCorpo(8, true),
                             *col.formato ? Alinhamento::Direita : Alinhamento::Centro));
    t.com(report::linhaHorizontal(kEsquerda, kDireita, g + 6.2, 0.3));

    auto& d = r.corpo.detalhe;
    d.altura = 17;
    d.estica = true;
    d.com(report::campo("INDICADOR", {kEsquerda, 1, 88, 4}, fonteCorpo(8, true)));
    for (const auto& col : kColunas)
        d.com(report::campo(col.campo, {col.x, 1, col.largura, 4}, fonteCorpo(8, true),
                            *col.formato ? Alinhamento::Direita : Alinhamento::Centro,
                            col.formato));
    const double recuo = kEsquerda + 4, texto = recuo + 16;
    d.com(report::rotulo("Aplicado:", {recuo, 5.5, 16, 3.5}, fonteCorpo(7)))
        .com(report::campo("ORIGEM_VALOR", {texto, 5.5, kDireita - texto, 3.5}, fonteCorpo(7)))
        .com(report::rotulo("Base:", {recuo, 9, 16, 3.5}, fonteCorpo(7)))
        .com(report::campo("ORIGEM_BASE", {texto, 9, 176.4 + 30 - 34 - texto, 3.5}, fonteCorpo(7)))
        .com(report::campo("BASE", {176.4, 9, 30, 3.5}, fonteCorpo(7), Alinhamento::Direita,
                           kMoeda));
    auto observacao =
        report::campo("NOTAS", {recuo, 12.5, kDireita - recuo, 3.5}, fonteCorpo(7, false, true));
    observacao.quebraLinhas = true;
    d.com(observacao).com(report::linhaHorizontal(kEsquerda, kDireita, 16.8, 0.1));

    return r;
}

// The page with, after the table and its signatures, each indicator's months from January
// (table "cdsEvolucao"): the evolution report's chart, each kept whole on a page.
report::Relatorio RelatorioIndicadoresComMeses() {
    report::Relatorio r = RelatorioIndicadores();
    report::SubRelatorio meses;
    meses.corpo.dados = "cdsEvolucao";
    report::Grupo g;
    g.campo = "CODIGO";
    g.manterJunto = true;
    auto& f = g.rodape;
    f.altura = 75;
    f.com(
         report::campo("INDICADOR", {kEsquerda, 2, kDireita - kEsquerda, 4.5}, fonteCorpo(9, true)))
        .com(graficoDoIndicadorNoRelatorio({kEsquerda, 7, kDireita - kEsquerda, 67}));
    meses.corpo.grupos.push_back(std::move(g));
    // Below the signatures, so that the table's pages print as without the charts (and no blank
    // room is left after the last chart).
    r.corpo.resumo.com(report::subRelatorio(0, r.corpo.resumo.altura, kDireita, std::move(meses)));
    return r;
}

}  // namespace

framework::DefinicaoImpressao impressaoIndicadores(const shell::MinimoConfigurado& recursosProprios,
                                                   bool comMeses) {
    framework::DefinicaoImpressao d;
    d.quadro.numero = "Indicadores";
    d.quadro.titulo = "INDICADORES DO PERÍODO - APLICAÇÕES MÍNIMAS";
    d.quadro.sigla = "INDICADORES_ENSINO";
    d.quadro.anexo = "Indicadores";
    // The Quadros the indicators read, computed in the print's snapshot (each generator once).
    d.quadro.gerar = [recursosProprios](framework::ContextoImpressao& ctx) {
        std::vector<framework::QuadroCalculado> fontes;
        for (const char* n : {"1", "5", "6", "7"}) {
            const auto* linha = localizarQuadro(n);
            if (!linha || !linha->calculo().disponivel()) continue;
            const framework::CalculoQuadro* q = &linha->calculo();
            framework::QuadroCalculado c{q->numero, ctx.periodo(), q->gerar(ctx)};
            if (q->valores) c.valores = q->valores(ctx);
            fontes.push_back(std::move(c));
        }
        return std::vector<framework::TabelaLinhas>{
            tabelaIndicadores(calcularIndicadores(fontes, recursosProprios))};
    };
    d.layout = comMeses ? RelatorioIndicadoresComMeses : RelatorioIndicadores;
    return d;
}

}  // namespace ensino::quadros
