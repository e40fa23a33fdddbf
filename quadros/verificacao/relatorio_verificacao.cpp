// The verification page: one block per finding — its gravity, code and amount, the message,
// and the figures and example postings it refers to.
#include <string>
#include <vector>

#include "framework/impressao/layout_comum.h"
#include "quadros/catalogo.h"
#include "quadros/comum.h"
#include "quadros/pacote.h"
#include "quadros/verificacao/verificacao.h"
#include "report/definicao.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;

namespace {

constexpr const char* kTituloVerificacao = "Verificação do Trimestre";

// The blocks lie within the header's rules.
constexpr double kEsquerda = framework::kReguaInicio, kDireita = framework::kReguaFim;

// Adds a caption band and one stretching detail band to the common layout. The fields are bound by
// name to the columns tabelaVerificacao defines, so renaming a column there means changing it here
// too.
report::Relatorio RelatorioVerificacao() {
    framework::CabecalhoQuadro c;
    c.anexo = "Verificação";
    c.titulo = kTituloVerificacao;
    c.linhaLayout = std::string(kTituloVerificacao) + " ";
    report::Relatorio r = framework::layoutComum(c);

    auto& t = r.corpo.titulo;
    t.altura = 7;
    t.com(report::rotulo("Gravidade", {kEsquerda, 1.5, 24, 4}, fonteCorpo(8, true)))
        .com(report::rotulo("Verificação", {kEsquerda + 26, 1.5, 120, 4}, fonteCorpo(8, true)))
        .com(report::rotulo("Valor", {kDireita - 40, 1.5, 40, 4}, fonteCorpo(8, true),
                            Alinhamento::Direita))
        .com(report::linhaHorizontal(kEsquerda, kDireita, 6.2, 0.3));

    auto& d = r.corpo.detalhe;
    // This height fits a finding whose two texts take one line each: message from 5.5, references
    // from 9.2, rule at 12.8. Both texts wrap, and their fields hold up to 2000 and 4000
    // characters, so the band has to stretch.
    d.altura = 13;
    d.estica = true;
    d.com(report::campo("GRAVIDADE", {kEsquerda, 1, 24, 4}, fonteCorpo(8, true)))
        .com(report::campo("CODIGO", {kEsquerda + 26, 1, 150, 4}, fonteCorpo(8, true)))
        .com(report::campo("VALOR", {kDireita - 40, 1, 40, 4}, fonteCorpo(8, true),
                           Alinhamento::Direita, kFormatoValor));
    // The indent is also taken off the width, which keeps the right edge of both texts on
    // kDireita.
    const double recuo = kEsquerda + 4;
    auto mensagem = report::campo("MENSAGEM", {recuo, 5.5, kDireita - recuo, 3.5}, fonteCorpo(8));
    mensagem.quebraLinhas = true;
    auto referencias = report::campo("REFERENCIAS", {recuo, 9.2, kDireita - recuo, 3.2},
                                     fonteCorpo(7, false, true));
    referencias.quebraLinhas = true;
    d.com(mensagem).com(referencias).com(report::linhaHorizontal(kEsquerda, kDireita, 12.8, 0.1));
    return r;
}

}  // namespace

framework::DefinicaoImpressao impressaoVerificacao() {
    framework::DefinicaoImpressao d;
    d.quadro.numero = "Verificação";
    d.quadro.titulo = "VERIFICAÇÃO DO TRIMESTRE";
    d.quadro.sigla = "VERIFICACAO_ENSINO";
    d.quadro.anexo = "Verificação";
    // The Quadros of the package and the checks, in the print's snapshot, for the trimester the
    // period ends in.
    d.quadro.gerar = [](framework::ContextoImpressao& ctx) {
        // All the Quadros are calculated first, in the same context, because the checks compare
        // their finished tables.
        framework::QuadrosCalculados calculados;
        for (const auto* q : quadrosDoPacote())
            calculados.quadros.push_back(framework::calcularNoContexto(q->calculo(), ctx));
        // Integer division maps months to trimesters: March gives (3 - 1) / 3 + 1 = 1, and October
        // gives (10 - 1) / 3 + 1 = 4.
        const int trimestre = (ctx.periodo().dataFinal.mes - 1) / 3 + 1;
        // Only the findings table is returned; the calculated Quadros serve the checks and are
        // then dropped. The checks run with default options.
        return std::vector<framework::TabelaLinhas>{
            tabelaVerificacao(verificarNoInstantaneo(ctx, calculados, trimestre, {}))};
    };
    d.layout = RelatorioVerificacao;
    return d;
}

}  // namespace ensino::quadros
