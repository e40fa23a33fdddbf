/*
 * Builds the five tables of Quadro 5, A to E, from rows already computed by Quadros 1, 2 and 3.
 * Predicates over revenue and expense rows decide what each line adds up, and most written values
 * also get a note of the terms behind them. Table A yields the FUNDEB totals that table C uses as
 * bases for its percentages, so C asks for A's memorized result first. Tables D and E share one
 * routine and take their base from the VAAT figure, which is also published as a named value.
 * definicaoQuadro5 ties the tables together in order.
 */
#include "quadros/quadro5/quadro5.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "quadros/linhas_lidas.h"
#include "quadros/quadro1/quadro1.h"
#include "quadros/quadro2/quadro2.h"
#include "quadros/quadro3/quadro3.h"

namespace ensino::quadros {

using framework::Arredonda;
using framework::Campo;
using framework::ContextoImpressao;
using framework::LinhaTabela;
using framework::Nulo;
using framework::TabelaLinhas;
using framework::Valor;

namespace {

using lidas::algumPrefixo;
using lidas::comeca;
using lidas::Condicao;
using lidas::Despesa;
using lidas::despesas;
using lidas::em;
using lidas::FUN;
using lidas::kExecucao;
using lidas::kOutrasNoConsorcio;
using lidas::MOD;
using lidas::modalidade;
using lidas::percentual;
using lidas::texto;

// ---------------------------------------------------------------------- Quadro 2 selections

// The Union's complement revenue codes and the only application code each may carry in the
// FUNDEB transfers (the complements are reported apart).
struct Complemento {
    // codre is compared as a prefix of the row's CODRE, while vincodigo must equal VINCODIGO and
    // counts only together with VINGRUPO 263.
    std::string_view codre, vincodigo;
};
constexpr Complemento kVaaf{"17155101", "001"};
constexpr Complemento kVaat{"17155001", "002"};
constexpr Complemento kVaar{"17155201", "003"};
constexpr Complemento kEti{"17155301", "004"};

// A complement revenue under an application code other than its own.
bool complementoAlheio(const LinhaTabela& l, std::initializer_list<Complemento> complementos) {
    // A row under 17155101 with VINGRUPO 263 and VINCODIGO 001 is accepted for kVaaf. With
    // VINCODIGO 002, or with code 001 under another group, it is reported as foreign. A CODRE that
    // matches none of the given prefixes is never foreign.
    const std::string codre = texto(l, "CODRE");
    for (const auto& c : complementos)
        if (comeca(codre, c.codre) &&
            !(texto(l, "VINGRUPO") == "263" && texto(l, "VINCODIGO") == c.vincodigo))
            return true;
    return false;
}

bool bloco(const LinhaTabela& l, int seq) {
    return l.inteiro("QUADRO") == 2 && l.inteiro("SEQ") == seq;
}

// Row I: the FUNDEB transfers, each complement only under its own application code.
bool transferenciasPrincipal(const LinhaTabela& l) {
    // Both prefixes are needed, because 175150 does not begin with 1715. The second one also lets
    // in the four complement codes, which the last condition then checks.
    return bloco(l, kQ2FundebTransferencias) &&
           algumPrefixo(texto(l, "CODRE"), {"175150", "1715"}) &&
           !complementoAlheio(l, {kVaaf, kVaat, kVaar, kEti});
}

// Row II: the financial applications and refunds, without the complements' own yields.
bool aplicacoesSemComplementos(const LinhaTabela& l) {
    // Group and code must both match for a row to be dropped: a row of group 263 with a code
    // outside 001 to 004 still counts, and so does code 001 under another group.
    return bloco(l, kQ2FundebAplicacoes) &&
           !(texto(l, "VINGRUPO") == "263" &&
             em(texto(l, "VINCODIGO"), {"001", "002", "003", "004"}));
}

// Table B: every FUNDEB transfer, the VAAF, VAAT and VAAR complements only under their own
// application codes (the ETI complement is not checked).
bool transferenciasRecebidas(const LinhaTabela& l) {
    return bloco(l, kQ2FundebTransferencias) && !complementoAlheio(l, {kVaar, kVaaf, kVaat});
}

// ---------------------------------------------------------------------- Quadro 3 conditions

bool FON(const Despesa& d) {
    return em(d.fongrupo, {"02", "05"});
}
bool SUB6(const Despesa& d) {
    return em(d.subfuncao, {"122", "361", "365", "366", "367", "368"});
}
bool SUB11(const Despesa& d) {
    return SUB6(d) || em(d.subfuncao, {"781", "782", "783", "784", "785"});
}
// Matches by prefix, so sub-elements count too: 3.1.90.11.01 is accepted through 3.1.90.11.
bool PES7(const Despesa& d) {
    return algumPrefixo(d.catec, {"3.1.90.11", "3.1.90.13", "3.1.90.92", "3.1.90.96", "3.1.91.13",
                                  "3.1.90.04", "3.1.90.16"});
}
bool NPES6(const Despesa& d) {
    return !algumPrefixo(
        d.catec, {"3.1.90.11", "3.1.90.13", "3.1.90.92", "3.1.90.96", "3.1.90.04", "3.1.90.16"});
}
bool G1(const Despesa& d) {
    const std::string_view c = d.catec;
    return c.size() >= 3 && c[2] == '1' && c.substr(std::min<std::size_t>(7, c.size()), 2) != "91";
}
// The complement is recognised under two codings: group 260 with code 703, or one of the other
// seven groups with code 003. VAATC follows the same pattern with 702 and 002.
bool VAAR(const Despesa& d) {
    return (d.vingrupo == "260" && d.vincodigo == "703") ||
           (em(d.vingrupo, {"261", "262", "263", "271", "272", "273", "274"}) &&
            d.vincodigo == "003");
}
bool VAATC(const Despesa& d) {
    return (d.vingrupo == "260" && d.vincodigo == "702") ||
           (em(d.vingrupo, {"261", "262", "263", "271", "272", "273", "274"}) &&
            d.vincodigo == "002");
}
bool A70(const Despesa& d) {
    return em(d.vingrupo, {"261", "271", "272"});
}
// Shares no group with A70, which keeps the staff rows and the "OUTRAS" row of table C apart.
bool OUT5(const Despesa& d) {
    return em(d.vingrupo, {"260", "262", "263", "273", "274"});
}
// The groups of OUT5 without 263; used for the deductions of "OUTRAS", while the execution of that
// row uses OUT5.
bool OUT4(const Despesa& d) {
    return em(d.vingrupo, {"260", "262", "273", "274"});
}
// Lists complete codes down to the sub-element instead of prefixes, so a new sub-element has to be
// added here to be deducted.
bool INAT(const Despesa& d) {
    return em(d.catec,
              {"3.1.90.91.09", "3.1.90.91.10", "3.1.90.91.15", "3.1.90.91.16", "3.1.90.91.23",
               "3.1.90.91.28", "3.1.90.91.30", "3.1.90.91.36", "3.1.90.91.45", "3.1.90.91.47",
               "3.1.90.91.53", "3.1.90.91.54", "3.1.90.91.56", "3.1.90.91.57", "3.1.90.91.58",
               "3.1.90.91.59", "3.1.90.92.03", "3.1.90.92.31", "3.1.90.92.59", "3.1.90.94.03",
               "3.1.90.94.13", "3.1.91.13.10", "3.1.91.13.12", "3.1.91.13.21", "3.1.91.13.23",
               "3.1.91.92.06", "3.1.91.92.10", "3.1.91.92.18", "3.1.91.92.22", "3.3.90.59.00",
               "3.3.90.92.59"});
}

// Staff of basic education paid from the 70 % groups, without (`vaar` false) or with VAAR.
bool profissionais(const Despesa& d, bool vaar) {
    // The comparison with `vaar` splits one population in two: within the A70 groups a line with
    // code 003 passes only when `vaar` is true, and a line with any other code only when it is
    // false. No line can pass both calls.
    return FON(d) && FUN(d) && A70(d) && (d.vincodigo == "003") == vaar && SUB6(d) && G1(d) &&
           MOD(d);
}
bool outrasExecucao(const Despesa& d) {
    return FON(d) && FUN(d) && OUT5(d) && SUB11(d) && MOD(d, kOutrasNoConsorcio);
}
// Budget amounts are selected by expense element (PES7) with no condition on the application
// group, whereas profissionais selects executed amounts by group. The DOTACAO and execution
// columns of one row therefore come from different sets of Quadro 3 lines.
bool pessoalDotacao(const Despesa& d) {
    return FON(d) && FUN(d) && SUB6(d) && PES7(d) && MOD(d);
}
// The deductions of a group: retirements, pensions or other inactive staff.
enum class Inativos { Aposentadorias, Pensoes, Outros };
bool inativos(const Despesa& d, Inativos tipo) {
    switch (tipo) {
        case Inativos::Aposentadorias:
            return comeca(d.catec, "3.1.90.01");
        case Inativos::Pensoes:
            return comeca(d.catec, "3.1.90.03");
        case Inativos::Outros:
            return INAT(d);
    }
    return false;
}

// ---------------------------------------------------------------------- table C rows

enum class Base { Todas, SemVaar, Nenhuma };

// One row of table C described as data: where it goes, which Quadro 3 lines feed the budget and
// execution columns, and which totals of table A its percentages are taken against.
struct LinhaC {
    int ordem;
    const char* subgrupo;
    const char* titulo;
    Condicao dotacao;  // empty: DOTACAO and DOTACAO_PER stay Null
    Condicao execucao;
    Base base;
};

constexpr const char* kSubProfissionais = "PROFISSIONAIS DA EDUCAÇÃO BÁSICA* - exceto VAAR";
constexpr const char* kSubProfissionaisVaar = "PROFISSIONAIS DA EDUCAÇÃO BÁSICA* - VAAR";
constexpr const char* kSubOutras = "OUTRAS";
constexpr const char* kTitulosDeducao[] = {"(-) Desp.c/ Aposent. (3.1.90.01.00)",
                                           "(-) Desp.c/ Pensões (3.1.90.03.00)",
                                           "(-) Outras Despesas com Inativos"};
// Must keep the order of kTitulosDeducao, because linhasDeducoes reads both arrays with the same
// index.
constexpr Inativos kInativos[] = {Inativos::Aposentadorias, Inativos::Pensoes, Inativos::Outros};

// The three rows after the total must stay consistent with it: the total repeats their execution
// conditions, so a change to one of them has to be made through the shared predicates or in both
// places.
std::vector<LinhaC> linhasTotais() {
    return {
        {kQ5CTotal, "", "TOTAL(mín. 90%)**",
         [](const Despesa& d) {
             // The two parts are joined in a single predicate so that a line meeting both is
             // summed once. Adding two separate sums would count staff expenses twice.
             return pessoalDotacao(d) ||
                    (FON(d) && FUN(d) && SUB6(d) && MOD(d, kOutrasNoConsorcio));
         },
         [](const Despesa& d) {
             // These three conditions exclude one another, by application group and by code 003,
             // so the total covers exactly the lines of the three rows below it.
             return profissionais(d, false) || profissionais(d, true) || outrasExecucao(d);
         },
         Base::Todas},
        {kQ5CProfissionais, "", "PROFISSIONAIS DA EDUCAÇÃO BÁSICA* - exceto VAAR (mín. 70%)",
         [](const Despesa& d) { return pessoalDotacao(d) && !VAAR(d); },
         [](const Despesa& d) { return profissionais(d, false); }, Base::SemVaar},
        {kQ5CProfissionaisVaar, "", "PROFISSIONAIS DA EDUCAÇÃO BÁSICA* - VAAR",
         [](const Despesa& d) { return pessoalDotacao(d) && VAAR(d); },
         [](const Despesa& d) { return profissionais(d, true); }, Base::SemVaar},
        {kQ5COutras, "", "OUTRAS",
         [](const Despesa& d) {
             return FON(d) && FUN(d) && SUB6(d) && NPES6(d) && MOD(d, kOutrasNoConsorcio);
         },
         outrasExecucao, Base::Nenhuma},
    };
}

// Rows 10-12, 20-22 and 30-32: each group's expenses of retired staff, pensions and other
// inactive staff; no condition on the function.
std::vector<LinhaC> linhasDeducoes() {
    // `primeira` is the ORDEM of the group's first deduction; the other two follow it. A plain
    // function pointer is enough for `grupo` because the lambdas below capture nothing.
    struct GrupoDeducoes {
        int primeira;
        const char* subgrupo;
        bool (*grupo)(const Despesa&);
        Base base;
    };
    const GrupoDeducoes grupos[] = {
        {10, kSubProfissionais,
         [](const Despesa& d) { return FON(d) && A70(d) && d.vincodigo != "003" && SUB6(d); },
         Base::SemVaar},
        {20, kSubProfissionaisVaar,
         [](const Despesa& d) { return FON(d) && A70(d) && d.vincodigo == "003" && SUB6(d); },
         Base::SemVaar},
        {30, kSubOutras, [](const Despesa& d) { return FON(d) && OUT4(d) && SUB11(d); },
         Base::Nenhuma},
    };
    std::vector<LinhaC> r;
    for (const auto& g : grupos)
        for (int i = 0; i < 3; ++i) {
            // With the group starting at 20 and i = 1 this produces row 21, with the pensions
            // title and the pensions filter. Those numbers are repeated in linhasLiquidas, so both
            // functions must change together.
            const Inativos tipo = kInativos[i];
            r.push_back({g.primeira + i,
                         g.subgrupo,
                         kTitulosDeducao[i],
                         {},
                         [grupo = g.grupo, tipo](const Despesa& d) {
                             return grupo(d) && inativos(d, tipo);
                         },
                         g.base});
        }
    return r;
}

// Net rows: the minuend row less the deduction rows.
struct LinhaLiquida {
    // `minuendo` and `subtraendos` hold ORDEM values of other rows of table C, not positions in
    // the table.
    int ordem;
    const char* titulo;
    int minuendo;
    std::vector<int> subtraendos;
    Base base;
};

// The deduction numbers are those generated by linhasDeducoes: 10 to 12, 20 to 22 and 30 to 32.
// The total subtracts all nine, and the other rows only the three of their own group.
const std::vector<LinhaLiquida>& linhasLiquidas() {
    static const std::vector<LinhaLiquida> r = {
        {kQ5CLiquidoTotal,
         "TOTAL (mín. 90%)**",
         kQ5CTotal,
         {10, 11, 12, 20, 21, 22, 30, 31, 32},
         Base::Todas},
        {kQ5CLiquidoProfissionais,
         "PROFISSIONAIS DA EDUCAÇÃO BÁSICA* - Exceto VAAR(mín. 70%)",
         kQ5CProfissionais,
         {10, 11, 12},
         Base::SemVaar},
        {kQ5CLiquidoProfissionaisVaar,
         "PROFISSIONAIS EDUCAÇÃO BÁSICA* - VAAR",
         kQ5CProfissionaisVaar,
         {20, 21, 22},
         Base::SemVaar},
        {kQ5CLiquidoOutras, "OUTRAS", kQ5COutras, {30, 31, 32}, Base::Nenhuma},
    };
    return r;
}

// The forecast and collected bases of a row; none without table A's totals.
struct Bases {
    // `prevista` is the base for the budget percentage and `arrecadada` the base for the execution
    // percentages.
    std::optional<double> prevista, arrecadada;
};
// The VAAR staff row also uses the totals without VAAR, because its rows carry Base::SemVaar.
// Base::Nenhuma gives two empty values even when table A's totals are present.
Bases bases(Base b, const std::optional<ReceitasFundeb>& r) {
    if (!r || b == Base::Nenhuma) return {};
    if (b == Base::Todas) return {r->vReceitaFundebPrev, r->vReceitaFundebArrec};
    return {r->vReceitaSemVaarPrev, r->vReceitaSemVaarArrec};
}

// ---------------------------------------------------------------------- fields

std::vector<Campo> camposVaat() {
    return {Campo::inteiro("QUADRO"),     Campo::inteiro("ORDEM"),      Campo::texto("TITULO", 255),
            Campo::real("EMPENHADO"),     Campo::real("EMPENHADO_PER"), Campo::real("LIQUIDADO"),
            Campo::real("LIQUIDADO_PER"), Campo::real("PAGO"),          Campo::real("PAGO_PER")};
}

// Tables D and E: the VAAT complement's expenses of `condicao` and their shares of it.
void geraVaat(ContextoImpressao& ctx, TabelaLinhas& cds, const char* titulo,
              const Condicao& condicao) {
    // Zero when Quadro 2 has no VAAT row; see ARRECADADO_VAAT.
    const double V = TEnsinoQ5::ARRECADADO_VAAT(ctx);
    cds.prepararCampos(camposVaat());
    const TabelaLinhas& q3 = TEnsinoQ3::Linhas(ctx);
    // The result keeps the executed amounts along with what is needed to trace them, which is why
    // `s` is passed again by address below.
    const auto s = lidas::somar(despesas(q3), condicao);
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "QUADRO", 5);
    cds.escrever(l, "ORDEM", 1);
    cds.escrever(l, "TITULO", std::string(titulo));
    // The shares' base is the figure the report prints as a label.
    framework::Termo base;
    base.quadro = "5";
    base.tabela = std::string(framework::kTabelaDosValores);
    // Must equal the name given to the value in definicaoQuadro5, since it is what ties the
    // percentages to the published figure.
    base.campo = "PP_VAAT_ARRECADADO";
    base.valor = V;
    lidas::escreverExecucao(cds, l, {s.empenhado, s.liquidado, s.pago}, V, &q3, &s, &base);
}

}  // namespace

// Fills `cds` and returns the totals with and without VAAR for table C. The returned totals are
// not rounded after summing, so they can differ from the printed amounts by fractions of a cent.
ReceitasFundeb TEnsinoQ5::GeraQuadroA(ContextoImpressao& ctx, TabelaLinhas& cds) {
    cds.prepararCampos(lidas::camposReceitas());
    const TabelaLinhas& d2 = TEnsinoQ2::Linhas(ctx, ctx.TIPOQ2());
    const TabelaLinhas& d2c = TEnsinoQ2::LinhasComplementacao(ctx);

    // Returns the position of the new row, which the caller needs in order to attach the
    // calculation notes to its cells.
    auto acrescentar = [&](int ordem, const char* grupo, const char* subgrupo, const char* titulo,
                           double valor1, double valor2) {
        const std::size_t l = cds.acrescentar();
        cds.escrever(l, "ORDEM", ordem);
        cds.escrever(l, "GRUPO", std::string(grupo));
        cds.escrever(l, "SUBGRUPO", std::string(subgrupo));
        cds.escrever(l, "TITULO", std::string(titulo));
        cds.escrever(l, "VALOR1", valor1);
        cds.escrever(l, "VALOR2", valor2);
        return l;
    };
    // Each column of a row from the same column of other rows.
    auto anotarColunas = [&](std::size_t l, const std::string& calculo,
                             const std::function<std::vector<framework::Termo>(int)>& termos) {
        for (int c : {1, 2})
            framework::anotarCalculo(cds, l, c == 1 ? "VALOR1" : "VALOR2", calculo,
                                     [&] { return termos(c); });
    };
    // The empty first entry lets column numbers 1 and 2 serve as indexes: 1 goes with VALOR1 and
    // the forecast, 2 with VALOR2 and the accumulated amount.
    const char* const kColunasQ2[] = {"", "PREV_ATUAL", "ACUMULADO"};
    std::vector<std::size_t> semVaar;  // rows the totals without VAAR add up
    constexpr const char* kReceitas = "RECEITAS DO FUNDEB";
    ReceitasFundeb r;
    double TP = 0, TR = 0;

    // Rows I and II: sums over Quadro 2's rows; the totals take the unrounded sums.
    struct Soma {
        int ordem;
        const char* titulo;
        bool (*filtro)(const LinhaTabela&);
    };
    for (const Soma& s :
         {Soma{1, "Impostos e Transf. de Impostos - Principal (I)", transferenciasPrincipal},
          Soma{2, "Imp. e Transf. Imp. - Rend. Aplic. Fin. e Restituições (II)",
               aplicacoesSemComplementos}}) {
        const double s1 = d2.somar("PREV_ATUAL", s.filtro);
        const double s2 = d2.somar("ACUMULADO", s.filtro);
        const std::size_t l = acrescentar(s.ordem, kReceitas, "RECEITAS", s.titulo,
                                          Arredonda(2, s1), Arredonda(2, s2));
        anotarColunas(
            l, "Soma das linhas do Quadro 2 da regra desta linha, arredondada a centavos",
            [&](int c) { return framework::termos(d2, s.filtro, kColunasQ2[c], "2", "cdsQ2"); });
        semVaar.push_back(l);
        TP += s1;
        TR += s2;
        r.vReceitaFundebPrev += s1;
        r.vReceitaFundebArrec += s2;
    }

    // Rows III to X: the complementation table's rows, principal or yields; VAAR is left out
    // of the totals without VAAR.
    struct Leitura {
        int ordem;
        const char* titulo;
        int seq;
        bool rendimentos;
    };
    constexpr Leitura kLeituras[] = {
        {3, "Complementação União - VAAF - Principal (III)", kQ2ComplementacaoVaaf, false},
        {4, "Comp. União - VAAF - Rend. Aplic. Financ. (IV)", kQ2ComplementacaoVaaf, true},
        {5, "Complementação União - VAAT - Principal (V)", kQ2ComplementacaoVaat, false},
        {6, "Comp. União - VAAT - Rend. Aplic. Financ. (VI)", kQ2ComplementacaoVaat, true},
        {7, "Complementação União - VAAR - Principal (VII)", kQ2ComplementacaoVaar, false},
        {8, "Comp. União - VAAR - Rend. Aplic. Financ. (VIII)", kQ2ComplementacaoVaar, true},
        {9, "Complementação União - ETI - Principal (IX)", kQ2ComplementacaoEti, false},
        {10, "Comp. União - ETI - Rend. Aplic. Financ. (X)", kQ2ComplementacaoEti, true},
    };
    for (const auto& lei : kLeituras) {
        // A missing complement row is not an error: both values become 0.00, the row is still
        // printed, and its note has no terms.
        const auto pos = d2c.localizar({{"QUADRO", 3}, {"SEQ", lei.seq}});
        auto ler = [&](const char* campo) {
            return pos ? Arredonda(2, d2c.realOuZero(*pos, campo)) : 0.0;
        };
        // Principal and yields sit in the same source row; the yields are read from the columns
        // ending in F.
        const char* const campos[] = {"", lei.rendimentos ? "PREV_ATUALF" : "PREV_ATUAL",
                                      lei.rendimentos ? "ACUMULADOF" : "ACUMULADO"};
        const double v1 = ler(campos[1]);
        const double v2 = ler(campos[2]);
        const std::size_t l = acrescentar(lei.ordem, kReceitas, "RECEITAS", lei.titulo, v1, v2);
        anotarColunas(
            l, "Cópia da complementação da União do Quadro 2, arredondada a centavos", [&](int c) {
                if (!pos) return std::vector<framework::Termo>{};
                return std::vector{framework::termo(d2c, *pos, campos[c], "2", "cdsFundeb")};
            });
        // Has to follow the same condition as the additions to TP and TR below, otherwise the
        // noted terms would no longer add up to the printed total.
        if (lei.seq != kQ2ComplementacaoVaar) semVaar.push_back(l);
        r.vReceitaFundebPrev += v1;
        r.vReceitaFundebArrec += v2;
        if (lei.seq != kQ2ComplementacaoVaar) {
            TP += v1;
            TR += v2;
        }
    }
    r.vReceitaSemVaarPrev = TP;
    r.vReceitaSemVaarArrec = TR;

    // The minimum for the professionals: 70 % of the unrounded totals without VAAR.
    constexpr const char* kAplicacao = "APLICAÇÃO MÍNIMA - PROFISSIONAIS DA EDUCAÇÃO BÁSICA";
    // Rows I and II enter the totals unrounded.
    auto termosSemVaar = [&](int c) {
        // This `r` is the list of terms and hides the ReceitasFundeb of the same name outside the
        // lambda.
        std::vector<framework::Termo> r;
        for (std::size_t i = 0; i < semVaar.size(); ++i)
            r.push_back(
                framework::termo(cds, semVaar[i], c == 1 ? "VALOR1" : "VALOR2", {}, {}, i < 2));
        return r;
    };
    // ORDEM 9 and 10 occur twice in this table, for the ETI rows and for these two, so ORDEM has
    // to be read together with GRUPO to identify a row.
    const std::size_t l9 = acrescentar(9, kAplicacao, "APLICAÇÕES",
                                       "Receitas FUNDEB, exceto VAAR (I+II+III+IV+V+VI+IX+X)",
                                       Arredonda(2, TP), Arredonda(2, TR));
    anotarColunas(l9,
                  "Soma das receitas I a VI, IX e X, arredondada a centavos; I e II entram sem "
                  "arredondar",
                  termosSemVaar);
    // Taken from the unrounded total, not from the row above. With a total of 10.007 the result is
    // 7.0049, printed as 7.00; starting from the printed 10.01 would give 7.01.
    const std::size_t l10 =
        acrescentar(10, kAplicacao, "APLICAÇÕES", "PROFISSIONAIS EDUCAÇÃO BÁSICA*(70%,exceto VAAR)",
                    Arredonda(2, TP * 70 / 100), Arredonda(2, TR * 70 / 100));
    anotarColunas(l10,
                  "70% da soma das receitas I a VI, IX e X, arredondados a centavos; I e II entram "
                  "sem arredondar",
                  termosSemVaar);
    return r;
}

double TEnsinoQ5::ARRECADADO_VAAT(ContextoImpressao& ctx) {
    // Reads Quadro 2 directly instead of table A, so the value can be obtained without generating
    // that table.
    const TabelaLinhas& d2c = TEnsinoQ2::LinhasComplementacao(ctx);
    const auto pos = d2c.primeira(
        [](const LinhaTabela& l) { return l.inteiro("SEQ") == kQ2ComplementacaoVaat; });
    if (!pos) return 0;
    // Money to four decimals, as the figure is kept.
    return Arredonda(4, Arredonda(4, d2c.realOuZero(*pos, "ACUMULADO")) +
                            Arredonda(4, d2c.realOuZero(*pos, "ACUMULADOF")));
}

// Explains the result of ARRECADADO_VAAT and must mirror it: same row, same two fields, same
// rounding. Without the row it returns a text saying the value is zero, with no terms.
framework::Origem TEnsinoQ5::OrigemArrecadadoVaat(ContextoImpressao& ctx) {
    const TabelaLinhas& d2c = TEnsinoQ2::LinhasComplementacao(ctx);
    const auto pos = d2c.primeira(
        [](const LinhaTabela& l) { return l.inteiro("SEQ") == kQ2ComplementacaoVaat; });
    framework::Origem o;
    if (!pos) {
        o.calculo = "O Quadro 2 não tem a linha da complementação VAAT (SEQ " +
                    std::to_string(kQ2ComplementacaoVaat) + "): o valor é zero.";
        return o;
    }
    o.calculo =
        "Complementação VAAT do Quadro 2: ACUMULADO + ACUMULADOF, cada um e a soma com quatro "
        "casas decimais.";
    for (const char* campo : {"ACUMULADO", "ACUMULADOF"}) {
        framework::Termo t = framework::termo(d2c, *pos, campo, "2", "cdsFundeb");
        t.operacao = "+";
        o.termos.push_back(std::move(t));
    }
    return o;
}

void TEnsinoQ5::GeraQuadroB(ContextoImpressao& ctx, TabelaLinhas& cds) {
    cds.prepararCampos(lidas::camposColunas());
    // `coluna1` and `valor1` are of type Valor so that the difference row can leave them Null.
    auto acrescentar = [&](int ordem, const char* grupo, Valor coluna1, const char* coluna2,
                           Valor valor1, double valor2) -> std::size_t {
        const std::size_t l = cds.acrescentar();
        cds.escrever(l, "ORDEM", ordem);
        cds.escrever(l, "GRUPO", std::string(grupo));
        cds.escrever(l, "COLUNA1", std::move(coluna1));
        cds.escrever(l, "COLUNA2", std::string(coluna2));
        cds.escrever(l, "VALOR1", std::move(valor1));
        cds.escrever(l, "VALOR2", valor2);
        return l;
    };

    // The FUNDEB withholdings of Quadro 1; R keeps its sign (withheld amounts are negative).
    const TabelaLinhas& d1 = TEnsinoQ1::Linhas(ctx);
    auto reducoes = [](const LinhaTabela& l) { return l.inteiro("SEQ") == kSeqReducoes; };
    const double F = d1.somar("PREV_ATUAL", reducoes);
    const double R = d1.somar("ACUMULADO", reducoes);
    // The sign is dropped for printing only: an R of -1234.567 is shown as 1234.57, while the
    // difference below still uses the signed R.
    const double retido = std::fabs(Arredonda(2, R));
    const std::size_t l1 =
        acrescentar(kQ5BRetencoes, "RETENÇÕES AO FUNDEB", std::string("Prev. Atualizada"),
                    "Retido até Período", std::fabs(Arredonda(2, F)), retido);
    const char* kRetencoes =
        "Valor absoluto da soma, arredondada, das retenções ao FUNDEB do Quadro 1";
    framework::anotarCalculo(cds, l1, "VALOR1", kRetencoes, [&] {
        return framework::termos(d1, reducoes, "PREV_ATUAL", "1", "cdsQ1");
    });
    framework::anotarCalculo(cds, l1, "VALOR2", kRetencoes, [&] {
        return framework::termos(d1, reducoes, "ACUMULADO", "1", "cdsQ1");
    });

    const TabelaLinhas& d2 = TEnsinoQ2::Linhas(ctx, ctx.TIPOQ2());
    const double T = d2.somar("ACUMULADO", transferenciasRecebidas);
    const std::size_t l2 = acrescentar(
        kQ5BResultado, "APURAÇÃO DO RESULTADO DO FUNDEB ATÉ O PERÍODO",
        std::string("Transferências Recebidas"), "Retenções", std::fabs(Arredonda(2, T)), retido);
    framework::anotarCalculo(
        cds, l2, "VALOR1",
        "Valor absoluto da soma, arredondada, das transferências do FUNDEB recebidas no Quadro 2",
        [&] { return framework::termos(d2, transferenciasRecebidas, "ACUMULADO", "2", "cdsQ2"); });
    framework::anotarCalculo(cds, l2, "VALOR2", "Cópia do retido da linha das retenções",
                             [&] { return std::vector{framework::termo(cds, l1, "VALOR2")}; });

    // Gain or loss as printed: a difference that rounds to 0.00 is no gain.
    const double diferenca = Arredonda(2, T + R);
    const std::size_t l3 =
        acrescentar(kQ5BDiferenca, "Diferenças", Nulo,
                    diferenca > 0 ? "Recebido - Retido: (GANHO)" : "Recebido - Retido: (PERDA)",
                    Nulo, diferenca);
    framework::anotarCalculo(
        cds, l3, "VALOR2",
        "Transferências recebidas (Quadro 2) mais as retenções (negativas no Quadro 1), somadas "
        "sem arredondar e arredondadas a centavos",
        [&] {
            std::vector<framework::Termo> t =
                framework::termos(d2, transferenciasRecebidas, "ACUMULADO", "2", "cdsQ2");
            for (framework::Termo& r : framework::termos(d1, reducoes, "ACUMULADO", "1", "cdsQ1"))
                t.push_back(std::move(r));
            // Withholdings also get "+", since their terms already carry a negative sign; a "-"
            // would turn them into additions.
            for (framework::Termo& r : t) r.operacao = "+";
            return t;
        });
}

// Writes in three steps: totals, deductions, then net rows computed from the first two. Without
// `receitas` no row has a base for its percentages.
void TEnsinoQ5::GeraQuadroC(ContextoImpressao& ctx, TabelaLinhas& cds,
                            const std::optional<ReceitasFundeb>& receitas) {
    cds.prepararCampos(lidas::camposDespesas());
    const TabelaLinhas& q3 = TEnsinoQ3::Linhas(ctx);
    const std::vector<Despesa> d3 = despesas(q3);

    auto acrescentar = [&](int ordem, const char* grupo, const char* subgrupo, const char* titulo) {
        return lidas::linhaDespesa(cds, 5, ordem, grupo, subgrupo, titulo);
    };
    // The three execution values and their shares of the collected base; `exec`: the sums of
    // Quadro 3 they are.
    auto execucao = [&](std::size_t l, const double(&somas)[3], const Bases& b,
                        const lidas::Somas* exec = nullptr) {
        // Net rows pass no `exec`, as they are differences between rows of this table and not sums
        // over Quadro 3; their notes are written separately.
        lidas::escreverExecucao(cds, l, somas, b.arrecadada, exec ? &q3 : nullptr, exec);
    };
    auto somar = [&](const Condicao& c) { return lidas::somar(d3, c); };

    for (const auto& linha : linhasTotais()) {
        const auto dotacao = somar(linha.dotacao);
        const auto exec = somar(linha.execucao);
        const Bases b = bases(linha.base, receitas);
        const std::size_t l = acrescentar(linha.ordem, "DESPESAS TOTAIS", "", linha.titulo);
        lidas::escreverSoma(cds, l, "DOTACAO", dotacao.atualizado, q3, dotacao.linhas,
                            "ATUALIZADO");
        // The budget is compared with the forecast revenue, while the execution columns below are
        // compared with the collected revenue.
        cds.escrever(l, "DOTACAO_PER", percentual(dotacao.atualizado, b.prevista));
        lidas::anotarPercentual(cds, l, "DOTACAO", b.prevista);
        execucao(l, {exec.empenhado, exec.liquidado, exec.pago}, b, &exec);
    }
    // `dotacao` is empty in these rows, so it is not summed and no budget column is written.
    for (const auto& linha : linhasDeducoes()) {
        const auto exec = somar(linha.execucao);
        const std::size_t l = acrescentar(linha.ordem, "DEDUÇÕES", linha.subgrupo, linha.titulo);
        execucao(l, {exec.empenhado, exec.liquidado, exec.pago}, bases(linha.base, receitas),
                 &exec);
    }

    // Net rows from the stored (rounded) values of the rows above.
    const TabelaLinhas copia = cds;
    // Looks up by ORDEM alone, so each ORDEM used as minuend or deduction must be unique in this
    // table. Reading from the copy keeps the lookups independent of the net rows being appended to
    // `cds`.
    auto valor = [&](int ordem, const char* campo) {
        return lidas::lido(copia, {{"ORDEM", ordem}}, campo);
    };
    for (const auto& linha : linhasLiquidas()) {
        double somas[3];
        for (int i = 0; i < 3; ++i) {
            // For example, a stored 1000.00 with deductions of 100.00, 50.00 and 25.00 gives
            // 825.00. Using stored values makes the net rows agree with the printed ones above
            // them.
            somas[i] = valor(linha.minuendo, kExecucao[i]);
            for (int s : linha.subtraendos) somas[i] -= valor(s, kExecucao[i]);
        }
        const std::size_t l = acrescentar(linha.ordem, "DESPESAS LÍQUIDAS", "", linha.titulo);
        execucao(l, somas, bases(linha.base, receitas));
        for (int i = 0; i < 3; ++i)
            framework::anotarCalculo(
                cds, l, kExecucao[i],
                "Linha de ORDEM " + std::to_string(linha.minuendo) +
                    " menos as deduções, cada uma como impressa, arredondado a centavos",
                [&] {
                    std::vector<framework::Termo> t;
                    auto juntar = [&](int ordem, const char* op) {
                        // A position found in the copy is also valid in `cds`, because after the
                        // copy rows are only appended. Inserting or sorting rows in between would
                        // break this.
                        if (const auto pos = copia.localizar({{"ORDEM", ordem}})) {
                            t.push_back(framework::termo(cds, *pos, kExecucao[i]));
                            t.back().operacao = op;
                        }
                    };
                    juntar(linha.minuendo, "+");
                    for (int s : linha.subtraendos) juntar(s, "-");
                    return t;
                });
    }
}

void TEnsinoQ5::GeraQuadroD(ContextoImpressao& ctx, TabelaLinhas& cds) {
    geraVaat(ctx, cds, "Complementação da União VAAT - Despesas de Capital", [](const Despesa& d) {
        // Capital expenses are picked by the 4.4. and 4.5. prefixes, with no condition on the
        // subfunction; the listed modalities are excluded here directly instead of through MOD.
        return VAATC(d) && algumPrefixo(d.catec, {"4.4.", "4.5."}) &&
               !em(modalidade(d), {"71", "73", "74", "91"});
    });
}

void TEnsinoQ5::GeraQuadroE(ContextoImpressao& ctx, TabelaLinhas& cds) {
    geraVaat(ctx, cds, "Complementação da União VAAT", [](const Despesa& d) {
        // The subfunctions are those of SUB6 without 361.
        return VAATC(d) && em(d.subfuncao, {"122", "365", "366", "367", "368"}) &&
               MOD(d, kOutrasNoConsorcio);
    });
}

const ResultadoQuadro5A& TEnsinoQ5::ResultadoA(ContextoImpressao& ctx) {
    // Rows and totals are memorized together, so table C can use the totals without generating
    // table A again.
    return ctx.memorizarResultado<ResultadoQuadro5A>("TEnsinoQ5.GeraQuadroA",
                                                     [](ContextoImpressao& c) {
                                                         ResultadoQuadro5A r;
                                                         // Must come before GeraQuadroA, because the
                                                         // calculation notes are made while the rows are
                                                         // being written.
                                                         r.linhas.ligarOrigens(c.registraOrigens());
                                                         r.receitas = GeraQuadroA(c, r.linhas);
                                                         return r;
                                                     });
}

const TabelaLinhas& TEnsinoQ5::LinhasB(ContextoImpressao& ctx) {
    return ctx.memorizar("TEnsinoQ5.GeraQuadroB", &TEnsinoQ5::GeraQuadroB);
}

const TabelaLinhas& TEnsinoQ5::LinhasC(ContextoImpressao& ctx) {
    // A lambda is needed because GeraQuadroC takes a third argument. Calling ResultadoA here makes
    // table A's totals available whichever table is requested first.
    return ctx.memorizar("TEnsinoQ5.GeraQuadroC", [](ContextoImpressao& c, TabelaLinhas& cds) {
        GeraQuadroC(c, cds, ResultadoA(c).receitas);
    });
}

framework::CalculoQuadro definicaoQuadro5() {
    framework::CalculoQuadro d;
    d.numero = "5";
    d.titulo = "QUADRO 5 - APLICAÇÕES COM RECURSOS DO FUNDEB";
    d.sigla = "QUADRO 5_ENSINO";
    d.anexo = "Anexo V";
    d.gerar = [](ContextoImpressao& ctx) {
        std::vector<TabelaLinhas> tabelas;
        const ResultadoQuadro5A& a = TEnsinoQ5::ResultadoA(ctx);
        tabelas.push_back(a.linhas);
        tabelas.push_back(TEnsinoQ5::LinhasB(ctx).copiaComo("cdsQ5B"));
        tabelas.push_back(TEnsinoQ5::LinhasC(ctx).copiaComo("cdsQ5C"));
        // D and E are not memorized like the others: each call generates them into a new table,
        // which is why origin recording has to be linked here, before `gerar` runs.
        for (const auto& [nome, gerar] :
             {std::pair{"cdsQ5D", &TEnsinoQ5::GeraQuadroD}, {"cdsQ5E", &TEnsinoQ5::GeraQuadroE}}) {
            tabelas.emplace_back(nome);
            tabelas.back().ligarOrigens(ctx.registraOrigens());
            gerar(ctx, tabelas.back());
        }
        return tabelas;
    };
    // Publishes the VAAT base under the name that the percentages of tables D and E refer to. Its
    // origin is built only when the context records origins.
    d.valores = [](ContextoImpressao& ctx) {
        framework::ValorNomeado v{"PP_VAAT_ARRECADADO", TEnsinoQ5::ARRECADADO_VAAT(ctx)};
        if (ctx.registraOrigens())
            v.origem =
                std::make_shared<const framework::Origem>(TEnsinoQ5::OrigemArrecadadoVaat(ctx));
        return std::vector<framework::ValorNomeado>{std::move(v)};
    };
    return d;
}

}  // namespace ensino::quadros
