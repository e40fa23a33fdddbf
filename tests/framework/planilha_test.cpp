// The report's sheet built from a laid-out report: its grid, its numbers and its header rows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/saidas/planilha.h"

namespace ensino::framework {
namespace {

using report::Alinhamento;

report::ItemTexto texto(std::string t, report::Retangulo caixa, bool negrito = false,
                        Alinhamento a = Alinhamento::Esquerda) {
    report::ItemTexto i;
    i.caixa = caixa;
    i.texto = std::move(t);
    i.fonte.negrito = negrito;
    i.alinhamento = a;
    return i;
}

// A report's page: the header (client left, annex and period right), a caption of two lines over
// a value column, then lines with a caption and a value each.
RelatorioContinuo pagina(const std::vector<std::string>& valores) {
    RelatorioContinuo r;
    r.documento.largura = 297;
    r.documento.altura = kAlturaContinua;
    r.fimCabecalho = 30;
    r.rodape = "Linha do leiaute & versão";
    auto& itens = r.documento.paginas.emplace_back().itens;
    itens.push_back(texto("PREFEITURA", {38, 6.8, 150, 5.5}, true));
    itens.push_back(texto("Anexo I", {190.4, 6.8, 70, 3.6}, false, Alinhamento::Direita));
    itens.push_back(texto("Período: 01/04/2024  até  30/06/2024", {150.4, 11.3, 110, 4.2}, false,
                          Alinhamento::Direita));
    itens.push_back(texto("Discriminação", {19.1, 31, 137.8, 3.6}, true));
    itens.push_back(texto("Previsão Inicial", {229.4, 31, 31, 3.6}, true, Alinhamento::Direita));
    itens.push_back(texto("do Exercício", {229.4, 34.6, 31, 3.6}, true, Alinhamento::Direita));
    double y = 40;
    for (const auto& v : valores) {
        itens.push_back(texto("  LINHA   ", {19.1, y, 137.8, 3.6}, v == valores.front()));
        itens.push_back(texto(v, {229.4, y, 31, 3.6}, v == valores.front(), Alinhamento::Direita));
        y += 4;
    }
    return r;
}

TEST(Planilha, TheReportsNumbersAreNumbersInTheFormatItPrintsThem) {
    const std::vector<std::pair<std::string, std::variant<std::string, double>>> casos{
        {"1.234.567,89", 1234567.89},
        {"-0,50", -0.5},
        {"0,00", 0.0},
        {"999,10", 999.1},
        {"27,46 %", 27.46},
        {"2024", "2024"},
        {"001", "001"},
        {"1.1.2.01", "1.1.2.01"},
        {"12.34,56", "12.34,56"},
        {"1.2345,00", "1.2345,00"},
        {"-", "-"},
        {"31/03/2024", "31/03/2024"},
        {"D", "D"},
        {"1,5 D", "1,5 D"},
        {"(PERDA)", "(PERDA)"}};
    std::vector<std::string> valores;
    for (const auto& [t, v] : casos) valores.push_back(t);
    const FolhaPlanilha f = folhaDoRelatorio(pagina(valores), "Quadro 1");
    ASSERT_TRUE(f.relatorio);
    const auto& g = *f.relatorio;
    auto celula = [&](int l, int c) -> const CelulaRelatorio* {
        for (const auto& x : g.celulas)
            if (x.linha == l && x.coluna == c) return &x;
        return nullptr;
    };
    // Rows: the header's two, the caption's one, then the lines; columns: the client, the
    // captions of the lines, the values.
    const auto* legenda = celula(2, 2);
    ASSERT_NE(legenda, nullptr);
    EXPECT_EQ(std::get<std::string>(legenda->valor), "Previsão Inicial do Exercício");
    EXPECT_TRUE(legenda->quebra);
    EXPECT_EQ(g.linhasAltas, std::vector<int>{2});
    EXPECT_EQ(g.linhasRepetidas, 3);
    ASSERT_NE(celula(2, 0), nullptr);
    EXPECT_EQ(std::get<std::string>(celula(2, 0)->valor), "Discriminação");
    for (std::size_t i = 0; i < casos.size(); ++i) {
        const int l = 3 + static_cast<int>(i);
        const auto* c = celula(l, 2);
        ASSERT_NE(c, nullptr) << casos[i].first;
        EXPECT_EQ(c->valor, casos[i].second) << casos[i].first;
        const bool numero = std::holds_alternative<double>(casos[i].second);
        EXPECT_EQ(c->formato, !numero                       ? ""
                              : casos[i].first == "27,46 %" ? "0.00\" %\""
                                                            : "#,##0.00")
            << casos[i].first;
        EXPECT_EQ(c->negrito, i == 0);
        EXPECT_EQ(c->alinhamento, Alinhamento::Direita);
        // The line's caption, its trailing blanks gone, its leading ones kept.
        ASSERT_NE(celula(l, 0), nullptr);
        EXPECT_EQ(std::get<std::string>(celula(l, 0)->valor), "  LINHA");
    }
    // The header's right-aligned texts end in the value column, the client starts its own.
    ASSERT_NE(celula(0, 2), nullptr);
    EXPECT_EQ(std::get<std::string>(celula(0, 2)->valor), "Anexo I");
    ASSERT_NE(celula(1, 2), nullptr);
    ASSERT_NE(celula(0, 1), nullptr);
    EXPECT_EQ(std::get<std::string>(celula(0, 1)->valor), "PREFEITURA");
    EXPECT_TRUE(g.paisagem);
    EXPECT_EQ(g.rodape, "Linha do leiaute & versão");
    // The values' column is wide enough for the widest amount.
    ASSERT_EQ(g.larguras.size(), 3u);
    EXPECT_GE(g.larguras[2], 12);
}

}  // namespace
}  // namespace ensino::framework
