// Quadro 5.1 of the demo database through ensino-cli: the JSON of the last trimester against the
// balance statement as the ledger has always been asked and against its own arithmetic, the PDF
// read back, and the report module's publication.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/impressao/layout_comum.h"
#include "quadros/comum.h"
#include "quadros/quadro51/relatorio_quadro51.h"
#include "report/formato.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"
#include "tests/apoio/modulo_demo.h"

namespace ensino::quadros {
namespace {

// Checks Quadro 5.1 by two routes. The first test has one command-line run write both JSON and
// PDF, compares table A with a balance the fixture reads straight from the ledger, recomputes
// tables B and C from their own rows, then looks for the same figures in the PDF text. The second
// prints through the report module and inspects what was published and the document built. Both
// use the database at banco, and saldoAnterior gives each an independent figure.
class Quadro51Demo : public teste::SuiteDemo {
  protected:
    // The balance of earlier years as the suite's statement reads it, function as trimmed text.
    static double saldoAnterior() {
        db::Conexao con = shell::abrirConexao(banco.string());
        auto t = con.iniciar();
        // An aggregate without GROUP BY returns one row even when nothing matches, and COALESCE
        // turns its null into 0, so a single fetch is enough. The date limit is fixed, so the same
        // balance serves whichever trimester is tested.
        db::Comando c(t,
                      "SELECT CAST(COALESCE(SUM(P.DEBIT)-SUM(P.CREDI),0) AS NUMERIC(14,2)) AS "
                      "\"SALDO\" FROM CONDIA_TCE P WHERE (P.BALCO LIKE '89211%') AND "
                      "(TRIM(P.CDFUNCAO) = '12') AND (P.DATAE <= '31.01.2024') AND (P.IE <= 3) "
                      "AND (P.VINGRUPO LIKE '250%' OR P.VINGRUPO LIKE '251%' OR P.VINGRUPO LIKE "
                      "'252%' OR P.VINGRUPO LIKE '253%')");
        c.executar();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // do not compile in a function returning double.
        EXPECT_TRUE(c.proxima());
        return std::stod(*c.texto(0));
    }
};

// Null counts as zero, so an empty cell can enter the sums below.
double valor(const nlohmann::json& v) {
    return v.is_null() ? 0.0 : v.get<double>();
}

TEST_F(Quadro51Demo, QuartoTrimestreJsonEPdf) {
    const std::string pdf = (*pasta / "quadro51.pdf").string();
    const std::string arquivo = (*pasta / "quadro51.json").string();
    auto s = teste::executarCli({"quadro", "5.1", "--banco", banco.string(), "--trimestre", "4",
                                 "--pdf", pdf, "--json", arquivo});
    ASSERT_EQ(s.status, 0) << s.err;
    // The tables' figures and rows: tests/dados/referencias/quadro5.1/t4-u1.json.
    const auto j = nlohmann::json::parse(teste::lerArquivo(arquivo));
    const auto &a = j["tabelas"]["cdsQ51A"], &b = j["tabelas"]["cdsQ51B"],
               &c = j["tabelas"]["cdsQ51C"];
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 12u);
    ASSERT_EQ(c.size(), 1u);

    // Table A: the balance as the ledger statement gives it, income of the exercise, their sum.
    EXPECT_EQ(valor(a[0]["VALOR"]), saldoAnterior());
    EXPECT_EQ(valor(a[2]["VALOR"]),
              framework::Arredonda(2, valor(a[0]["VALOR"]) + valor(a[1]["VALOR"])));

    // Table B: net rows are their rows less the deductions.
    for (const char* campo : {"EMPENHADO", "LIQUIDADO", "PAGO"}) {
        auto v = [&](std::size_t i) { return valor(b[i][campo]); };
        EXPECT_NEAR(v(9), v(0) - v(3) - v(4) - v(5) - v(6) - v(7) - v(8), 0.001) << campo;
        EXPECT_NEAR(v(10), v(1) - v(3) - v(4) - v(5), 0.001) << campo;
        EXPECT_NEAR(v(11), v(2) - v(6) - v(7) - v(8), 0.001) << campo;
    }
    const double total = valor(a[2]["VALOR"]);
    EXPECT_EQ(valor(b[9]["EMPENHADO_PER"]),
              framework::Arredonda(2, valor(b[9]["EMPENHADO"]) / total * 100));
    // Table C: what is left of the total to apply after the net commitments.
    EXPECT_NEAR(valor(c[0]["VALOR"]), total - valor(b[9]["EMPENHADO"]), 0.011);

    // Page size and count: catalogo_demo_test.
    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    auto numero = [](const nlohmann::json& v) {
        return report::formatarNumero(valor(v), kFormatoValor);
    };
    // In the order of the page: header, table A, the expense block, table B, table C, footer.
    std::vector<std::string> esperado = {
        "Anexo V.1", "Período: 01/10/2024 até 31/12/2024", "Aplicações com Recursos do FUNDEF R$ 1",
        "Saldo de Exercícios Anteriores", "RECEITAS DE EXERCÍCIOS ANTERIORES NÃO APLICADAS"};
    for (const auto& l : a)
        esperado.push_back(l["TITULO"].get<std::string>() + " " + numero(l["VALOR"]));
    esperado.push_back("DESPESAS COM RECURSOS DO FUNDEF");
    esperado.push_back("APLICAÇÃO NO EXERCÍCIO");
    for (const auto& l : b) {
        if (l["ORDEM"] == 10) esperado.push_back("DEDUÇÕES");
        if (l["ORDEM"] == 30) esperado.push_back("DESPESAS LÍQUIDAS");
        esperado.push_back(l["TITULO"].get<std::string>() + " ");
        esperado.push_back(numero(l["EMPENHADO"]) + " " +
                           report::formatarNumero(valor(l["EMPENHADO_PER"]), "0.00 %"));
    }
    esperado.push_back(c[0]["TITULO"].get<std::string>() + " " + numero(c[0]["VALOR"]));
    esperado.push_back(
        "Aplicação com Recursos do FUNDEF - Saldo de Exercícios Anteriores - (Layout de acordo "
        "com Quadro 5.1 - AUDESP) - Planilha Ensino - Versão 2024 Página 1 de 1");
    std::size_t pos = 0;
    for (const auto& e : esperado) {
        const std::size_t achado = t.find(e, pos);
        ASSERT_NE(achado, std::string::npos) << e << "\n" << t.substr(pos);
        pos = achado + e.size();
    }
}

TEST_F(Quadro51Demo, ModuloPublicaOTrimestreEmMilhares) {
    teste::TerceiroTrimestreEmMilhares impressao(banco, "5.1");
    ASSERT_TRUE(impressao.impresso);
    EXPECT_TRUE(impressao.interacao.mensagens().empty());
    const auto& publicados = impressao.publicados;
    const framework::ModuloRelatorio& m = *impressao.modulo;
    ASSERT_EQ(publicados.size(), 1u);  // its report code and title: catalogo_demo_test
    EXPECT_EQ(framework::Arredonda(2, saldoAnterior() / 1000),
              m.quadro()->tabela("cdsQ51A").real(0, "VALOR"));
    const report::Documento& d = *m.documento();
    EXPECT_TRUE(d.paisagem());
    const auto textos = d.textos(0);
    EXPECT_NE(std::find(textos.begin(), textos.end(), "R$ 1000"), textos.end());
}

}  // namespace
}  // namespace ensino::quadros
