/*
 * Builds a four-row summary that compares the transfers to education with the revenue collected.
 * GeraQuadro reads the revenue total from Quadro 1's rows in the same print context, sums the
 * ledger with the request made by Repasses, and derives the percentage and the verdict from the
 * two. Ratio and verdict use the numbers, while the table holds only formatted text. Each figure
 * also gets an origin note tied to the position of its row, so a row is appended before its note
 * is written.
 */
#include "quadros/quadro7/quadro7.h"

#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "quadros/quadro1/quadro1.h"
#include "report/formato.h"

namespace ensino::quadros {

using framework::Campo;
using framework::ContextoImpressao;
using framework::Filtro;
using framework::TabelaLinhas;
namespace col = framework::col;

namespace {

// The application group a transfer counts under: the bank account's, else the posting's own.
constexpr framework::Coluna kGrupoAplicacao = framework::expr::coalesce(
    framework::expr::daJuncao("C.VINGRUPO", framework::Juncao::ContaBancaria),
    framework::expr::diario("P.VINGRUPO"));

// Returns the position of the new row, which the caller needs to attach an origin to VALOR.
std::size_t acrescentar(TabelaLinhas& cds, int seq, const char* titulo, framework::Valor valor) {
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "QUADRO", 0);
    cds.escrever(l, "SEQ", seq);
    cds.escrever(l, "TITULO", std::string(titulo));
    cds.escrever(l, "VALOR", std::move(valor));
    return l;
}

}  // namespace

// The request has no grouping fields, so GeraQuadro takes only the first sum of the answer.
framework::PedidoRazao TEnsinoQ8::Repasses(const framework::Periodo& periodo) {
    framework::Cabeca cabeca{.grupos = {},
                             .sinal = framework::Sinal::CreditoMenosDebito,
                             .apelido = "ENTRADAS",
                             .ordenado = false};
    // The date has only an upper bound here, so the sum runs cumulatively up to the period end.
    Filtro filtro = Filtro::todos(
        {Filtro::comeca(col::BALCO, "8991102"), Filtro::desdeInteiro(col::IE, 4),
         Filtro::ateInteiro(col::IE, 32), Filtro::ateData(col::DATAE, periodo.dataFinal),
         Filtro::comeca(kGrupoAplicacao, "2"), Filtro::emLista(col::FONGRUPO, {"01"})});
    return {std::move(cabeca), std::move(filtro)};
}

void TEnsinoQ8::GeraQuadro(ContextoImpressao& ctx, TabelaLinhas& cds) {
    cds.prepararCampos({Campo::inteiro("QUADRO"), Campo::inteiro("SEQ"),
                        Campo::texto("TITULO", 255), Campo::texto("VALOR", 25)});

    // R: Quadro 1's "TOTAL DE RECEITAS", already in the unit and rounded.
    const TabelaLinhas& q1 = TEnsinoQ1::Linhas(ctx);
    const auto total = q1.primeira(
        [](const framework::LinhaTabela& l) { return l.inteiro("SEQ") == kSeqTotalReceitas; });
    // A missing total row gives R = 0, which in turn forces the percentage to 0 and the verdict to
    // not met.
    const double R = total ? q1.realOuZero(*total, "ACUMULADO") : 0.0;
    const std::size_t lR = acrescentar(cds, 1, "Valor da Receita Arrecadada",
                                       formatarMoeda(framework::Arredonda(2, R), "#,##0.00"));
    framework::anotarCalculo(cds, lR, "VALOR", "Cópia do total de receitas do Quadro 1", [&] {
        if (!total) return std::vector<framework::Termo>{};
        return std::vector{framework::termo(q1, *total, "ACUMULADO", "1", "cdsQ1")};
    });

    // T: in the unit, not rounded before the ratio.
    const framework::PedidoRazao repasses = Repasses(ctx.periodo());
    const auto somas = ctx.razao().somar(repasses);
    // No sum at all and a sum with a Null value both count as zero transfers.
    const double entradas =
        somas.empty() || !somas.front().valor ? 0.0 : framework::emReal(*somas.front().valor);
    const double T = entradas / ctx.periodo().vDivisor;
    const std::size_t lT = acrescentar(cds, 2, "VALOR DOS REPASSES",
                                       formatarMoeda(framework::Arredonda(2, T), "#,##0.00"));
    if (somas.empty())
        framework::anotarSemLancamentos(cds, lT, "VALOR", repasses);
    else
        framework::anotarParcela(cds, lT, "VALOR", repasses, somas.front());

    // The test for zero comes before the division. With T = 249,960 and R = 1,000,000 the ratio is
    // 24.996, which rounds to 25.00, and the verdict below compares this rounded P.
    const double P = (T == 0 || R == 0) ? 0.0 : framework::Arredonda(2, T / R * 100);
    const std::size_t lP = acrescentar(cds, 3, "PERCENTUAL DE REPASSE", formatarMoeda(P, "0.00 %"));
    framework::anotarCalculo(
        cds, lP, "VALOR",
        "Repasses ÷ receita arrecadada × 100, arredondado a centavos; os repasses entram sem "
        "arredondar (zero quando um dos dois é zero)",
        [&] {
            return std::vector{framework::termo(cds, lT, "VALOR", {}, {}, true),
                               framework::termo(cds, lR, "VALOR")};
        });

    // Both negative would give a positive ratio: nothing transferred out of nothing collected
    // does not meet the index.
    const bool atendeu = T > 0 && R > 0 && P >= 25;
    // Repeats SEQ 3, so the verdict follows the percentage only by order of insertion.
    acrescentar(cds, 3, atendeu ? kQ8Atendeu : kQ8NaoAtendeu, framework::Nulo);
}

// A percentage must arrive already multiplied by 100, as P does. Quadro 8's table A formats its
// amounts here too.
std::string formatarMoeda(double valor, std::string_view padrao) {
    return report::formatarNumero(framework::Arredonda(4, valor), padrao);
}

framework::CalculoQuadro definicaoQuadro7() {
    return framework::quadroDeUmaTabela("7", "QUADRO 7 - CÁLCULO ESTIMADO DO REPASSE DECENDIAL",
                                        "QUADRO 7_ENSINO", "Anexo VIII", "cdsQ8",
                                        &TEnsinoQ8::GeraQuadro);
}

}  // namespace ensino::quadros
