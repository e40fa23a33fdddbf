// The engine on small definitions, measured with fixed-width text: which text lands on
// which page and where, never pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "report/imagem.h"
#include "report/motor.h"

namespace ensino::report {
namespace {

// The size 8 is built into later numbers: the 1.41 mm character width, the line height in the
// wrapping test, and the `tamanho < 8` check that tells whether a text was shrunk.
const Fonte k8{"Roman 20cpi", 8, false, false};
const Fonte k8n{"Roman 20cpi", 8, true, false};

// A4 landscape with 10 mm margins: body 190 mm high minus the page bands.
Relatorio base(double alturaCabecalho = 10, double alturaRodape = 5) {
    // With the default band heights the body runs from y = 20 (10 margin + 10 header) to y = 195
    // (210 - 10 - 5), which is 175 mm. The tests below hard-code these positions, so changing a
    // default or the margin moves their expected values.
    Relatorio r;
    r.pagina = ConfigPagina::a4(Orientacao::Paisagem, 10);
    r.titulo = "VORA";
    r.autor = "Brevant";
    r.cabecalhoPagina.altura = alturaCabecalho;
    r.cabecalhoPagina.com(rotulo("CABEÇALHO", {0, 0, 100, 4}, k8n));
    r.rodapePagina.altura = alturaRodape;
    // Comes out as "Página 1 de 2", so the text depends on the final page count and not only on
    // the page it stands on.
    r.rodapePagina.com(numeroPagina({200, 0, 77, 4}, k8));
    return r;
}

// Rows come out ordered by QUADRO, so equal group values are adjacent. VALOR restarts at 1 in each
// group, which makes a group's sum n(n+1)/2: `linhas(2, 3)` gives six rows and a sum of 6 for both
// groups.
TabelaDados linhas(int quadros, int porQuadro) {
    TabelaDados t({"QUADRO", "TITULO", "VALOR"});
    for (int q = 1; q <= quadros; ++q)
        for (int i = 1; i <= porQuadro; ++i)
            t.adicionar({int64_t{q},
                         std::string("linha ") + std::to_string(q) + "." + std::to_string(i),
                         double(i)});
    return t;
}

// `item` points into the document the text was taken from, so that document has to outlive this
// struct.
struct Texto {
    std::string texto;
    double y;
    const ItemTexto* item;
};

// Keeps the order of the page's items and leaves out boxes, lines and images. `at` throws when the
// page does not exist, so a wrong page number ends the test instead of reading past the vector.
std::vector<Texto> textos(const Documento& d, std::size_t pagina) {
    std::vector<Texto> r;
    for (const auto& it : d.paginas.at(pagina).itens)
        if (auto* t = std::get_if<ItemTexto>(&it)) r.push_back({t->texto, t->caixa.y, t});
    return r;
}

// Exact match, first hit in item order, null when the text was not printed. The result points into
// `ts`: with a temporary such as `achar(textos(d, 0), ...)` it may only be used within the same
// expression.
const Texto* achar(const std::vector<Texto>& ts, const std::string& s) {
    for (const auto& t : ts)
        if (t.texto == s) return &t;
    return nullptr;
}

int contar(const Documento& d, std::size_t pagina, const std::string& s) {
    auto ts = textos(d, pagina);
    return static_cast<int>(
        std::count_if(ts.begin(), ts.end(), [&](auto& t) { return t.texto == s; }));
}

// Puts `dados` under the name "Dados", the source the elements read when they name no other,
// replacing an entry of that name in `outros`. Only addresses are stored in the map, so the tables
// must live until `montar` returns.
Documento montarFixo(const Relatorio& r, const FonteDados& dados,
                     std::map<std::string, const FonteDados*, std::less<>> outros = {}) {
    MedidorFixo m;
    outros["Dados"] = &dados;
    return montar(r, outros, m);
}

// The break falls between groups and not before the first one, hence two pages for two groups. A
// sum in the group header needs the values of rows that are printed after it.
TEST(Motor, GrupoEmNovaPaginaComSomaAntesDoDetalheEPaginaNDeM) {
    Relatorio r = base();
    Grupo g;
    g.campo = "QUADRO";
    g.novaPagina = true;
    g.cabecalho.altura = 5;
    g.cabecalho.com(rotulo("Seção", {0, 0, 20, 4}, k8n))
        .com(soma("VALOR", {100, 0, 30, 4}, k8n, "#,0.00;-#,0.00"));
    r.corpo.grupos.push_back(g);
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8))
        .com(campo("VALOR", {100, 0, 30, 4}, k8, Alinhamento::Direita, "#,0.00;-#,0.00"));
    auto dados = linhas(2, 3);
    Documento d = montarFixo(r, dados);

    // Fatal on purpose: the lines below read page 1, and `textos` would throw if it were not
    // there.
    ASSERT_EQ(d.paginas.size(), 2u);
    EXPECT_TRUE(d.paisagem());
    EXPECT_DOUBLE_EQ(d.largura, 297);
    auto p0 = textos(d, 0), p1 = textos(d, 1);
    // The group's sum (1 + 2 + 3) prints in its header, above its first line.
    const Texto* soma1 = achar(p0, "6,00");
    ASSERT_NE(soma1, nullptr);
    EXPECT_LT(soma1->y, achar(p0, "linha 1.1")->y);
    EXPECT_EQ(achar(p0, "linha 2.1"), nullptr);
    ASSERT_NE(achar(p1, "linha 2.1"), nullptr);
    EXPECT_NE(achar(p1, "6,00"), nullptr);
    EXPECT_NE(achar(p0, "Página 1 de 2"), nullptr);
    EXPECT_NE(achar(p1, "Página 2 de 2"), nullptr);
    EXPECT_NE(achar(p1, "CABEÇALHO"), nullptr);
    // Body starts under the page header (10 mm margin + 10 mm header).
    EXPECT_DOUBLE_EQ(achar(p0, "Seção")->y, 20);
    // Page footer at the bottom: 210 - 10 margin - 5 footer.
    EXPECT_DOUBLE_EQ(achar(p0, "Página 1 de 2")->y, 195);

    // Every figure keeps what it shows: a group sum its rows, a field its row; a caption none.
    using T = Vinculo::Tipo;
    // The last two numbers are a half-open range of 0-based rows over the whole table, not within
    // the group. Group 1 covers rows 0 to 2, so {0, 3}; group 2 is {3, 6}; "linha 2.2" is row 4,
    // so {4, 5}.
    EXPECT_EQ(soma1->item->vinculo, (Vinculo{T::Soma, "Dados", "VALOR", 0, 3}));
    EXPECT_EQ(achar(p1, "6,00")->item->vinculo, (Vinculo{T::Soma, "Dados", "VALOR", 3, 6}));
    EXPECT_EQ(achar(p1, "linha 2.2")->item->vinculo, (Vinculo{T::Campo, "Dados", "TITULO", 4, 5}));
    EXPECT_FALSE(achar(p0, "Seção")->item->vinculo);
    // The figure under a point: anywhere in its box, nothing between the boxes.
    const ItemTexto* linha12 = achar(p0, "linha 1.2")->item;
    // "linha 1.2" is about 13 mm wide in a 90 mm box, so a point 80 mm in lies far past the
    // characters: the lookup goes by the box and not by the printed text.
    EXPECT_EQ(d.textoComVinculoEm(0, linha12->caixa.x + 80, linha12->caixa.y + 2), linha12);
    // With the 10 mm margin the VALOR box spans x = 110 to 140, so 125 is its middle. The 105 used
    // below falls in the gap between the end of the TITULO box (100) and the start of this one.
    const ItemTexto* valor12 =
        d.textoComVinculoEm(0, 125, linha12->caixa.y + linha12->caixa.altura / 2);
    ASSERT_NE(valor12, nullptr);
    EXPECT_EQ(valor12->texto, "2,00");
    EXPECT_EQ(d.textoComVinculoEm(0, 105, linha12->caixa.y + 2), nullptr);
    EXPECT_EQ(d.textoComVinculoEm(0, 20, 5), nullptr);    // the margin
    EXPECT_EQ(d.textoComVinculoEm(7, 110, 30), nullptr);  // no such page
}

// A page holds the 6 mm header and 42 lines of 4 mm (174 of 175 mm), so 100 lines split as 42, 42
// and 16. The repeated header shows the sum of the whole group, 5.050,00, on each page, not a
// subtotal of that page.
TEST(Motor, CabecalhoRepetidoQuandoOGrupoContinuaEDetalheNaoPassaDoCorpo) {
    Relatorio r = base();
    Grupo g;
    g.campo = "QUADRO";
    g.repeteCabecalho = true;
    g.cabecalho.altura = 6;
    g.cabecalho.com(rotulo("Discriminação", {0, 0, 50, 4}, k8n))
        .com(soma("VALOR", {100, 0, 30, 4}, k8n, "#,0.00"));
    r.corpo.grupos.push_back(g);
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8));
    auto dados = linhas(1, 100);  // 400 mm of lines: three pages
    Documento d = montarFixo(r, dados);
    ASSERT_EQ(d.paginas.size(), 3u);
    const double fimCorpo = 210 - 10 - 5;
    for (std::size_t p = 0; p < 3; ++p) {
        auto ts = textos(d, p);
        ASSERT_NE(achar(ts, "Discriminação"), nullptr) << "página " << p;
        EXPECT_DOUBLE_EQ(achar(ts, "Discriminação")->y, 20) << "página " << p;
        EXPECT_NE(achar(ts, "5.050,00"), nullptr) << "página " << p;  // sum of 1..100
        for (const auto& t : ts) {
            // `rfind("linha", 0) == 0` means "starts with". The 4 added to `y` is the height of
            // the band and of its text box, and the 1e-9 absorbs rounding in the accumulated
            // positions.
            if (t.texto.rfind("linha", 0) == 0) {
                EXPECT_LE(t.y + 4, fimCorpo + 1e-9) << t.texto;
            }
        }
    }
    // No line lost or doubled.
    int total = 0;
    // Adds a bool per text, so the total is the number of detail lines over the three pages.
    for (std::size_t p = 0; p < 3; ++p)
        for (const auto& t : textos(d, p)) total += t.texto.rfind("linha", 0) == 0;
    EXPECT_EQ(total, 100);
}

TEST(Motor, GrupoMantidoJuntoNaoSeParte) {
    Relatorio r = base();
    Grupo g;
    g.campo = "QUADRO";
    // This flag is what moves group 2: the 70 mm left would take its header and six lines (5 +
    // 60), and without it "linha 2.1" would print on the first page.
    g.manterJunto = true;
    g.cabecalho.altura = 5;
    g.cabecalho.com(campo("QUADRO", {0, 0, 20, 4}, k8n));
    r.corpo.grupos.push_back(g);
    r.corpo.detalhe.altura = 10;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8));
    // Body 175 mm; group 1: 5 + 10 x 10 = 105; group 2 (105) does not fit in the 70 left.
    auto dados = linhas(2, 10);
    Documento d = montarFixo(r, dados);
    ASSERT_EQ(d.paginas.size(), 2u);
    EXPECT_EQ(achar(textos(d, 0), "linha 2.1"), nullptr);
    // Exact match on the group header's field: the integer key prints as a bare "2", without
    // decimals.
    EXPECT_NE(achar(textos(d, 1), "2"), nullptr);
    EXPECT_NE(achar(textos(d, 1), "linha 2.10"), nullptr);
}

// The rules run before a band is printed and change the engine's working elements. Those changes
// last from one printing of the band to the next, which the alternating shading depends on.
TEST(Motor, RegrasDeBandaNegritoSombreamentoAlternadoTextoEVisibilidade) {
    Relatorio r = base();
    Grupo g;
    g.campo = "QUADRO";
    g.cabecalho.altura = 5;
    g.cabecalho.com(rotulo("", {0, 0, 80, 4}, k8n).nomeado("ppLblTitulo"));
    g.cabecalho.antesImprimir = [](ContextoRegra& c) {
        c.elemento("ppLblTitulo")->texto = c.texto("QUADRO") == "1" ? "PRIMEIRA" : "SEGUNDA";
    };
    g.rodape.altura = 5;
    g.rodape.com(rotulo("SUBTOTAL", {0, 0, 80, 4}, k8n));
    // The footer must still see the group it closes, although the next row already belongs to
    // another. If it read the next row, group 1's footer would see "2" and hide as well, and the
    // count of one SUBTOTAL below would fail.
    g.rodape.antesImprimir = [](ContextoRegra& c) { c.banda().visivel = c.texto("QUADRO") != "2"; };
    r.corpo.grupos.push_back(g);
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(caixaSombreada({0, 0, 270, 4}, {233, 233, 233}).nomeado("ppShape2"))
        .com(campo("TITULO", {0, 0, 90, 4}, k8).nomeado("ppDBText1"));
    r.corpo.detalhe.antesImprimir = [](ContextoRegra& c) {
        Elemento* s = c.elemento("ppShape2");
        s->visivel = !s->visivel;
        // Assigned for each line, true or false. Setting it only to true would leave the following
        // lines bold, because the change persists.
        c.elemento("ppDBText1")->fonte.negrito = c.texto("TITULO").back() == '1';
    };
    auto dados = linhas(2, 3);
    Documento d = montarFixo(r, dados);
    ASSERT_EQ(d.paginas.size(), 1u);
    auto ts = textos(d, 0);
    EXPECT_NE(achar(ts, "PRIMEIRA"), nullptr);
    EXPECT_NE(achar(ts, "SEGUNDA"), nullptr);
    EXPECT_EQ(contar(d, 0, "SUBTOTAL"), 1);  // hidden for group 2
    EXPECT_TRUE(achar(ts, "linha 1.1")->item->fonte.negrito);
    EXPECT_FALSE(achar(ts, "linha 1.2")->item->fonte.negrito);
    EXPECT_TRUE(achar(ts, "linha 2.1")->item->fonte.negrito);
    // Shading flips before every line, carrying over the group change: the design shows the
    // box, so lines 1, 3, 5 (0-based 1.2, 2.1, 2.3) are shaded.
    std::vector<double> sombreadas;
    // The shading is the only box in this definition, so the positions collected are those of the
    // shaded lines, in printing order.
    for (const auto& it : d.paginas[0].itens)
        if (auto* c = std::get_if<ItemCaixa>(&it)) sombreadas.push_back(c->caixa.y);
    ASSERT_EQ(sombreadas.size(), 3u);
    EXPECT_DOUBLE_EQ(sombreadas[0], achar(ts, "linha 1.2")->y);
    EXPECT_DOUBLE_EQ(sombreadas[1], achar(ts, "linha 2.1")->y);
    EXPECT_DOUBLE_EQ(sombreadas[2], achar(ts, "linha 2.3")->y);
}

TEST(Motor, RelatorioVazioImprimeUmaPaginaComAMensagem) {
    Relatorio r = base();
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8));
    r.corpo.resumo.altura = 10;
    r.corpo.resumo.com(rotulo("TOTAL:", {0, 0, 20, 4}, k8n));
    // No rows, but the columns are still declared: a field naming an unknown column makes `montar`
    // throw.
    TabelaDados vazia({"QUADRO", "TITULO", "VALOR"});
    Documento d = montarFixo(r, vazia);
    ASSERT_EQ(d.paginas.size(), 1u);
    auto ts = textos(d, 0);
    EXPECT_NE(achar(ts, r.mensagemSemDados), nullptr);
    EXPECT_NE(achar(ts, "CABEÇALHO"), nullptr);
    EXPECT_NE(achar(ts, "Página 1 de 1"), nullptr);
    // The summary is dropped along with the detail, so an empty report shows its message and the
    // page bands but no total.
    EXPECT_EQ(achar(ts, "TOTAL:"), nullptr);
}

TEST(Motor, ResumoQueNaoCabeVaiParaOutraPaginaComCabecalho) {
    Relatorio r = base();
    r.corpo.detalhe.altura = 10;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8));
    r.corpo.resumo.altura = 30;
    r.corpo.resumo.com(rotulo("TOTAL:", {0, 0, 20, 4}, k8n))
        .com(soma("VALOR", {100, 0, 30, 4}, k8n, "#,0.00"));
    auto dados = linhas(1, 16);  // 160 of 175 mm used: 15 left for a 30 mm summary
    Documento d = montarFixo(r, dados);
    ASSERT_EQ(d.paginas.size(), 2u);
    auto p1 = textos(d, 1);
    EXPECT_NE(achar(p1, "CABEÇALHO"), nullptr);
    // The summary moves whole, landing at the top of the body instead of being split over the 15
    // mm left.
    EXPECT_DOUBLE_EQ(achar(p1, "TOTAL:")->y, 20);
    // 1 + 2 + ... + 16 = 136: the sum includes the rows printed on the first page.
    EXPECT_NE(achar(p1, "136,00"), nullptr);  // report-wide sum
}

TEST(Motor, ResumoQueNaoCabeLevaAsUltimasLinhas) {
    Relatorio r = base();
    r.corpo.detalhe.altura = 10;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8));
    r.corpo.resumo.altura = 30;
    r.corpo.resumo.levaAnteriores = 2;
    r.corpo.resumo.com(rotulo("TOTAL:", {0, 0, 20, 4}, k8n));
    auto dados = linhas(1, 16);
    Documento d = montarFixo(r, dados);
    ASSERT_EQ(d.paginas.size(), 2u);
    auto p0 = textos(d, 0), p1 = textos(d, 1);
    EXPECT_NE(achar(p0, "linha 1.14"), nullptr);
    EXPECT_EQ(achar(p0, "linha 1.15"), nullptr);
    EXPECT_DOUBLE_EQ(achar(p1, "linha 1.15")->y, 20);
    EXPECT_DOUBLE_EQ(achar(p1, "linha 1.16")->y, 30);
    EXPECT_DOUBLE_EQ(achar(p1, "TOTAL:")->y, 40);
}

// A one-line text never prints past its box: per element, "…" or a smaller size; a figure is
// never cut. Fixed measure: a character is 0.5 × 8 pt ≈ 1.41 mm, a 10 mm box holds 7.
TEST(Motor, TextoMaisLargoQueACaixaTerminaEmReticenciasOuEncolhe) {
    struct Caso {
        const char* nome;
        Elemento elemento;
        std::string esperado;  // the text printed
        bool menor;            // in a smaller size
    };
    // Takes the element by value, so the caller's definition is not altered.
    auto com = [](Elemento e, Excesso x) {
        e.excesso = x;
        return e;
    };
    TabelaDados dados({"TITULO", "VALOR"});
    dados.adicionar({std::string("ABCDEFGHIJKL"), 1234567.89});
    // At 8 pt seven characters take 9.88 mm, and "…" counts as one of them, hence "ABCDEF…". Text
    // asked to shrink stops at a floor: nine characters fit at about 6.3 pt, but the twelve of
    // TITULO do not fit at the floor and are cut to "ABCDEFGH…". Numbers go below that floor: the
    // twelve characters of "1.234.567,89" need about 4.7 pt.
    const Caso casos[] = {
        {"texto que cabe fica como está", rotulo("ABCDEFG", {0, 0, 10, 4}, k8), "ABCDEFG", false},
        {"texto longo termina em reticências", campo("TITULO", {0, 0, 10, 4}, k8), "ABCDEF…",
         false},
        {"número encolhe inteiro",
         campo("VALOR", {0, 0, 10, 4}, k8, Alinhamento::Direita, "#,0.00"), "1.234.567,89", true},
        {"soma encolhe inteira", soma("VALOR", {0, 0, 10, 4}, k8, "#,0.00"), "1.234.567,89", true},
        {"texto que encolhe até o piso",
         com(rotulo("ABCDEFGHI", {0, 0, 10, 4}, k8), Excesso::Reduzir), "ABCDEFGHI", true},
        {"texto que nem no piso cabe termina em reticências",
         com(campo("TITULO", {0, 0, 10, 4}, k8), Excesso::Reduzir), "ABCDEFGH…", true},
        {"reticências pedidas cortam até um número",
         com(campo("VALOR", {0, 0, 10, 4}, k8, Alinhamento::Direita, "#,0.00"),
             Excesso::Reticencias),
         "1.234.…", false},
    };
    MedidorFixo m;
    for (const auto& c : casos) {
        Relatorio r = base();
        r.corpo.detalhe.altura = 5;
        r.corpo.detalhe.com(c.elemento);
        Documento d = montarFixo(r, dados);
        const auto ts = textos(d, 0);
        const Texto* t = achar(ts, c.esperado);
        ASSERT_NE(t, nullptr) << c.nome;
        EXPECT_LE(m.largura(t->texto, t->item->fonte), 10 + 1e-9) << c.nome;
        EXPECT_EQ(t->item->fonte.tamanho < 8, c.menor) << c.nome;
    }
}

// Summary: TOTAL line, two sub-reports side by side (4 and 2 rows), signatures below.
Relatorio comSubRelatorios() {
    Relatorio r = base();
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8));
    SubRelatorio esq;
    // The sub-reports read sources named "A" and "B", so a test using this definition has to pass
    // both in `outros`.
    esq.corpo.dados = "A";
    esq.corpo.titulo.altura = 6;
    esq.corpo.titulo.com(rotulo("Tabela A", {0, 0, 60, 5}, k8n));
    esq.corpo.detalhe.altura = 5;
    esq.corpo.detalhe.com(campo("TITULO", {0, 0, 60, 4}, k8));
    // Copied after `esq` is complete, so the two differ only in source and title. Later changes to
    // `esq` would not reach this one.
    SubRelatorio dir = esq;
    dir.corpo.dados = "B";
    dir.corpo.titulo.elementos[0].texto = "Tabela B";
    r.corpo.resumo.altura = 30;
    r.corpo.resumo.com(rotulo("TOTAL:", {0, 0, 20, 4}, k8n))
        .com(subRelatorio(0, 6, 130, esq))
        .com(subRelatorio(140, 6, 130, dir))
        .com(rotulo("Assinatura", {40, 16, 60, 4}, k8).nomeado("RegionESQ"));
    return r;
}

TEST(Motor, SubRelatoriosLadoALadoEmpurramOQueVemDepois) {
    Relatorio r = comSubRelatorios();
    auto dados = linhas(1, 2);
    auto a = linhas(1, 4), b = linhas(1, 2);
    Documento d = montarFixo(r, dados, {{"A", &a}, {"B", &b}});
    ASSERT_EQ(d.paginas.size(), 1u);
    auto ts = textos(d, 0);
    // Body top plus the two 4 mm detail lines: 28. The signature is therefore expected at 28 + 6 +
    // 26 + 10 = 70.
    const double topoResumo = 20 + 2 * 4;
    EXPECT_DOUBLE_EQ(achar(ts, "TOTAL:")->y, topoResumo);
    EXPECT_DOUBLE_EQ(achar(ts, "Tabela A")->y, topoResumo + 6);
    EXPECT_DOUBLE_EQ(achar(ts, "Tabela B")->y, topoResumo + 6);
    EXPECT_GT(achar(ts, "Tabela B")->item->caixa.x, 140);  // margin + sub-report x
    // Table A: 6 + 4 x 5 = 26 mm tall; the signature was designed 10 mm under the
    // sub-reports' top (16 - 6), and keeps that distance under the taller one.
    EXPECT_DOUBLE_EQ(achar(ts, "Assinatura")->y, topoResumo + 6 + 26 + 10);
}

TEST(Motor, SubRelatorioQuePassaDaPaginaContinuaNaSeguinte) {
    Relatorio r = comSubRelatorios();
    auto dados = linhas(1, 30);  // 120 of 175 mm
    auto a = linhas(1, 20), b = linhas(1, 2);
    Documento d = montarFixo(r, dados, {{"A", &a}, {"B", &b}});
    ASSERT_EQ(d.paginas.size(), 2u);
    auto p0 = textos(d, 0), p1 = textos(d, 1);
    EXPECT_NE(achar(p0, "Tabela B"), nullptr);
    EXPECT_NE(achar(p0, "Tabela A"), nullptr);
    int a0 = 0, a1 = 0;
    // Detail lines and the lines of table A both start with "linha 1." on the left half. Table B
    // begins past x = 140, so the limit of 100 leaves it out. The 30 detail lines are subtracted
    // below.
    for (auto& t : p0) a0 += t.texto.rfind("linha 1.", 0) == 0 && t.item->caixa.x < 100;
    for (auto& t : p1) a1 += t.texto.rfind("linha 1.", 0) == 0 && t.item->caixa.x < 100;
    // 175 - 120 - 6 (TOTAL) - 6 (title) = 43 mm: 8 lines of table A fit, 12 go over.
    EXPECT_EQ(a0 - 30, 8);
    EXPECT_EQ(a1, 12);
    // The continuation starts at the body top without repeating the title: 12 lines of 5 mm end at
    // 80, and the signature keeps its designed 10 mm below them, at 90.
    EXPECT_DOUBLE_EQ(achar(p1, "Assinatura")->y, 20 + 12 * 5 + 10);
}

TEST(Motor, TextoQueQuebraFazABandaCrescerEEmpurraOQueEstaAbaixo) {
    Relatorio r = base();
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8));
    r.corpo.resumo.altura = 20;
    Elemento nome =
        rotulo("PREFEITO MUNICIPAL DE UMA CIDADE DE NOME BEM COMPRIDO", {40, 0, 30, 4}, k8);
    // Lines break at spaces. "PREFEITO MUNICIPAL DE" has exactly 21 characters, while "UMA CIDADE
    // DE NOME BEM" would have 22, so "BEM" goes to the third line.
    nome.quebraLinhas = true;
    r.corpo.resumo.com(nome).com(rotulo("CPF", {40, 5, 30, 4}, k8));
    auto dados = linhas(1, 1);
    Documento d = montarFixo(r, dados);
    auto ts = textos(d, 0);
    // 30 mm at 1.41 mm a character: 21 characters a line.
    const double lh = 8 * kMmPorPonto * 1.2;
    EXPECT_NE(achar(ts, "PREFEITO MUNICIPAL DE"), nullptr);
    EXPECT_NE(achar(ts, "UMA CIDADE DE NOME"), nullptr);
    EXPECT_NE(achar(ts, "BEM COMPRIDO"), nullptr);
    const double topo = 20 + 4;
    // Three lines of 3.39 mm take 10.16 mm in a box designed 4 mm high, so what lies below moves
    // down by 6.16 mm: from 29 to 35.16.
    EXPECT_NEAR(achar(ts, "CPF")->y, topo + 5 + (3 * lh - 4), 1e-9);
}

TEST(Motor, SomaSuprimeValorRepetidoECampoDeOutraFonte) {
    Relatorio r = base();
    r.cabecalhoPagina.com(campo("CLNT1", {0, 5, 100, 4}, k8).nomeado("cliente"));
    // Makes this one field read the "Cliente" table instead of the report's own data, which has no
    // CLNT1 column.
    r.cabecalhoPagina.elementos.back().dados = "Cliente";
    Grupo g;
    g.campo = "QUADRO";
    g.cabecalho.altura = 5;
    Elemento s = soma("VALOR", {100, 0, 30, 4}, k8n, "#,0.00");
    // The comparison is on the value and not on the group: groups 1 and 2 both add up to 10, so
    // the second prints blank, and 7,50 prints because it differs.
    s.suprimeRepetido = true;
    g.cabecalho.com(s);
    r.corpo.grupos.push_back(g);
    r.corpo.detalhe.altura = 4;
    TabelaDados t({"QUADRO", "VALOR"});
    t.adicionar({int64_t{1}, 10.0});
    t.adicionar({int64_t{2}, 10.0});
    t.adicionar({int64_t{3}, 7.5});
    TabelaDados cliente({"CLNT1"});
    cliente.adicionar({std::string("PREFEITURA MUNICIPAL DE EXEMPLO")});
    Documento d = montarFixo(r, t, {{"Cliente", &cliente}});
    EXPECT_EQ(contar(d, 0, "10,00"), 1);
    EXPECT_EQ(contar(d, 0, "7,50"), 1);
    EXPECT_EQ(contar(d, 0, "PREFEITURA MUNICIPAL DE EXEMPLO"), 1);
}

TEST(Motor, DefinicaoComCampoOuDadosInexistentesEhRecusada) {
    Relatorio r = base();
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("NAO_EXISTE", {0, 0, 90, 4}, k8));
    auto dados = linhas(1, 1);
    EXPECT_THROW(montarFixo(r, dados), std::invalid_argument);
    Relatorio s = base();
    MedidorFixo m;
    // Even a definition without fields is refused when its main source is not in the map.
    EXPECT_THROW(montar(s, Conjuntos{}, m), std::invalid_argument);
}

TEST(Motor, DefinicaoNaoMudaComAsRegras) {
    Relatorio r = base();
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("TITULO", {0, 0, 90, 4}, k8).nomeado("t"));
    r.corpo.detalhe.antesImprimir = [](ContextoRegra& c) { c.elemento("t")->fonte.negrito = true; };
    auto dados = linhas(1, 1);
    // The result is not needed; the call is there to run the rule. The rule sets bold on the
    // engine's own copy, so the same definition can be laid out again from its original state.
    montarFixo(r, dados);
    EXPECT_FALSE(r.elemento("t")->fonte.negrito);
}

TEST(Imagem, AjusteProporcionalCentraNaCaixa) {
    Retangulo caixa{10, 20, 18, 17.5};
    // The smaller of the two scales wins: 18/200 = 0.09 against 17.5/100 = 0.175, giving 18 x 9,
    // centred vertically at y = 24.25. For the 50 x 100 image the height decides, giving 8.75 x
    // 17.5 at x = 14.625.
    Retangulo larga = ajustarProporcional(caixa, 200, 100);
    EXPECT_DOUBLE_EQ(larga.largura, 18);
    EXPECT_DOUBLE_EQ(larga.altura, 9);
    EXPECT_DOUBLE_EQ(larga.y, 20 + (17.5 - 9) / 2);
    Retangulo alta = ajustarProporcional(caixa, 50, 100);
    EXPECT_DOUBLE_EQ(alta.altura, 17.5);
    EXPECT_DOUBLE_EQ(alta.largura, 8.75);
    EXPECT_DOUBLE_EQ(alta.x, 10 + (18 - 8.75) / 2);
}

TEST(Imagem, ImagemIlegivelEhOmitidaComAviso) {
    Relatorio r = base();
    // Three bytes that form no image: the layout must still finish, leaving the image out and
    // naming its element in a notice.
    auto lixo =
        std::make_shared<const std::vector<unsigned char>>(std::vector<unsigned char>{1, 2, 3});
    r.cabecalhoPagina.com(imagem({0, 0, 18, 9}, lixo).nomeado("LOGO"));
    r.corpo.detalhe.altura = 4;
    auto dados = linhas(1, 1);
    Documento d = montarFixo(r, dados);
    ASSERT_EQ(d.avisos.size(), 1u);
    EXPECT_NE(d.avisos[0].find("LOGO"), std::string::npos);
    for (const auto& it : d.paginas[0].itens) EXPECT_FALSE(std::holds_alternative<ItemImagem>(it));
}

}  // namespace
}  // namespace ensino::report
