#include "quadros/quadro6/relatorio_quadro6.h"

#include <string>

#include "base/texto.h"
#include "quadros/colunas_despesas.h"
#include "quadros/comum.h"
#include "quadros/quadro6/quadro6.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;

namespace {

using colunas::ColunaPar;
using colunas::kDotacao;
using colunas::kExecucao;
using colunas::kFim;
using colunas::kInicio;
using colunas::negrito;

constexpr double kXTitulo = 19.1, kLarguraTitulo = 95.0;
// Table A prints every amount without its sign (the retention is negative).
constexpr const char* kFormatoSemSinal = "#,0.00;#,0.00";

// The appropriation pair of each band that prints it: shown only for "DESPESAS TOTAIS".
constexpr const char* kDotacaoGrupo = "ppDotacaoGrupo";
constexpr const char* kDotacaoSubgrupo = "ppDotacaoSubgrupo";
constexpr const char* kDotacaoDetalhe = "ppDotacaoDetalhe";

// The sums of a pair over the group whose header holds them (computed ahead, bold).
void somasPar(report::Banda& b, const ColunaPar& c, double y) {
    // The amount goes in before its share: nomearPar counts on that order when it names the two.
    b.com(report::soma(c.campo, {c.x, y, colunas::kLarguraValor, 3.6}, negrito(), kFormatoValor))
        .com(report::soma(std::string(c.campo) + "_PER",
                          {c.x + colunas::kLarguraValor, y, colunas::kLarguraPer, 3.6}, negrito(),
                          colunas::kFormatoPercentual));
}

// Names the last two elements of a band (a pair) `nome` and `nome` + "Per".
void nomearPar(report::Banda& b, const std::string& nome) {
    // Works by position, so it must run straight after the pair is added; with fewer than two
    // elements n - 2 would wrap around.
    const std::size_t n = b.elementos.size();
    b.elementos[n - 2].nome = nome;
    b.elementos[n - 1].nome = nome + "Per";
}

// The totals of the eight fields in a group header, the appropriation pair named `dotacao`.
void totais(report::Banda& b, double y, const char* dotacao) {
    somasPar(b, kDotacao, y);
    // Named before the execution pairs follow, while the appropriation pair is still last in the
    // band.
    nomearPar(b, dotacao);
    for (const auto& c : kExecucao) somasPar(b, c, y);
}

// Table A: the revenues and the retention, with a subtotal for the revenues and the net
// revenues of the group.
constexpr double kLarguraA = 118.0;
report::SubRelatorio tabelaA() {
    report::SubRelatorio s;
    s.corpo.dados = "cdsQ6A";
    report::Grupo g = colunas::grupoComTitulo("ppGroupHeaderQ6A", kLarguraA, 13.6);
    g.cabecalho
        .com(report::rotulo("Previsão Atualizada", {70.0, 5.4, 23.0, 3.6}, negrito(),
                            Alinhamento::Direita))
        .com(report::rotulo("Arrecadação", {95.0, 5.4, 23.0, 3.6}, negrito(), Alinhamento::Direita))
        .com(report::rotulo("até o Período", {95.0, 9.0, 23.0, 3.6}, negrito(),
                            Alinhamento::Direita));
    auto rodape = [](report::Banda& f, const char* nome, const char* rotulo) {
        f.nome = nome;
        f.altura = 4.8;
        f.levaAnteriores = 2;
        f.com(report::linhaHorizontal(70.0, kLarguraA, 0.3, 0.2))
            .com(report::rotulo(rotulo, {1.0, 0.8, 60, 3.6}, negrito()))
            .com(report::soma("VALOR1", {70.0, 0.8, 23.0, 3.6}, negrito(), kFormatoSemSinal))
            .com(report::soma("VALOR2", {95.0, 0.8, 23.0, 3.6}, negrito(), kFormatoSemSinal));
    };
    rodape(g.rodape, "ppGroupFooterQ6A", "Receitas Líquidas");
    s.corpo.grupos.push_back(std::move(g));

    report::Grupo sub;
    sub.campo = "SUBGRUPO";
    rodape(sub.rodape, "ppGroupFooterSubgrupoQ6A", "Subtotal");
    sub.rodape.antesImprimir = TdmQuadroEnsino6::ppGroupFooterSubgrupoABeforePrint;
    s.corpo.grupos.push_back(std::move(sub));

    auto& d = s.corpo.detalhe;
    d.nome = "ppDetailQ6A";
    d.altura = 4.0;
    d.com(report::campo("TITULO", {1.0, 0.2, 68.0, 3.6}, fonteCorpo()))
        .com(report::campo("VALOR1", {70.0, 0.2, 23.0, 3.6}, fonteCorpo(), Alinhamento::Direita,
                           kFormatoSemSinal))
        .com(report::campo("VALOR2", {95.0, 0.2, 23.0, 3.6}, fonteCorpo(), Alinhamento::Direita,
                           kFormatoSemSinal));
    return s;
}

// Table B: the minimum, its two captioned values, then "TOTAL (25%)".
report::SubRelatorio tabelaB() {
    report::SubRelatorio s = colunas::tabelaDeColunas("cdsQ6B", "Q6B");
    auto& f = s.corpo.grupos.front().rodape;
    f.nome = "ppGroupFooterQ6B";
    f.altura = 4.4;
    f.com(report::rotulo("TOTAL (25%)", {2.0, 0.4, colunas::kLarguraColunas - 4.0, 3.6}, negrito(),
                         Alinhamento::Centro));
    return s;
}

}  // namespace

report::Relatorio RelatorioQuadro6() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo VI";
    c.titulo = "Aplicação dos Recursos Próprios em Ensino";
    c.linhaLayout = kLinhaLayoutQuadro6;
    report::Relatorio r = framework::layoutComum(c);
    r.corpo.dados = "cdsQ6C";

    // Tables A and B side by side; table C's heading below them, pushed down as they grow, and
    // on every page table C continues on.
    colunas::gruposQuadro(r.corpo, tabelaA(), kLarguraA, "Q6A", tabelaB(), "Q6B",
                          "DESPESAS PRÓPRIAS EM EDUCAÇÃO");

    // Each group under its caption, with "TOTAL" and the group's totals; no footer.
    report::Grupo grupo = colunas::grupoDespesas(9.6);
    auto& hg = grupo.cabecalho;
    hg.com(report::rotulo("TOTAL", {kXTitulo, 5.6, kLarguraTitulo, 3.6}, negrito()));
    totais(hg, 5.6, kDotacaoGrupo);
    hg.antesImprimir = TdmQuadroEnsino6::ppGroupHeaderGrupoBeforePrint;
    r.corpo.grupos.push_back(std::move(grupo));

    report::Grupo subgrupo;
    subgrupo.campo = "SUBGRUPO";
    auto& hs = subgrupo.cabecalho;
    hs.nome = "ppGroupHeaderSubgrupo";
    hs.altura = 4.6;
    hs.com(report::campo("SUBGRUPO", {kXTitulo, 0.4, kLarguraTitulo, 3.6}, negrito()));
    totais(hs, 0.4, kDotacaoSubgrupo);
    hs.com(report::linhaHorizontal(kInicio, kFim, 4.3, 0.2));
    hs.antesImprimir = TdmQuadroEnsino6::ppGroupHeaderSubgrupoBeforePrint;
    r.corpo.grupos.push_back(std::move(subgrupo));

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 4.6;
    d.com(report::campo("TITULO", {kXTitulo, 0.3, kLarguraTitulo, 3.6}, fonteCorpo()));
    colunas::camposPar(d, kDotacao, 0.3);
    nomearPar(d, kDotacaoDetalhe);
    for (const auto& col : kExecucao) colunas::camposPar(d, col, 0.3);
    d.com(report::linhaHorizontal(kInicio, kFim, 4.3, 0.2));
    d.antesImprimir = TdmQuadroEnsino6::ppDetailBand1BeforePrint;
    return r;
}

void TdmQuadroEnsino6::ppGroupFooterSubgrupoABeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = base::semBrancosFinais(ctx.texto("SUBGRUPO")) == "RECEITAS";
}

void TdmQuadroEnsino6::ppGroupHeaderGrupoBeforePrint(report::ContextoRegra& ctx) {
    const bool dotacao = base::semBrancosFinais(ctx.texto("GRUPO")) == kQ6Totais;
    for (const std::string nome : {kDotacaoGrupo, kDotacaoSubgrupo, kDotacaoDetalhe})
        for (const std::string& n : {nome, nome + "Per"})
            if (auto* e = ctx.elemento(n)) e->visivel = dotacao;
}

void TdmQuadroEnsino6::ppGroupHeaderSubgrupoBeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = base::semBrancosFinais(ctx.texto("GRUPO")) == kQ6Deducoes &&
                          !base::semBrancosFinais(ctx.texto("SUBGRUPO")).empty();
}

void TdmQuadroEnsino6::ppDetailBand1BeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = base::semBrancosFinais(ctx.texto("SUBGRUPO")) != kQ6NaoAplicado;
}

framework::DefinicaoImpressao impressaoQuadro6() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro6();
    d.layout = RelatorioQuadro6;
    d.ocultaResumoSemAssinaturas = true;
    return d;
}

}  // namespace ensino::quadros
