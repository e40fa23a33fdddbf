/*
 * Describes the printed form of Quadro 4 and the rules that adapt it while printing. A single
 * layout serves both sections: it nests seven groups over one detail line, and the rules read
 * QUADRO from the current row to fill captions, hide the header bands that do not apply and resize
 * the account name. Group headers and the section total share one helper that places sums and
 * balance letters in the detail's columns. All positions are in millimetres, and headers, sums and
 * detail repeat the same edges, so a column has to be moved in all of them.
 */
#include "quadros/quadro4/relatorio_quadro4.h"

#include <string>

#include "quadros/comum.h"
#include "quadros/quadro4/quadro4.h"

namespace ensino::quadros {

using framework::fonteCorpo;
using report::Alinhamento;

namespace {

// Used both to name the element in the detail and to find it in the rule; the two must stay the
// same name.
constexpr const char* kPpNomeConta = "ppNomeConta";

// Group sums print without their minus sign; the balances' sums carry the letter the lines
// carry, D for a debit balance (above zero), C otherwise.
constexpr const char* kFormatoSoma = "#,0.00;#,0.00";

// Works on the formatted text, not on the number: "12,30" gives "D", "-12,30" gives "C", and
// "0,00" gives "C" because it has no digit from 1 to 9. A sum that prints as zero is therefore
// never a "D".
std::string letraDoSaldo(const std::string& soma) {
    const bool devedor =
        soma.find('-') == std::string::npos && soma.find_first_of("123456789") != std::string::npos;
    return devedor ? "D" : "C";
}

// The balance letters' columns (as the detail's TIPOANT and TIPO).
struct ColunaLetra {
    const char* campo;
    double x;
};
// Same left edges as TIPOANT and TIPO in the detail, so the letters of sums and lines stand in one
// column.
constexpr ColunaLetra kLetras[] = {{"SALDO_ANT", 192.4}, {"SALDO", 268.3}};
constexpr double kLarguraLetra = 4.0;

// The account name runs to the Banco column in section A and to the amounts in section B,
// which prints no bank fields.
constexpr double kXNomeConta = 32.3, kLarguraNomeBancos = 59.3, kLarguraNomeFontes = 134.0;

// The four sums of a group in their columns: left edge and width in mm.
struct ColunaSoma {
    const char* campo;
    double x, largura;
};
// Widths differ from the detail's, but the right edges agree: SALDO_ANT ends at 171.4 + 20.4 =
// 191.8 here and at 167.2 + 24.6 = 191.8 there.
constexpr ColunaSoma kSomas[] = {
    {"SALDO_ANT", 171.4, 20.4},
    {"ENTRADAS", 194.7, 24.6},
    {"SAIDAS", 222.2, 20.4},
    {"SALDO", 247.4, 20.4},
};

// Adds the four sums and two letters of a group to a band, at height y. Being sums, they take
// their scope from the group that owns the band.
void somas(report::Banda& b, double y) {
    for (const auto& c : kSomas)
        b.com(report::soma(c.campo, {c.x, y, c.largura, 3.6}, fonteCorpo(8, true), kFormatoSoma));
    for (const auto& l : kLetras) {
        // The letter is the same sum placed a second time, with its text replaced. It needs
        // kFormatoValor: kFormatoSoma drops the minus sign, and every nonzero sum would then read
        // as "D".
        auto letra =
            report::soma(l.campo, {l.x, y, kLarguraLetra, 3.6}, fonteCorpo(8, true), kFormatoValor);
        letra.ajusteTexto = letraDoSaldo;
        b.com(std::move(letra));
    }
}

report::Banda cabecalho(const char* nome, double altura) {
    report::Banda b;
    b.nome = nome;
    b.altura = altura;
    return b;
}

report::Grupo grupo(const char* campo, report::Banda cab) {
    report::Grupo g;
    g.campo = campo;
    g.cabecalho = std::move(cab);
    return g;
}

// Outermost group, one per section. Its header holds the captions common to both sections; the
// labels left blank here are named so that ppGroupHeaderBand6BeforePrint can fill them by section.
report::Grupo grupoSecao() {
    auto negrito = fonteCorpo(8, true);
    auto h = cabecalho("ppGroupHeaderBand6", 14.8);
    h.com(report::rotulo("", {8.2, 0.4, 160, 4.0}, fonteCorpo(9, true)).nomeado("ppLblQuadro"))
        .com(report::linhaHorizontal(8.2, 272.3, 4.8, 0.2))
        .com(report::rotulo("Classificação Contábil", {8.2, 5.4, 82.8, 3.6}, negrito,
                            Alinhamento::Centro))
        .com(report::rotulo("Domicílio Bancário", {92.3, 5.4, 74.1, 3.6}, negrito,
                            Alinhamento::Centro));
    // Captions over amounts are given by their right edge, and the left one is derived: 196.4 - 45
    // = 151.4. The edge 196.4 is where the balance letter ends, 192.4 + 4.0.
    struct Direita {
        const char* texto;
        double fim;
    };
    for (auto t : {Direita{"Saldo Ex. Anterior", 196.4},
                   Direita{"Movimento até o Trimestre", 242.6}, Direita{"Saldo Atual", 272.3}})
        h.com(report::rotulo(t.texto, {t.fim - 45, 5.4, 45, 3.6}, negrito, Alinhamento::Direita));
    h.com(report::linhaHorizontal(8.2, 272.3, 9.4, 0.2))
        .com(report::rotulo("", {8.2, 10.0, 10, 3.6}, negrito).nomeado("ppOrgao"))
        .com(report::rotulo("Código", {18.5, 10.0, 13, 3.6}, negrito))
        .com(report::rotulo("", {32.3, 10.0, 58, 3.6}, negrito).nomeado("ppNome"))
        .com(report::rotulo("Banco", {92.1, 10.0, 10, 3.6}, negrito))
        .com(report::rotulo("Agência", {102.9, 10.0, 13, 3.6}, negrito))
        .com(report::rotulo("Conta", {116.7, 10.0, 20, 3.6}, negrito))
        .com(report::rotulo("Nome", {137.6, 10.0, 28, 3.6}, negrito));
    for (auto t : {Direita{"Saldo D/", 196.4}, Direita{"Entradas", 219.4}, Direita{"Saídas", 242.7},
                   Direita{"Valor D/", 272.3}})
        h.com(report::rotulo(t.texto, {t.fim - 22, 10.0, 22, 3.6}, negrito, Alinhamento::Direita));
    h.com(report::linhaHorizontal(8.2, 272.3, 14.4, 0.2));
    h.antesImprimir = TdmQuadroEnsino4::ppGroupHeaderBand6BeforePrint;

    report::Grupo g = grupo("QUADRO", std::move(h));
    // Starts section B on a fresh page, so the two sets of captions never share one.
    g.novaPagina = true;
    g.repeteCabecalho = true;  // the captions on every page of the section
    auto& f = g.rodape;
    f.nome = "ppGroupFooterBand6";
    f.levaAnteriores = 2;  // the total never opens a page alone
    f.altura = 5.0;
    f.com(report::linhaHorizontal(8.2, 272.3, 0.4, 0.2))
        .com(report::rotulo("TOTAL:", {8.2, 1.0, 30, 3.6}, fonteCorpo(8, true)));
    somas(f, 1.0);
    return g;
}

// Shown in section A only. In section B the group still exists and breaks on ADM, but its header
// is hidden by the rule.
report::Grupo grupoAdm() {
    auto h = cabecalho("ppGroupHeaderBand1", 4.6);
    h.com(report::rotulo("", {8.2, 0.5, 150, 3.6}, fonteCorpo(8, true)).nomeado("ppAdm"));
    somas(h, 0.5);
    h.antesImprimir = TdmQuadroEnsino4::ppGroupHeaderBand1BeforePrint;
    return grupo("ADM", std::move(h));
}

// Counterpart of the administration header for section B: it prints the block's name and carries
// no sums.
report::Grupo grupoBloco() {
    auto h = cabecalho("ppGroupHeaderBand7", 4.6);
    h.com(report::rotulo("", {8.2, 0.5, 150, 3.6}, fonteCorpo(8, true)).nomeado("ppSEQ"));
    h.antesImprimir = TdmQuadroEnsino4::ppGroupHeaderBand7BeforePrint;
    return grupo("SEQ", std::move(h));
}

// The one header below the section level without a rule, so it prints in both sections.
report::Grupo grupoEntidade() {
    auto h = cabecalho("ppGroupHeaderBand2", 4.6);
    h.com(report::rotulo("Órgão:", {8.2, 0.5, 12, 3.6}, fonteCorpo(8, true)))
        .com(report::campo("UG", {20.5, 0.5, 10, 3.6}, fonteCorpo(8, true)))
        .com(report::campo("NOMEEMPRESA", {32.3, 0.5, 134, 3.6}, fonteCorpo(8, true)));
    somas(h, 0.5);
    return grupo("UG", std::move(h));
}

// Hidden in section A, whose rows have no resource group.
report::Grupo grupoFonte() {
    auto h = cabecalho("ppGroupHeaderBand3", 4.6);
    h.com(report::campo("FONGRUPO", {8.2, 0.5, 10, 3.6}, fonteCorpo(8, true)))
        .com(report::campo("FONGRUPODESC", {18.5, 0.5, 148, 3.6}, fonteCorpo(8, true)));
    somas(h, 0.5);
    h.antesImprimir = TdmQuadroEnsino4::ppGroupHeaderBand3BeforePrint;
    return grupo("FONGRUPO", std::move(h));
}

// Shared by the GRUPO and TITULO headers of section A, which differ in field, indent and rule; the
// larger x sets the title under its group.
report::Grupo grupoCaptado(const char* campo, const char* nome, double x, report::Regra regra) {
    auto h = cabecalho(nome, 4.6);
    h.com(report::campo(campo, {x, 0.5, 150, 3.6}, fonteCorpo(8, true)));
    somas(h, 0.5);
    h.antesImprimir = std::move(regra);
    return grupo(campo, std::move(h));
}

// Compares the text form of the field, so sections are given as "1" and "2".
bool secao(report::ContextoRegra& ctx, const char* valor) {
    return ctx.texto("QUADRO") == valor;
}

}  // namespace

// Builds the layout anew on each call. Groups are added from the outermost inwards, and this order
// decides how headers nest. Section A shows administration, entity, GRUPO and TITULO; section B
// shows block, entity and resource group.
report::Relatorio RelatorioQuadro4() {
    framework::CabecalhoQuadro c;
    c.anexo = "Anexo IV";
    c.titulo = "Movimentação Financeira da Educação";
    c.linhaLayout = kLinhaLayoutQuadro4;
    c.reguaInicio = 8.2;
    c.reguaFim = 272.3;
    c.direita = 272.2;
    report::Relatorio r = framework::layoutComum(c);
    r.corpo.dados = "Dados";  // cdsQ4

    r.corpo.grupos.push_back(grupoSecao());
    r.corpo.grupos.push_back(grupoAdm());
    r.corpo.grupos.push_back(grupoBloco());
    r.corpo.grupos.push_back(grupoEntidade());
    r.corpo.grupos.push_back(grupoFonte());
    r.corpo.grupos.push_back(grupoCaptado("GRUPO", "ppGroupHeaderBand4", 8.2,
                                          TdmQuadroEnsino4::ppGroupHeaderBand4BeforePrint));
    r.corpo.grupos.push_back(grupoCaptado("TITULO", "ppGroupHeaderBand5", 12.0,
                                          TdmQuadroEnsino4::ppGroupHeaderBand5BeforePrint));

    auto& d = r.corpo.detalhe;
    d.nome = "ppDetailBand1";
    d.altura = 4.0;
    // Both helpers place a field on the detail line at one height; this one serves text, the next
    // right-aligned amounts.
    auto texto = [&](const char* campo, double x, double largura,
                     Alinhamento a = Alinhamento::Esquerda) {
        d.com(report::campo(campo, {x, 0.2, largura, 3.6}, fonteCorpo(), a));
    };
    auto valor = [&](const char* campo, double x, double largura) {
        d.com(report::campo(campo, {x, 0.2, largura, 3.6}, fonteCorpo(), Alinhamento::Direita,
                            kFormatoValor));
    };
    texto("VINGRUPO", 18.5, 4.7);
    texto("VINCODIGO", 24.6, 5.3);
    d.com(report::rotulo("-", {30.7, 0.2, 1.6, 3.6}, fonteCorpo()));
    // Starts at section A's width, ending at 91.6, just before the bank column at 92.1. The detail
    // rule widens it to end at 166.3 in section B, still clear of the first amount at 167.2.
    d.com(report::campo("VINCODIGONOME", {kXNomeConta, 0.2, kLarguraNomeBancos, 3.6}, fonteCorpo())
              .nomeado(kPpNomeConta));
    texto("BANCO", 92.1, 10.1);
    texto("AGENCIA", 102.9, 12.7);
    texto("CONTA", 116.7, 20.1);
    texto("CONTANOME", 137.6, 28.8);
    valor("SALDO_ANT", 167.2, 24.6);
    texto("TIPOANT", 192.4, 4.0, Alinhamento::Direita);
    valor("ENTRADAS", 196.8, 22.5);
    valor("SAIDAS", 219.9, 22.8);
    valor("SALDO", 243.7, 24.1);
    texto("TIPO", 268.3, 4.0, Alinhamento::Direita);
    d.antesImprimir = TdmQuadroEnsino4::ppDetailBand1BeforePrint;
    return r;
}

// Every label is set for both sections, so none depends on what was printed before.
void TdmQuadroEnsino4::ppGroupHeaderBand6BeforePrint(report::ContextoRegra& ctx) {
    const bool bancos = secao(ctx, "1");
    ctx.elemento("ppLblQuadro")->texto =
        bancos ? "A) MOVIMENTAÇÃO BANCÁRIA" : "B) MOVIMENTAÇÃO POR FONTE DE RECURSOS";
    ctx.elemento("ppOrgao")->texto = bancos ? "Órgão" : "Fonte";
    ctx.elemento("ppNome")->texto = bancos ? "Nome" : "Órgão";
}

// Sets the width on every line rather than only in section B, so a line never relies on the width
// left by an earlier one.
void TdmQuadroEnsino4::ppDetailBand1BeforePrint(report::ContextoRegra& ctx) {
    ctx.elemento(kPpNomeConta)->caixa.largura =
        secao(ctx, "1") ? kLarguraNomeBancos : kLarguraNomeFontes;
}

// Only "D" is read as direct administration; any other value, a blank one included, gets the
// indirect caption. The text is left alone in section B, where the band is hidden.
void TdmQuadroEnsino4::ppGroupHeaderBand1BeforePrint(report::ContextoRegra& ctx) {
    const bool bancos = secao(ctx, "1");
    if (bancos)
        ctx.elemento("ppAdm")->texto = ctx.texto("ADM") == "D" ? "ÓRGÃOS DA ADMINISTRAÇÃO DIRETA"
                                                               : "ÓRGÃOS DA ADMINISTRAÇÃO INDIRETA";
    ctx.banda().visivel = bancos;
}

// Takes its caption from GRUPO, not from the number in SEQ by which the rows are grouped.
void TdmQuadroEnsino4::ppGroupHeaderBand7BeforePrint(report::ContextoRegra& ctx) {
    const bool fontes = secao(ctx, "2");
    if (fontes) ctx.elemento("ppSEQ")->texto = ctx.texto("GRUPO");
    ctx.banda().visivel = fontes;
}

void TdmQuadroEnsino4::ppGroupHeaderBand3BeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = !secao(ctx, "1");
}

// In section B the block header already prints GRUPO, so this band would repeat it.
void TdmQuadroEnsino4::ppGroupHeaderBand4BeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = !secao(ctx, "2");
}

void TdmQuadroEnsino4::ppGroupHeaderBand5BeforePrint(report::ContextoRegra& ctx) {
    ctx.banda().visivel = !secao(ctx, "2");
}

// Joins calculation and layout: the quadro supplies the rows, and the layout is handed over as a
// function to be called when it is needed.
framework::DefinicaoImpressao impressaoQuadro4() {
    framework::DefinicaoImpressao d;
    d.quadro = definicaoQuadro4();
    d.layout = RelatorioQuadro4;
    return d;
}

}  // namespace ensino::quadros
