/*
 * Lays out the Quadro 1 report and ties it to its calculation for printing. RelatorioQuadro1
 * starts from the common layout and adds one group on QUADRO and one detail band, both drawing
 * their value columns from the same table. It attaches ppDetailBand1BeforePrint, which reaches the
 * detail fields by name and sets their weight from the caption's indentation. impressaoQuadro1
 * joins this layout to the calculation given by definicaoQuadro1.
 */
#include "quadros/quadro1/relatorio_quadro1.h"

#include "quadros/comum.h"
#include "quadros/quadro1/quadro1.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;

namespace {

// Columns of the layout: left edge and width in mm.
struct Coluna {
    const char* campo;
    double x, largura;
    const char* linha1;
    const char* linha2;
};
// Header captions and detail fields both take position and width from here, so they stay aligned
// when a column moves.
constexpr Coluna kValores[] = {
    {"PREV_INICIAL", 164.8, 31.0, "Previsão Inicial", "do Exercício"},
    {"PREV_ATUAL", 197.1, 31.0, "Previsão Atualizada", "do Exercício"},
    {"ACUMULADO", 229.4, 31.0, "Arrecadação", "até o Período"},  // ends at the rules' end
};
constexpr double kXTitulo = 19.1, kLarguraTitulo = 137.8;

// The first n characters of a UTF-8 text.
std::string primeiros(const std::string& s, std::size_t n) {
    // Counts characters, not bytes: each lead byte takes its continuation bytes (10xxxxxx) with
    // it, so "Ção" with n = 2 returns the 4 bytes of "Çã". A shorter text comes back whole.
    std::size_t i = 0, vistos = 0;
    while (i < s.size() && vistos < n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++vistos;
    }
    return s.substr(0, i);
}

}  // namespace

report::Relatorio RelatorioQuadro1() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo I";
    c.titulo = "Receitas de Impostos";
    c.subtitulo = "Base de Cálculo para Aplicação no Ensino";
    c.linhaLayout = kLinhaLayoutQuadro1;
    report::Relatorio r = framework::layoutComum(c);
    r.corpo.dados = "Dados";  // cdsQ1

    report::Grupo g;
    g.campo = "QUADRO";
    g.novaPagina = true;
    // Column captions again at the top of a page the section continues on.
    g.repeteCabecalho = true;
    g.cabecalho.nome = "ppGroupHeaderBand1";
    g.cabecalho.altura = 9.6;
    g.cabecalho.com(
        report::rotulo("Discriminação", {kXTitulo, 1, kLarguraTitulo, 3.6}, fonteCorpo(8, true)));
    for (const auto& col : kValores)
        g.cabecalho
            .com(report::rotulo(col.linha1, {col.x, 1, col.largura, 3.6}, fonteCorpo(8, true),
                                Alinhamento::Direita))
            .com(report::rotulo(col.linha2, {col.x, 4.6, col.largura, 3.6}, fonteCorpo(8, true),
                                Alinhamento::Direita));
    g.cabecalho.com(report::linhaHorizontal(18.8, 260.4, 8.8, 0.2));
    g.rodape.nome = "ppGroupFooterBand1";  // empty
    r.corpo.grupos.push_back(std::move(g));

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 4;
    d.com(report::campo("TITULO", {kXTitulo, 0.2, kLarguraTitulo, 3.6}, fonteCorpo())
              .nomeado("ppDBText1"));
    // Starts at 2 because the caption is ppDBText1; the detail rule looks the values up as
    // ppDBText2 to ppDBText4.
    int n = 2;
    for (const auto& col : kValores)
        d.com(report::campo(col.campo, {col.x, 0.2, col.largura, 3.6}, fonteCorpo(),
                            Alinhamento::Direita, kFormatoValor)
                  .nomeado("ppDBText" + std::to_string(n++)));
    d.antesImprimir = ppDetailBand1BeforePrint;
    return r;
}

void ppDetailBand1BeforePrint(report::ContextoRegra& ctx) {
    const std::string inicio = primeiros(ctx.texto("TITULO"), 10);
    const bool negrito = inicio.find_first_not_of(' ') != std::string::npos;
    // The weight is assigned on each row, not just switched on, so a heading's bold does not carry
    // over to the next revenue line.
    for (const char* nome : {"ppDBText1", "ppDBText2", "ppDBText3", "ppDBText4"})
        ctx.elemento(nome)->fonte.negrito = negrito;
}

framework::DefinicaoImpressao impressaoQuadro1() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro1();
    d.layout = RelatorioQuadro1;
    d.esperaAntesDaVerificacao = true;
    return d;
}

}  // namespace ensino::quadros
