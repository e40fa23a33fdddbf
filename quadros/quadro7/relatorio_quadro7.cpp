/*
 * Lays out the four rows of Quadro 7 on a portrait page and pairs that layout with the
 * calculation. The common layout is built first from the header settings, and its title,
 * signatures and version label are then adjusted to the narrower page before the detail band is
 * filled.
 */
#include "quadros/quadro7/relatorio_quadro7.h"

#include <string>

#include "quadros/comum.h"
#include "quadros/quadro7/quadro7.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;

namespace {

// The rules of the portrait page: the title rules span 149 mm from their left edge, the row
// rules 122.5 mm.
constexpr double kReguaInicio = 18.8;
// The title rules end at 18.8 + 149 = 167.8 mm, the row rules at 18.8 + 122.5 = 141.3 mm, just
// past the value column, which ends at 137.55 mm.
constexpr double kReguaFim = kReguaInicio + 149.0;
constexpr double kReguaLinha = 122.5;

}  // namespace

report::Relatorio RelatorioQuadro7() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo VIII";
    c.titulo = kTituloQuadro7;
    c.linhaLayout = std::string(kTituloQuadro7) + " ";
    c.orientacao = report::Orientacao::Retrato;
    c.reguaInicio = kReguaInicio;
    c.reguaFim = kReguaFim;
    c.direita = kReguaFim;
    report::Relatorio r = framework::layoutComum(c);
    r.corpo.dados = "Dados";  // cdsQ8
    framework::posicionarTitulo(r.cabecalhoPagina, 22.5, 27.3);
    framework::distribuirAssinaturas(r.corpo.resumo, kReguaInicio, kReguaFim);
    r.elemento(framework::kPpLabelVersao)->fonte = fonteCorpo(7);

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 9.8;
    // The correction adds the accent to the verdict's caption on paper only, so the generator's
    // constants stay as they are.
    auto titulo = report::campo("TITULO", {20.4, 3.0, 83.6, 4.2}, fonteCorpo(9, true));
    titulo.ajusteTexto = textoEmendado({{"O INDICE DE", "O ÍNDICE DE"}});
    d.com(std::move(titulo.nomeado("ppDBText1")))
        .com(report::campo("VALOR", {105.8, 3.0, 31.75, 4.2}, fonteCorpo(9, true),
                           Alinhamento::Direita)
                 .nomeado("ppDBText2"))
        .com(report::linhaHorizontal(kReguaInicio, kReguaInicio + kReguaLinha, 9.4, 0.2));
    return r;
}

framework::DefinicaoImpressao impressaoQuadro7() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro7();
    d.layout = RelatorioQuadro7;
    return d;
}

}  // namespace ensino::quadros
