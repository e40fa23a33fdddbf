// The four column pairs of the expense tables on paper (appropriation, committed, liquidated,
// paid; each a value with its percentage beside it), shared by the composite Quadros' reports.
#pragma once

#include <string>

#include "framework/impressao/layout_comum.h"
#include "quadros/comum.h"
#include "report/definicao.h"

namespace ensino::quadros::colunas {

inline constexpr const char* kFormatoPercentual = "0.00 %";

// A value column with its percentage beside it: left edge of the pair.
struct ColunaPar {
    const char* campo;  // the percentage is campo + "_PER"
    double x;
    const char* linha1;
    const char* linha2;
};
inline constexpr double kLarguraValor = 23.0, kLarguraPer = 12.0;
inline constexpr ColunaPar kDotacao{"DOTACAO", 116.0, "Dotação Atualizada", "(para o Exercício)"};
inline constexpr ColunaPar kExecucao[] = {
    {"EMPENHADO", 152.5, "Despesa Empenhada", "(até o Período)"},
    {"LIQUIDADO", 189.0, "Despesa Liquidada", "(até o Período)"},
    {"PAGO", 225.5, "Despesa Paga", "(até o Período)"},
};

inline report::Fonte negrito(double tamanho = 8) {
    return framework::fonteCorpo(tamanho, true);
}

// The captions of a pair from `y`: two lines, then "Valor" and "%".
inline void titulosPar(report::Banda& b, const ColunaPar& c, double y) {
    using report::Alinhamento;
    const double largura = kLarguraValor + kLarguraPer;
    b.com(report::rotulo(c.linha1, {c.x, y, largura, 3.6}, negrito(), Alinhamento::Centro))
        .com(report::rotulo(c.linha2, {c.x, y + 3.4, largura, 3.6}, negrito(), Alinhamento::Centro))
        .com(report::rotulo("Valor", {c.x, y + 7.0, kLarguraValor, 3.6}, negrito(),
                            Alinhamento::Direita))
        .com(report::rotulo("%", {c.x + kLarguraValor, y + 7.0, kLarguraPer, 3.6}, negrito(),
                            Alinhamento::Direita));
}

// The value and percentage fields of a pair at `y`.
inline void camposPar(report::Banda& b, const ColunaPar& c, double y,
                      const report::Fonte& fonte = framework::fonteCorpo()) {
    using report::Alinhamento;
    b.com(report::campo(c.campo, {c.x, y, kLarguraValor, 3.6}, fonte, Alinhamento::Direita,
                        kFormatoValor))
        .com(report::campo(std::string(c.campo) + "_PER",
                           {c.x + kLarguraValor, y, kLarguraPer, 3.6}, fonte, Alinhamento::Direita,
                           kFormatoPercentual));
}

inline constexpr double kInicio = 18.8, kFim = 260.4;  // the width of the page's rules

// A sub-report's group on GRUPO whose header prints the caption, bold and centred, above a
// thick rule.
inline report::Grupo grupoComTitulo(const char* banda, double largura, double altura) {
    report::Grupo g;
    g.campo = "GRUPO";
    g.cabecalho.nome = banda;
    g.cabecalho.altura = altura;
    g.cabecalho
        .com(report::campo("GRUPO", {0, 0.4, largura, 3.6}, negrito(), report::Alinhamento::Centro))
        .com(report::linhaHorizontal(0, largura, 4.4, 0.5));
    return g;
}

// The heading of an expense table from `y`: its title between rules and the four column pairs.
inline void cabecalhoDespesas(report::Banda& b, double y, const char* titulo) {
    b.com(report::linhaHorizontal(kInicio, kFim, y, 0.3))
        .com(report::rotulo(titulo, {kInicio, y + 0.6, kFim - kInicio, 4}, negrito(9),
                            report::Alinhamento::Centro))
        .com(report::linhaHorizontal(kInicio, kFim, y + 5.0, 0.3));
    titulosPar(b, kDotacao, y + 5.6);
    for (const auto& c : kExecucao) titulosPar(b, c, y + 5.6);
    b.com(report::linhaHorizontal(kInicio, kFim, y + 16.6, 0.2));
}

// A table of two captioned values side by side (ORDEM, GRUPO, COLUNA1, COLUNA2, VALOR1,
// VALOR2) as a sub-report: a group per GRUPO under its caption; each row prints COLUNA1 above
// VALOR1 and COLUNA2 above VALOR2. Bands "ppGroupHeader" + `sufixo` and "ppDetail" + `sufixo`.
inline constexpr double kLarguraColunas = 116.0;
inline report::SubRelatorio tabelaDeColunas(const char* dados, const std::string& sufixo) {
    using report::Alinhamento;
    report::SubRelatorio s;
    s.corpo.dados = dados;
    s.corpo.grupos.push_back(
        grupoComTitulo(("ppGroupHeader" + sufixo).c_str(), kLarguraColunas, 5.2));
    auto& d = s.corpo.detalhe;
    d.nome = "ppDetail" + sufixo;
    d.altura = 8.2;
    d.com(report::campo("COLUNA1", {2.0, 0.3, 54.0, 3.6}, negrito(), Alinhamento::Direita))
        .com(report::campo("VALOR1", {2.0, 4.1, 54.0, 3.6}, framework::fonteCorpo(),
                           Alinhamento::Direita, kFormatoValor))
        .com(report::campo("COLUNA2", {60.0, 0.3, 54.0, 3.6}, negrito(), Alinhamento::Direita))
        .com(report::campo("VALOR2", {60.0, 4.1, 54.0, 3.6}, framework::fonteCorpo(),
                           Alinhamento::Direita, kFormatoValor));
    return s;
}

// The groups on QUADRO of a composite Quadro's report, appended to `corpo`: tables A (`larguraA`
// wide, at the left) and B (at the right) side by side in the first one's header, the heading
// `titulo` of the expense table below them, pushed down as they grow, in the second one's header,
// printed again on every page the expense table continues on. Sub-reports "ppSubReport" +
// `sufixoA` / `sufixoB`.
inline void gruposQuadro(report::Corpo& corpo, report::SubRelatorio a, double larguraA,
                         const std::string& sufixoA, report::SubRelatorio b,
                         const std::string& sufixoB, const char* titulo) {
    report::Grupo quadro;
    quadro.campo = "QUADRO";
    auto& h = quadro.cabecalho;
    h.nome = "ppGroupHeaderQuadro";
    h.altura = 13.0;
    h.com(report::subRelatorio(kInicio, 1.0, larguraA, std::move(a))
              .nomeado("ppSubReport" + sufixoA))
        .com(report::subRelatorio(kFim - kLarguraColunas, 1.0, kLarguraColunas, std::move(b))
                 .nomeado("ppSubReport" + sufixoB));
    for (auto& e : h.elementos) e.caixa.altura = 10.0;
    corpo.grupos.push_back(std::move(quadro));

    report::Grupo colunas;
    colunas.campo = "QUADRO";
    colunas.repeteCabecalho = true;
    colunas.cabecalho.nome = "ppGroupHeaderColunas";
    colunas.cabecalho.altura = 17.0;
    cabecalhoDespesas(colunas.cabecalho, 0, titulo);
    corpo.grupos.push_back(std::move(colunas));
}

// The group on GRUPO of the expense table, kept together on a page: its caption, bold and
// centred, over a thick rule, in a header `altura` high.
inline report::Grupo grupoDespesas(double altura) {
    report::Grupo grupo;
    grupo.campo = "GRUPO";
    grupo.manterJunto = true;
    grupo.cabecalho.nome = "ppGroupHeaderGrupo";
    grupo.cabecalho.altura = altura;
    grupo.cabecalho
        .com(report::campo("GRUPO", {kInicio, 0.6, kFim - kInicio, 3.6}, negrito(),
                           report::Alinhamento::Centro))
        .com(report::linhaHorizontal(kInicio, kFim, 4.8, 0.5));
    return grupo;
}

}  // namespace ensino::quadros::colunas
