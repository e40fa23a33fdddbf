/*
 * Builds the page frame that the Quadros' reports share: client header, title, footer and three
 * signature regions. `layoutComum` leaves the logo, period, unit and signatures blank but named,
 * and later steps find those elements by name to fill, move or show them. The client texts travel
 * separately: `lerDadosCliente` gathers them, `tabelaCliente` turns them into a one-row data
 * source, and the header fields read that source when the report prints.
 */
#include "framework/impressao/layout_comum.h"

namespace ensino::framework {

using report::Alinhamento;
using report::Elemento;
using report::Fonte;
using report::Retangulo;

Fonte fonteCorpo(double tamanho, bool negrito, bool italico) {
    return {"Roman 20cpi", tamanho, negrito, italico};
}
Fonte fonteTitulo(double tamanho, bool negrito, bool italico) {
    // The body's family: a title set in another face looks pasted from another report.
    return {"Roman 20cpi", tamanho, negrito, italico};
}
Fonte fonteDraft(double tamanho, bool negrito) {
    return {"Draft 10cpi", tamanho, negrito, false};
}

DadosCliente lerDadosCliente(db::Conexao& conexao, const shell::TCadCli& cadcli) {
    DadosCliente c;
    c.CLNT1 = cadcli.CLNT1;
    c.ENDERE = cadcli.ENDERECO;
    c.CGC = cadcli.CNPJ;
    c.MEXER = cadcli.Exercicio;
    c.EMPRESA = cadcli.EMPRESA;
    // The client texts are already set here, so a database without the logo table or column still
    // gives a complete header. Any other database error goes on to the caller.
    try {
        auto t = conexao.iniciar();
        db::Comando cmd(t, "SELECT LOGO FROM LOGO");
        cmd.executar();
        // Rows whose logo is null or empty are passed over and the first one with bytes wins. When
        // none has any, `logo` keeps its initial value.
        while (cmd.proxima()) {
            auto bytes = cmd.bytes(0);
            if (bytes && !bytes->empty()) {
                c.logo = std::make_shared<const std::vector<unsigned char>>(std::move(*bytes));
                break;
            }
        }
        t.commit();
    } catch (const db::ErroBanco& e) {
        // Older databases have no logo table: the header prints without a logo.
        if (!e.tabelaDesconhecida() && !e.colunaDesconhecida()) throw;
    }
    return c;
}

// Values are matched to columns by position, so both lists must keep one order. The names are
// those `layoutComum` gives to `campoCliente`; renaming one here means renaming it there.
report::TabelaDados tabelaCliente(const DadosCliente& cliente) {
    report::TabelaDados t({"CLNT1", "ENDERE", "CGC", "MEXER"});
    t.adicionar({cliente.CLNT1, cliente.ENDERE, cliente.CGC, cliente.MEXER});
    return t;
}

namespace {

// `nome` serves both as the column read from the client source and as the element's own name, by
// which later code can find it.
Elemento campoCliente(const char* nome, Retangulo caixa, Fonte fonte) {
    Elemento e = report::campo(nome, caixa, std::move(fonte));
    e.dados = kFonteCliente;
    return e.nomeado(nome);
}

}  // namespace

report::Relatorio layoutComum(const CabecalhoQuadro& c) {
    report::Relatorio r;
    r.pagina = report::ConfigPagina::a4(c.orientacao, 6.35);
    r.titulo = "VORA";
    r.autor = "Brevant";

    // Titles are centred between the two ends of the rule, while right-aligned texts are placed
    // back from `direita`: with `direita` at 200, the 70-wide annex label starts at 130.
    const double largura = c.reguaFim - c.reguaInicio;
    auto& cab = r.cabecalhoPagina;
    cab.nome = "ppHeaderBand1";
    cab.com(report::imagem({18.5, 0, 18, 17.5}, nullptr).nomeado(kLogo))
        .com(campoCliente("CLNT1", {38, 0.5, 150, 5.5}, fonteDraft(12, true)))
        .com(campoCliente("ENDERE", {38, 7, 150, 3.6}, fonteCorpo()))
        .com(campoCliente("CGC", {38, 11, 35, 3.6}, fonteCorpo()))
        .com(report::rotulo("Ensino Exercício:", {74, 11, 24, 3.6}, fonteCorpo()))
        .com(campoCliente("MEXER", {98, 11, 12, 3.6}, fonteCorpo()))
        .com(report::rotulo(c.anexo, {c.direita - 70, 0.5, 70, 3.6}, fonteCorpo(),
                            Alinhamento::Direita)
                 .nomeado(kPpAnexo))
        .com(report::rotulo("", {c.direita - 110, 5, 110, 4.2}, fonteCorpo(9), Alinhamento::Direita)
                 .nomeado(kPpPeriodo))
        .com(report::linhaHorizontal(c.reguaInicio, c.reguaFim, 18.5, 0.3))
        .com(report::rotulo(c.titulo, {c.reguaInicio, 19.3, largura, 5}, fonteTitulo(),
                            Alinhamento::Centro)
                 .nomeado(kTituloRelatorio))
        .com(report::rotulo("", {c.direita - 30, 20, 30, 3.6}, fonteCorpo(), Alinhamento::Direita)
                 .nomeado(kPpUnidade))
        .com(report::linhaHorizontal(c.reguaInicio, c.reguaFim, 24.8, 0.3));
    cab.altura = 26;
    // The subtitle and its own rule go below the title's rule, and the band grows from 26 to 31.6.
    // In both cases the band ends 1.2 below its last rule.
    if (!c.subtitulo.empty()) {
        cab.com(report::rotulo(c.subtitulo, {c.reguaInicio, 25.4, largura, 4.5},
                               fonteTitulo(10, true, true), Alinhamento::Centro)
                    .nomeado("ppSubtitulo"))
            .com(report::linhaHorizontal(c.reguaInicio, c.reguaFim, 30.4, 0.3));
        cab.altura = 31.6;
    }

    auto& rod = r.rodapePagina;
    rod.nome = "ppFooterBand1";
    rod.altura = 5.5;
    rod.com(report::linhaHorizontal(c.reguaInicio, c.direita, 0.6, 0.2))
        .com(report::rotulo(c.linhaLayout,
                            {c.reguaInicio, 1.2, c.direita - c.reguaInicio - 32, 3.6}, fonteCorpo())
                 .nomeado(kPpLabelVersao))
        .com(report::numeroPagina({c.direita - 30, 1.2, 30, 3.6}, fonteCorpo(),
                                  Alinhamento::Direita));

    auto& res = r.corpo.resumo;
    res.nome = "ppSummaryBand1";
    res.altura = 41.8;
    res.encolheSemConteudo = true;
    res.levaAnteriores = 2;  // the signatures and a total never open a page alone
    // Left edges of three regions 64 wide, so the first spans 42.1 to 106.1. They do not follow
    // the header's measures; `distribuirAssinaturas` refits them to another width.
    const double xs[3] = {42.1, 109.0, 176.5};
    for (int i = 0; i < 3; ++i) {
        const std::string n = kRegioes[i];
        const double x = xs[i];
        Elemento linha = report::linhaHorizontal(x, x + 64, 24, 0.2).nomeado(n);
        Elemento nome =
            report::rotulo("", {x, 24.6, 64, 3.6}, fonteDraft(8, true), Alinhamento::Centro)
                .nomeado(n + ".NOME");
        Elemento cargo = report::rotulo("", {x, 28.4, 64, 3.6}, fonteCorpo(), Alinhamento::Centro)
                             .nomeado(n + ".CARGO");
        Elemento cpf = report::rotulo("", {x, 32.2, 64, 3.6}, fonteCorpo(), Alinhamento::Centro)
                           .nomeado(n + ".CPF");
        nome.quebraLinhas = cargo.quebraLinhas = true;
        // Every region starts hidden, and `mostrarRegiaoAssinatura` reveals the ones in use.
        for (Elemento* e : {&linha, &nome, &cargo, &cpf}) {
            e->visivel = false;
            res.com(*e);
        }
    }
    return r;
}

// Splits the span into three equal columns with two gaps of 3. From 10 to 196, each is (186 - 6) /
// 3 = 60 wide, starting at 10, 73 and 136. Heights and vertical positions stay as they were.
void distribuirAssinaturas(report::Banda& resumo, double inicio, double fim) {
    constexpr double kEntre = 3.0;
    const double largura = (fim - inicio - 2 * kEntre) / 3;
    for (auto& e : resumo.elementos)
        for (int i = 0; i < 3; ++i) {
            const std::string regiao = kRegioes[i];
            // Matches the region's line by its exact name and its texts by the name plus a dot;
            // the dot keeps a region whose name merely begins alike from matching. Other elements
            // of the band are left in place.
            if (e.nome == regiao || e.nome.rfind(regiao + ".", 0) == 0) {
                e.caixa.x = inicio + i * (largura + kEntre);
                e.caixa.largura = largura;
            }
        }
}

std::string sufixoVersao(const std::string& MEXER) {
    return " - Planilha Ensino - Versão " + MEXER;
}

// Depends on element order: the first line in the band becomes the upper rule and later ones go to
// `abaixo`. With 18.5 and 24.8, the title lands at 18.8, the unit at 19.4 and the band is 26 high.
void posicionarTitulo(report::Banda& cabecalho, double acima, double abaixo) {
    int regua = 0;
    for (auto& e : cabecalho.elementos) {
        if (e.tipo == report::TipoElemento::Linha) e.caixa.y = regua++ == 0 ? acima : abaixo;
        if (e.nome == kTituloRelatorio) e.caixa.y = acima + 0.3;
        if (e.nome == kPpUnidade) e.caixa.y = acima + 0.9;
    }
    cabecalho.altura = abaixo + 1.2;
}

std::string textoPeriodo(const std::string& dataIniText, const std::string& dataFimText) {
    return "Período: " + dataIniText + "  até  " + dataFimText;
}

// Gives only the label, with 0 meaning units and any other index thousands; no figure is scaled
// here.
std::string textoUnidade(int grUnidIndex) {
    return grUnidIndex != 0 ? "R$ 1000" : "R$ 1";
}

// `regiao` counts from 0 and picks the name in `kRegioes`. The report must still hold the four
// elements `layoutComum` created for that region, otherwise this throws.
void mostrarRegiaoAssinatura(report::Relatorio& r, int regiao, const std::string& nome,
                             const std::string& cargo, const std::string& cpf) {
    const std::string n = kRegioes[regiao];
    // A null `texto` only makes the element visible, which is what the signature line needs.
    auto definir = [&](const std::string& elemento, const std::string* texto) {
        report::Elemento* e = r.elemento(elemento);
        if (!e) throw std::out_of_range("relatório sem a região de assinatura " + n);
        e->visivel = true;
        if (texto) e->texto = *texto;
    };
    // Without a number the "CPF: " prefix is dropped too, so the line prints blank rather than as
    // a bare label.
    const std::string textoCpf = cpf.empty() ? std::string() : "CPF: " + cpf;
    definir(n, nullptr);
    definir(n + ".NOME", &nome);
    definir(n + ".CARGO", &cargo);
    definir(n + ".CPF", &textoCpf);
}

// Looking at each region's line is enough, because `mostrarRegiaoAssinatura` shows the line
// together with its texts. A region absent from the report counts as hidden.
bool algumaRegiaoVisivel(report::Relatorio& r) {
    for (const char* n : kRegioes)
        if (auto* e = r.elemento(n); e && e->visivel) return true;
    return false;
}

}  // namespace ensino::framework
