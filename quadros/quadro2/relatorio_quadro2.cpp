/*
 * Builds the printed layout of Quadro 2 as bands, groups and elements that name their data fields
 * as text; no amount is read or added up here, since sums are only declared. RelatorioQuadro2
 * starts from the common layout, nests the section, resource group, application group and code
 * groups around the detail line, then extends the summary with the total and the complementation
 * sub-report. The main body reads "Dados" and the sub-report reads "cdsFundeb". One shared list of
 * value columns places the amounts of the detail and of the sums, and a print-time rule finds the
 * section title by its element name.
 */
#include "quadros/quadro2/relatorio_quadro2.h"

#include <initializer_list>

#include "quadros/comum.h"
#include "quadros/quadro2/quadro2.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using framework::fonteTitulo;
using report::Alinhamento;
using report::Elemento;

namespace {

// Value columns of the main table: left edge and width in mm.
struct ColunaValor {
    const char* campo;
    double x, largura;
};
// Used by the detail line and by somas, so moving a column here moves its amounts and sums
// together. The captions in grupoSecao keep their own right edges and have to be moved by hand.
// Each campo has to match a field name of the main table.
constexpr ColunaValor kValores[] = {
    {"PREV_INICIAL", 182.0, 28.8},
    {"PREV_ATUAL", 212.5, 28.8},
    {"ACUMULADO", 242.4, 26.7},
};

// The three sums of a group (or of the report) in the value columns.
void somas(report::Banda& b, double y, bool negrito, const char* prefixo,
           bool suprimeInicialRepetida = false) {
    int n = 1;
    for (const auto& c : kValores) {
        Elemento e =
            report::soma(c.campo, {c.x, y, c.largura, 3.6}, fonteCorpo(8, negrito), kFormatoValor);
        // Only the first column, PREV_INICIAL, can be blanked, so the order of kValores matters
        // here. The counter must still be 1 at this test; it advances on the next line, while
        // naming the element.
        e.suprimeRepetido = suprimeInicialRepetida && n == 1;
        // Gives names such as ppTotal1, ppTotal2 and ppTotal3, so each caller passes its own
        // prefix.
        b.com(e.nomeado(std::string(prefixo) + std::to_string(n++)));
    }
}

report::Grupo grupoSecao() {
    report::Grupo g;
    g.campo = "QUADRO";
    // The column captions sit in this header, not in the page header, so a section running over
    // several pages needs it repeated.
    g.repeteCabecalho = true;
    auto& h = g.cabecalho;
    h.nome = "ppGroupHeaderBand1";
    h.altura = 14.6;
    auto negrito = fonteCorpo(8, true);
    h.com(report::rotulo("Fonte", {19.8, 0.8, 12, 3.6}, negrito))
        .com(report::rotulo("Recurso", {19.8, 4.4, 12, 3.6}, negrito))
        .com(report::rotulo("Cód.", {33.3, 0.8, 10, 3.6}, negrito))
        .com(report::rotulo("Aplic.", {33.3, 4.4, 10, 3.6}, negrito))
        .com(report::rotulo("Classificação Econômica da Receita", {44.5, 2.6, 80, 3.6}, negrito));
    struct Titulo {
        const char *linha1, *linha2;
        // Right edge of the caption in mm; the label starts 30 mm before it, so 269.0 gives a
        // label from 239.0 to 269.0, ending beside the ACUMULADO amounts (242.4 + 26.7 = 269.1).
        double fim;
    };
    for (auto t : {Titulo{"Previsão Inicial", "do Exercício", 208.8},
                   Titulo{"Previsão Atualizada", "do Exercício", 239.2},
                   Titulo{"Arrecadação", "até o Período", 269.0}})
        h.com(report::rotulo(t.linha1, {t.fim - 30, 0.8, 30, 3.6}, negrito, Alinhamento::Direita))
            .com(report::rotulo(t.linha2, {t.fim - 30, 4.4, 30, 3.6}, negrito,
                                Alinhamento::Direita));
    h.com(report::linhaHorizontal(19.6, 271.0, 8.4, 0.2))
        .com(report::rotulo("", {19.6, 9.2, 251.4, 4.2}, fonteCorpo(9, true), Alinhamento::Centro)
                 .nomeado("ppLblTitulo"))
        .com(report::linhaHorizontal(19.6, 271.0, 13.8, 0.2));
    h.antesImprimir = ppGroupHeaderBand1BeforePrint;

    auto& f = g.rodape;
    f.levaAnteriores = 2;  // the subtotal never opens a page alone
    f.nome = "ppGroupFooterBand1";
    f.altura = 5.4;
    f.com(report::linhaHorizontal(180.0, 271.0, 0.4, 0.2))
        .com(report::rotulo("SUBTOTAL DAS RECEITAS", {21.2, 1.2, 80, 3.6}, fonteCorpo(8, true)));
    somas(f, 1.2, true, "ppSubtotal");
    return g;
}

// A group whose header names it in bold and carries its sums, computed ahead of its lines.
struct CampoCabecalho {
    const char* campo;
    double x, largura;
};
report::Grupo grupoComSomas(const char* campo, const char* banda, double altura,
                            std::initializer_list<CampoCabecalho> campos, const char* prefixo,
                            bool suprimeInicialRepetida = false) {
    report::Grupo g;
    g.campo = campo;
    g.repeteCabecalho = true;
    auto& h = g.cabecalho;
    h.nome = banda;
    h.altura = altura;
    // Centres the 3.6 mm text line in the band: a height of 4.6 gives 0.5 and 4.4 gives 0.4.
    const double y = (altura - 3.6) / 2;
    for (const auto& c : campos)
        h.com(report::campo(c.campo, {c.x, y, c.largura, 3.6}, fonteCorpo(8, true)));
    somas(h, y, true, prefixo, suprimeInicialRepetida);
    return g;
}

report::Grupo grupoFonte() {
    // The initial forecast of a resource group is left blank when it repeats the one above it.
    return grupoComSomas("FONGRUPO", "ppGroupHeaderBand2", 4.6,
                         {{"FONGRUPO", 21.2, 5.8}, {"FONGRUPODESC", 28.3, 150}}, "ppSomaFonte",
                         true);
}

report::Grupo grupoAplicacao() {
    report::Grupo g;  // no bands of its own: it only closes the application codes of a group
    // Without this level, code 001 of group 112 followed by code 001 of group 113 would look like
    // one unchanged VINCODIGO, and their sums would run together.
    g.campo = "VINGRUPO";
    return g;
}

// Prints VINGRUPO beside the code because the VINGRUPO group has no header to show it.
report::Grupo grupoCodigo() {
    return grupoComSomas(
        "VINCODIGO", "ppGroupHeaderBand4", 4.4,
        {{"VINGRUPO", 28.3, 7.7}, {"VINCODIGO", 36.8, 7.7}, {"VINCODIGONOME", 46.0, 134}},
        "ppSomaCodigo");
}

// The complementation table: one line per row, its title and its note.
report::SubRelatorio complementacao() {
    report::SubRelatorio s;
    s.corpo.dados = "cdsFundeb";
    auto& t = s.corpo.titulo;
    t.nome = "ppTitleBand2";
    t.altura = 16.0;
    t.com(report::linhaHorizontal(19.6, 271.0, 0.2, 0.2))
        .com(report::rotulo("Receitas da Complementação do Fundeb (*)", {19.6, 1.0, 251.4, 5.4},
                            fonteTitulo(12, true), Alinhamento::Centro))
        .com(report::linhaHorizontal(19.6, 271.0, 7.0, 0.2))
        .com(report::rotulo("Transferências", {191.7, 7.8, 40, 3.6}, fonteCorpo(8, true),
                            Alinhamento::Direita))
        .com(report::rotulo("Recebidas", {191.7, 11.4, 40, 3.6}, fonteCorpo(8, true),
                            Alinhamento::Direita))
        .com(report::rotulo("Receitas de Aplicações", {229.9, 7.8, 40, 3.6}, fonteCorpo(8, true),
                            Alinhamento::Direita))
        .com(report::rotulo("Financeiras", {229.9, 11.4, 40, 3.6}, fonteCorpo(8, true),
                            Alinhamento::Direita));
    auto& d = s.corpo.detalhe;
    d.nome = "ppDetailBand2";
    d.altura = 4.8;
    // The forecast fields of cdsFundeb are not printed. The amounts end at 231.5 and 269.7 mm,
    // just inside the right edges of their captions (231.7 and 269.9).
    d.com(report::campo("TITULO", {22.5, 0.4, 160, 4.0}, fonteCorpo(9, true)))
        .com(report::campo("ACUMULADO", {204.8, 0.4, 26.7, 4.0}, fonteCorpo(), Alinhamento::Direita,
                           kFormatoValor))
        .com(report::campo("ACUMULADOF", {243.0, 0.4, 26.7, 4.0}, fonteCorpo(),
                           Alinhamento::Direita, kFormatoValor));
    auto& r = s.corpo.resumo;
    r.nome = "ppSummaryBand2";
    r.altura = 6.0;
    // The amounts detail revenues already in the FUNDEB section, so they stay out of the report's
    // TOTAL, which sums the main body only.
    r.com(report::rotulo("(*) Trata-se de detalhamento do quadro de receitas do Fundeb acima.",
                         {22.5, 1.4, 200, 4.4}, fonteCorpo(10)));
    return s;
}

}  // namespace

report::Relatorio RelatorioQuadro2() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo II";
    c.titulo = "Relatório das Receitas Vinculadas de Educação";
    c.linhaLayout = kLinhaLayoutQuadro2;
    c.reguaFim = 270.2;
    c.direita = 270.9;
    report::Relatorio r = framework::layoutComum(c);
    r.corpo.dados = "Dados";  // cdsQ2

    // Pushed from the outermost to the innermost, in the order the main table is sorted by these
    // keys; changing one order without the other would split or mix the groups.
    r.corpo.grupos.push_back(grupoSecao());
    r.corpo.grupos.push_back(grupoFonte());
    r.corpo.grupos.push_back(grupoAplicacao());
    r.corpo.grupos.push_back(grupoCodigo());

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 4.2;
    d.com(report::campo("FONGRUPO", {21.2, 0.3, 5.8, 3.6}, fonteCorpo()))
        .com(report::campo("VINGRUPO", {28.3, 0.3, 7.7, 3.6}, fonteCorpo()))
        .com(report::campo("VINCODIGO", {36.8, 0.3, 7.7, 3.6}, fonteCorpo()))
        .com(report::campo("CODRE", {46.0, 0.3, 16.1, 3.6}, fonteCorpo()))
        .com(report::rotulo("-", {61.9, 0.3, 1.6, 3.6}, fonteCorpo()))
        .com(report::campo("NOMRE", {63.5, 0.3, 116.7, 3.6}, fonteCorpo()));
    for (const auto& col : kValores)
        d.com(report::campo(col.campo, {col.x, 0.3, col.largura, 3.6}, fonteCorpo(),
                            Alinhamento::Direita, kFormatoValor));

    // Summary: the report's total, the complementation table 12.2 mm below, then the
    // signatures, pushed down as the table grows.
    auto& res = r.corpo.resumo;
    const double recuo = 24.0;  // room for the total and the table above the signatures
    // Must run before the total and the sub-report are added, as it shifts whatever the summary
    // holds at that moment; run later, it would move them down too.
    for (auto& e : res.elementos) e.caixa.y += recuo;
    res.altura += recuo;
    // The 24 mm reserved cannot hold the table: it starts at 17.0, and its title (16.0), four rows
    // (4 x 4.8) and note (6.0) take 41.2 mm, ending at 58.2.
    res.estica = true;
    res.com(report::linhaHorizontal(19.6, 271.0, 0.4, 0.2))
        .com(report::rotulo("TOTAL:", {21.2, 1.2, 40, 3.6}, fonteCorpo(8, true)));
    somas(res, 1.2, true, "ppTotal");
    // The 4.8 is the bottom of the total line (1.2 + 3.6), from which the 12.2 mm gap is counted.
    res.com(report::subRelatorio(0, 4.8 + 12.2, 271.0, complementacao()).nomeado("ppSubReport1"));
    return r;
}

void ppGroupHeaderBand1BeforePrint(report::ContextoRegra& ctx) {
    const bool vinculadas = ctx.texto("QUADRO") == "1";
    // Writes one of the two texts on every run, so the title of the previous section cannot remain
    // on the shared label.
    ctx.elemento("ppLblTitulo")->texto =
        vinculadas ? "RECEITAS VINCULADAS (EXCETO FUNDEB)" : "FUNDEB";
}

framework::DefinicaoImpressao impressaoQuadro2() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro2();
    // Stores the function itself, not a built layout. The layout depends on the table and field
    // names that definicaoQuadro2 fills, and since these are plain texts the compiler does not
    // catch a mismatch.
    d.layout = RelatorioQuadro2;
    return d;
}

}  // namespace ensino::quadros
