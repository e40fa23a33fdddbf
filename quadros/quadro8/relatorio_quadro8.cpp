#include "quadros/quadro8/relatorio_quadro8.h"

#include <string>
#include <utility>

#include "quadros/comum.h"
#include "quadros/quadro8/quadro8.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using framework::fonteTitulo;
using report::Alinhamento;

namespace {

constexpr double kInicio = 18.8, kLargura = 255.6, kFim = kInicio + kLargura;
constexpr double kAlturaTitulo = 6.4;
// The summary fits one page with its signatures: table B's lines a little closer, and the
// signatures 7 mm under the last table (the common summary leaves 24) with no blank below them.
constexpr double kRecuoAssinaturas = 17.0, kAlturaAssinaturas = 18.8;
constexpr double kAlturaGrupoB = 4.6, kAlturaLinhaB = 4.0;

// One half of table A as a sub-report: a title band (the table's caption on the left, empty on
// the right so that both halves' first groups line up), a group per GRUPO with "Valor", and
// TITULO with the value as the generator formatted it.
report::SubRelatorio metadeA(const char* dados, const char* sufixo, bool comTitulo,
                             double tamanhoGrupo) {
    const std::string s = sufixo;
    report::SubRelatorio sub;
    sub.corpo.dados = dados;
    auto& t = sub.corpo.titulo;
    t.nome = "ppTitleBand" + s;
    t.altura = kAlturaTitulo;
    if (comTitulo)
        t.com(report::rotulo("Receitas e Aplicações Mínimas", {0, 0.2, kLargura, 5},
                             fonteTitulo(11, true), Alinhamento::Centro))
            .com(report::linhaHorizontal(0, kLargura, 5.6, 0.3));

    report::Grupo g;
    g.campo = "GRUPO";
    g.cabecalho.nome = "ppGroupHeader" + s;
    g.cabecalho.altura = 4.6;
    g.cabecalho.com(report::campo("GRUPO", {0, 0.4, 90.5, 4.0}, fonteCorpo(tamanhoGrupo, true)))
        .com(report::rotulo("Valor", {91.3, 0.4, 30.4, 4.0}, fonteCorpo(9, true),
                            Alinhamento::Direita));
    g.rodape.nome = "ppGroupFooter" + s;
    g.rodape.altura = 1.2;
    g.rodape.com(report::linhaHorizontal(0, 121.7, 0.4, 0.2));
    sub.corpo.grupos.push_back(std::move(g));

    auto& d = sub.corpo.detalhe;
    d.nome = "ppDetailBand" + s;
    d.altura = 3.8;
    auto titulo = report::campo("TITULO", {0, 0.1, 90.2, 3.6}, fonteCorpo());
    titulo.ajusteTexto = textoEmendado({{"mímima", "mínima"}, {"atigo 212", "artigo 212"}});
    d.com(std::move(titulo))
        .com(report::campo("VALOR", {90.8, 0.1, 31.0, 3.6}, fonteCorpo(), Alinhamento::Direita));
    return sub;
}

// Table B's columns: value and percentage fields, caption, left edge, width.
struct Coluna {
    const char* campo;
    const char* titulo;
    double x, largura;
    const char* formato;
};
constexpr const char* kPercentual = "0.00 %";
// Left edges are absolute page positions, and each column starts shortly after the previous one
// ends: 119.6 + 30.4 = 150.0, then 150.5. Moving one column means checking its neighbours and the
// right edge.
constexpr Coluna kColunas[] = {
    {"EMPENHADO", "Empenhado", 119.6, 30.4, kFormatoValor},
    {"EMPENHADO_PER", "%", 150.5, 20.1, kPercentual},
    {"LIQUIDADO", "Liquidado", 171.2, 30.4, kFormatoValor},
    {"LIQUIDADO_PER", "%", 202.1, 20.1, kPercentual},
    {"PAGO", "Pago", 223.0, 30.4, kFormatoValor},
    {"PAGO_PER", "%", 254.3, 20.1, kPercentual},
};

}  // namespace

report::Relatorio RelatorioQuadro8() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo IX";
    c.titulo = kTituloQuadro8;
    c.linhaLayout =
        "Quadro Resumo da Aplicação Em Educação Receitas e Aplicações Mínimas  -  (Layout de "
        "acordo com Quadro 9 - AUDESP) ";
    c.reguaInicio = kInicio;
    c.reguaFim = kFim;
    c.direita = kFim;
    report::Relatorio r = framework::layoutComum(c);
    framework::posicionarTitulo(r.cabecalhoPagina, 22.5, 27.3);
    r.corpo.dados = "cdsQ9B";
    auto& res = r.corpo.resumo;
    for (auto& e : res.elementos) e.caixa.y -= kRecuoAssinaturas;
    res.altura = kAlturaAssinaturas;

    // The two halves of table A side by side, once, before the first row of table B.
    report::Grupo quadro;
    quadro.campo = "QUADRO";
    auto& h = quadro.cabecalho;
    h.nome = "ppGroupHeaderQuadro";
    h.altura = 12.0;
    h.com(report::subRelatorio(kInicio, 1.0, 125.7, metadeA("cdsQ9A1", "A1", true, 9))
              .nomeado("ppSubReportA1"))
        .com(report::subRelatorio(152.1, 1.0, 132.6, metadeA("cdsQ9A2", "A2", false, 8))
                 .nomeado("ppSubReportA2"));
    for (auto& e : h.elementos) e.caixa.altura = 10.0;
    r.corpo.grupos.push_back(std::move(quadro));

    // Each group of table B under its caption and the column captions, closed by a rule.
    report::Grupo grupo;
    grupo.campo = "GRUPO";
    auto& hg = grupo.cabecalho;
    hg.nome = "ppGroupHeaderGrupo";
    hg.altura = kAlturaGrupoB;
    hg.com(report::campo("GRUPO", {kInicio, 0.6, 83.6, 4.0}, fonteCorpo(9, true)));
    for (const auto& col : kColunas)
        hg.com(report::rotulo(col.titulo, {col.x, 0.6, col.largura, 4.0}, fonteCorpo(9, true),
                              Alinhamento::Direita));
    grupo.rodape.nome = "ppGroupFooterGrupo";
    grupo.rodape.altura = 1.2;
    grupo.rodape.com(report::linhaHorizontal(kInicio, kFim, 0.4, 0.2));
    r.corpo.grupos.push_back(std::move(grupo));

    report::Grupo titulo;
    titulo.campo = "TITULO";
    titulo.manterJunto = true;
    r.corpo.grupos.push_back(std::move(titulo));

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = kAlturaLinhaB;
    d.com(report::campo("TITULO", {kInicio, 0.2, 83.6, 3.6}, fonteCorpo()));
    for (const auto& col : kColunas)
        d.com(report::campo(col.campo, {col.x, 0.2, col.largura, 3.6}, fonteCorpo(),
                            Alinhamento::Direita, col.formato));
    return r;
}

framework::DefinicaoImpressao impressaoQuadro8() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro8();
    d.layout = RelatorioQuadro8;
    d.ocultaResumoSemAssinaturas = true;
    return d;
}

}  // namespace ensino::quadros
