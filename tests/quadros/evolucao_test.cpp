// The year at a glance: every month end equal to the package's indicators for a period ending
// there, all months in one read of the ledger; the projection cases worked by hand; the minimum
// of the own-resources indicator as a setting; the command's JSON and workbook.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "base/erros.h"
#include "framework/calculo/calculo_quadro.h"
#include "quadros/catalogo.h"
#include "quadros/evolucao/evolucao.h"
#include "shell/conexao.h"
#include "shell/minimos.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

using teste::SuiteDemo;

// The calculations of the four Quadros the indicators are drawn from. The package's side of the
// comparison and the count of database reads both use this list. Every number must exist in the
// catalogue, as the result of the lookup is used unchecked.
std::vector<framework::CalculoQuadro> quadrosDosIndicadores() {
    std::vector<framework::CalculoQuadro> r;
    for (const char* n : {"1", "5", "6", "7"}) r.push_back(localizarQuadro(n)->calculo());
    return r;
}

// The package's indicators for one period, computed on their own.
std::vector<Indicador> doPacote(db::Conexao& con, const framework::Periodo& p,
                                const shell::MinimoConfigurado& minimo = {}) {
    // Takes the package's route, one calculation for one period, and never goes through
    // `calcularEvolucao`. That makes it an independent value to compare the year's months with.
    return calcularIndicadores(framework::calcularQuadros(con, quadrosDosIndicadores(), p).quadros,
                               minimo);
}

// Amounts are compared in whole cents, so that a tiny floating-point difference between the two
// routes does not count. Percentages must be equal as they stand.
void esperarIguais(const Indicador& a, const Indicador& b, const std::string& onde) {
    SCOPED_TRACE(onde + " " + a.codigo);
    EXPECT_EQ(a.codigo, b.codigo);
    EXPECT_EQ(centavos(a.valor), centavos(b.valor));
    EXPECT_EQ(centavos(a.base), centavos(b.base));
    EXPECT_EQ(centavos(a.minimo), centavos(b.minimo));
    EXPECT_EQ(a.percentual, b.percentual);
    EXPECT_EQ(a.atingido, b.atingido);
    EXPECT_EQ(centavos(a.falta), centavos(b.falta));
    EXPECT_EQ(a.percentualMinimo, b.percentualMinimo);
    // Once both sides are known to have or to lack the committed basis, testing `a` alone is
    // enough to read `b` as well.
    ASSERT_EQ(a.empenhado.has_value(), b.empenhado.has_value());
    if (a.empenhado) {
        EXPECT_EQ(centavos(a.empenhado->valor), centavos(b.empenhado->valor));
    }
}

class Evolucao : public SuiteDemo {};

TEST_F(Evolucao, CadaMesIgualAoPacoteDeUmPeriodoQueTerminaNele) {
    db::Conexao con = shell::abrirConexao(banco.string());
    PedidoEvolucao pedido;
    pedido.exercicio = 2024;
    pedido.ate = db::Data{2024, 12, 31};
    // A minimum other than the default 25, passed to both routes, so the comparison also covers
    // the amounts that depend on the setting.
    pedido.minimoRecursosProprios = {30, "VORA.INI, [ensino] minimo_recursos_proprios"};
    const auto e = calcularEvolucao(con, pedido);
    ASSERT_EQ(e.fins.size(), 12u);
    // The ends follow the calendar: February of the leap year 2024 closes on the 29th.
    EXPECT_EQ(e.fins[1], (db::Data{2024, 2, 29}));
    ASSERT_EQ(e.indicadores.size(), 6u);
    // A trimester's end (the package's own period), a month inside a trimester, and a month of
    // the 4th trimester, whose expense indicators carry the committed basis too.
    const struct {
        // The month counts from 1 and is looked up at `mes - 1`. The periods start at different
        // points (a trimester, a single month, January), yet each must equal its month in the
        // year: only the end date counts.
        int mes;
        framework::Periodo periodo;
    } casos[] = {
        {3, framework::Periodo::trimestre(2024, 1)},
        {5, framework::Periodo::intervalo(2024, {2024, 5, 1}, {2024, 5, 31})},
        {11, framework::Periodo::intervalo(2024, {2024, 1, 1}, {2024, 11, 30})},
    };
    for (const auto& c : casos) {
        const auto separados = doPacote(con, c.periodo, pedido.minimoRecursosProprios);
        ASSERT_EQ(separados.size(), e.indicadores.size());
        for (std::size_t i = 0; i < separados.size(); ++i)
            esperarIguais(e.indicadores[i].meses.at(static_cast<std::size_t>(c.mes - 1)),
                          separados[i], "mês " + std::to_string(c.mes));
    }
    EXPECT_EQ(e.indicadores[0].percentualMinimo, 30);
    // Index 10 is November, in the 4th trimester; index 8 is September, which has the liquidated
    // basis alone.
    EXPECT_TRUE(e.indicadores[0].meses[10].empenhado.has_value());
    EXPECT_FALSE(e.indicadores[0].meses[8].empenhado.has_value());
    EXPECT_FALSE(e.indicadores[5].meses[10].empenhado.has_value());  // the transfer: no expense

    // Twelve month ends cost the database what one period does: one read of the ledger.
    const auto um = framework::calcularQuadrosNosPeriodos(quadrosDosIndicadores(), con,
                                                          {framework::Periodo::trimestre(2024, 4)});
    EXPECT_EQ(e.consultas, um.consultas);
    // Keeps the equality above from holding merely because both counts are zero.
    EXPECT_GT(e.consultas, 0);
}

TEST_F(Evolucao, ComandoGravaJsonEPlanilhaComGraficos) {
    teste::PastaTemporaria p;
    const auto xlsx = p / "evolucao.xlsx";
    auto s = teste::executarCli({"evolucao", "--banco", banco.string(), "--ate", "15/05/2024",
                                 "--json", "-", "--xlsx", xlsx.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    // The JSON asked for with "-" and the line that names the saved workbook share the standard
    // output, so the text is cut at the last "Gravado:" before parsing.
    const auto j = nlohmann::json::parse(s.out.substr(0, s.out.rfind("Gravado:")));
    EXPECT_EQ(j["ate"], "15/05/2024");
    ASSERT_EQ(j["indicadores"].size(), 6u);
    const auto& rp = j["indicadores"][0];
    EXPECT_EQ(rp["codigo"], "recursosProprios25");
    EXPECT_EQ(rp["fonteMinimo"], "CF, art. 212");
    // January to May. The last month is cut at the date asked, so it ends on 15/05 and not on the
    // 31st.
    EXPECT_EQ(rp["meses"].size(), 5u);
    EXPECT_EQ(rp["meses"][4]["fim"], "15/05/2024");
    EXPECT_FALSE(rp["projecao"]["ritmo"].is_null());
    EXPECT_FALSE(rp["projecao"]["orcamento"].is_null());
    // The sixth indicator is the transfer, which has no projection by the budget; the first has
    // both projections.
    EXPECT_TRUE(j["indicadores"][5]["projecao"]["orcamento"].is_null());
    // What 2024 leaves over may be applied until 30 April 2025, while the deadline for the year
    // before fell on 30 April 2024. With that date behind, the days left stop at 0 and do not turn
    // negative.
    EXPECT_EQ(j["indicadores"][2]["diferimento"]["prazo"], "30/04/2025");
    EXPECT_EQ(j["indicadores"][2]["diferimento"]["prazoDeAnteriores"], "30/04/2024");
    EXPECT_EQ(j["indicadores"][2]["diferimento"]["diasRestantes"], 0);  // 15/05: passed

    // The sheet and its native charts: the summary and one per indicator.
    auto partes = teste::executar({"/usr/bin/unzip", "-l", xlsx.string()});
    ASSERT_EQ(partes.status, 0) << partes.err;
    // Chart 1 is the summary and charts 2 to 7 belong to the six indicators, so chart 7 exists
    // only if each of them has its own.
    EXPECT_NE(partes.out.find("xl/charts/chart7.xml"), std::string::npos) << partes.out;
    auto livro = teste::executar({"/usr/bin/unzip", "-p", xlsx.string(), "xl/workbook.xml"});
    EXPECT_NE(livro.out.find("name=\"Evolução\""), std::string::npos) << livro.out;
    // Each indicator's minimum with its source among the sheet's captions.
    auto textos = teste::executar({"/usr/bin/unzip", "-p", xlsx.string(), "xl/sharedStrings.xml"});
    EXPECT_NE(textos.out.find("Aplicação em educação com recursos próprios (CF, art. 212): mínimo "
                              "de 25 % (CF, art. 212)"),
              std::string::npos);
    auto grafico = teste::executar({"/usr/bin/unzip", "-p", xlsx.string(), "xl/charts/chart2.xml"});
    EXPECT_NE(grafico.out.find("Mínimo 25 %"), std::string::npos);
    // The chart refers to cells of the sheet, so it draws the figures that the sheet holds.
    EXPECT_NE(grafico.out.find("Evolução'!$A$"), std::string::npos);
}

TEST_F(Evolucao, RelatorioComGraficoResumoEUmaPaginaPorIndicador) {
    teste::PastaTemporaria p;
    const auto pdf = p / "evolucao.pdf";
    auto s = teste::executarCli({"evolucao", "--banco", banco.string(), "--ate", "31/05/2024",
                                 "--pdf", pdf.string(), "--png", (p / "png").string()});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto paginas = teste::paginasPdf(pdf);
    // One summary page followed by one page for each of the six indicators: indicator `i` is on
    // `paginas[i + 1]`.
    ASSERT_EQ(paginas.size(), 7u);
    // The summary: every indicator in the legend, the 100 % line, the months on the axis.
    for (const char* t :
         {"Evolução dos Indicadores no Exercício", "Mínimo (100 %)", "Repasse decendial à educação",
          "VAAT: despesas de capital", "100 %", "jan/2024", "mai/2024"})
        EXPECT_NE(paginas[0].find(t), std::string::npos) << t << "\n" << paginas[0];
    // The summary's axis stops at the last month asked, May, while an indicator's page runs on to
    // December because of its projections.
    EXPECT_EQ(paginas[0].find("jun/2024"), std::string::npos);
    // An indicator's page: its minimum and projections in words, the chart running to December
    // with its legend, the month table.
    const std::string& rp = paginas[1];
    for (const char* t :
         {"Aplicação em educação com recursos próprios", "Mínimo de 25 % (CF, art. 212)",
          "Projeção pelo ritmo até agora:", "Projeção pelo orçamento (dotação",
          "% aplicado (acumulado desde janeiro)", "0 %", "Aplicado", "Projeção pelo ritmo",
          "Projeção pelo orçamento", "dez/2024", "Proj. ritmo %"})
        EXPECT_NE(rp.find(t), std::string::npos) << t << "\n" << rp;
    // Page 3 belongs to the indicator at index 2, the same one whose deferral dates are checked in
    // the JSON above.
    EXPECT_NE(paginas[3].find("Pode ser aplicado no exercício seguinte, até 30/04/2025"),
              std::string::npos)
        << paginas[3];
    for (int n = 1; n <= 7; ++n) {
        const auto png = p / "png" / ("pagina-00" + std::to_string(n) + ".png");
        ASSERT_TRUE(std::filesystem::exists(png)) << png;
        const std::string b = teste::lerArquivo(png);
        // A PNG keeps its width in bytes 16 to 19 and its height in bytes 20 to 23, so both can be
        // read only from a file of at least 24 bytes.
        ASSERT_GT(b.size(), 24u);
        // Joins four bytes, highest first, as PNG stores its numbers. The casts keep a byte above
        // 127 from being extended as a negative `char`.
        auto grande = [&](std::size_t i) {
            return (static_cast<unsigned char>(b[i]) << 24) |
                   (static_cast<unsigned char>(b[i + 1]) << 16) |
                   (static_cast<unsigned char>(b[i + 2]) << 8) |
                   static_cast<unsigned char>(b[i + 3]);
        };
        // 297 mm / 25.4 x 150 gives 1753.9 and 210 mm / 25.4 x 150 gives 1240.2, rounded to whole
        // pixels.
        EXPECT_EQ(grande(16), 1754);  // A4 landscape at 150 dpi
        EXPECT_EQ(grande(20), 1240);
    }
}

TEST_F(Evolucao, UsoIncorretoERecusas) {
    auto s = teste::executarCli({"evolucao", "--banco", banco.string()});
    // Status 2 stands for a command line that cannot be used: here no output was named, and below
    // the date does not exist. Status 1 is for a well-formed request that is refused, such as a
    // date in 2023 on the 2024 database, and then nothing reaches the standard output.
    EXPECT_EQ(s.status, 2);
    EXPECT_NE(s.err.find("Informe a saída"), std::string::npos) << s.err;
    s = teste::executarCli(
        {"evolucao", "--banco", banco.string(), "--ate", "31/02/2024", "--json", "-"});
    EXPECT_EQ(s.status, 2);
    EXPECT_NE(s.err.find("--ate"), std::string::npos) << s.err;
    s = teste::executarCli(
        {"evolucao", "--banco", banco.string(), "--ate", "10/01/2023", "--json", "-"});
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(s.out.empty()) << s.out;
}

// Worked by hand, in cents, minimum 25 % unless told.
TEST(ProjecaoEvolucao, CasosCalculadosAMao) {
    // Amounts are whole cents. `valor` and `base` are what was reached after `meses` months; the
    // fields ending in `Ano` are the same two carried to twelve months.
    struct Caso {
        const char* nome;
        int64_t valor, base;
        double meses;
        int64_t valorAno, baseAno, minimo, falta, aAplicar, porMes;
        bool atingido;
        std::optional<double> percentual;
    };
    const Caso casos[] = {
        // 150.000,00 of 600.000,00 in six months: 300.000,00 of 1.200.000,00, exactly 25 %;
        // 150.000,00 still to apply over six months.
        {"ritmo que atinge", 15'000'000, 60'000'000, 6, 30'000'000, 120'000'000, 30'000'000, 0,
         15'000'000, 2'500'000, true, 25.0},
        // 80.000,00 of 400.000,00 in four months: 240.000,00 of 1.200.000,00, 60.000,00 short;
        // 220.000,00 over eight months reaches 300.000,00.
        {"ritmo que falta", 8'000'000, 40'000'000, 4, 24'000'000, 120'000'000, 30'000'000,
         6'000'000, 22'000'000, 2'750'000, false, 20.0},
        // March without movement: February's figures over three months.
        {"mês sem movimento", 9'000'000, 36'000'000, 3, 36'000'000, 144'000'000, 36'000'000, 0,
         27'000'000, 3'000'000, true, 25.0},
        // Nothing collected: no percentage, nothing to apply.
        {"base zero", 0, 0, 5, 0, 0, 0, 0, 0, 0, true, std::nullopt},
        // 100,00 to apply over three months: 33,34 a month reaches it.
        {"centavo arredondado para cima", 30'000, 120'400, 9, 40'000, 160'533, 40'134, 134, 10'134,
         3'378, false, 24.92},
        // December: what is missing is to be applied at once.
        {"dezembro", 20'000'000, 100'000'000, 12, 20'000'000, 100'000'000, 25'000'000, 5'000'000,
         5'000'000, 5'000'000, false, 20.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Projecao p = projetarPeloRitmo(c.valor, c.base, c.meses, 25);
        EXPECT_EQ(centavos(p.valor), c.valorAno);
        EXPECT_EQ(centavos(p.base), c.baseAno);
        // The minimum is taken on the projected base and rounded up to the cent. In "centavo
        // arredondado para cima", 25 % of 160.533 cents is 40.133,25, so 40.134 is expected.
        EXPECT_EQ(centavos(p.minimo), c.minimo);
        EXPECT_EQ(p.atingido, c.atingido);
        // The shortfall of the projected year, never below zero: 30.000.000 less 24.000.000 leaves
        // 6.000.000 in "ritmo que falta".
        EXPECT_EQ(centavos(p.falta), c.falta);
        // Counted from what has already been applied, not from the projection: in the same case,
        // 30.000.000 less 8.000.000 is 22.000.000, or 2.750.000 in each of the eight months left.
        EXPECT_EQ(centavos(p.aAplicar), c.aAplicar);
        // In December no month is left to divide by, and the whole amount is expected at once.
        EXPECT_EQ(centavos(p.porMes), c.porMes);
        // A zero base gives no percentage, and the minimum, also zero, counts as reached.
        EXPECT_EQ(p.percentual, c.percentual);
    }
    // By the budget: 1.000.000,00 appropriated against 3.000.000,00 forecast is 33,33 %; of the
    // 750.000,00 minimum, 400.000,00 applied leaves 350.000,00 over the 7,5 months left.
    const Projecao o = projetarPeloOrcamento(40'000'000, 100'000'000, 300'000'000, 4.5, 25);
    EXPECT_EQ(o.percentual, 33.33);
    EXPECT_TRUE(o.atingido);
    EXPECT_EQ(centavos(o.minimo), 75'000'000);
    EXPECT_EQ(centavos(o.aAplicar), 35'000'000);
    // 35.000.000 cents over 7,5 months is 4.666.666,67, rounded up so that the monthly amount is
    // enough.
    EXPECT_EQ(centavos(o.porMes), 4'666'667);
    // Full months plus the share of the current one: four months and 15 of May's 31 days. A
    // month's last day completes it, so 29 February gives exactly 2.
    EXPECT_DOUBLE_EQ(mesesDecorridos({2024, 5, 15}), 4 + 15.0 / 31);
    EXPECT_DOUBLE_EQ(mesesDecorridos({2024, 2, 29}), 2.0);
}

// Quadro 1's total revenue and Quadro 6's net rows with both bases, for a period ending `fim`.
std::vector<framework::QuadroCalculado> comEmpenho(const db::Data& fim, double liquidado,
                                                   double empenhado) {
    using framework::Campo;
    framework::TabelaLinhas q1("cdsQ1");
    q1.prepararCampos({Campo::inteiro("SEQ"), Campo::real("ACUMULADO"), Campo::real("PREV_ATUAL")});
    auto l = q1.acrescentar();
    // Row 50 is the revenue total that the indicator reads: `ACUMULADO` becomes its base,
    // `PREV_ATUAL` the base by the budget.
    q1.escrever(l, "SEQ", 50);
    q1.escrever(l, "ACUMULADO", 1'000'000.00);
    q1.escrever(l, "PREV_ATUAL", 1'200'000.00);
    framework::TabelaLinhas q6("cdsQ6C");
    q6.prepararCampos({Campo::inteiro("ORDEM"), Campo::real("DOTACAO"), Campo::real("EMPENHADO"),
                       Campo::real("LIQUIDADO")});
    // The budget sits on row 1, while the committed and liquidated amounts come from row 30. Each
    // row leaves the other's fields unwritten.
    for (int ordem : {1, 30}) {
        l = q6.acrescentar();
        q6.escrever(l, "ORDEM", ordem);
        if (ordem == 1) q6.escrever(l, "DOTACAO", 320'000.00);  // the total row's budget
        if (ordem == 30) {
            q6.escrever(l, "EMPENHADO", empenhado);
            q6.escrever(l, "LIQUIDADO", liquidado);
        }
    }
    framework::Periodo p;
    // Only the end date is filled in; it decides whether the committed basis is worked out as
    // well.
    p.dataFinal = fim;
    return {framework::QuadroCalculado{"1", p, {q1}}, framework::QuadroCalculado{"6", p, {q6}}};
}

TEST(Indicadores, EmpenhadoNoQuartoTrimestreEOrcamento) {
    // Liquidated 240.000,00 misses 25 % of 1.000.000,00 by 10.000,00; committed 250.000,00 meets
    // it.
    auto r = calcularIndicadores(comEmpenho({2024, 12, 31}, 240'000.00, 250'000.00));
    // Only Quadros 1 and 6 are given, so only the own-resources indicator can be formed; the
    // others are left out.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].atingido);
    // 250.000,00 less 240.000,00 is 10.000,00, that is 1.000.000 cents.
    EXPECT_EQ(centavos(r[0].falta), 1'000'000);
    ASSERT_TRUE(r[0].empenhado.has_value());
    EXPECT_TRUE(r[0].empenhado->atingido);
    EXPECT_EQ(centavos(r[0].empenhado->valor), 25'000'000);
    EXPECT_EQ(r[0].empenhado->percentual, 25.0);
    const std::string notas = notasDoIndicador(r[0]);
    EXPECT_NE(notas.find("Sobre a despesa empenhada: R$ 250.000,00 (25,00 %), mínimo atingido."),
              std::string::npos)
        << notas;
    EXPECT_NE(notas.find("Acima, sobre a despesa liquidada."), std::string::npos) << notas;
    EXPECT_EQ(r[0].valorOrcado, 320'000.00);
    EXPECT_EQ(r[0].baseOrcada, 1'200'000.00);
    // September: the liquidated basis alone.
    r = calcularIndicadores(comEmpenho({2024, 9, 30}, 240'000.00, 250'000.00));
    // The same amounts with an earlier end date: the committed figure is there in the table but is
    // not used, and the notes do not mention it.
    EXPECT_FALSE(r[0].empenhado.has_value());
    EXPECT_EQ(notasDoIndicador(r[0]).find("empenhada"), std::string::npos);
}

TEST(ProjecaoEvolucao, FundebDeExerciciosAnterioresEDiasAte30DeAbril) {
    using framework::Campo;
    framework::TabelaLinhas q3("cdsQ3");
    q3.prepararCampos(
        {Campo::texto("FONGRUPO", 3), Campo::texto("VINGRUPO", 3), Campo::real("LIQUIDADO")});
    struct Linha {
        const char *fonte, *aplicacao;
        double liquidado;
    };
    // Earlier exercises' FUNDEB (92 and 95 under FUNDEB groups) counts; this exercise's FUNDEB
    // (02, 05), earlier money of other groups and other earlier sources do not.
    for (const Linha& x :
         {Linha{"92", "261", 1'000.10}, Linha{"95", "271", 200.02}, Linha{"95", "274", 0.01},
          Linha{"02", "261", 5'000.00}, Linha{"05", "262", 7'000.00}, Linha{"92", "110", 300.00},
          Linha{"91", "261", 400.00}}) {
        const auto l = q3.acrescentar();
        q3.escrever(l, "FONGRUPO", std::string(x.fonte));
        q3.escrever(l, "VINGRUPO", std::string(x.aplicacao));
        q3.escrever(l, "LIQUIDADO", x.liquidado);
    }
    // 1.000,10 + 200,02 + 0,01 = 1.200,13. Source and group are both needed: 92 with group 110 is
    // left out, and so is 91 with group 261.
    EXPECT_EQ(centavos(fundebDeAnterioresAplicado(q3)), 120'013);
    EXPECT_EQ(diasEntre({2024, 3, 31}, {2024, 4, 30}), 30);
    // 29 days of February, 31 of March and 30 of April.
    EXPECT_EQ(diasEntre({2024, 1, 31}, {2024, 4, 30}), 90);  // a leap year
    // A date past the deadline gives 0, not a negative count.
    EXPECT_EQ(diasEntre({2024, 5, 31}, {2024, 4, 30}), 0);
}

TEST(MinimoRecursosProprios, PadraoConfiguradoERecusado) {
    // An empty setting is no error: the legal minimum applies, with the article as its source.
    EXPECT_EQ(shell::lerMinimoRecursosProprios("").percentual, 25);
    EXPECT_EQ(shell::lerMinimoRecursosProprios("").fonte, "CF, art. 212");
    // Blanks around the number are accepted, and the source then names the setting, so that a
    // report can show where its minimum comes from.
    const auto trinta = shell::lerMinimoRecursosProprios(" 30 ");
    EXPECT_EQ(trinta.percentual, 30);
    EXPECT_EQ(trinta.fonte, "VORA.INI, [ensino] minimo_recursos_proprios");
    // Only whole numbers from 25 to 100 pass. The setting can raise the legal minimum but not
    // lower it, and a percent sign or decimals are refused, not cut off.
    for (const char* ruim : {"24", "abc", "30%", "25,5", "101", "-30", "1000"}) {
        SCOPED_TRACE(ruim);
        try {
            shell::lerMinimoRecursosProprios(ruim);
            // Reached only when no exception came, so an accepted value fails the test.
            ADD_FAILURE() << "aceito";
        } catch (const base::ErroUsuario& e) {
            const std::string m = e.what();
            // The message must let the user find and correct the entry: it names the key, the
            // range allowed and the refused text in quotes.
            EXPECT_NE(m.find("minimo_recursos_proprios"), std::string::npos) << m;
            EXPECT_NE(m.find("de 25 a 100"), std::string::npos) << m;
            EXPECT_NE(m.find(std::string("\"") + ruim + "\""), std::string::npos) << m;
        }
    }
    // Read from the installation's VORA.INI.
    teste::PastaTemporaria p;
    const auto ini = p / "VORA.INI";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the configuration is read from it.
    std::ofstream(ini) << "[VORA]\r\nano=2024\r\n[ensino]\r\nminimo_recursos_proprios=30\r\n";
    const shell::Configuracao c(ini, shell::Ambiente::doProcesso());
    EXPECT_EQ(shell::minimoRecursosProprios(c).percentual, 30);
    std::ofstream(ini) << "[VORA]\r\nano=2024\r\n";
    // `c` was made while the file still said 30. Getting 25 from it now shows that the setting is
    // read from the file at the time of the call.
    EXPECT_EQ(shell::minimoRecursosProprios(c).percentual, 25);
}

TEST_F(Evolucao, MinimoConfiguradoNoPacoteENaEvolucao) {
    teste::PastaTemporaria p;
    const auto ini = p / "VORA.INI";
    {
        // The demo's VORA.INI names this database; the setting is added to it.
        std::ofstream(ini) << teste::lerArquivo(banco.parent_path().parent_path() / "VORA.INI")
                           << "\r\n[ensino]\r\nminimo_recursos_proprios=30\r\n";
    }
    // The database comes from the INI here and not from `--banco`, so this run goes through the
    // added setting as well.
    auto s = teste::executarCli(
        {"evolucao", "--ini", ini.string(), "--ate", "31/03/2024", "--json", "-"});
    ASSERT_EQ(s.status, 0) << s.err;
    // No other file is saved in this run, so the whole output is JSON and needs no cutting.
    const auto j = nlohmann::json::parse(s.out);
    EXPECT_EQ(j["indicadores"][0]["percentualMinimo"], 30);
    EXPECT_EQ(j["indicadores"][0]["fonteMinimo"], "VORA.INI, [ensino] minimo_recursos_proprios");

    const auto pasta = p / "pacote";
    s = teste::executarCli(
        {"pacote", "--ini", ini.string(), "--trimestre", "1", "--pasta", pasta.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto m = nlohmann::json::parse(teste::lerArquivo(pasta / "pacote.json"));
    EXPECT_EQ(m["indicadores"]["recursosProprios25"]["percentualMinimo"], 30);
    const auto paginas = teste::paginasPdf(pasta / "indicadores.pdf");
    std::string texto;
    // The pages are joined, as the checks below do not depend on which page a text falls on.
    for (const auto& pg : paginas) texto += pg;
    EXPECT_NE(texto.find("Mínimo de 30 % (VORA.INI, [ensino] minimo_recursos_proprios)"),
              std::string::npos)
        << texto;
    // The setting touches the own-resources minimum alone; another indicator keeps the one its law
    // gives.
    EXPECT_NE(texto.find("Mínimo de 70 % (Lei 14.113/2020, art. 26)"), std::string::npos);
    // The page's chart: each indicator against its own minimum, captioned and with its legend.
    for (const char* t :
         {"Valor aplicado em % do mínimo de cada indicador", "Aplicado (% do mínimo)",
          "Mínimo (100 %)", "Recursos próprios", "Repasse decendial", "100 %"})
        EXPECT_NE(texto.find(t), std::string::npos) << t;

    {
        // Writes the file afresh from the demo's copy, so it holds only the new value. 20 is below
        // the legal 25, and the command must refuse it before it prints anything.
        std::ofstream(ini) << teste::lerArquivo(banco.parent_path().parent_path() / "VORA.INI")
                           << "\r\n[ensino]\r\nminimo_recursos_proprios=20\r\n";
    }
    s = teste::executarCli({"evolucao", "--ini", ini.string(), "--json", "-"});
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("minimo_recursos_proprios"), std::string::npos) << s.err;
    EXPECT_TRUE(s.out.empty());
}

}  // namespace
}  // namespace ensino::quadros
