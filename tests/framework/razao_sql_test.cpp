// The statements the ledger requests print, pinned as the database has always received them: the
// in-memory answerer evaluates the same columns and keys, and neither may change the text.
#include "framework/calculo/razao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ensino::framework {
namespace {

// Builds the head that each case passes to its request. The alias comes out quoted, as AS "V",
// after the grouping columns, which also form the GROUP BY. With ordenado true the same columns
// are repeated in ORDER BY; the first case leaves it false and its text ends at the GROUP BY.
Cabeca cabeca(std::vector<Coluna> grupos, bool ordenado = false) {
    return {.grupos = std::move(grupos), .apelido = "V", .ordenado = ordenado};
}

// Each request is printed in two forms. sqlJuntandoAntes joins the other tables to the single
// postings and sums once. sql may instead sum the postings inside a subquery, again named P, and
// join afterwards, so that outer expressions such as P.VINGRUPO keep their spelling. That only
// works when the filter reads nothing but P: the second case filters on D and E columns, which
// exist only after the joins, so both of its texts are the same.
TEST(RazaoSqlTexto, RequestsPrintTheStatementsTheyAlwaysPrinted) {
    // The VC join is keyed by COALESCE over P and C, so asking for this one column also brings in
    // DESCON C, which has to be printed before VC.
    const Coluna nomeVinculo = Coluna::daJuncao("VC.VINCODIGONOME", Juncao::AplicacaoDaConta);
    const Coluna nomeEmpresa = Coluna::daJuncao("EM.NOME", Juncao::Empresa);
    // Needs the joins D and E as well, since the SF key falls back from P.CDSUBFUNCAO to
    // D.SUBFUNCAO and then to three characters of E.CFPRO_ANT, starting at the fourth.
    const Coluna nomeSubfuncao = Coluna::daJuncao("SF.NOME", Juncao::Subfuncao);
    // The first non-null of the three sources wins, and the trim wraps the whole COALESCE.
    // Substring positions count from 1, so (1, 2) prints FROM 1 FOR 2.
    const Coluna funcaoTexto = expr::trim(
        expr::coalesce(expr::diario("P.CDFUNCAO"), expr::daJuncao("D.FUNCAO", Juncao::Ficha),
                       expr::substring(expr::daJuncao("E.CFPRO_ANT", Juncao::Empenho), 1, 2)));
    // When both the posting and the account are null the group becomes '000' instead of null.
    // GROUP BY repeats the whole expression, and the VC join uses the same text as its first key.
    // Both this column and nomeVinculo need C, yet the join must appear once.
    const Coluna vinculo =
        expr::coalesce(expr::diario("P.VINGRUPO"),
                       expr::daJuncao("C.VINGRUPO", Juncao::ContaBancaria), expr::literal("000"));
    // The limit day is included, as the printed <= shows. Two cases share this filter.
    const Filtro ate = Filtro::ateData(col::DATAE, {2024, 3, 31});
    struct Caso {
        PedidoRazao pedido;
        // Expected texts of sql() and sqlJuntandoAntes(), in that order. Both are plain strings
        // filled by position, so swapping them in a case still compiles and shows up only as a
        // failed comparison.
        std::string sql, juntandoAntes;
    };
    // In the summed-first texts the subquery keeps each P column that the outer grouping or a join
    // key reads: VINGRUPO, CONTA, UG and VINCODIGO in the first case. Grouping by CHAR_LENGTH too
    // keeps apart values that compare as equal but differ in length, as with trailing blanks.
    // Postings are counted inside and the counts added outside: subgroups of 3 and 2 postings give
    // 5, where an outer COUNT(*) would give 2.
    const std::vector<Caso> casos = {
        // Joins keyed by COALESCE over the bank account: the postings are summed first.
        {{cabeca({vinculo, nomeVinculo, nomeEmpresa}),
          Filtro::todos({Filtro::comeca(col::BALCO, "1111"), Filtro::desdeInteiro(col::IE, 4)})},
         "SELECT COALESCE(P.VINGRUPO, C.VINGRUPO, '000'), VC.VINCODIGONOME, EM.NOME, "
         "CAST(SUM(P.SOMA_DEBIT)-SUM(P.SOMA_CREDI) AS NUMERIC(14,2)) AS \"V\", SUM(P.LANCAMENTOS) "
         "FROM (SELECT P.VINGRUPO, P.CONTA, P.UG, P.VINCODIGO, CHAR_LENGTH(P.VINGRUPO) AS "
         "COMPRIMENTO_1, CHAR_LENGTH(P.CONTA) AS COMPRIMENTO_2, CHAR_LENGTH(P.UG) AS "
         "COMPRIMENTO_3, CHAR_LENGTH(P.VINCODIGO) AS COMPRIMENTO_4, SUM(P.DEBIT) AS SOMA_DEBIT, "
         "SUM(P.CREDI) AS SOMA_CREDI, COUNT(*) AS LANCAMENTOS FROM CONDIA_TCE P WHERE P.BALCO LIKE "
         "'1111%' AND P.IE >= 4 GROUP BY P.VINGRUPO, P.CONTA, P.UG, P.VINCODIGO, "
         "CHAR_LENGTH(P.VINGRUPO), CHAR_LENGTH(P.CONTA), CHAR_LENGTH(P.UG), "
         "CHAR_LENGTH(P.VINCODIGO)) P LEFT JOIN DESCON C ON C.CONTA = P.CONTA LEFT JOIN TABEMPRESA "
         "EM ON EM.EMPRESA = P.UG LEFT JOIN VINCODIGO VC ON VC.VINGRUPO = COALESCE(P.VINGRUPO, "
         "C.VINGRUPO, '000') AND VC.VINCODIGO = COALESCE(P.VINCODIGO, C.VINCODIGO, '000') GROUP BY "
         "COALESCE(P.VINGRUPO, C.VINGRUPO, '000'), VC.VINCODIGONOME, EM.NOME",
         "SELECT COALESCE(P.VINGRUPO, C.VINGRUPO, '000'), VC.VINCODIGONOME, EM.NOME, "
         "CAST(SUM(P.DEBIT)-SUM(P.CREDI) AS NUMERIC(14,2)) AS \"V\", COUNT(*) FROM CONDIA_TCE P "
         "LEFT JOIN DESCON C ON C.CONTA = P.CONTA LEFT JOIN TABEMPRESA EM ON EM.EMPRESA = P.UG "
         "LEFT JOIN VINCODIGO VC ON VC.VINGRUPO = COALESCE(P.VINGRUPO, C.VINGRUPO, '000') AND "
         "VC.VINCODIGO = COALESCE(P.VINCODIGO, C.VINCODIGO, '000') WHERE P.BALCO LIKE '1111%' AND "
         "P.IE >= 4 GROUP BY COALESCE(P.VINGRUPO, C.VINGRUPO, '000'), VC.VINCODIGONOME, EM.NOME"},
        // The sub-function key through the registers, a filter over them: joined, then summed.
        {{cabeca({nomeSubfuncao}, true),
          Filtro::todos({Filtro::comeca(col::BALCO, "6221"), Filtro::igual(funcaoTexto, "12"),
                         Filtro::nao(Filtro::emLista(col::FONGRUPO, {"05", "02"})), ate})},
         "SELECT SF.NOME, CAST(SUM(P.DEBIT)-SUM(P.CREDI) AS NUMERIC(14,2)) AS \"V\", COUNT(*) FROM "
         "CONDIA_TCE P LEFT JOIN DESDIS D ON D.FICHA = P.FICHA_DES LEFT JOIN DESPES E ON E.PKEMP = "
         "P.PKEMP LEFT JOIN TABSUBFUNCAO SF ON SF.SUBFUNCAO = COALESCE(P.CDSUBFUNCAO, D.SUBFUNCAO, "
         "SUBSTRING(E.CFPRO_ANT FROM 4 FOR 3)) WHERE P.BALCO LIKE '6221%' AND "
         "TRIM(COALESCE(P.CDFUNCAO, D.FUNCAO, SUBSTRING(E.CFPRO_ANT FROM 1 FOR 2))) = '12' AND NOT "
         "(P.FONGRUPO IN ('05', '02')) AND P.DATAE + 0 <= DATE '2024-03-31' GROUP BY SF.NOME ORDER "
         "BY SF.NOME",
         "SELECT SF.NOME, CAST(SUM(P.DEBIT)-SUM(P.CREDI) AS NUMERIC(14,2)) AS \"V\", COUNT(*) FROM "
         "CONDIA_TCE P LEFT JOIN DESDIS D ON D.FICHA = P.FICHA_DES LEFT JOIN DESPES E ON E.PKEMP = "
         "P.PKEMP LEFT JOIN TABSUBFUNCAO SF ON SF.SUBFUNCAO = COALESCE(P.CDSUBFUNCAO, D.SUBFUNCAO, "
         "SUBSTRING(E.CFPRO_ANT FROM 4 FOR 3)) WHERE P.BALCO LIKE '6221%' AND "
         "TRIM(COALESCE(P.CDFUNCAO, D.FUNCAO, SUBSTRING(E.CFPRO_ANT FROM 1 FOR 2))) = '12' AND NOT "
         "(P.FONGRUPO IN ('05', '02')) AND P.DATAE + 0 <= DATE '2024-03-31' GROUP BY SF.NOME ORDER "
         "BY SF.NOME"},
        // The revenue name, keyed by the concatenated code; the category through the registers.
        {{cabeca({col::CODRE, col::NOMRE, col::CATEC}, true),
          Filtro::todos({Filtro::algumPrefixo(col::BALCO, {"6212", "6213"}),
                         Filtro::naoComo(col::CODRE, "1711"), Filtro::ateInteiro(col::IE, 32),
                         ate})},
         "SELECT P.CODRE, R.NOMRE, T.CATEC, CAST(SUM(P.SOMA_DEBIT)-SUM(P.SOMA_CREDI) AS "
         "NUMERIC(14,2)) AS \"V\", SUM(P.LANCAMENTOS) FROM (SELECT P.CODRE, P.FICHA_DES, P.PKEMP, "
         "P.CDCATEC, CHAR_LENGTH(P.CODRE) AS COMPRIMENTO_1, CHAR_LENGTH(P.FICHA_DES) AS "
         "COMPRIMENTO_2, CHAR_LENGTH(P.PKEMP) AS COMPRIMENTO_3, CHAR_LENGTH(P.CDCATEC) AS "
         "COMPRIMENTO_4, SUM(P.DEBIT) AS SOMA_DEBIT, SUM(P.CREDI) AS SOMA_CREDI, COUNT(*) AS "
         "LANCAMENTOS FROM CONDIA_TCE P WHERE (P.BALCO LIKE '6212%' OR P.BALCO LIKE '6213%') AND "
         "P.CODRE NOT LIKE '1711' AND P.IE <= 32 AND P.DATAE + 0 <= DATE '2024-03-31' GROUP BY "
         "P.CODRE, P.FICHA_DES, P.PKEMP, P.CDCATEC, CHAR_LENGTH(P.CODRE), "
         "CHAR_LENGTH(P.FICHA_DES), CHAR_LENGTH(P.PKEMP), CHAR_LENGTH(P.CDCATEC)) P LEFT JOIN "
         "RECTAB R ON R.CODRENUMERO = (P.CODRE||'0000') LEFT JOIN DESDIS D ON D.FICHA = "
         "P.FICHA_DES LEFT JOIN DESPES E ON E.PKEMP = P.PKEMP LEFT JOIN TABCATEC T ON T.CATEC = "
         "COALESCE(P.CDCATEC, E.CATEC, D.CATEC, E.CATEC_ANT) GROUP BY P.CODRE, R.NOMRE, T.CATEC "
         "ORDER BY P.CODRE, R.NOMRE, T.CATEC",
         "SELECT P.CODRE, R.NOMRE, T.CATEC, CAST(SUM(P.DEBIT)-SUM(P.CREDI) AS NUMERIC(14,2)) AS "
         "\"V\", COUNT(*) FROM CONDIA_TCE P LEFT JOIN RECTAB R ON R.CODRENUMERO = "
         "(P.CODRE||'0000') LEFT JOIN DESDIS D ON D.FICHA = P.FICHA_DES LEFT JOIN DESPES E ON "
         "E.PKEMP = P.PKEMP LEFT JOIN TABCATEC T ON T.CATEC = COALESCE(P.CDCATEC, E.CATEC, "
         "D.CATEC, E.CATEC_ANT) WHERE (P.BALCO LIKE '6212%' OR P.BALCO LIKE '6213%') AND P.CODRE "
         "NOT LIKE '1711' AND P.IE <= 32 AND P.DATAE + 0 <= DATE '2024-03-31' GROUP BY P.CODRE, "
         "R.NOMRE, T.CATEC ORDER BY P.CODRE, R.NOMRE, T.CATEC"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch. The comparison is
    // on the exact text, so a changed space, alias or join order fails.
    for (const auto& c : casos) {
        EXPECT_EQ(c.pedido.sql(), c.sql);
        EXPECT_EQ(c.pedido.sqlJuntandoAntes(), c.juntandoAntes);
    }
}

}  // namespace
}  // namespace ensino::framework
