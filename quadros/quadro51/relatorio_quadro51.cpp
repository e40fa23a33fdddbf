/*
 * Describes the printed page as data: fields, captions and rules are placed in bands and bound by
 * name to cdsQ51A, cdsQ51B and cdsQ51C, with no amount computed here. Table B drives the body,
 * while tables A and C hang inside it as nested reports, in the header and the footer of the group
 * on QUADRO. The groups are pushed in the order QUADRO, GRUPO, SUBGRUPO, and the footer is filled
 * last through the first of them. The definition at the end pairs this layout with the calculation
 * that fills the three tables.
 */
#include "quadros/quadro51/relatorio_quadro51.h"

#include <string>

#include "quadros/comum.h"
#include "quadros/quadro51/quadro51.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using framework::fonteTitulo;
using report::Alinhamento;

namespace {

// Edges shared by the rules, the captions and the common page header; the width between them is
// 278.6 - 5.3 = 273.3.
constexpr double kEsquerda = 5.3, kDireita = 278.6, kLargura = kDireita - kEsquerda;
constexpr double kGrossa = 0.5, kFina = 0.2;
constexpr const char* kFormatoPercentual = "0.00 %";

// The four column groups: value and percentage fields, captions, left edge.
struct ColunaGrupo {
    // The first two must be field names of table B, since the detail binds to them by name; linha1
    // prints above linha2.
    const char *valor, *percentual, *linha1, *linha2;
    double x;
};
constexpr double kLarguraValor = 27.0, kLarguraPercentual = 15.0;
constexpr ColunaGrupo kColunas[] = {
    {"DOTACAO", "DOTACAO_PER", "Dotação Atualizada", "(para o Exercício)", 98.0},
    {"EMPENHADO", "EMPENHADO_PER", "Despesa Empenhada", "(até o Período)", 143.2},
    {"LIQUIDADO", "LIQUIDADO_PER", "Despesa Liquidada", "(até o Período)", 188.4},
    {"PAGO", "PAGO_PER", "Despesa Paga", "(até o Período)", 233.6},
};

// A table of ORDEM / TITULO / VALOR as a nested report: one bold line per row.
report::SubRelatorio tabelaDeValores(const char* dados, const char* banda) {
    // Tables A and C share this shape, so a change here moves both; only the dataset and the band
    // name differ.
    report::SubRelatorio s;
    s.corpo.dados = dados;
    auto& d = s.corpo.detalhe;
    d.nome = banda;
    d.altura = 4.4;
    d.com(report::campo("TITULO", {kEsquerda, 0.4, 150, 3.6}, fonteCorpo(8, true)))
        .com(report::campo("VALOR", {178.0, 0.4, 40, 3.6}, fonteCorpo(8, true),
                           Alinhamento::Direita, kFormatoValor));
    return s;
}

// Table A under its heading, then the expense title and the column captions, which move down
// as table A grows.
report::Grupo grupoQuadro() {
    report::SubRelatorio a = tabelaDeValores("cdsQ51A", "ppDetailBandA");
    // The heading is added here and not in tabelaDeValores, so table C prints without one. It has
    // to be complete before `a` is moved into the group header below.
    auto& t = a.corpo.titulo;
    t.nome = "ppTitleBandA";
    t.altura = 6.0;
    t.com(report::rotulo("RECEITAS DE EXERCÍCIOS ANTERIORES NÃO APLICADAS",
                         {kEsquerda, 0.4, 200, 4.0}, fonteCorpo(9, true)))
        .com(report::linhaHorizontal(kEsquerda, kDireita, 5.2, kGrossa));

    report::Grupo g;
    g.campo = "QUADRO";
    auto& h = g.cabecalho;
    h.nome = "ppGroupHeaderBand1";
    auto negrito = fonteCorpo(8, true);
    h.com(report::subRelatorio(0, 0, kDireita, std::move(a)).nomeado("ppSubReportA"))
        .com(report::linhaHorizontal(kEsquerda, kDireita, 2.0, kFina))
        .com(report::rotulo("DESPESAS COM RECURSOS DO FUNDEF", {kEsquerda, 2.6, kLargura, 4.4},
                            fonteTitulo(10, true), Alinhamento::Centro))
        .com(report::linhaHorizontal(kEsquerda, kDireita, 7.6, kFina));
    // The captions use the same edges and widths as the detail fields, so both stay aligned when
    // kColunas changes. In the first group the percentage starts at 98 + 27 + 1 = 126.
    for (const auto& c : kColunas) {
        const double largura = kLarguraValor + kLarguraPercentual + 1;
        h.com(report::rotulo(c.linha1, {c.x, 8.4, largura, 3.6}, negrito, Alinhamento::Centro))
            .com(report::rotulo(c.linha2, {c.x, 12.0, largura, 3.6}, negrito, Alinhamento::Centro))
            .com(report::rotulo("Valor", {c.x, 15.8, kLarguraValor, 3.6}, negrito,
                                Alinhamento::Direita))
            .com(report::rotulo("%", {c.x + kLarguraValor + 1, 15.8, kLarguraPercentual, 3.6},
                                negrito, Alinhamento::Direita));
    }
    h.com(report::linhaHorizontal(kEsquerda, kDireita, 20.0, kFina));
    h.altura = 20.6;
    return g;
}

// A group whose header is its caption, bold and centred, over a rule.
report::Grupo grupoLegenda(const char* campo, const char* banda, double espessura) {
    // One field both breaks the group and prints as its caption, so the text in the header is the
    // value that opened the group.
    report::Grupo g;
    g.campo = campo;
    auto& h = g.cabecalho;
    h.nome = banda;
    h.altura = 5.6;
    h.com(report::campo(campo, {kEsquerda, 0.6, kLargura, 3.6}, fonteCorpo(8, true),
                        Alinhamento::Centro))
        .com(report::linhaHorizontal(kEsquerda, kDireita, 4.8, espessura));
    return g;
}

}  // namespace

report::Relatorio RelatorioQuadro51() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo V.1";
    c.titulo = "Aplicações com Recursos do FUNDEF";
    c.subtitulo = "Saldo de Exercícios Anteriores";
    c.linhaLayout = kLinhaLayoutQuadro51;
    c.reguaInicio = kEsquerda;
    c.reguaFim = kDireita;
    c.direita = 277.5;
    report::Relatorio r = framework::layoutComum(c);
    // The element must exist under this name in the common layout, since the result is used
    // without a test.
    r.elemento("ppSubtitulo")->fonte = fonteTitulo(10, false);
    r.corpo.dados = "cdsQ51B";

    r.corpo.grupos.push_back(grupoQuadro());
    report::Grupo grupo = grupoLegenda("GRUPO", "ppGroupHeaderBand2", kGrossa);
    grupo.manterJunto = true;
    r.corpo.grupos.push_back(std::move(grupo));
    r.corpo.grupos.push_back(grupoLegenda("SUBGRUPO", "ppGroupHeaderBand3", kFina));

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 4.4;
    d.com(report::campo("TITULO", {kEsquerda + 2, 0.4, 88, 3.6}, fonteCorpo()));
    for (const auto& col : kColunas)
        d.com(report::campo(col.valor, {col.x, 0.4, kLarguraValor, 3.6}, fonteCorpo(),
                            Alinhamento::Direita, kFormatoValor))
            .com(report::campo(col.percentual,
                               {col.x + kLarguraValor + 1, 0.4, kLarguraPercentual, 3.6},
                               fonteCorpo(), Alinhamento::Direita, kFormatoPercentual));

    // Table C between a thick and a thin rule after the last line: in the footer of the one
    // group on QUADRO, so that the summary keeps only the signatures and takes no room when they
    // are not shown.
    auto& rodape = r.corpo.grupos.front().rodape;
    // The reference is taken after the last group is pushed, because adding a group may move the
    // earlier ones.
    rodape.nome = "ppGroupFooterBand1";
    rodape.altura = 3.6;
    rodape.levaAnteriores = 2;
    rodape.com(report::linhaHorizontal(kEsquerda, kDireita, 0.6, kGrossa))
        .com(report::subRelatorio(0, 1.4, kDireita, tabelaDeValores("cdsQ51C", "ppDetailBandC"))
                 .nomeado("ppSubReportC"))
        .com(report::linhaHorizontal(kEsquerda, kDireita, 2.4, kFina));
    return r;
}

framework::DefinicaoImpressao impressaoQuadro51() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro51();
    // The function itself is stored, not its result, so no layout is built here.
    d.layout = RelatorioQuadro51;
    return d;
}

}  // namespace ensino::quadros
