/*
 * Builds the rows of Quadro 1: section A holds tax and transfer revenue, section B the FUNDEB
 * withholdings of the same transfers. GeraQuadro lays the rows out by SEQ, with captions and
 * details both passing through InsereLinha, which turns up to four ledger requests into one row
 * per revenue code. Totals come last, as formulas over SEQ written into caption rows that already
 * exist. Linhas hands the finished table out through the context's memory, and definicaoQuadro1
 * ties it to the preparation that rewrites the revenue codes.
 */
#include "quadros/quadro1/quadro1.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/formula.h"
#include "framework/calculo/origem.h"
#include "quadros/comum.h"

namespace ensino::quadros {

using framework::Cabeca;
using framework::ContextoImpressao;
using framework::Filtro;
using framework::PedidoRazao;
using framework::Sinal;
using framework::TabelaLinhas;
namespace col = framework::col;

namespace {

// ---------------------------------------------------------------------- revenue-code groups

const std::vector<std::string> kImpostos = {"11120111", "11130311", "11130321", "11130341",
                                            "11125001", "11125301", "11145111", "11145121"};
// The stems of kImpostos ending in 3 instead of 1. Lists used in one section must not share
// prefixes, because InsereLinha finds a code by section and not by SEQ.
const std::vector<std::string> kDividaAtiva = {"11120113", "11130313", "11130323", "11130343",
                                               "11125003", "11125303", "11145113", "11145123"};
// Prefixes of mixed length: six digits take every code below them, eight digits only that narrower
// branch.
const std::vector<std::string> kFederais = {"171151", "171152", "171155", "17196101"};
const std::vector<std::string> kEstaduais = {"172150", "172151", "172152", "17295301"};

// Interest and fines: each stem followed by each of the digits 2, 4, 5, 6, 7, 8.
std::vector<std::string> jurosEMultas() {
    // Nine stems by six digits give 54 prefixes, "11120112" to "11145128". The digits 1 and 3 are
    // left out because they end the codes of the two lists above, so no code falls under two
    // details.
    static constexpr const char* kRaizes[] = {"1112011", "1112012", "1112500", "1112530", "1113031",
                                              "1113032", "1113034", "1114511", "1114512"};
    std::vector<std::string> r;
    for (const char* raiz : kRaizes)
        for (char d : std::string_view("245678")) r.push_back(std::string(raiz) + d);
    return r;
}

// ---------------------------------------------------------------------- query heads

// Every head names the revenue code and its catalogue name (left join: an unknown code keeps
// an empty name).
Cabeca cabeca(Sinal sinal, const char* apelido) {
    // The order of the groups matters: InsereLinha reads the code from grupos[0] and the name from
    // grupos[1].
    return {.grupos = {col::CODRE, col::NOMRE}, .sinal = sinal, .apelido = apelido};
}

const char* const kDetalhe = "           ";  // 11 blanks before a detail caption

// ---------------------------------------------------------------------- fragments

struct Fragmentos {
    Filtro previsao, atualizada, acumulado, deducoes;
};

// Account filter and revenue group, then the date bound and the posting types of every ledger
// sum of this Quadro.
Filtro fragmento(Filtro contas, const std::vector<std::string>& grupo,
                 const framework::Periodo& p) {
    // Only the upper date is bounded here, so the fragment does not limit a figure to the period's
    // own months.
    return Filtro::todos({std::move(contas), Filtro::algumPrefixo(col::CODRE, grupo),
                          Filtro::ateData(col::DATAE, p.dataFinal),
                          Filtro::ateInteiro(col::IE, 32)});
}

Filtro comeca(const char* p) {
    return Filtro::comeca(col::BALCO, p);
}
Filtro naoComeca(const char* p) {
    return Filtro::naoComeca(col::BALCO, p);
}

// Section A leaves out the FUNDEB withholdings (forecast 521120101 / 521210301, collected
// 6213101...), which section B reports.
Fragmentos secaoA(const std::vector<std::string>& grupo, const framework::Periodo& p) {
    // In the order of Fragmentos: forecast, updated forecast, collected, deductions. Accounts
    // under 5211 pass both of the first two filters, so the updated figure contains the initial
    // one and the two must not be added together.
    return {
        fragmento(Filtro::todos({comeca("5211"), naoComeca("521120101")}), grupo, p),
        fragmento(Filtro::todos({comeca("521"), naoComeca("521120101"), naoComeca("521210301")}),
                  grupo, p),
        fragmento(comeca("6212"), grupo, p),
        fragmento(Filtro::todos({comeca("6213"), naoComeca("6213101")}), grupo, p)};
}

Fragmentos secaoB(const std::vector<std::string>& grupo, const framework::Periodo& p) {
    // The last filter stays empty: this section reports the withholdings themselves, and
    // InsereLinha then skips its deduction step.
    return {fragmento(comeca("521120101"), grupo, p),
            fragmento(Filtro::algum({comeca("521120101"), comeca("521210301")}), grupo, p),
            fragmento(comeca("621310100"), grupo, p), Filtro()};
}

void cabecalho(int quadro, int seq, std::string_view titulo, TabelaLinhas& cds,
               ContextoImpressao& ctx) {
    // The empty forecast filter is what makes InsereLinha write a caption row.
    TEnsinoQ1::InsereLinha(quadro, seq, titulo, {}, {}, {}, {}, cds, ctx);
}

void detalhe(int quadro, int seq, const Fragmentos& f, TabelaLinhas& cds, ContextoImpressao& ctx) {
    TEnsinoQ1::InsereLinha(quadro, seq, kDetalhe, f.previsao, f.atualizada, f.acumulado, f.deducoes,
                           cds, ctx);
}

}  // namespace

// The forecast filter decides the kind of row: when it is empty, titulo is the whole caption and
// the other filters are ignored. Otherwise titulo is only the prefix before each code and name.
void TEnsinoQ1::InsereLinha(int quadro, int seq, std::string_view titulo, const Filtro& previsao,
                            const Filtro& atualizada, const Filtro& acumulado,
                            const Filtro& deducoes, TabelaLinhas& cds, ContextoImpressao& ctx) {
    if (quadro != 1 && quadro != 2) return;

    if (previsao.vazio()) {
        std::size_t l = cds.acrescentar();
        cds.escrever(l, "QUADRO", quadro);
        cds.escrever(l, "SEQ", seq);
        cds.escrever(l, "TITULO", std::string(titulo));
        return;  // PREV_INICIAL, PREV_ATUAL, ACUMULADO stay Null
    }

    const double divisor = ctx.periodo().vDivisor;
    auto converter = [&](const std::optional<db::Decimal>& v) { return emUnidade(v, divisor); };
    // Forecasts are read as debit minus credit, collections and deductions as credit minus debit.
    // The requests are kept as objects because each figure's origin is annotated with the request
    // that produced it.
    const PedidoRazao pPrevisao{cabeca(Sinal::DebitoMenosCredito, "PREVISAO"), previsao};
    const PedidoRazao pAtualizada{cabeca(Sinal::DebitoMenosCredito, "ATUALIZAD0"), atualizada};
    const PedidoRazao pAcumulado{cabeca(Sinal::CreditoMenosDebito, "ACUMULADO"), acumulado};
    const PedidoRazao pDeducoes{cabeca(Sinal::CreditoMenosDebito, "ACUMULADO"), deducoes};
    // A figure of one part, or one whose request found nothing for the row's code.
    auto anotarParte = [&](std::size_t l, const char* campo, const PedidoRazao& p,
                           const framework::LinhaRazao* r, int sinal = 1) {
        if (r)
            framework::anotarParcela(cds, l, campo, p, *r, sinal);
        else
            framework::anotarSemLancamentos(cds, l, campo, p);
    };
    // Marks all three figures as having no entries first; the caller then annotates the one it
    // found. A code seen by a single request thus still has an origin on its zeros.
    auto novaLinha = [&](const framework::LinhaRazao& r, double inicial, double atual,
                         double acumulado) {
        const std::string codre = r.grupos[0].value_or("");
        std::size_t l = cds.acrescentar();
        cds.escrever(l, "QUADRO", quadro);
        cds.escrever(l, "SEQ", seq);
        cds.escrever(l, "RECEITA", codre);
        cds.escrever(
            l, "TITULO",
            std::string(titulo) + codre + " - " + ctx.nomeReceita(r.grupos[0], r.grupos[1]));
        cds.escrever(l, "PREV_INICIAL", inicial);
        cds.escrever(l, "PREV_ATUAL", atual);
        cds.escrever(l, "ACUMULADO", acumulado);
        anotarParte(l, "PREV_INICIAL", pPrevisao, nullptr);
        anotarParte(l, "PREV_ATUAL", pAtualizada, nullptr);
        anotarParte(l, "ACUMULADO", pAcumulado, nullptr);
        return l;
    };
    // Searches by section as well as code, since a transfer code can stand in both A and B. SEQ is
    // not compared.
    auto daMesmaReceita = [&](const framework::LinhaRazao& r) {
        return cds.localizar({{"QUADRO", quadro}, {"RECEITA", r.grupos[0].value_or("")}});
    };
    // The requests run in this order because later ones complete the rows of earlier ones. With
    // divisor 1, a code with forecast 1000 starts as (1000, 0, 0), an updated 1200 makes it (1000,
    // 1200, 0), 300 collected makes it (1000, 1200, 300), and a deduction of 50 leaves 250.
    // Deductions must come last, as the collected step overwrites ACUMULADO.
    auto& razao = ctx.razao();

    // Initial forecast: one new row per code, never merged.
    for (const auto& r : razao.somar(pPrevisao))
        anotarParte(novaLinha(r, converter(r.valor), 0, 0), "PREV_INICIAL", pPrevisao, &r);

    if (!atualizada.vazio()) {
        for (const auto& r : razao.somar(pAtualizada)) {
            double v = converter(r.valor);
            if (auto l = daMesmaReceita(r)) {
                // Written over, not added, so this relies on the request giving one row per code.
                cds.escrever(*l, "PREV_ATUAL", v);
                anotarParte(*l, "PREV_ATUAL", pAtualizada, &r);
            } else {
                anotarParte(novaLinha(r, 0, v, 0), "PREV_ATUAL", pAtualizada, &r);
            }
        }
    }

    if (!acumulado.vazio()) {
        for (const auto& r : razao.somar(pAcumulado)) {
            double v = converter(r.valor);
            if (auto l = daMesmaReceita(r)) {
                cds.escrever(*l, "ACUMULADO", v);
                anotarParte(*l, "ACUMULADO", pAcumulado, &r);
            } else {
                anotarParte(novaLinha(r, 0, 0, v), "ACUMULADO", pAcumulado, &r);
            }
        }
    }

    // Deductions lower the amount collected by their absolute value, whatever their sign.
    if (!deducoes.vazio()) {
        for (const auto& r : razao.somar(pDeducoes)) {
            // A sum of -30 and one of +30 both give v = 30 and take 100 down to 70. The origin
            // keeps the ledger's own sign, so its factor is 1 for the first and -1 for the second.
            double v = std::fabs(converter(r.valor));
            // The deduction enters with the sign that makes it lower the amount.
            const int sinal = r.valor && r.valor->valor < 0 ? 1 : -1;
            if (auto l = daMesmaReceita(r)) {
                // Read before the figure changes, so the collected part stays in the origin and
                // the deduction is appended to it.
                framework::Origem antes = framework::origemDe(cds, *l, "ACUMULADO");
                // Rounded again so the stored figure is the cent value, not a binary neighbour.
                cds.escrever(*l, "ACUMULADO",
                             framework::Arredonda(2, cds.realOuZero(*l, "ACUMULADO") - v));
                framework::anotar(cds, *l, "ACUMULADO", [&] {
                    framework::Origem o = std::move(antes);
                    o.calculo =
                        "Arrecadado menos o valor absoluto das deduções, cada parcela na unidade "
                        "do relatório arredondada a centavos antes de somar";
                    o.arredondaCadaParcela = true;
                    o.parcelas.push_back(framework::parcela(pDeducoes, r, sinal));
                    return o;
                });
            } else {
                // A deduction with no collected row gives a negative figure. Zero is written
                // explicitly because negating 0.0 would store a negative zero.
                anotarParte(novaLinha(r, 0, 0, v == 0 ? 0.0 : -v), "ACUMULADO", pDeducoes, &r,
                            sinal);
            }
        }
    }
}

void TEnsinoQ1::GeraQuadro(ContextoImpressao& ctx, TabelaLinhas& cds) {
    using framework::Campo;
    cds.prepararCampos({Campo::inteiro("QUADRO"), Campo::inteiro("SEQ"),
                        Campo::texto("RECEITA", 13), Campo::texto("TITULO", 255),
                        Campo::real("PREV_INICIAL"), Campo::real("PREV_ATUAL"),
                        Campo::real("ACUMULADO")});
    const auto& p = ctx.periodo();
    // Formulas select rows by SEQ alone, without the section, so a SEQ must not be reused between
    // A and B; B therefore starts at 60.
    auto formula = [&](int alvo, std::string_view f) {
        framework::SomaFormula("SEQ", alvo, cds, f);
    };

    // A) revenues: layout rows in order, each total right after the rows it adds up.
    cabecalho(1, 1, "A) RECEITAS TOTAIS DE IMPOSTOS E TRANSFERÊNCIAS", cds, ctx);
    cabecalho(1, 2, "    PROPRIOS", cds, ctx);
    cabecalho(1, 3, "       IMPOSTOS", cds, ctx);
    detalhe(1, 4, secaoA(kImpostos, p), cds, ctx);
    cabecalho(1, 10, "       DÍVIDA ATIVA DE IMPOSTOS", cds, ctx);
    detalhe(1, 11, secaoA(kDividaAtiva, p), cds, ctx);
    cabecalho(1, 20, "       JUROS E MULTAS DE IMPOSTOS E DE DÍVIDA ATIVA DE IMPOSTOS", cds, ctx);
    detalhe(1, 21, secaoA(jurosEMultas(), p), cds, ctx);
    cabecalho(1, 30, "    TRANSFERÊNCIAS", cds, ctx);
    cabecalho(1, 31, "       FEDERAIS", cds, ctx);
    detalhe(1, 32, secaoA(kFederais, p), cds, ctx);
    cabecalho(1, 40, "       ESTADUAIS", cds, ctx);
    detalhe(1, 41, secaoA(kEstaduais, p), cds, ctx);
    // Inner totals first: 3, 10 and 20 must be filled before 2 adds them, 31 and 40 before 30, and
    // 2 and 30 before 50. Every detail row of a group carries the same SEQ, so "4+" takes in all
    // its codes.
    formula(3, "4+");
    formula(10, "11+");
    formula(20, "21+");
    formula(2, "3+10+20+");
    formula(31, "32+");
    formula(40, "41+");
    formula(30, "31+40+");
    cabecalho(1, 50, "TOTAL DE RECEITAS", cds, ctx);
    formula(50, "2+30+");

    // B) FUNDEB withholdings of the same transfers.
    cabecalho(2, 60, "B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB", cds, ctx);
    cabecalho(2, 61, "    REDUÇÕES DE TRANSFERÊNCIAS", cds, ctx);
    cabecalho(2, 62, "       FEDERAIS", cds, ctx);
    detalhe(2, 63, secaoB(kFederais, p), cds, ctx);
    cabecalho(2, 70, "       ESTADUAIS", cds, ctx);
    detalhe(2, 71, secaoB(kEstaduais, p), cds, ctx);
    formula(62, "63+");
    formula(70, "71+");
    // The section's total stands on row 61; row 60 remains a bare caption.
    formula(61, "62+70+");

    // Codes first met by a later request were appended behind the others of their group; the index
    // orders them by code within each SEQ.
    cds.definirIndice("QUADRO;SEQ;RECEITA");
}

// The key names this table in the context's memory, so no other table may use it.
const TabelaLinhas& TEnsinoQ1::Linhas(ContextoImpressao& ctx) {
    return ctx.memorizar("TEnsinoQ1", &TEnsinoQ1::GeraQuadro);
}

// Drops the characters at positions 5, 8 and 11: "1112.01.11.00" becomes "1112011100", the
// undotted form in which the prefix lists are written.
void atualizarCodigosReceita(db::Conexao& conexao) {
    // Only rows whose code differs are written, so that prints after the first lock nothing;
    // when another print writing the same rows commits first, the statement runs again and
    // finds them already right.
    constexpr const char* kCodigo =
        "CAST(SUBSTRING(RECTAB.CODRE FROM 1 FOR 4)||  SUBSTRING(RECTAB.CODRE FROM 6 FOR 2)||  "
        "SUBSTRING(RECTAB.CODRE FROM 9 FOR 2)||  SUBSTRING(RECTAB.CODRE FROM 12 FOR 2) AS "
        "VARCHAR(13))";
    framework::gravarPreparacao(conexao, [&](db::Transacao& t) {
        // IS DISTINCT FROM also catches rows whose CODRENUMERO is still null, which a plain
        // inequality would pass over. Both clauses must use the same expression, or rows would be
        // rewritten on each run.
        t.executar(std::string("UPDATE RECTAB SET RECTAB.CODRENUMERO = ") + kCodigo +
                   " WHERE RECTAB.CODRENUMERO IS DISTINCT FROM " + kCodigo);
    });
}

framework::CalculoQuadro definicaoQuadro1() {
    auto d = framework::quadroDeLinhasMemorizadas("1", "QUADRO 1 - RECEITAS DE IMPOSTOS",
                                                  "QUADRO 1_ENSINO", "Anexo I", "cdsQ1",
                                                  &TEnsinoQ1::Linhas);
    // The update belongs to the preparation and not to GeraQuadro, because a package computes the
    // rows in a read-only snapshot.
    d.preparar = &atualizarCodigosReceita;
    return d;
}

}  // namespace ensino::quadros
