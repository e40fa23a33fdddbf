/*
 * Keeps the rows in one constant vector built at first use, and derives lookups, lists and display
 * texts from it on each call. The other free functions go through catalogoQuadros(), so they agree
 * on rows and order. References and pointers into the vector stay valid until the program's static
 * objects are destroyed.
 */
#include "quadros/catalogo.h"

#include "quadros/quadro1/relatorio_quadro1.h"
#include "quadros/quadro2/relatorio_quadro2.h"
#include "quadros/quadro3/relatorio_quadro3.h"
#include "quadros/quadro4/relatorio_quadro4.h"
#include "quadros/quadro5/relatorio_quadro5.h"
#include "quadros/quadro51/relatorio_quadro51.h"
#include "quadros/quadro6/relatorio_quadro6.h"
#include "quadros/quadro7/relatorio_quadro7.h"
#include "quadros/quadro8/relatorio_quadro8.h"

namespace ensino::quadros {

const std::vector<QuadroDoCatalogo>& catalogoQuadros() {
    // The impressaoQuadro functions run while this static is being initialised, so they must not
    // call catalogoQuadros() themselves: re-entering the initialisation is undefined behaviour.
    static const std::vector<QuadroDoCatalogo> catalogo = {
        {"1", "QUADRO 1", "Receitas de Impostos\r\nBase de Cálculo para Aplicação no Ensino",
         "TdmQuadroEnsino1", impressaoQuadro1()},
        {"2", "QUADRO 2", "Relatório das Receitas Vinculadas de Educação", "TdmQuadroEnsino2",
         impressaoQuadro2()},
        {"3", "QUADRO 3",
         "Despesas com Educação\r\nDespesas Orçamentárias com Recursos Próprios, Vinculados, "
         "FUNDEF\r\ne FUNDEB do Exercício e de Exercícios Anteriores",
         "TdmQuadroEnsino3", impressaoQuadro3()},
        {"4", "QUADRO 4", "Movimentação Financeira da Educação", "TdmQuadroEnsino4",
         impressaoQuadro4()},
        {"5", "QUADRO 5", "Aplicações com Recursos do FUNDEB", "TdmQuadroEnsino5",
         impressaoQuadro5()},
        {"5.1", "QUADRO 5.1", "Aplicações com Recursos do FUNDEF\r\nSaldo de Exercícios Anteriores",
         "TdmQuadroEnsino51", impressaoQuadro51()},
        {"6", "QUADRO 6", "Aplicação dos Recursos Próprios em Ensino", "TdmQuadroEnsino6",
         impressaoQuadro6()},
        // Quadros 7 and 8 keep the module names of their former numbers.
        {"7", "QUADRO 7", "Cálculo Estimado do Repasse Decendial no Trimestre", "TdmQuadroEnsino8",
         impressaoQuadro7()},
        {"8", "QUADRO 8",
         "Quadro Resumo da Aplicação em Educação \r\nReceitas e Aplicações Mínimas",
         "TdmQuadroEnsino9", impressaoQuadro8()},
    };
    return catalogo;
}

std::vector<framework::CalculoQuadro> calculosDoCatalogo() {
    std::vector<framework::CalculoQuadro> r;
    for (const auto& q : catalogoQuadros()) r.push_back(q.calculo());
    return r;
}

// The match is exact: "5.1" is found, "05.1" is not. The row returned belongs to the catalogue.
const QuadroDoCatalogo* localizarQuadro(std::string_view numero) {
    for (const auto& q : catalogoQuadros())
        if (q.numero == numero) return &q;
    return nullptr;
}

std::string numerosDoCatalogo() {
    std::string r;
    const auto& catalogo = catalogoQuadros();
    // The first row is tested before the last, so a single row gets no separator; three would give
    // "1, 2 ou 3".
    for (std::size_t i = 0; i < catalogo.size(); ++i)
        r += (i == 0 ? "" : (i + 1 == catalogo.size() ? " ou " : ", ")) + catalogo[i].numero;
    return r;
}

std::string QuadroDoCatalogo::numeroNaLista() const {
    const auto ponto = numero.find('.');
    // Only the characters before the dot count: "5.1" has one and becomes "05.1", while "10" would
    // stay as it is.
    return (ponto == std::string::npos ? numero.size() : ponto) < 2 ? "0" + numero : numero;
}

std::string QuadroDoCatalogo::demonstrativoNaLista() const {
    const std::string& titulo = impressao.quadro.titulo;
    // With " - " in the prefix, "QUADRO 5" does not match a title starting with "QUADRO 5.1 - ". A
    // title without the prefix comes back whole.
    const std::string prefixo = caption + " - ";
    return titulo.compare(0, prefixo.size(), prefixo) == 0 ? titulo.substr(prefixo.size()) : titulo;
}

}  // namespace ensino::quadros
