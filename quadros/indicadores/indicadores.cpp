/*
 * Derives the legal minimum indicators from Quadros that have already been calculated, without
 * reading the ledger itself. calcularIndicadores finds the rows it needs in Quadros 1, 5, 6 and 7,
 * turns their amounts into whole cents and has avaliarMinimo judge them; the results are then
 * stored in reais. From October on, the expense indicators also receive a second verdict on
 * committed expense. A Quadro absent from the input silently drops the indicators that depend on
 * it. tabelaIndicadores and notasDoIndicador finally turn the list into table rows and explanatory
 * text.
 */
#include "quadros/indicadores/indicadores.h"

#include <cmath>

#include "framework/calculo/arredonda.h"
#include "framework/impressao/layout_comum.h"
#include "quadros/catalogo.h"
#include "quadros/quadro1/quadro1.h"
#include "quadros/quadro7/quadro7.h"
#include "report/formato.h"

namespace ensino::quadros {

using framework::Campo;
using framework::QuadroCalculado;
using framework::TabelaLinhas;

// Rounds instead of truncating because most decimal amounts have no exact binary form: 0.29 * 100
// comes out slightly under 29, and a plain cast would lose a cent.
int64_t centavos(double valor) {
    return std::llround(valor * 100);
}

// Judges in whole cents, so no rounded percentage can decide the verdict. When the base is zero or
// negative no minimum is computed and Veredito keeps its initial one.
Veredito avaliarMinimo(int64_t valor, int64_t base, int percentual) {
    Veredito v;
    if (base > 0) {
        const int64_t produto = base * percentual;  // cents × 100
        // Rounds the minimum up to the next cent. 25 % of 1001 cents is 250.25, so the minimum
        // becomes 251 and an amount of 250 misses it by 1; rounding down would accept less than
        // the percentage.
        v.minimo = produto / 100 + (produto % 100 != 0 ? 1 : 0);
    }
    v.atingido = valor >= v.minimo;
    v.falta = v.atingido ? 0 : v.minimo - valor;
    return v;
}

namespace {

// The pointer refers into `qs` and is good only while that vector is left alone. Null means the
// Quadro was not calculated, and the caller then skips its indicators.
const QuadroCalculado* quadro(const std::vector<QuadroCalculado>& qs, const std::string& numero) {
    for (const auto& q : qs)
        if (q.numero == numero) return &q;
    return nullptr;
}

// The stored value of `campo` in the first row (browse order) of `tabela` that `filtro` keeps;
// 0 when no row does.
double valorDaLinha(const TabelaLinhas& t, const framework::Predicado& filtro,
                    const std::string& campo) {
    // A missing row and a stored 0 look the same to the caller. Where that difference matters,
    // somaImpressa is used instead.
    const auto l = t.primeira(filtro);
    return l ? t.realOuZero(*l, campo) : 0.0;
}

auto ordem(int n) {
    return [n](const framework::LinhaTabela& l) { return l.inteiro("ORDEM") == n; };
}

// Takes cents, unlike porcento below; amounts held in reais must pass through centavos first.
std::string reais(int64_t c) {
    return "R$ " + report::formatarNumero(static_cast<double>(c) / 100, "#,0.00;-#,0.00");
}

std::string porcento(double p) {
    return report::formatarNumero(p, "#,0.00") + " %";
}

// The charts' short captions; an indicator without one is captioned by its code.
std::string rotuloDe(const std::string& codigo) {
    static const std::pair<const char*, const char*> kRotulos[] = {
        {"recursosProprios25", "Recursos próprios"}, {"fundebProfissionais70", "FUNDEB 70 %"},
        {"fundebAplicacao90", "FUNDEB 90 %"},        {"vaatInfantil50", "VAAT infantil"},
        {"vaatCapital15", "VAAT capital"},           {"repasseDecendial25", "Repasse decendial"}};
    for (const auto& [c, r] : kRotulos)
        if (codigo == c) return r;
    return codigo;
}

// Takes amounts in cents and stores reais, so that the verdict is reached on integers and only its
// results are converted for display. The remaining fields, such as the printed origins, the budget
// and the committed verdict, are filled in by the caller afterwards.
Indicador indicador(std::string codigo, std::string titulo, std::string fonteValor,
                    std::string fonteBase, int64_t valor, int64_t base, int percentual) {
    Indicador i;
    // The caption has to be looked up before the next line moves `codigo` away.
    i.rotulo = rotuloDe(codigo);
    i.codigo = std::move(codigo);
    i.titulo = std::move(titulo);
    i.fonteValor = std::move(fonteValor);
    i.fonteBase = std::move(fonteBase);
    i.valor = static_cast<double>(valor) / 100;
    i.base = static_cast<double>(base) / 100;
    i.percentualMinimo = percentual;
    const Veredito v = avaliarMinimo(valor, base, percentual);
    i.minimo = static_cast<double>(v.minimo) / 100;
    i.atingido = v.atingido;
    i.falta = static_cast<double>(v.falta) / 100;
    // The percentage is for display and plays no part in the verdict. A base of 0 leaves it
    // absent.
    if (base != 0) i.percentual = framework::Arredonda(2, i.valor / i.base * 100);
    // Explains an apparent contradiction. On a base of 100000.00 at 25 % the minimum is 25000.00;
    // 24999.99 displays as 25.00 % and yet falls one cent short, so the remark states the missing
    // cent.
    if (!i.atingido && i.percentual && *i.percentual >= percentual)
        i.observacao = "O percentual arredondado (" + porcento(*i.percentual) +
                       ") alcança o mínimo, mas o valor não: faltam " + reais(v.falta) + ".";
    return i;
}

// Cents of `campo` summed over the rows of `t` that `filtros` keep (one row each); none when
// every one of them is Null or missing (the Quadro prints no figure there).
std::optional<int64_t> somaImpressa(const TabelaLinhas& t,
                                    const std::vector<framework::Predicado>& filtros,
                                    const std::string& campo) {
    // Starts as none and becomes a number at the first figure found, so a printed 0 still counts
    // as a figure. Values of 10.00, Null and 5.00 give 1500, while three Nulls give none.
    std::optional<int64_t> r;
    if (!t.temCampo(campo)) return r;
    for (const auto& f : filtros)
        if (const auto l = t.primeira(f))
            if (const auto v = t.real(*l, campo)) r = r.value_or(0) + centavos(*v);
    return r;
}

std::optional<double> emReais(std::optional<int64_t> c) {
    if (!c) return std::nullopt;
    return static_cast<double>(*c) / 100;
}

// The committed-expense verdict of an expense indicator, in the 4th trimester only.
void noEmpenho(Indicador& i, const QuadroCalculado& q, std::optional<int64_t> valor) {
    // Before October, or when the Quadro prints no committed figure, i.empenhado is left
    // untouched, and the table and notes omit that verdict.
    if (q.periodo.dataFinal.mes < 10 || !valor) return;
    // Reads the base and percentage that indicador() stored, so it has to run after it. Going back
    // to cents recovers the integer base, and both verdicts are measured against the same minimum.
    const int64_t base = centavos(i.base);
    const Veredito v = avaliarMinimo(*valor, base, i.percentualMinimo);
    Indicador::Empenhado e;
    e.valor = static_cast<double>(*valor) / 100;
    if (base != 0) e.percentual = framework::Arredonda(2, e.valor / i.base * 100);
    e.minimo = static_cast<double>(v.minimo) / 100;
    e.atingido = v.atingido;
    e.falta = static_cast<double>(v.falta) / 100;
    i.empenhado = e;
}

// The rows of an indicator as its Quadros print them.
void impresso(Indicador& i, std::string valor, std::string base) {
    i.origemValor = std::move(valor);
    i.origemBase = std::move(base);
}
constexpr const char* kVaatArrecadado =
    "Quadro 5 — Total da Complementação da União VAAT arrecadado";

}  // namespace

std::vector<Indicador> calcularIndicadores(const std::vector<QuadroCalculado>& qs,
                                           const shell::MinimoConfigurado& recursosProprios) {
    // Indicators are appended in a fixed order, which is also the order of the rows in
    // tabelaIndicadores.
    std::vector<Indicador> r;
    const QuadroCalculado* q1 = quadro(qs, "1");
    const QuadroCalculado* q5 = quadro(qs, "5");
    const QuadroCalculado* q6 = quadro(qs, "6");
    const QuadroCalculado* q7 = quadro(qs, "7");

    // Own resources: Quadro 6's net rows against the tax revenue of Quadro 1 (the figures the
    // summary Quadro takes from them).
    if (q1 && q6) {
        const auto& c = q6->tabela("cdsQ6C");
        // Each row is rounded to cents before it is added, which keeps the sum an exact integer. A
        // row that is missing adds 0.
        int64_t aplicado = 0;
        for (int n : {30, 31, 32}) aplicado += centavos(valorDaLinha(c, ordem(n), "LIQUIDADO"));
        const auto total = [](const framework::LinhaTabela& l) {
            return l.inteiro("SEQ") == kSeqTotalReceitas;
        };
        const auto base = centavos(valorDaLinha(q1->tabela("cdsQ1"), total, "ACUMULADO"));
        r.push_back(indicador("recursosProprios25",
                              "Aplicação em educação com recursos próprios (CF, art. 212)",
                              "Quadro 6, cdsQ6C, ORDEM 30 + 31 + 32 (DESPESAS LÍQUIDAS), LIQUIDADO",
                              "Quadro 1, cdsQ1, SEQ 50 (TOTAL DE RECEITAS), ACUMULADO", aplicado,
                              base, recursosProprios.percentual));
        // Percentage and legal source come from the same configured minimum, so the text always
        // names the source of the percentage applied. The other indicators have theirs fixed here.
        r.back().fonteMinimo = recursosProprios.fonte;
        const std::vector<framework::Predicado> liquidas = {ordem(30), ordem(31), ordem(32)};
        noEmpenho(r.back(), *q6, somaImpressa(c, liquidas, "EMPENHADO"));
        // The deductions have no appropriation: the budget is that of the total rows.
        r.back().valorOrcado = emReais(somaImpressa(c, {ordem(1), ordem(2), ordem(3)}, "DOTACAO"));
        r.back().baseOrcada = emReais(somaImpressa(q1->tabela("cdsQ1"), {total}, "PREV_ATUAL"));
        impresso(r.back(),
                 "Quadro 6 — Despesas Líquidas, linhas Ensino Fundamental + Educação Infantil + "
                 "Retenção ao FUNDEB, coluna Despesa Liquidada",
                 "Quadro 1 — Total de Receitas, coluna Arrecadação até o Período");
    }

    if (q5) {
        const auto& a = q5->tabela("cdsQ5A");
        const auto& c = q5->tabela("cdsQ5C");
        // Table A numbers its minimum block's rows again (9 and 10): the base is the row of
        // that block.
        const framework::Predicado linha70 = [](const framework::LinhaTabela& l) {
            // rfind with position 0 tests for a prefix, so the rest of the group's title may vary;
            // a Null group becomes an empty text and does not match. The same predicate later
            // picks the forecast, so collected and forecast base come from one row.
            return l.inteiro("ORDEM") == 9 &&
                   l.texto("GRUPO").value_or("").rfind("APLICAÇÃO MÍNIMA", 0) == 0;
        };
        const auto base70 = centavos(valorDaLinha(a, linha70, "VALOR2"));
        r.push_back(indicador(
            "fundebProfissionais70",
            "FUNDEB: profissionais da educação básica (Lei 14.113/2020, art. 26)",
            "Quadro 5, cdsQ5C, ORDEM 41 (DESPESAS LÍQUIDAS), LIQUIDADO",
            "Quadro 5, cdsQ5A, ORDEM 9 (APLICAÇÃO MÍNIMA: Receitas FUNDEB, exceto VAAR), VALOR2",
            centavos(valorDaLinha(c, ordem(41), "LIQUIDADO")), base70, 70));
        r.back().fonteMinimo = "Lei 14.113/2020, art. 26";
        noEmpenho(r.back(), *q5, somaImpressa(c, {ordem(41)}, "EMPENHADO"));
        // The appropriation is read from ORDEM 2, while the liquidated and committed amounts come
        // from the net row 41. The 90 % indicator pairs rows 1 and 40 in the same way.
        r.back().valorOrcado = emReais(somaImpressa(c, {ordem(2)}, "DOTACAO"));
        r.back().baseOrcada = emReais(somaImpressa(a, {linha70}, "VALOR1"));
        impresso(r.back(),
                 "Quadro 5 — Despesas Líquidas, linha Profissionais da Educação Básica - exceto "
                 "VAAR, coluna Despesa Liquidada",
                 "Quadro 5 — Aplicação Mínima, linha Receitas FUNDEB, exceto VAAR, coluna "
                 "Arrecadação até o Período");

        // The revenue is summed by group name because ORDEM 9 and 10 occur again in the minimum
        // block and would be counted twice. The collected total treats Null as 0, whereas the
        // forecast stays none until some row prints one, so that a missing budget is not taken for
        // a budget of 0.
        int64_t receitas = 0;
        std::optional<int64_t> receitasPrevistas;
        for (auto l : a.filtrar([](const framework::LinhaTabela& l) {
                 return l.texto("GRUPO") == std::string("RECEITAS DO FUNDEB");
             })) {
            receitas += centavos(a.realOuZero(l, "VALOR2"));
            if (const auto v = a.real(l, "VALOR1"))
                receitasPrevistas = receitasPrevistas.value_or(0) + centavos(*v);
        }
        Indicador i90 = indicador("fundebAplicacao90",
                                  "FUNDEB: aplicação no exercício (Lei 14.113/2020, art. 25)",
                                  "Quadro 5, cdsQ5C, ORDEM 40 (DESPESAS LÍQUIDAS), LIQUIDADO",
                                  "Quadro 5, cdsQ5A, ORDEM 1 a 10 (RECEITAS DO FUNDEB), VALOR2",
                                  centavos(valorDaLinha(c, ordem(40), "LIQUIDADO")), receitas, 90);
        i90.fonteMinimo = "Lei 14.113/2020, art. 25";
        noEmpenho(i90, *q5, somaImpressa(c, {ordem(40)}, "EMPENHADO"));
        i90.valorOrcado = emReais(somaImpressa(c, {ordem(1)}, "DOTACAO"));
        i90.baseOrcada = emReais(receitasPrevistas);
        // Borrows avaliarMinimo purely to take 10 % in cents, rounded up: a revenue of 1001 cents
        // gives 101. The amount of 0 passed in affects only the verdict, which is ignored.
        const auto dez = avaliarMinimo(0, receitas, 10).minimo;
        i90.diferivel = static_cast<double>(dez) / 100;
        impresso(i90,
                 "Quadro 5 — Despesas Líquidas, linha Total (mín. 90%), coluna Despesa Liquidada",
                 "Quadro 5 — Receitas do FUNDEB, Total da Receita (linhas I a X), coluna "
                 "Arrecadação até o Período");
        const std::string texto = "Até 10 % (" + reais(dez) +
                                  ") pode ser aplicado no primeiro quadrimestre do exercício "
                                  "seguinte.";
        // Appends to the remark instead of replacing it, since indicador() may already have noted
        // that the rounded percentage hides a shortfall.
        i90.observacao = i90.observacao.empty() ? texto : i90.observacao + " " + texto;
        r.push_back(std::move(i90));

        // One collected amount is the base of both VAAT indicators: 1000.00 requires 500.00 for
        // early childhood and 150.00 for capital. If the Quadro does not carry the value, the base
        // is 0 and neither has a percentage. No budget figures are set for these two.
        double vaat = 0;
        for (const auto& v : q5->valores)
            if (v.nome == "PP_VAAT_ARRECADADO") vaat = v.valor;
        const std::string fonteVaat = "Quadro 5, PP_VAAT_ARRECADADO (VAAT arrecadado)";
        r.push_back(indicador("vaatInfantil50", "VAAT: educação infantil",
                              "Quadro 5, cdsQ5E, ORDEM 1, LIQUIDADO", fonteVaat,
                              centavos(valorDaLinha(q5->tabela("cdsQ5E"), ordem(1), "LIQUIDADO")),
                              centavos(vaat), 50));
        r.back().fonteMinimo = "CF, art. 212-A, § 3º";
        noEmpenho(r.back(), *q5, somaImpressa(q5->tabela("cdsQ5E"), {ordem(1)}, "EMPENHADO"));
        impresso(r.back(),
                 "Quadro 5 — Complementação da União VAAT - Aplicação em Educação Infantil, coluna "
                 "Despesa Liquidada",
                 kVaatArrecadado);
        r.push_back(indicador("vaatCapital15", "VAAT: despesas de capital",
                              "Quadro 5, cdsQ5D, ORDEM 1, LIQUIDADO", fonteVaat,
                              centavos(valorDaLinha(q5->tabela("cdsQ5D"), ordem(1), "LIQUIDADO")),
                              centavos(vaat), 15));
        r.back().fonteMinimo = "CF, art. 212-A, XI";
        noEmpenho(r.back(), *q5, somaImpressa(q5->tabela("cdsQ5D"), {ordem(1)}, "EMPENHADO"));
        impresso(r.back(),
                 "Quadro 5 — Complementação da União VAAT - Aplicação em Despesas de Capital, "
                 "coluna Despesa Liquidada",
                 kVaatArrecadado);
    }

    // The ten-day transfer: Quadro 7 prints its amounts as text.
    if (q7) {
        const auto& t = q7->tabela("cdsQ8");
        // A missing row and a Null cell both become empty text, which lerCentavos reads as 0.
        auto texto = [&](int seq) -> std::string {
            const auto l = t.primeira(
                [seq](const framework::LinhaTabela& l) { return l.inteiro("SEQ") == seq; });
            return l ? t.texto(*l, "VALOR").value_or("") : std::string();
        };
        // Keeps the digits and ignores everything else, so "1.234,56" becomes 123456 cents and
        // "-5,00" becomes -500. This relies on the Quadro printing exactly two decimals: a bare
        // "5" would be read as five cents. A minus sign counts wherever it stands in the text.
        auto lerCentavos = [](std::string s) -> int64_t {
            int64_t v = 0;
            bool negativo = false;
            for (char ch : s) {
                if (ch == '-') negativo = true;
                if (ch >= '0' && ch <= '9') v = v * 10 + (ch - '0');
            }
            return negativo ? -v : v;
        };
        Indicador i = indicador("repasseDecendial25", "Repasse decendial à educação",
                                "Quadro 7, cdsQ8, SEQ 2 (VALOR DOS REPASSES), VALOR",
                                "Quadro 7, cdsQ8, SEQ 1 (Valor da Receita Arrecadada), VALOR",
                                lerCentavos(texto(2)), lerCentavos(texto(1)), 25);
        i.fonteMinimo = "LDB, art. 69, § 5º";
        impresso(i, "Quadro 7 — Valor dos Repasses", "Quadro 7 — Valor da Receita Arrecadada");
        // The Quadro's own verdict compares the rounded percentage.
        for (std::size_t l : t.ordem()) {
            const std::string titulo = t.texto(l, "TITULO").value_or("");
            const bool atendeu = titulo == kQ8Atendeu;
            // Only the two verdict titles are considered, and a remark is written only when the
            // printed verdict disagrees with the one in cents. For example, 24.999 % rounds to
            // 25.00 and may print as met while the amount is still short. The remark replaces the
            // one indicador() may have set.
            if ((atendeu || titulo == kQ8NaoAtendeu) && atendeu != i.atingido)
                i.observacao = "O Quadro 7 imprime \"" + titulo + "\"; pelos valores, " +
                               (i.atingido ? std::string("o mínimo é atingido.")
                                           : "faltam " + reais(centavos(i.falta)) + ".");
        }
        r.push_back(std::move(i));
    }
    return r;
}

// Puts the minimum and its source first, then the committed verdict, then any remark. Absent parts
// are left out whole, so the text has no gaps.
std::string notasDoIndicador(const Indicador& i) {
    std::string r = "Mínimo de " + std::to_string(i.percentualMinimo) + " %";
    if (!i.fonteMinimo.empty()) r += " (" + i.fonteMinimo + ")";
    r += ".";
    // Present only from October on. The closing sentence tells the reader that the figures shown
    // above the note are on liquidated expense, as two verdicts would otherwise stand side by side
    // unexplained.
    if (i.empenhado) {
        const auto& e = *i.empenhado;
        r += " Sobre a despesa empenhada: " + reais(centavos(e.valor));
        if (e.percentual) r += " (" + porcento(*e.percentual) + ")";
        r += e.atingido ? ", mínimo atingido." : ", faltam " + reais(centavos(e.falta)) + ".";
        r += " Acima, sobre a despesa liquidada.";
    }
    if (!i.observacao.empty()) r += " " + i.observacao;
    return r;
}

// Writes one row per indicator in the order given. Optional figures are left unwritten when
// absent, so a percentage without a base or a missing committed verdict stays distinguishable from
// a real 0.
TabelaLinhas tabelaIndicadores(const std::vector<Indicador>& indicadores) {
    TabelaLinhas t("cdsIndicadores");
    t.prepararCampos({Campo::texto("CODIGO", 40),
                      Campo::texto("INDICADOR", 255),
                      Campo::real("VALOR"),
                      Campo::texto("FONTE_VALOR", 255),
                      Campo::real("BASE"),
                      Campo::texto("FONTE_BASE", 255),
                      Campo::texto("ORIGEM_VALOR", 255),
                      Campo::texto("ORIGEM_BASE", 255),
                      Campo::real("PERCENTUAL_MINIMO"),
                      Campo::real("MINIMO"),
                      Campo::real("PERCENTUAL"),
                      Campo::texto("ATINGIDO", 3),
                      Campo::real("FALTA"),
                      Campo::real("DIFERIVEL"),
                      Campo::texto("OBSERVACAO", 500),
                      Campo::texto("FONTE_MINIMO", 255),
                      Campo::real("EMPENHADO"),
                      Campo::real("PERCENTUAL_EMPENHADO"),
                      Campo::texto("ATINGIDO_EMPENHADO", 3),
                      Campo::real("FALTA_EMPENHADO"),
                      Campo::texto("NOTAS", 1000),
                      Campo::texto("ROTULO", 40),
                      Campo::real("PERCENTUAL_DO_MINIMO"),
                      Campo::real("CEM")});
    for (const auto& i : indicadores) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "CODIGO", i.codigo);
        t.escrever(l, "INDICADOR", i.titulo);
        t.escrever(l, "VALOR", i.valor);
        t.escrever(l, "FONTE_VALOR", i.fonteValor);
        t.escrever(l, "BASE", i.base);
        t.escrever(l, "FONTE_BASE", i.fonteBase);
        t.escrever(l, "ORIGEM_VALOR", i.origemValor);
        t.escrever(l, "ORIGEM_BASE", i.origemBase);
        t.escrever(l, "PERCENTUAL_MINIMO", static_cast<double>(i.percentualMinimo));
        t.escrever(l, "MINIMO", i.minimo);
        if (i.percentual) t.escrever(l, "PERCENTUAL", *i.percentual);
        t.escrever(l, "ATINGIDO", std::string(i.atingido ? "Sim" : "Não"));
        t.escrever(l, "FALTA", i.falta);
        if (i.diferivel) t.escrever(l, "DIFERIVEL", *i.diferivel);
        t.escrever(l, "OBSERVACAO", i.observacao);
        t.escrever(l, "FONTE_MINIMO", i.fonteMinimo);
        if (i.empenhado) {
            t.escrever(l, "EMPENHADO", i.empenhado->valor);
            if (i.empenhado->percentual)
                t.escrever(l, "PERCENTUAL_EMPENHADO", *i.empenhado->percentual);
            t.escrever(l, "ATINGIDO_EMPENHADO", std::string(i.empenhado->atingido ? "Sim" : "Não"));
            t.escrever(l, "FALTA_EMPENHADO", i.empenhado->falta);
        }
        t.escrever(l, "NOTAS", notasDoIndicador(i));
        t.escrever(l, "ROTULO", i.rotulo);
        // Skipped without a positive minimum, which would be an invalid divisor. An amount of 20
        // against a minimum of 25 gives 80, which puts indicators with different legal percentages
        // on one scale.
        if (i.minimo > 0)
            t.escrever(l, "PERCENTUAL_DO_MINIMO",
                       framework::Arredonda(2, i.valor / i.minimo * 100));
        // The constant 100 is the level at which PERCENTUAL_DO_MINIMO means the minimum is exactly
        // met; repeating it on each row makes it available as a column beside that figure.
        t.escrever(l, "CEM", 100.0);
    }
    return t;
}

}  // namespace ensino::quadros
