#include "quadros/quadro3/relatorio_quadro3.h"

#include <initializer_list>
#include <iterator>
#include <string>

#include "quadros/comum.h"
#include "quadros/quadro3/quadro3.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using framework::fonteTitulo;
using report::Alinhamento;
using report::Elemento;

namespace {

// Shared by the layout, which names the shaded box, and the detail rule, which looks it up, so
// both stay in step.
constexpr const char* kSombra = "ppShape2";

// Value columns: field, left edge, width, and the two lines of the caption above them.
struct ColunaValor {
    const char* campo;
    double x, largura;
    const char* linha1;
    const char* linha2;
};
// Sums, total and detail lines all follow this table. The captions pair it by index with
// kFimCaptions, so a column added or reordered here needs the same change there, or the loop reads
// a wrong or nonexistent end.
constexpr ColunaValor kValores[] = {
    {"INICIAL", 170.4, 20.3, "Dotação", "Inicial"},
    {"ATUALIZADO", 191.8, 20.3, "Dotação", "Atualizada"},
    {"EMPENHADO", 213.3, 20.3, "Despesa", "Empenhada"},
    {"LIQUIDADO", 235.5, 20.3, "Despesa", "Liquidada"},
    {"PAGO", 257.2, 20.3, "Despesa", "Paga"},
};
// Where the right-aligned captions end (a little apart from the amounts below them).
constexpr double kFimCaptions[] = {190.8, 212.2, 233.6, 255.9, 277.6};

constexpr double kEsquerda = 5.3, kDireita = 278.6;

// The five sums of a group (or of the report), bold, in the value columns.
void somas(report::Banda& b, double y, const std::string& prefixo) {
    int n = 1;
    for (const auto& c : kValores)
        b.com(report::soma(c.campo, {c.x, y, c.largura, 3.6}, fonteCorpo(8, true), kFormatoValor)
                  .nomeado(prefixo + std::to_string(n++)));
}

// A field of a group header: name, left edge and width.
struct CampoGrupo {
    const char* nome;
    double x, largura;
};

// A group header: its fields in bold at their columns, then the group's sums. At the top of a
// page the group continues on, its fields again, the last one followed by "(continuação)", and
// no sums (they were printed where the group began).
report::Grupo grupo(const char* campo, const char* banda, std::initializer_list<CampoGrupo> campos,
                    const std::string& prefixo) {
    report::Grupo g;
    g.campo = campo;
    auto& h = g.cabecalho;
    h.nome = banda;
    h.altura = 4.5;
    g.repeteCabecalho = true;
    auto& cont = g.cabecalhoContinuacao;
    cont.nome = std::string(banda) + "Continuacao";
    cont.altura = h.altura;
    for (const auto& c : campos) {
        h.com(report::campo(c.nome, {c.x, 0.4, c.largura, 3.6}, fonteCorpo(8, true)));
        cont.com(report::campo(c.nome, {c.x, 0.4, c.largura, 3.6}, fonteCorpo(8, true)));
    }
    cont.elementos.back().ajusteTexto = [](const std::string& t) { return t + " (continuação)"; };
    somas(h, 0.4, prefixo);
    return g;
}

// The column captions under the title block, on two lines, and the rule below them.
void captions(report::Banda& cab) {
    // Placed relative to the height the common layout gave the band, so it must be read before
    // that height is replaced below. The second line sits 3.8 mm under the first.
    const double y1 = cab.altura + 1.2, y2 = y1 + 3.8;
    auto negrito = fonteCorpo(8, true);
    cab.com(report::rotulo("Função", {kEsquerda, y2, 11, 3.6}, negrito))
        .com(report::rotulo("Sub", {16.9, y1, 11, 3.6}, negrito))
        .com(report::rotulo("Função", {16.9, y2, 11, 3.6}, negrito))
        .com(report::rotulo("Fonte", {28.3, y1, 13, 3.6}, negrito))
        .com(report::rotulo("Recurso", {28.3, y2, 13, 3.6}, negrito))
        .com(report::rotulo("Aplic.", {42.1, y1, 12, 3.6}, negrito))
        .com(report::rotulo("Cód.", {42.1, y2, 12, 3.6}, negrito))
        .com(report::rotulo("Classificação Econômica", {62.4, y2, 80, 3.6}, negrito));
    // Each caption box is 21 mm wide and ends at its own limit: the first runs from 169.8 to
    // 190.8, its amounts from 170.4 to 190.7.
    for (std::size_t i = 0; i < std::size(kValores); ++i)
        cab.com(report::rotulo(kValores[i].linha1, {kFimCaptions[i] - 21, y1, 21, 3.6}, negrito,
                               Alinhamento::Direita))
            .com(report::rotulo(kValores[i].linha2, {kFimCaptions[i] - 21, y2, 21, 3.6}, negrito,
                                Alinhamento::Direita));
    cab.com(report::linhaHorizontal(kEsquerda, kDireita, y2 + 4.2, 0.2));
    // A fixed height, not derived from y2: if the common header grows, the captions move down with
    // it but this figure does not.
    cab.altura = 43.1;
}

}  // namespace

report::Relatorio RelatorioQuadro3() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo III";
    c.titulo = "Despesas com Educação";
    c.subtitulo =
        "Despesas Orçamentárias com Recursos Próprios, Vinculados, FUNDEF e FUNDEB do Exercício e "
        "de Exercícios Anteriores";
    c.linhaLayout = kLinhaLayoutQuadro3;
    c.reguaInicio = kEsquerda;
    c.reguaFim = kDireita;
    c.direita = 277.5;
    report::Relatorio r = framework::layoutComum(c);
    // The subtitle element belongs to the common layout and is found by name, so this can only
    // follow layoutComum.
    r.elemento("ppSubtitulo")->fonte = fonteTitulo(9, false, true);
    captions(r.cabecalhoPagina);
    r.corpo.dados = "Dados";  // cdsQ3

    report::Grupo bloco =
        grupo("QUADRO", "ppGroupHeaderBand1", {{"TITULO", kEsquerda, 163.2}}, "ppSomaBloco");
    bloco.novaPagina = true;
    r.corpo.grupos.push_back(std::move(bloco));
    // There is no level for FUNCAO because every selection behind these rows is limited to
    // function 12. The levels follow the table's sort order, which keeps each group's rows
    // together.
    r.corpo.grupos.push_back(grupo("SUBFUNCAO", "ppGroupHeaderBand2",
                                   {{"SUBFUNCAO", 12.4, 7.7}, {"FUNCAONOME", 21.2, 146.8}},
                                   "ppSomaSub"));
    r.corpo.grupos.push_back(grupo("FONGRUPO", "ppGroupHeaderBand3",
                                   {{"FONGRUPO", 20.6, 5.8}, {"FONGRUPODESC", 28.3, 139.7}},
                                   "ppSomaFonte"));
    report::Grupo aplicacao;  // no bands of its own: it only closes the codes of a group
    // Separates equal codes of neighbouring application groups: postings without a code are all
    // stored as "000", so VINCODIGO alone may not change between two groups.
    aplicacao.campo = "VINGRUPO";
    r.corpo.grupos.push_back(std::move(aplicacao));
    r.corpo.grupos.push_back(
        grupo("VINCODIGO", "ppGroupHeaderBand5",
              {{"VINGRUPO", 28.3, 7.7}, {"VINCODIGO", 36.8, 7.7}, {"VINCODIGONOME", 45.5, 122.5}},
              "ppSomaCodigo"));

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 4.5;
    d.com(report::caixaSombreada({kEsquerda, 0, 277.6 - kEsquerda, 4.5}, {233, 233, 233})
              .nomeado(kSombra))
        .com(report::campo("FUNCAO", {5.3, 0.4, 5.8, 3.6}, fonteCorpo()))
        .com(report::campo("SUBFUNCAO", {12.4, 0.4, 7.7, 3.6}, fonteCorpo()))
        .com(report::campo("FONGRUPO", {20.6, 0.4, 5.8, 3.6}, fonteCorpo()))
        .com(report::campo("VINGRUPO", {28.3, 0.4, 7.7, 3.6}, fonteCorpo()))
        .com(report::campo("VINCODIGO", {36.8, 0.4, 7.7, 3.6}, fonteCorpo()))
        .com(report::campo("CATEC", {46.0, 0.4, 18.3, 3.6}, fonteCorpo()))
        .com(report::rotulo("-", {64.3, 0.4, 1.6, 3.6}, fonteCorpo()))
        .com(report::campo("NOME", {65.9, 0.4, 103.5, 3.6}, fonteCorpo()));
    for (const auto& col : kValores)
        d.com(report::campo(col.campo, {col.x, 0.4, col.largura, 3.6}, fonteCorpo(),
                            Alinhamento::Direita, kFormatoValor));
    d.antesImprimir = TdmQuadroEnsino3::ppDetailBand1BeforePrint;

    // Summary: the report's total, then the signatures below it.
    auto& res = r.corpo.resumo;
    const double recuo = 6.0;
    // Shifts only what the common layout placed, so it comes before the total is added. The
    // total's text ends at 1.2 + 3.6 = 4.8 mm, within the 6.0 gained.
    for (auto& e : res.elementos) e.caixa.y += recuo;
    res.altura += recuo;
    res.com(report::linhaHorizontal(kEsquerda, kDireita, 0.4, 0.2))
        .com(report::rotulo("TOTAL:", {kEsquerda, 1.2, 40, 3.6}, fonteCorpo(8, true)));
    somas(res, 1.2, "ppTotal");
    return r;
}

// Flips the box's own visibility, so the state carries over from one line to the next and shading
// alternates. Nothing resets it at a group break: the first line of a group may be shaded or
// plain, depending on how many lines came before.
void TdmQuadroEnsino3::ppDetailBand1BeforePrint(report::ContextoRegra& ctx) {
    Elemento* sombra = ctx.elemento(kSombra);
    sombra->visivel = !sombra->visivel;
}

framework::DefinicaoImpressao impressaoQuadro3() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro3();
    d.layout = RelatorioQuadro3;
    return d;
}

}  // namespace ensino::quadros
