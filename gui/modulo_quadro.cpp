/*
 * Keeps the fixed caption, title and module name of the nine Quadros in one table and hands out a
 * row by its catalogue index.
 */
#include "gui/modulo_quadro.h"

#include <array>
#include <stdexcept>

#include "gui/mensagens.h"

namespace ensino::gui {

// The table is built on the first call and lives until the program ends, so the returned reference
// may be kept. A row's position is its index, so reordering rows changes what a caller gets. The
// index is not the caption's number: index 4 is "QUADRO 5", index 5 is "QUADRO 5.1" and index 6 is
// "QUADRO 6".
const DescricaoQuadro& descricaoQuadro(int indice) {
    static const std::array<DescricaoQuadro, 9> tabela{{
        {QStringLiteral("QUADRO 1"),
         QStringLiteral("Receitas de Impostos\r\nBase de Cálculo para Aplicação no Ensino"),
         QStringLiteral("TdmQuadroEnsino1")},
        {QStringLiteral("QUADRO 2"),
         QStringLiteral("Relatório das Receitas Vinculadas de Educação"),
         QStringLiteral("TdmQuadroEnsino2")},
        {QStringLiteral("QUADRO 3"),
         QStringLiteral("Despesas com Educação\r\nDespesas Orçamentárias com Recursos Próprios, "
                        "Vinculados, FUNDEF\r\ne FUNDEB do Exercício e de Exercícios Anteriores"),
         QStringLiteral("TdmQuadroEnsino3")},
        {QStringLiteral("QUADRO 4"), QStringLiteral("Movimentação Financeira da Educação"),
         QStringLiteral("TdmQuadroEnsino4")},
        {QStringLiteral("QUADRO 5"), QStringLiteral("Aplicações com Recursos do FUNDEB"),
         QStringLiteral("TdmQuadroEnsino5")},
        {QStringLiteral("QUADRO 5.1"),
         QStringLiteral("Aplicações com Recursos do FUNDEF\r\nSaldo de Exercícios Anteriores"),
         QStringLiteral("TdmQuadroEnsino51")},
        {QStringLiteral("QUADRO 6"), QStringLiteral("Aplicação dos Recursos Próprios em Ensino"),
         QStringLiteral("TdmQuadroEnsino6")},
        {QStringLiteral("QUADRO 7"),
         QStringLiteral("Cálculo Estimado do Repasse Decendial no Trimestre"),
         QStringLiteral("TdmQuadroEnsino8")},
        {QStringLiteral("QUADRO 8"),
         QStringLiteral("Quadro Resumo da Aplicação em Educação \r\nReceitas e Aplicações Mínimas"),
         QStringLiteral("TdmQuadroEnsino9")},
    }};
    // A negative index turns into a huge `size_t`, so `at` throws for -1 just as it does for 9.
    return tabela.at(static_cast<size_t>(indice));
}

}  // namespace ensino::gui
