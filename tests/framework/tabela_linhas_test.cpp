/*
 * Runs an in-memory table through definition, writing, lookup, ordering and summing. Each test
 * takes its table from tabelaQ and appends rows, which are then named by their insertion number,
 * counting from 0. That number stays with the row: an index only changes the order in which rows
 * are visited, and therefore which match comes first. Fields have to be prepared before a row can
 * be appended.
 */
#include "framework/calculo/tabela_linhas.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ensino::framework {
namespace {

TabelaLinhas tabelaQ() {
    TabelaLinhas t("cdsTeste");
    t.prepararCampos({Campo::inteiro("QUADRO"), Campo::inteiro("SEQ"), Campo::texto("COD", 5),
                      Campo::real("VALOR")});
    return t;
}

// Takes Valor so that a test can pass Nulo for a field. The returned row number may be ignored, as
// rows are numbered in call order.
std::size_t linha(TabelaLinhas& t, Valor quadro, Valor seq, Valor cod, Valor valor) {
    std::size_t l = t.acrescentar();
    t.escrever(l, "QUADRO", quadro);
    t.escrever(l, "SEQ", seq);
    t.escrever(l, "COD", cod);
    t.escrever(l, "VALOR", valor);
    return l;
}

TEST(TabelaLinhas, FieldsAreDefinedOnceAndSurviveEmptying) {
    TabelaLinhas t = tabelaQ();
    t.prepararCampos({Campo::inteiro("OUTRO")});  // a defined table keeps its definition
    ASSERT_EQ(t.campos().size(), 4u);
    EXPECT_EQ(t.campos()[2], Campo::texto("COD", 5));
    linha(t, 1, 1, "A", 1.0);
    t.definirIndice("COD");
    // Drops the rows but keeps both the fields and the chosen index.
    t.esvaziar();
    EXPECT_TRUE(t.vazia());
    EXPECT_EQ(t.campos().size(), 4u);
    EXPECT_EQ(t.indice(), "COD");
    EXPECT_EQ(t.campo("valor"), 3);  // names without regard to case
}

TEST(TabelaLinhas, ValuesAreTypedNullByDefaultAndTextsCutToSize) {
    TabelaLinhas t = tabelaQ();
    std::size_t l = t.acrescentar();
    EXPECT_TRUE(t.nulo(l, "QUADRO"));
    EXPECT_EQ(t.real(l, "VALOR"), std::nullopt);
    EXPECT_EQ(t.realOuZero(l, "VALOR"), 0.0);

    // In UTF-8 a cut at five bytes would already stop after "ÇÃO".
    t.escrever(l, "COD", std::string("ÇÃOÉÍXYZ"));  // five characters, not five bytes
    EXPECT_EQ(t.texto(l, "COD"), "ÇÃOÉÍ");
    t.escrever(l, "VALOR", 7);  // an integer goes into a double field
    EXPECT_EQ(t.real(l, "VALOR"), 7.0);
    t.escrever(l, "VALOR", Nulo);
    EXPECT_TRUE(t.nulo(l, "VALOR"));

    // Conversion goes one way: an integer fits a real field, but a real is refused by an integer
    // field and a number by a text field.
    EXPECT_THROW(t.escrever(l, "SEQ", 1.5), std::logic_error);
    EXPECT_THROW(t.escrever(l, "COD", 3), std::logic_error);
    EXPECT_THROW(t.escrever(l, "NAO_EXISTE", 3), std::logic_error);
    EXPECT_THROW(TabelaLinhas("sem").acrescentar(), std::logic_error);
}

TEST(TabelaLinhas, LocateMatchesEveryKeyAndNullOnlyMatchesNull) {
    TabelaLinhas t = tabelaQ();
    linha(t, 1, 1, Nulo, Nulo);
    linha(t, 1, 4, "111", 10.0);
    linha(t, 2, 4, "111", 20.0);
    linha(t, 2, 2, "111", 30.0);

    EXPECT_EQ(t.localizar({{"QUADRO", 2}, {"COD", "111"}}), 2u);  // first in insertion order
    EXPECT_EQ(t.localizar({{"QUADRO", 1}, {"COD", Nulo}}), 0u);
    EXPECT_EQ(t.localizar({{"QUADRO", 3}, {"COD", "111"}}), std::nullopt);
    EXPECT_EQ(t.localizar({{"VALOR", 20}}), 2u);  // integer key against a double field
    EXPECT_EQ(t.localizar({{"COD", "111"}}), 1u);
    t.definirIndice("SEQ;QUADRO");  // with an index, the first in its order
    // By SEQ and then QUADRO the rows run 0, 3, 1, 2, so row 3 is now the first holding "111".
    EXPECT_EQ(t.localizar({{"COD", "111"}}), 3u);
}

TEST(TabelaLinhas, BrowseOrderPutsNullFirstAndKeepsInsertionOrderOnTies) {
    TabelaLinhas t = tabelaQ();
    linha(t, 2, 60, Nulo, Nulo);  // 0
    linha(t, 1, 4, "222", 1.0);   // 1
    linha(t, 1, 4, "111", 2.0);   // 2
    linha(t, 1, 3, Nulo, 3.0);    // 3
    linha(t, 1, 4, "111", 4.0);   // 4: same keys as 2
    linha(t, 1, 1, Nulo, Nulo);   // 5

    EXPECT_EQ(t.ordem(), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    t.definirIndice("QUADRO;SEQ;COD");
    EXPECT_EQ(t.ordem(), (std::vector<std::size_t>{5, 3, 2, 4, 1, 0}));
    t.definirIndice("COD");
    // Rows 0, 3 and 5 have a null COD and come first in insertion order, then 2 and 4 with "111",
    // then 1 with "222".
    EXPECT_EQ(t.ordem(), (std::vector<std::size_t>{0, 3, 5, 2, 4, 1}));
    EXPECT_THROW(t.definirIndice("QUADRO;NADA"), std::logic_error);
}

TEST(TabelaLinhas, FiltersAndSumsFollowBrowseOrderAndCopiesAreIndependent) {
    TabelaLinhas t = tabelaQ();
    linha(t, 1, 50, Nulo, 100.0);
    linha(t, 2, 4, "B", 2.5);
    linha(t, 1, 4, "A", Nulo);
    linha(t, 1, 4, "C", 1.25);
    t.definirIndice("COD");

    auto seq4 = [](const LinhaTabela& l) { return l.inteiro("SEQ") == 4; };
    // By COD the table runs 0, 2, 1, 3, and row 0 drops out because its SEQ is 50.
    EXPECT_EQ(t.filtrar(seq4), (std::vector<std::size_t>{2, 1, 3}));
    EXPECT_EQ(t.primeira(seq4), 2u);
    EXPECT_EQ(t.somar("VALOR", seq4), 3.75);  // Null adds nothing
    EXPECT_EQ(t.primeira([](const LinhaTabela& l) { return l.textoOuVazio("COD") == "Z"; }),
              std::nullopt);

    TabelaLinhas copia = t;
    copia.escrever(0, "VALOR", 1.0);
    copia.acrescentar();
    EXPECT_EQ(t.real(0, "VALOR"), 100.0);
    EXPECT_EQ(t.tamanho(), 4u);
    // The new row 4 has a null COD, so it ties with row 0 and follows it.
    EXPECT_EQ(copia.ordem(), (std::vector<std::size_t>{0, 4, 2, 1, 3}));  // index kept
}

}  // namespace
}  // namespace ensino::framework
