/*
 * Runs the paginator over a table of small block flows and compares the placements and page count
 * it returns with hand-computed ones. Small builders make the blocks and nest inside one another,
 * so that a case reads as a single expression; cases() collects the rows and one test loops over
 * them. A separate test checks heights measured without any page. Heights are whole numbers, so
 * the expected positions are exact sums.
 */
#include <gtest/gtest.h>

#include "report/paginacao.h"

namespace ensino::report::paginacao {
namespace {

Bloco b(int id, double h) {
    Bloco r;
    r.id = id;
    r.altura = h;
    return r;
}
// Takes its block by value, like the other modifiers, so the flag is set on a copy and calls can
// be nested around b().
Bloco quebra(Bloco x) {
    x.quebraAntes = true;
    return x;
}
Bloco comProximo(Bloco x) {
    x.mantemComProximo = true;
    return x;
}
Bloco leva(Bloco x, int n) {
    x.levaAnteriores = n;
    return x;
}
// Blank space takes up height between blocks but is dropped where it would open a page, so its id
// can be absent from the expected placements.
Bloco espaco(int id, double h) {
    Bloco r = b(id, h);
    r.descartavelNoTopo = true;
    return r;
}
// The composite gets neither id nor height here: expected lists name just the blocks inside its
// columns, and its height follows from the tallest column.
Bloco lado(std::vector<Fluxo> colunas) {
    Bloco r;
    r.colunas = std::move(colunas);
    return r;
}
Fluxo fluxo(std::vector<Bloco> blocos) {
    Fluxo f;
    f.blocos = std::move(blocos);
    return f;
}
// Pages count from 0 and y is measured from the top of the page, a repeated header included.
Colocacao em(int id, int pagina, double y, bool repetido = false) {
    return {id, pagina, y, repetido};
}

// Rows are filled by position, so the field order matters. The order of `esperado` counts too: a
// column is listed to its end before the next one starts, even when that goes back a page.
struct Caso {
    const char* nome;
    Fluxo fluxo;
    double capacidade;
    std::vector<Colocacao> esperado;
    int paginas;
};

std::vector<Caso> casos() {
    std::vector<Caso> c;
    c.push_back({"linhas que não cabem passam à página seguinte",
                 fluxo({b(1, 4), b(2, 4), b(3, 4)}),
                 10,
                 {em(1, 0, 0), em(2, 0, 4), em(3, 1, 0)},
                 2});
    // The limit is inclusive: 4 + 6 = 10 fills the page without a break.
    c.push_back({"bloco que cabe exatamente fica na página",
                 fluxo({b(1, 4), b(2, 6)}),
                 10,
                 {em(1, 0, 0), em(2, 0, 4)},
                 1});
    // Block 3 would fit at y 4, so the forced break alone moves it.
    c.push_back({"grupo em nova página",
                 fluxo({b(1, 2), b(2, 2), quebra(b(3, 2)), b(4, 2)}),
                 10,
                 {em(1, 0, 0), em(2, 0, 2), em(3, 1, 0), em(4, 1, 2)},
                 2});
    // The break on block 1 is ignored because page 0 is still empty. Block 3 both overflows (9 + 2
    // = 11) and asks for a break, yet one page is turned, not two.
    c.push_back({"nova página no topo não deixa página em branco",
                 fluxo({quebra(b(1, 2)), b(2, 9), quebra(b(3, 2))}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0), em(3, 2, 0)},
                 3});
    {
        Fluxo f = fluxo({b(1, 5), b(2, 2), b(3, 2), b(4, 2), b(5, 1)});
        // Ranges are half-open indices into the flow, not ids: {1, 4} holds ids 2, 3 and 4.
        f.juntos.push_back({1, 4});  // 6 mm do not fit in the 5 left
        c.push_back({"grupo mantido junto vai inteiro para a página seguinte",
                     f,
                     10,
                     {em(1, 0, 0), em(2, 1, 0), em(3, 1, 2), em(4, 1, 4), em(5, 1, 6)},
                     2});
    }
    {
        Fluxo f = fluxo({b(1, 4), b(2, 2), b(3, 2)});
        f.juntos.push_back({1, 3});  // fits in the 6 left: no break
        c.push_back({"grupo mantido junto que cabe não quebra",
                     f,
                     10,
                     {em(1, 0, 0), em(2, 0, 4), em(3, 0, 6)},
                     1});
    }
    {
        Fluxo f = fluxo({b(1, 4), b(2, 6), b(3, 6)});
        // Block 2 alone would fill page 0 exactly (4 + 6), so its move shows that the group's
        // break comes first.
        f.juntos.push_back({1, 3});  // 12 mm: bigger than a page, starts on a fresh one
        c.push_back({"grupo mantido junto maior que a página começa numa nova e segue",
                     f,
                     10,
                     {em(1, 0, 0), em(2, 1, 0), em(3, 2, 0)},
                     3});
    }
    {
        Fluxo f = fluxo({b(1, 2), b(2, 3), b(3, 3), b(4, 3), b(5, 3), b(6, 1), b(7, 1)});
        // Block 7 lies outside the range but still fits under the repeated header, ending at
        // exactly 10.
        f.repeticoes.push_back({0, 6});  // header 1 over rows 2..5 and footer 6
        c.push_back({"cabeçalho repetido enquanto o grupo continua",
                     f,
                     10,
                     {em(1, 0, 0), em(2, 0, 2), em(3, 0, 5), em(1, 1, 0, true), em(4, 1, 2),
                      em(5, 1, 5), em(6, 1, 8), em(7, 1, 9)},
                     2});
    }
    {
        // Rows 2 and 3 fill page 0; the page break comes after the group (ends at 3).
        Fluxo f = fluxo({b(1, 2), b(2, 4), b(3, 4), b(4, 3)});
        f.repeticoes.push_back({0, 3});
        c.push_back({"cabeçalho não se repete depois que o grupo termina",
                     f,
                     10,
                     {em(1, 0, 0), em(2, 0, 2), em(3, 0, 6), em(4, 1, 0)},
                     2});
    }
    {
        Fluxo f = fluxo({b(1, 2), b(2, 2), b(3, 4), b(4, 4), b(5, 4)});
        f.repeticoes.push_back({0, 5});  // outer header
        f.repeticoes.push_back({1, 5});  // inner header
        c.push_back({"cabeçalhos aninhados repetem de fora para dentro",
                     f,
                     10,
                     {em(1, 0, 0), em(2, 0, 2), em(3, 0, 4), em(1, 1, 0, true), em(2, 1, 2, true),
                      em(4, 1, 4), em(1, 2, 0, true), em(2, 2, 2, true), em(5, 2, 4)},
                     3});
    }
    // Without `levaAnteriores` the last block moves alone: 4 + 4 + 4 = 12 against 11.
    c.push_back({"resumo que não cabe vai para a página seguinte",
                 fluxo({b(1, 4), b(2, 4), b(3, 4)}),
                 11,
                 {em(1, 0, 0), em(2, 0, 4), em(3, 1, 0)},
                 2});
    // The header itself fits (8 + 1 = 9), but the next line would end at 11, so both move.
    c.push_back({"cabeçalho de grupo não fica sozinho no pé da página",
                 fluxo({b(1, 8), comProximo(b(2, 1)), b(3, 2)}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0), em(3, 1, 1)},
                 2});
    // The space would end at 12 and is dropped instead of carried over; otherwise block 3 would
    // start at y 3.
    c.push_back({"espaço em branco não abre uma página",
                 fluxo({b(1, 9), espaco(2, 3), b(3, 2)}),
                 10,
                 {em(1, 0, 0), em(3, 1, 0)},
                 2});
    // Each column starts at page 0, y 2. The first spills block 12 to page 1, and block 3 follows
    // the column that ends furthest on, at page 1, y 3.
    c.push_back({"sub-relatórios lado a lado de alturas diferentes empurram o que segue",
                 fluxo({b(1, 2), lado({fluxo({b(10, 3), b(11, 3), b(12, 3)}), fluxo({b(20, 2)})}),
                        b(3, 1)}),
                 10,
                 {em(1, 0, 0), em(10, 0, 2), em(11, 0, 5), em(12, 1, 0), em(20, 0, 2), em(3, 1, 3)},
                 2});
    c.push_back({"o que segue fica abaixo da coluna mais longa na mesma página",
                 fluxo({lado({fluxo({b(10, 1)}), fluxo({b(20, 2), b(21, 3)})}), b(3, 1)}),
                 10,
                 {em(10, 0, 0), em(20, 0, 0), em(21, 0, 2), em(3, 0, 5)},
                 1});
    {
        Fluxo f = fluxo({b(1, 2), lado({fluxo({b(10, 4), b(11, 4), b(12, 4)}),
                                        fluxo({b(20, 4), b(21, 4), b(22, 4)})})});
        // Both columns spill to page 1, but the second finds the header already there and goes on
        // at y 2 without adding another.
        f.repeticoes.push_back({0, 2});
        c.push_back({"colunas que passam de página encontram o cabeçalho repetido uma vez",
                     f,
                     10,
                     {em(1, 0, 0), em(10, 0, 2), em(11, 0, 6), em(1, 1, 0, true), em(12, 1, 2),
                      em(20, 0, 2), em(21, 0, 6), em(22, 1, 2)},
                     2});
    }
    // A total or the signatures never alone at the top of a page: the last lines go along.
    c.push_back({"resumo que não cabe leva as últimas linhas consigo",
                 fluxo({b(1, 4), b(2, 2), b(3, 2), leva(b(4, 4), 2)}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0), em(3, 1, 2), em(4, 1, 4)},
                 2});
    c.push_back({"resumo que cabe não leva nada",
                 fluxo({b(1, 4), b(2, 2), leva(b(3, 4), 2)}),
                 10,
                 {em(1, 0, 0), em(2, 0, 4), em(3, 0, 6)},
                 1});
    // Two lines are asked for, but block 1 opens page 0 and stays, so just block 2 goes along.
    c.push_back({"leva menos linhas quando a primeira abre a página",
                 fluxo({b(1, 4), b(2, 4), leva(b(3, 4), 2)}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0), em(3, 1, 4)},
                 2});
    // Block 3 is the one line carried; block 2 must stay with it and moves too.
    c.push_back({"cabeçalho de grupo acima das linhas levadas vai com elas",
                 fluxo({b(1, 4), comProximo(b(2, 2)), b(3, 2), leva(b(4, 4), 1)}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0), em(3, 1, 2), em(4, 1, 4)},
                 2});
    c.push_back({"sozinho com o que abre a página não leva nada",
                 fluxo({b(1, 8), leva(b(2, 4), 2)}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0)},
                 2});
    // The count of one skips the space and reaches block 2. The space, no longer at the top, keeps
    // its height: 2 + 1 puts block 4 at y 3.
    c.push_back({"espaço em branco não conta como linha levada e vai entre elas",
                 fluxo({b(1, 5), b(2, 2), espaco(3, 1), leva(b(4, 3), 1)}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0), em(3, 1, 2), em(4, 1, 3)},
                 2});
    // The composite is 3 high, so 3 + 3 + 5 = 11 overflows and both columns move together.
    c.push_back({"sub-relatório conta como uma linha e vai inteiro",
                 fluxo({b(1, 3), lado({fluxo({b(10, 2)}), fluxo({b(20, 3)})}), leva(b(4, 5), 1)}),
                 10,
                 {em(1, 0, 0), em(10, 1, 0), em(20, 1, 0), em(4, 1, 3)},
                 2});
    {
        Fluxo f = fluxo({b(1, 2), b(2, 3), b(3, 3), leva(b(4, 3), 1)});
        f.repeticoes.push_back({0, 4});  // the group's footer keeps with its last line
        c.push_back({"rodapé de grupo leva sua última linha abaixo do cabeçalho repetido",
                     f,
                     10,
                     {em(1, 0, 0), em(2, 0, 2), em(1, 1, 0, true), em(3, 1, 2), em(4, 1, 5)},
                     2});
    }
    c.push_back({"fluxo vazio dá uma página", fluxo({}), 10, {}, 1});
    // An oversized block is placed whole on a fresh page, and what follows starts on another.
    c.push_back({"bloco maior que a página ocupa uma página inteira",
                 fluxo({b(1, 3), b(2, 15), b(3, 1)}),
                 10,
                 {em(1, 0, 0), em(2, 1, 0), em(3, 2, 0)},
                 3});
    return c;
}

TEST(Paginacao, TabelaDeCasos) {
    for (const auto& c : casos()) {
        auto r = paginar(c.fluxo, c.capacidade);
        // EXPECT, not ASSERT, lets the remaining rows run after a failure; the name tells which
        // row failed.
        EXPECT_EQ(r.colocacoes, c.esperado) << c.nome;
        EXPECT_EQ(r.paginas, c.paginas) << c.nome;
    }
}

TEST(Paginacao, AlturaNaturalDeComposto) {
    Bloco x = lado({fluxo({b(1, 3), b(2, 3)}), fluxo({b(3, 2)})});
    // Columns count by the tallest, max(3 + 3, 2) = 6; blocks in a flow add up, 1 + 6 = 7.
    EXPECT_DOUBLE_EQ(alturaNatural(x), 6);
    EXPECT_DOUBLE_EQ(alturaNatural(fluxo({b(0, 1), x})), 7);
}

}  // namespace
}  // namespace ensino::report::paginacao

namespace ensino::report::paginacao {
// googletest finds this by argument-dependent lookup, so it has to sit in the namespace of
// Colocacao, outside the unnamed one.
void PrintTo(const Colocacao& c, std::ostream* os) {
    *os << "{id " << c.id << ", pág " << c.pagina << ", y " << c.y << (c.repetido ? ", rep" : "")
        << "}";
}
}  // namespace ensino::report::paginacao
