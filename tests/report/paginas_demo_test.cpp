// The printed pages of the 4th trimester on the demo database, with the three signature blocks
// defined, read back page by page: nothing detached on a page of its own (signatures, totals,
// subtotals), continuation pages with their captions and open group lines, texts that stay in
// their boxes, the balances' sums with their letter, and the mended captions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "framework/saidas/assinaturas.h"
#include "quadros/quadro5/relatorio_quadro5.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

class PaginasDemo : public teste::SuiteDemo {
  protected:
    static void SetUpTestSuite() {
        SuiteDemo::SetUpTestSuite();
        db::ParametrosConexao p;
        p.banco = banco.string();
        db::Conexao con(p);
        framework::CdsAssinatura cds(
            con, framework::arquivoAssinaturas(banco.parent_path().string() + "/"));
        cds.carregar();
        framework::RegistroAssinatura r;
        r.codEmpresa = "1";
        r.blocos[0] = {true, "MARIA DA SILVA", "PREFEITA MUNICIPAL", "111.444.777-35", 1};
        r.blocos[1] = {true, "JOSÉ SOUZA", "CONTADOR", "529.982.247-25", 2};
        r.blocos[2] = {true, "ANA PEREIRA", "SECRETÁRIA DE EDUCAÇÃO", "123.456.789-09", 0};
        cds.gravar(r);
    }

    // The pages of the Quadro's print, each with its runs of blanks made one.
    std::vector<std::string> paginas(const std::string& quadro) {
        const std::string pdf = (*pasta / ("q" + quadro + ".pdf")).string();
        const auto s = teste::executarCli(
            {"quadro", quadro, "--banco", banco.string(), "--trimestre", "4", "--pdf", pdf});
        EXPECT_EQ(s.status, 0) << s.err;
        return teste::paginasPdf(pdf);
    }
};

// Amounts as the reports print them ("1.234,56", "-0,30").
const std::regex kValor("-?\\d{1,3}(\\.\\d{3})*,\\d{2}");

int valores(const std::string& texto) {
    return static_cast<int>(std::distance(std::sregex_iterator(texto.begin(), texto.end(), kValor),
                                          std::sregex_iterator()));
}

// The lines of a page between its header (ending with the line holding `fimCabecalho`, the
// last line of the page header) and its footer.
std::vector<std::string> corpo(const std::string& pagina, const std::string& fimCabecalho) {
    std::vector<std::string> linhas;
    std::size_t i = pagina.find(fimCabecalho);
    i = i == std::string::npos ? 0 : pagina.find('\n', i);
    for (std::size_t f; i != std::string::npos && i < pagina.size(); i = f) {
        f = pagina.find('\n', i + 1);
        std::string l = pagina.substr(i + 1, f == std::string::npos ? f : f - i - 1);
        if (l.find("Planilha Ensino - Versão") != std::string::npos) break;
        if (l.find_first_not_of(' ') != std::string::npos) linhas.push_back(l);
    }
    return linhas;
}

// Where the common header's rules begin and end on a landscape page (mm from the page's left
// edge: the 6.35 mm margin, then 18.8 to 260.4 mm).
constexpr double kInicioRegua = 6.35 + 18.8, kFimRegua = 6.35 + 260.4;

// The leftmost and rightmost edges (mm) of the words of a PDF's pages from `yMin` mm down.
std::pair<double, double> extremos(const std::filesystem::path& pdf, double yMin) {
    const auto caixas = teste::executar({"/usr/bin/pdftotext", "-bbox", pdf.string(), "-"});
    const std::regex palavra("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"");
    const double mm = 72 / 25.4;
    double menor = 1e9, maior = 0;
    for (auto it = std::sregex_iterator(caixas.out.begin(), caixas.out.end(), palavra);
         it != std::sregex_iterator(); ++it) {
        if (std::stod((*it)[2]) < yMin * mm) continue;
        menor = std::min(menor, std::stod((*it)[1]) / mm);
        maior = std::max(maior, std::stod((*it)[3]) / mm);
    }
    return {menor, maior};
}

TEST_F(PaginasDemo, AssinaturasNuncaSozinhasNumaPaginaEQuadro8NumaSo) {
    struct Caso {
        const char* quadro;
        const char* fimCabecalho;  // the page header's last line
    };
    for (const Caso& c :
         {Caso{"2", "R$ 1"}, Caso{"3", "Classificação Econômica"}, Caso{"5", "R$ 1"},
          Caso{"5.1", "Saldo de Exercícios Anteriores"}, Caso{"6", "R$ 1"}, Caso{"8", "R$ 1"}}) {
        SCOPED_TRACE(c.quadro);
        const auto ps = paginas(c.quadro);
        ASSERT_FALSE(ps.empty());
        if (std::string(c.quadro) == "8") {
            EXPECT_EQ(ps.size(), 1u) << ps.back();
        }
        const std::string& ultima = ps.back();
        ASSERT_NE(ultima.find("CPF: 111.444.777-35"), std::string::npos) << ultima;
        // Above the signatures, on their page, at least a line of figures of the report.
        const auto linhas = corpo(ultima, c.fimCabecalho);
        int antes = 0;
        for (const auto& l : linhas) {
            if (l.find("MARIA DA SILVA") != std::string::npos) break;
            antes += valores(l) > 0;
        }
        EXPECT_GE(antes, 1) << ultima;
    }
}

TEST_F(PaginasDemo, TotalESubtotalLevamSuasUltimasLinhas) {
    // Quadro 3: "TOTAL:" comes after detail lines on its page.
    {
        const auto ps = paginas("3");
        const auto linhas = corpo(ps.back(), "Classificação Econômica");
        std::size_t total = 0;
        while (total < linhas.size() && linhas[total].rfind("TOTAL:", 0) != 0) ++total;
        ASSERT_LT(total, linhas.size()) << ps.back();
        EXPECT_GE(total, 2u) << ps.back();
    }
    // Quadro 2: no page opens with a subtotal (under its repeated captions).
    const auto ps = paginas("2");
    int subtotais = 0;
    for (const auto& p : ps) {
        const auto linhas = corpo(p, "R$ 1");
        for (std::size_t i = 0; i < linhas.size(); ++i)
            if (linhas[i].find("SUBTOTAL DAS RECEITAS") != std::string::npos) {
                ++subtotais;
                int figuras = 0;  // lines of figures above it on its page
                for (std::size_t k = 0; k < i; ++k) figuras += valores(linhas[k]) > 0;
                EXPECT_GE(figuras, 2) << p;
            }
    }
    EXPECT_EQ(subtotais, 2);
}

TEST_F(PaginasDemo, PaginasDeContinuacaoRepetemLegendasEGrupos) {
    // Quadros 4, 5 and 6: every page with lines of the expense or movement table has its column
    // captions.
    struct Caso {
        const char* quadro;
        const char* legenda;
        const char* linha;  // a caption of the table's lines' page
    };
    for (const Caso& c :
         {Caso{"4", "Saldo Ex. Anterior Movimento até o Trimestre Saldo Atual", "Órgão:"},
          Caso{"5", "Despesa Empenhada Despesa Liquidada Despesa Paga", "(-) Desp.c/"},
          Caso{"6", "Despesa Empenhada Despesa Liquidada Despesa Paga", "RETENÇÃO AO FUNDEB"}}) {
        SCOPED_TRACE(c.quadro);
        int comLinhas = 0;
        for (const auto& p : paginas(c.quadro))
            if (p.find(c.linha) != std::string::npos) {
                ++comLinhas;
                EXPECT_NE(p.find(c.legenda), std::string::npos) << p;
            }
        EXPECT_GE(comLinhas, 1);
    }
    // Quadro 3: a page that begins inside a group names its open groups, with "(continuação)",
    // before its first detail line.
    const auto ps = paginas("3");
    int continuacoes = 0;
    for (std::size_t n = 1; n < ps.size(); ++n) {
        const auto linhas = corpo(ps[n], "Classificação Econômica");
        if (linhas.empty()) continue;
        if (linhas[0].find("(continuação)") != std::string::npos) {
            ++continuacoes;
            EXPECT_NE(linhas[0].find("FUNÇÃO:"), std::string::npos) << ps[n];
            // No sums on a continuation line: they printed where the group began.
            EXPECT_EQ(valores(linhas[0]), 0) << linhas[0];
        } else {
            EXPECT_NE(linhas[0].find("FUNÇÃO:"), std::string::npos) << ps[n];  // a new block
        }
    }
    EXPECT_GE(continuacoes, 3);
}

TEST_F(PaginasDemo, TextosNaoPassamDaCaixaESomasDoQuadro4ComALetra) {
    // Quadro 1: the "Arrecadação" column ends where the rules end.
    paginas("1");
    EXPECT_LE(extremos(*pasta / "q1.pdf", 0).second, kFimRegua + 0.2);
    // Quadro 7 (portrait): every word, the signature blocks' too, within its 149 mm rules.
    const auto q7 = paginas("7");
    ASSERT_NE(q7.at(0).find("CPF: 123.456.789-09"), std::string::npos) << q7[0];
    const auto [esquerda, direita] = extremos(*pasta / "q7.pdf", 0);
    EXPECT_GE(esquerda, kInicioRegua - 0.2);
    EXPECT_LE(direita, kInicioRegua + 149.0 + 0.2);

    const auto ps = paginas("4");
    std::string todas;
    for (const auto& p : ps) todas += p;
    // An account name too long for its column ends in "…" before the bank code; in section B,
    // with no bank fields, it runs whole.
    EXPECT_EQ(todas.find("(70%)001"), std::string::npos);
    EXPECT_NE(todas.find("FUNDEB - PROFISSIONAIS DA EDUCAÇÃO BÁSICA (… 001"), std::string::npos)
        << todas;
    EXPECT_NE(todas.find("FUNDEB - RENDIMENTOS DA COMPLEMENTAÇÃO VAAF 0,00"), std::string::npos)
        << todas;
    // Every "TOTAL:" and entity sum: the balances with their D/C letter, as the lines.
    const std::regex soma(
        "(TOTAL:|Órgão: \\d+ [^\\n]*?) (\\d[\\d.]*,\\d\\d) ([DC]) (\\d[\\d.]*,\\d\\d) "
        "(\\d[\\d.]*,\\d\\d) (\\d[\\d.]*,\\d\\d) ([DC])\\n");
    int totais = 0, somas = 0;
    for (auto it = std::sregex_iterator(todas.begin(), todas.end(), soma);
         it != std::sregex_iterator(); ++it) {
        ++somas;
        totais += (*it)[1] == "TOTAL:";
    }
    EXPECT_EQ(totais, 4) << todas;
    EXPECT_GE(somas, 8) << todas;
    std::size_t rotulos = 0;
    for (std::size_t p = todas.find("TOTAL:"); p != std::string::npos;
         p = todas.find("TOTAL:", p + 1))
        ++rotulos;
    EXPECT_EQ(rotulos, 4u);
}

TEST_F(PaginasDemo, TextosEmendados) {
    struct Caso {
        const char* quadro;
        std::vector<std::string> presentes, ausentes;
    };
    const Caso casos[] = {
        {"5", {"Art. 26 da Lei 14.113/2020", "Art. 25 da Lei 14.113/2020"}, {"14.133/2020"}},
        {"7", {"ATENDEU O ÍNDICE DE 25%"}, {"INDICE"}},
        {"8",
         {"Aplicação mínima de 25% das Receitas de", "Impostos, conforme artigo 212",
          "(Layout de acordo com Quadro 9 - AUDESP)"},
         {"mímima", "atigo"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quadro);
        std::string todas;
        for (const auto& p : paginas(c.quadro)) todas += p;
        for (const auto& t : c.presentes) EXPECT_NE(todas.find(t), std::string::npos) << t;
        for (const auto& t : c.ausentes) EXPECT_EQ(todas.find(t), std::string::npos) << t;
    }
}

TEST_F(PaginasDemo, IndicadoresComAsFontesComoOsQuadrosImprimemDentroDoQuadro) {
    const auto destino = *pasta / "pacote";
    const auto s = teste::executarCli(
        {"pacote", "--banco", banco.string(), "--trimestre", "4", "--pasta", destino.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto pdf = destino / "indicadores.pdf";
    // The chart above the table takes the room the signatures had on the first page: they go
    // to the second with the last indicators. The months' charts follow them, January to
    // December (no projection is left to draw), none split by a page.
    const auto paginas = teste::paginasPdf(pdf);
    ASSERT_EQ(paginas.size(), 5u);
    EXPECT_NE(paginas[0].find("Aplicado (% do mínimo)"), std::string::npos) << paginas[0];
    EXPECT_EQ(paginas[0].find("CPF: 111.444.777-35"), std::string::npos) << paginas[0];
    const auto assinaturas = paginas[1].find("CPF: 111.444.777-35");
    EXPECT_NE(assinaturas, std::string::npos) << paginas[1];
    constexpr const char* kEixo = "% aplicado (acumulado desde janeiro)";
    EXPECT_GT(paginas[1].find(kEixo), assinaturas);
    std::size_t graficos = 0;
    for (std::size_t p = 1; p < paginas.size(); ++p) {
        const std::string& pg = paginas[p];
        for (auto i = pg.find(kEixo); i != std::string::npos; i = pg.find(kEixo, i + 1)) {
            ++graficos;
            for (const char* t : {"jan/2024", "jun/2024", "dez/2024", "Mínimo", "Aplicado"})
                EXPECT_NE(pg.find(t, i), std::string::npos) << t << "\n" << pg;
        }
    }
    EXPECT_EQ(graficos, 6u);
    EXPECT_NE(paginas[4].find("Repasse decendial à educação"), std::string::npos) << paginas[4];
    const std::vector<std::string> ps = {paginas[0] + paginas[1] + paginas[2] + paginas[3] +
                                         paginas[4]};
    for (const char* t : {"Aplicado: Quadro 6 — Despesas Líquidas, linhas Ensino Fundamental + "
                          "Educação Infantil + Retenção ao FUNDEB, coluna Despesa Liquidada",
                          "Base: Quadro 1 — Total de Receitas, coluna Arrecadação até o Período",
                          "Aplicado: Quadro 7 — Valor dos Repasses"})
        EXPECT_NE(ps[0].find(t), std::string::npos) << t << "\n" << ps[0];
    for (const char* t : {"cdsQ", "ORDEM", "SEQ ", "LIQUIDADO", "PP_VAAT"})
        EXPECT_EQ(ps[0].find(t), std::string::npos) << t << "\n" << ps[0];
    // The manifest keeps the table references, for scripts.
    const auto manifesto = nlohmann::json::parse(teste::lerArquivo(destino / "pacote.json"));
    EXPECT_NE(manifesto.dump().find("cdsQ6C, ORDEM 30 + 31 + 32"), std::string::npos);

    // The table within the header's rules, edge to edge (below the header, 36 mm).
    const auto [menorX, maiorX] = extremos(pdf, 36);
    EXPECT_NEAR(menorX, kInicioRegua, 0.5);
    EXPECT_LE(maiorX, kFimRegua + 0.2);
    EXPECT_GE(maiorX, kFimRegua - 1.0);
}

// Quadro 5's table B: a difference of zero (to the cent) is neither gain nor loss.
TEST(Quadro5TabelaB, DiferencaZeroSemPerdaNemGanho) {
    struct Contexto : report::ContextoRegra {
        report::Banda b;
        double diferenca = 0;  // VALOR2 of the row
        report::Banda& banda() override { return b; }
        report::Valor valor(std::string_view) const override { return diferenca; }
        report::Elemento* elemento(std::string_view) override { return nullptr; }
        report::Banda* bandaNomeada(std::string_view) override { return nullptr; }
    };
    struct Caso {
        double diferenca;
        std::string guardado, impresso;
    };
    for (const Caso& c : {Caso{0.0, "Recebido - Retido: (PERDA)", "Recebido - Retido:"},
                          Caso{0.004, "Recebido - Retido: (GANHO)", "Recebido - Retido:"},
                          Caso{-0.3, "Recebido - Retido: (PERDA)", "Recebido - Retido: (PERDA)"},
                          Caso{300, "Recebido - Retido: (GANHO)", "Recebido - Retido: (GANHO)"}}) {
        Contexto ctx;
        ctx.b.com(report::campo("COLUNA2", {0, 0, 50, 4}));
        ctx.diferenca = c.diferenca;
        for (int vez = 0; vez < 2; ++vez) {  // the rule runs for every row: it resets itself
            TdmQuadroEnsino5::ppDetailQ5BBeforePrint(ctx);
            const auto& e = ctx.b.elementos[0];
            EXPECT_EQ(e.ajusteTexto ? e.ajusteTexto(c.guardado) : c.guardado, c.impresso)
                << c.diferenca;
        }
    }
}

}  // namespace
}  // namespace ensino::quadros
