/*
 * Lays out the printed report of Quadro 5 and holds the rules its bands run before printing.
 * `RelatorioQuadro5` starts from the common layout, makes `cdsQ5C` the report's own rows, sets
 * tables A and B side by side above them, and places tables D and E in the summary above the
 * elements the common layout had put there. The band rules only hide bands, set a height or adjust
 * a caption; no figure is computed here. Rows are matched to rules by the text of GRUPO and
 * SUBGRUPO, so those texts tie this layout to the calculation that writes them. `impressaoQuadro5`
 * joins that calculation and this layout into one definition.
 */
#include "quadros/quadro5/relatorio_quadro5.h"

#include <cstring>
#include <string>

#include "quadros/colunas_despesas.h"
#include "quadros/comum.h"
#include "quadros/quadro5/quadro5.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;
using report::Elemento;

namespace {

using colunas::camposPar;
using colunas::kDotacao;
using colunas::kExecucao;
using colunas::negrito;
using colunas::titulosPar;

// Compared whole with the GRUPO of table A's rows in `ppGroupFooterQ5ABeforePrint`. If the
// calculation wrote this text differently, "Total da Receita" would also print under the minimum
// group.
constexpr const char* kGrupoMinimo = "APLICAÇÃO MÍNIMA - PROFISSIONAIS DA EDUCAÇÃO BÁSICA";
using colunas::cabecalhoDespesas;
using colunas::grupoComTitulo;
using colunas::kFim;
using colunas::kInicio;

constexpr double kXTitulo = 19.1, kLarguraTitulo = 95.0;
constexpr double kFimTabelasVaat = 20.0;  // design bottom of tables D and E in the summary

// Table A: revenues and the 70 % minimum, a group per GRUPO with its column captions and,
// for the revenues, "Total da Receita".
constexpr double kLarguraA = 118.0;
// Header captions, detail values and footer sums share two columns, 70 to 93 and 95 to 118; the
// second ends exactly at `kLarguraA`. Moving one column means changing it in all three bands.
report::SubRelatorio tabelaA() {
    report::SubRelatorio s;
    s.corpo.dados = "cdsQ5A";
    report::Grupo g = grupoComTitulo("ppGroupHeaderQ5A", kLarguraA, 13.6);
    auto& h = g.cabecalho;
    h.com(report::rotulo("Previsão Atualizada", {70.0, 5.4, 23.0, 3.6}, negrito(),
                         Alinhamento::Direita))
        .com(report::rotulo("Arrecadação", {95.0, 5.4, 23.0, 3.6}, negrito(), Alinhamento::Direita))
        .com(report::rotulo("até o Período", {95.0, 9.0, 23.0, 3.6}, negrito(),
                            Alinhamento::Direita));
    auto& f = g.rodape;
    f.nome = "ppGroupFooterQ5A";
    f.altura = 4.8;
    f.com(report::linhaHorizontal(70.0, kLarguraA, 0.3, 0.2))
        .com(report::rotulo("Total da Receita", {1.0, 0.8, 60, 3.6}, negrito()))
        .com(report::soma("VALOR1", {70.0, 0.8, 23.0, 3.6}, negrito(), kFormatoValor))
        .com(report::soma("VALOR2", {95.0, 0.8, 23.0, 3.6}, negrito(), kFormatoValor));
    // The footer belongs to every GRUPO of the table, so the group where a revenue total makes no
    // sense is left out at print time, not here.
    f.antesImprimir = TdmQuadroEnsino5::ppGroupFooterQ5ABeforePrint;
    s.corpo.grupos.push_back(std::move(g));

    auto& d = s.corpo.detalhe;
    d.nome = "ppDetailQ5A";
    d.altura = 4.0;
    d.com(report::campo("TITULO", {1.0, 0.2, 68.0, 3.6}, fonteCorpo()))
        .com(report::campo("VALOR1", {70.0, 0.2, 23.0, 3.6}, fonteCorpo(), Alinhamento::Direita,
                           kFormatoValor))
        .com(report::campo("VALOR2", {95.0, 0.2, 23.0, 3.6}, fonteCorpo(), Alinhamento::Direita,
                           kFormatoValor));
    return s;
}

// Tables D and E: heading lines, the three execution pairs and one detail line.
report::SubRelatorio tabelaVaat(const char* dados, const char* titulo, bool comArrecadado,
                                const char* minimo, const char* percentualMinimo,
                                bool percentualVisivel) {
    // `y` runs down the heading as lines are added, and everything below is placed from it. With
    // the collected line it goes 5.0, 9.0, 13.4 and the band is 24.8 high; without it, 5.0, 9.4
    // and 20.8.
    report::SubRelatorio s;
    s.corpo.dados = dados;
    auto& t = s.corpo.titulo;
    t.nome = std::string("ppTitle") + dados;
    t.estica = true;
    Elemento cab = report::rotulo(titulo, {kInicio, 1.0, kFim - kInicio, 3.6}, negrito());
    // The legal titles are long: the text may wrap, and the band must be able to stretch with it.
    cab.quebraLinhas = true;
    t.com(cab);
    double y = 5.0;
    if (comArrecadado) {
        // The amount's label is reached by its name, which is the same key under which the
        // calculation delivers the collected VAAT. Renaming one without the other leaves the
        // amount unprinted.
        t.com(report::rotulo("Total da Complementação da União VAAT arrecadado",
                             {kXTitulo, y, 90, 3.6}, fonteCorpo()))
            .com(report::rotulo("", {112.0, y, 30.0, 3.6}, negrito(), Alinhamento::Direita)
                     .nomeado(kPpVaatArrecadado));
        y += 4.0;
    }
    Elemento pct =
        report::rotulo(percentualMinimo, {112.0, y, 30.0, 3.6}, negrito(), Alinhamento::Direita);
    // The percentage label is always built; the flag only decides whether it shows. Table E passes
    // false, so its "50%" stays in the layout but is not printed.
    pct.visivel = percentualVisivel;
    t.com(report::rotulo(minimo, {kXTitulo, y, 90, 3.6}, fonteCorpo())).com(pct);
    y += 4.4;
    for (const auto& c : kExecucao) titulosPar(t, c, y);
    // The rule lies 11.0 below the top of the column captions and the band closes 0.4 after it, so
    // a taller caption block needs both numbers changed.
    t.com(report::linhaHorizontal(kInicio, kFim, y + 11.0, 0.2));
    t.altura = y + 11.4;

    auto& d = s.corpo.detalhe;
    d.nome = std::string("ppDetail") + dados;
    d.altura = 4.2;
    d.com(report::campo("TITULO", {kXTitulo, 0.3, 130.0, 3.6}, fonteCorpo()));
    for (const auto& c : kExecucao) camposPar(d, c, 0.3);
    auto& r = s.corpo.resumo;
    r.nome = std::string("ppSummary") + dados;
    r.altura = 2.0;
    r.levaAnteriores = 2;  // the closing rule never opens a page alone
    r.com(report::linhaHorizontal(kInicio, kFim, 0.6, 0.3));
    return s;
}

}  // namespace

report::Relatorio RelatorioQuadro5() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo V";
    c.titulo = "Aplicações com Recursos do FUNDEB";
    c.linhaLayout = kLinhaLayoutQuadro5;
    // The common layout comes first because the code below adds to what it leaves, above all the
    // summary, whose elements are moved down later.
    report::Relatorio r = framework::layoutComum(c);
    r.corpo.dados = "cdsQ5C";

    // Tables A and B side by side; table C's heading below them, pushed down as they grow, and
    // on every page table C continues on.
    report::SubRelatorio tabelaB = colunas::tabelaDeColunas("cdsQ5B", "Q5B");
    // The rule must be set before `tabelaB` is moved into `gruposQuadro`; after that the local
    // variable no longer holds the table.
    tabelaB.corpo.detalhe.antesImprimir = TdmQuadroEnsino5::ppDetailQ5BBeforePrint;
    colunas::gruposQuadro(r.corpo, tabelaA(), kLarguraA, "Q5A", std::move(tabelaB), "Q5B",
                          "DESPESAS COM RECURSOS DO FUNDEB");

    // The GRUPO level is added before the SUBGRUPO level, so the sub-groups break inside it. The
    // notes hang on this outer footer and therefore follow a whole group, not a sub-group.
    report::Grupo grupo = colunas::grupoDespesas(5.4);
    auto& notas = grupo.rodape;
    notas.nome = "ppGroupFooterGrupo";
    notas.levaAnteriores = 2;  // the notes stay under the lines they explain
    notas.altura = 8.4;
    const report::Fonte pequena{"Arial", 6.5, true, false};
    notas
        .com(report::rotulo("*No percentual de aplicação dos profissionais da educação não são "
                            "considerados os valores relativos ao VAAR, conforme Art. 26 da Lei "
                            "14.113/2020",
                            {kXTitulo, 0.8, kFim - kXTitulo, 3.4}, pequena))
        .com(report::rotulo("**No percentual de aplicação dos recursos do FUNDEB são considerados "
                            "os valores relativos à Complementação da União, conforme § 3º do Art. "
                            "25 da Lei 14.113/2020",
                            {kXTitulo, 4.4, kFim - kXTitulo, 3.4}, pequena));
    notas.antesImprimir = TdmQuadroEnsino5::ppGroupFooterGrupoBeforePrint;
    r.corpo.grupos.push_back(std::move(grupo));

    report::Grupo subgrupo;
    // Rows with a blank SUBGRUPO form a group as well; its header exists but the rule below hides
    // it.
    subgrupo.campo = "SUBGRUPO";
    subgrupo.cabecalho.nome = "ppGroupHeaderSubgrupo";
    subgrupo.cabecalho.altura = 4.8;
    subgrupo.cabecalho
        .com(report::campo("SUBGRUPO", {kInicio, 0.4, kFim - kInicio, 3.6}, negrito(),
                           Alinhamento::Centro))
        .com(report::linhaHorizontal(kInicio, kFim, 4.3, 0.2));
    subgrupo.cabecalho.antesImprimir = TdmQuadroEnsino5::ppGroupHeaderSubgrupoBeforePrint;
    r.corpo.grupos.push_back(std::move(subgrupo));

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 4.2;
    d.com(report::campo("TITULO", {kXTitulo, 0.3, kLarguraTitulo, 3.6}, fonteCorpo()));
    // The appropriation pair is placed apart from the execution pairs because `kExecucao` is
    // shared with tables D and E, which have no appropriation.
    camposPar(d, kDotacao, 0.3);
    for (const auto& col : kExecucao) camposPar(d, col, 0.3);

    // Summary: tables D and E, then the signatures, pushed down as the tables grow.
    auto& res = r.corpo.resumo;
    const double recuo = 22.0;
    // Moves what the common layout put in the summary down by 22.0, which leaves 2.0 free below
    // the tables' end at 20.0. It has to run before D and E are added, or they would be moved too.
    for (auto& e : res.elementos) e.caixa.y += recuo;
    res.altura += recuo;
    res.estica = true;
    Elemento d5 = report::subRelatorio(
        0, 2.0, kFim,
        tabelaVaat("cdsQ5D",
                   "Recursos recebidos a título de Complementação da União VAAT - Aplicação em "
                   "Despesas de Capital - art. 27 Lei 14.113/2020",
                   true, "Percentual mínimo de aplicação - Despesa de Capital", "15%", true));
    Elemento e5 = report::subRelatorio(
        0, kFimTabelasVaat - 8.0, kFim,
        tabelaVaat("cdsQ5E",
                   "Recursos recebidos a título de Complementação da União VAAT - Aplicação em "
                   "Educação Infantil - art. 28 caput e art. 28, parágrafo único, da Lei "
                   "14.113/2020",
                   false, "Percentual mínimo de aplicação - Educação Infantil", "50%", false));
    // In the design D takes 2.0 to 10.0 and E 12.0 to 20.0. The 8.0 is also the one subtracted
    // from `kFimTabelasVaat` in E's position, so the two must change together.
    d5.caixa.altura = e5.caixa.altura = 8.0;
    res.com(d5.nomeado("ppSubReportQ5D")).com(e5.nomeado("ppSubReportQ5E"));
    // The height is captured by value, after the shift: the rule runs long after this function's
    // local `res` has gone.
    res.antesImprimir = [comAssinaturas = res.altura](report::ContextoRegra& ctx) {
        TdmQuadroEnsino5::ppSummaryBand1BeforePrint(ctx, comAssinaturas);
    };
    return r;
}

void TdmQuadroEnsino5::ppSummaryBand1BeforePrint(report::ContextoRegra& ctx,
                                                 double alturaComAssinaturas) {
    // One visible region is enough to keep the full height. A region absent from the layout gives
    // a null element and counts as hidden. The height is set in both cases, so nothing depends on
    // its earlier value.
    bool assinaturas = false;
    for (const char* regiao : framework::kRegioes)
        if (const auto* e = ctx.elemento(regiao); e && e->visivel) assinaturas = true;
    ctx.banda().altura = assinaturas ? alturaComAssinaturas : kFimTabelasVaat;
}

void TdmQuadroEnsino5::ppDetailQ5BBeforePrint(report::ContextoRegra& ctx) {
    const auto diferenca = report::numero(ctx.valor("VALOR2"));
    // Compared at two decimals, as the reader sees it: 0.004 counts as no difference, 0.01 does
    // not. A VALOR2 without a number is not taken for zero and leaves the caption whole.
    const bool semDiferenca = diferenca && framework::Arredonda(2, *diferenca) == 0;
    for (auto& e : ctx.banda().elementos)
        if (e.campo == "COLUNA2") {
            // Cleared first for each row, so an adjustment set for a zero difference cannot stay
            // on a row that has one.
            e.ajusteTexto = nullptr;
            if (semDiferenca)
                e.ajusteTexto = [](const std::string& t) {
                    // Cuts the first marker found together with its leading space, so no double
                    // space remains: "RESULTADO (PERDA) DO FUNDEB" would become "RESULTADO DO
                    // FUNDEB". A text with neither marker returns unchanged.
                    for (const char* caso : {" (PERDA)", " (GANHO)"})
                        if (auto p = t.find(caso); p != std::string::npos)
                            return t.substr(0, p) + t.substr(p + std::strlen(caso));
                    return t;
                };
        }
}

void TdmQuadroEnsino5::ppGroupFooterQ5ABeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = ctx.texto("GRUPO") != kGrupoMinimo;
}

void TdmQuadroEnsino5::ppGroupFooterGrupoBeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = ctx.texto("GRUPO") == "DESPESAS LÍQUIDAS";
}

void TdmQuadroEnsino5::ppGroupHeaderSubgrupoBeforePrint(report::ContextoRegra& ctx) {
    // An empty SUBGRUPO and one of spaces only are treated alike: no caption and no line under it.
    ctx.banda().visivel = ctx.texto("SUBGRUPO").find_first_not_of(' ') != std::string::npos;
}

framework::DefinicaoImpressao impressaoQuadro5() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro5();
    // The function itself is stored, not its result, so the layout is built when the framework
    // calls it.
    d.layout = RelatorioQuadro5;
    return d;
}

}  // namespace ensino::quadros
