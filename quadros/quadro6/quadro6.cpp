/*
 * Measures the expenses on education against a share of the tax revenues by adding up rows that
 * other Quadros of the same print have computed. The conditions at the top decide which expenses
 * of Quadro 3 count for each level of education, separately for appropriation and execution.
 * GeraQuadroA writes rounded rows but returns unrounded totals, which GeraQuadroB turns into the
 * minimum and GeraQuadroC uses as the base of its percentages. Table C reads its own earlier rows
 * back to form the net ones, so its rows must be appended in order. Values are annotated with the
 * source rows they came from, using the same conditions that selected them.
 */
#include "quadros/quadro6/quadro6.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "quadros/linhas_lidas.h"
#include "quadros/quadro1/quadro1.h"
#include "quadros/quadro2/quadro2.h"
#include "quadros/quadro3/quadro3.h"
#include "quadros/quadro5/quadro5.h"

namespace ensino::quadros {

using framework::Arredonda;
using framework::ContextoImpressao;
using framework::LinhaTabela;
using framework::TabelaLinhas;

namespace {

using lidas::algumPrefixo;
using lidas::comeca;
using lidas::Despesa;
using lidas::em;
using lidas::FUN;
using lidas::lido;
using lidas::percentual;
using lidas::termoLido;
using lidas::texto;

// ---------------------------------------------------------------------- Quadro 3 conditions

bool FON3(const Despesa& d) {
    // The same three source groups select the own resources among Quadro 2's rows in aplicacoes;
    // the two lists have to agree for the deductions to match the expenses.
    return em(d.fongrupo, {"01", "03", "04"});
}
bool NOINAT(const Despesa& d) {
    // A prefix test, so the codes below these two are refused as well, for example 3.1.90.01.01.
    return !algumPrefixo(d.catec, {"3.1.90.01", "3.1.90.03"});
}
bool MOD44(const Despesa& d) {
    return lidas::MOD(d, lidas::kOutrasNoConsorcio);
}
bool EXC28(const Despesa& d) {
    // These 28 codes are left out of the execution only; the appropriation conditions do not
    // consult the list. Fundamental education uses it as it stands.
    return !em(d.catec,
               {"3.1.90.91.09", "3.1.90.91.10", "3.1.90.91.15", "3.1.90.91.16", "3.1.90.91.23",
                "3.1.90.91.28", "3.1.90.91.30", "3.1.90.91.36", "3.1.90.91.45", "3.1.90.91.47",
                "3.1.90.91.53", "3.1.90.91.54", "3.1.90.91.56", "3.1.90.91.57", "3.1.90.91.58",
                "3.1.90.91.59", "3.1.90.92.03", "3.1.90.92.31", "3.1.90.92.59", "3.1.90.94.03",
                "3.1.90.94.13", "3.1.91.13.10", "3.1.91.13.12", "3.1.91.13.21", "3.1.91.13.23",
                "3.3.90.47.12", "3.3.90.30.07", "3.3.90.39.41"});
}
bool EXC30(const Despesa& d) {
    // Early childhood adds two codes to the 28, so an edit to EXC28 reaches both levels of
    // education.
    return EXC28(d) && !em(d.catec, {"3.3.90.59.00", "3.3.90.92.59"});
}
bool S10(const Despesa& d) {
    // Ten sub-functions, without 361: under groups 210 to 213 an expense of 361 does not count as
    // early childhood.
    return em(d.subfuncao, {"122", "365", "366", "367", "368", "781", "782", "783", "784", "785"});
}
bool vinculo(const Despesa& d, std::initializer_list<std::string_view> grupos) {
    return em(d.vingrupo, grupos);
}
bool codigoProprio(const Despesa& d) {
    // Asked only together with groups 211, 221 and 241, where the group alone is not enough to
    // admit the expense.
    return comeca(d.vincodigo, "00");
}
bool subfuncao(const Despesa& d, std::initializer_list<std::string_view> codigos) {
    return em(d.subfuncao, codigos);
}
// What every condition of the table starts with: own resources, education, no inactive staff,
// a modality the minimum admits.
bool proprios(const Despesa& d) {
    return FON3(d) && FUN(d) && NOINAT(d) && MOD44(d);
}

bool infantilDotacao(const Despesa& d) {
    // The appropriation goes by sub-function, without application group or excluded codes, so the
    // two sides of a row may cover different expenses. Sub-function 366 under group 210 can enter
    // the execution of early childhood but not its appropriation.
    return proprios(d) && subfuncao(d, {"365", "367", "122"});
}
bool infantilExecucao(const Despesa& d) {
    // The common conditions and the excluded codes are checked first and hold for all the
    // alternatives below. Each alternative ties application groups to the sub-functions they may
    // carry; one match is enough, and an expense matching none is left out.
    if (!proprios(d) || !EXC30(d)) return false;
    return (vinculo(d, {"200"}) && subfuncao(d, {"122", "365"})) ||
           (vinculo(d, {"210", "212", "213"}) && S10(d)) ||
           (vinculo(d, {"211"}) && codigoProprio(d) && S10(d)) ||
           (vinculo(d, {"240"}) && subfuncao(d, {"367"})) ||
           (vinculo(d, {"241"}) && codigoProprio(d) && subfuncao(d, {"367"})) ||
           (vinculo(d, {"312", "112", "113"}) && subfuncao(d, {"122", "365", "366", "367", "368"}));
}
bool fundamentalDotacao(const Despesa& d) {
    // No sub-function here appears in infantilDotacao, so an appropriation is never added to both
    // rows; 122 goes to early childhood.
    return proprios(d) && subfuncao(d, {"361", "366", "368"});
}
bool fundamentalExecucao(const Despesa& d) {
    if (!proprios(d) || !EXC28(d)) return false;
    // The list of S10 with 361 in place of 365, shared by groups 220 and 221. The array behind it
    // lives as long as this local, so it can be passed on safely within the function.
    const std::initializer_list<std::string_view> subfuncoes = {"122", "361", "366", "367", "368",
                                                                "781", "782", "783", "784", "785"};
    // Groups 200, 312, 112 and 113 are also accepted by infantilExecucao, but with other
    // sub-functions: 200 with 365 goes there, 200 with 361 comes here. Keep the lists disjoint, or
    // an expense would count in both rows.
    return (vinculo(d, {"200"}) && subfuncao(d, {"361", "366", "367"})) ||
           (vinculo(d, {"220"}) && subfuncao(d, subfuncoes)) ||
           (vinculo(d, {"221"}) && codigoProprio(d) && subfuncao(d, subfuncoes)) ||
           (vinculo(d, {"312", "112", "113"}) && subfuncao(d, {"361"}));
}

// ---------------------------------------------------------------------- table C

constexpr const char* kInfantil = "EDUCAÇÃO INFANTIL";
constexpr const char* kFundamental = "ENSINO FUNDAMENTAL";
constexpr const char* kRetencao = "RETENÇÃO AO FUNDEB";
// Both rows of financial income carry this title; their SUBGRUPO tells them apart.
constexpr const char* kGanhos = "(-) Ganhos de Aplicações Financeiras";

// The rows of Quadro 2 with income from financial applications of own resources (block SEQ 2,
// any section), of the application groups given.
framework::Predicado aplicacoes(std::initializer_list<std::string_view> grupos) {
    // The list's own array ends with the call: the predicate keeps a copy.
    return [vingrupos = std::vector<std::string_view>(grupos)](const LinhaTabela& l) {
        // Only the views of the groups are copied, not their characters, so the caller must pass
        // text that outlives the predicate, as string literals do.
        const std::string v = texto(l, "VINGRUPO");
        return l.inteiro("SEQ") == kQ2AplicacoesFinanceiras &&
               em(texto(l, "FONGRUPO"), {"01", "03", "04"}) &&
               std::find(vingrupos.begin(), vingrupos.end(), v) != vingrupos.end() &&
               comeca(texto(l, "CODRE"), "1321");
    };
}

}  // namespace

// Each row adds the lines of Quadro 1 with one SEQ. Rounding touches only the stored cells: three
// revenue sums of 10.004 are stored as 10.00 each, while the returned total is 30.012.
ReceitasImpostos TEnsinoQ6::GeraQuadroA(ContextoImpressao& ctx, TabelaLinhas& cds) {
    cds.prepararCampos(lidas::camposReceitas());
    const TabelaLinhas& d1 = TEnsinoQ1::Linhas(ctx);
    struct Linha {
        int ordem;
        const char* subgrupo;
        const char* titulo;
        int seq;
        // False keeps a row out of the returned totals: the retention is shown but does not lower
        // the base of the minimum or of the percentages.
        bool nosTotais;
    };
    // ORDEM 2 is repeated, so it does not identify a row. GeraQuadroB tells the revenues from the
    // retention by SUBGRUPO, whose text must therefore stay equal to the one it compares with.
    constexpr Linha kLinhas[] = {
        {1, "RECEITAS", "Próprios", kSeqProprios, true},
        {2, "RECEITAS", "Transferências da União", kSeqFederais, true},
        {2, "RECEITAS", "Transferências do Estado", kSeqEstaduais, true},
        {2, "RETENÇÃO", "Retenções ao FUNDEB", kSeqReducoes, false},
    };
    ReceitasImpostos r;
    for (const Linha& linha : kLinhas) {
        auto daLinha = [seq = linha.seq](const LinhaTabela& l) { return l.inteiro("SEQ") == seq; };
        const double prevista = d1.somar("PREV_ATUAL", daLinha);
        const double arrecadada = d1.somar("ACUMULADO", daLinha);
        const std::size_t l = cds.acrescentar();
        cds.escrever(l, "ORDEM", linha.ordem);
        cds.escrever(l, "GRUPO", std::string("RECEITAS DE IMPOSTOS"));
        cds.escrever(l, "SUBGRUPO", std::string(linha.subgrupo));
        cds.escrever(l, "TITULO", std::string(linha.titulo));
        cds.escrever(l, "VALOR1", Arredonda(2, prevista));
        cds.escrever(l, "VALOR2", Arredonda(2, arrecadada));
        // The origin is collected with the same predicate as the sum, so the terms recorded are
        // the rows added. The field name is captured through a copy because a structured binding
        // cannot be captured directly before C++20.
        for (auto [campo, doQ1] : {std::pair{"VALOR1", "PREV_ATUAL"}, {"VALOR2", "ACUMULADO"}})
            framework::anotarCalculo(
                cds, l, campo, "Soma das linhas do Quadro 1 deste grupo, arredondada",
                [&, doQ1 = doQ1] { return framework::termos(d1, daLinha, doQ1, "1", "cdsQ1"); });
        if (linha.nosTotais) {
            r.vReceitaImpostosPrev += prevista;
            r.vReceitaImpostosArrec += arrecadada;
        }
    }
    return r;
}

void TEnsinoQ6::GeraQuadroB(ContextoImpressao&, TabelaLinhas& cds, const TabelaLinhas& a,
                            const ReceitasImpostos& receitas) {
    cds.prepararCampos(lidas::camposColunas());
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "ORDEM", 1);
    cds.escrever(l, "GRUPO", std::string("APLICAÇÃO MÍNIMA CONSTITUCIONAL"));
    cds.escrever(l, "COLUNA1", std::string("Prev. Atualizada (no Exer)"));
    cds.escrever(l, "COLUNA2", std::string("Até Período (Arrec.)"));
    // Rounded once, after the percentage: collected revenues of 1000.03 give 250.0075, stored as
    // 250.01.
    cds.escrever(l, "VALOR1", Arredonda(2, receitas.vReceitaImpostosPrev * 25 / 100));
    cds.escrever(l, "VALOR2", Arredonda(2, receitas.vReceitaImpostosArrec * 25 / 100));
    for (const char* campo : {"VALOR1", "VALOR2"})
        framework::anotarCalculo(
            cds, l, campo,
            "25 % da soma das receitas de impostos da tabela A (sem as retenções), arredondado "
            "a centavos; as receitas entram sem arredondar",
            [&] {
                std::vector<framework::Termo> t;
                // The terms skip the RETENÇÃO row, as the base does. They are the rounded cells of
                // table A, so 25 % of their sum may differ by a cent from the stored value.
                for (std::size_t pos : a.ordem())
                    if (texto(a.linha(pos), "SUBGRUPO") == "RECEITAS")
                        t.push_back(framework::termo(a, pos, campo, "6", "cdsQ6A", true));
                return t;
            });
}

void TEnsinoQ6::GeraQuadroC(ContextoImpressao& ctx, TabelaLinhas& cds,
                            const ReceitasImpostos& receitas) {
    cds.prepararCampos(lidas::camposDespesas());
    // Two bases: the appropriation is measured against the forecast and the execution against what
    // was collected.
    const double prevista = receitas.vReceitaImpostosPrev;
    const double arrecadada = receitas.vReceitaImpostosArrec;
    // A row; `calculo` and `termos` (none for a column: every column's) give the origin of its
    // appropriation (column -1) and of each execution column (0 to 2).
    using Termos = std::function<std::vector<framework::Termo>(int coluna)>;
    auto linha = [&](int ordem, const char* grupo, const char* subgrupo, const char* titulo,
                     std::optional<double> dotacao, const double(&execucao)[3],
                     const std::string& calculo, const Termos& termos) {
        const std::size_t l = lidas::linhaDespesa(cds, 6, ordem, grupo, subgrupo, titulo);
        // Without an appropriation, as in the deduction and net rows, both DOTACAO fields are left
        // unwritten, which is not the same as passing zero. The percentage is taken from the
        // unrounded amount.
        if (dotacao) {
            cds.escrever(l, "DOTACAO", Arredonda(2, *dotacao));
            cds.escrever(l, "DOTACAO_PER", percentual(*dotacao, prevista));
            framework::anotarCalculo(cds, l, "DOTACAO", calculo, [&] { return termos(-1); });
            lidas::anotarPercentual(cds, l, "DOTACAO", prevista);
        }
        lidas::escreverExecucao(cds, l, execucao, arrecadada);
        for (int i = 0; i < 3; ++i)
            framework::anotarCalculo(cds, l, lidas::kExecucao[i], calculo,
                                     [&] { return termos(i); });
    };

    // Rows 1 and 2: the appropriation and the execution, each under its own condition.
    const TabelaLinhas& d3t = TEnsinoQ3::Linhas(ctx);
    const std::vector<Despesa> d3 = lidas::despesas(d3t);
    struct Total {
        int ordem;
        const char* titulo;
        bool (*dotacao)(const Despesa&);
        bool (*execucao)(const Despesa&);
    };
    // Early childhood is appended first although its ORDEM is 2 and that of fundamental education
    // is 1. Position and ORDEM differ in this table, so rows have to be looked up by ORDEM.
    for (const Total& t :
         {Total{kQ6CInfantil, kInfantil, infantilDotacao, infantilExecucao},
          Total{kQ6CFundamental, kFundamental, fundamentalDotacao, fundamentalExecucao}}) {
        // `a` supplies only the appropriation and `e` only the three execution stages. Each also
        // keeps the positions of the rows it added, from which the origin is built, so both come
        // from one selection.
        const lidas::Somas a = lidas::somar(d3, t.dotacao);
        const lidas::Somas e = lidas::somar(d3, t.execucao);
        linha(
            t.ordem, kQ6Totais, "TOTAL", t.titulo, a.atualizado, {e.empenhado, e.liquidado, e.pago},
            "Soma das despesas do Quadro 3 que atendem à regra da linha, arredondada", [&](int c) {
                std::vector<framework::Termo> r;
                for (std::size_t pos : c < 0 ? a.linhas : e.linhas)
                    r.push_back(framework::termo(d3t, pos,
                                                 c < 0 ? "ATUALIZADO" : lidas::kExecucao[c], "3",
                                                 kQ3SemExclusoes));
                return r;
            });
    }

    // Row 3: the retention as an absolute amount (Quadro 1 keeps it negative).
    const TabelaLinhas& d1 = TEnsinoQ1::Linhas(ctx);
    auto reducoes = [](const LinhaTabela& l) { return l.inteiro("SEQ") == kSeqReducoes; };
    // The sign is dropped after adding, not row by row: -100 and 20 give 80, not 120. The one
    // collected amount is repeated in the three execution columns.
    const double retido = std::fabs(d1.somar("ACUMULADO", reducoes));
    linha(kQ6CRetencao, kQ6Totais, "TOTAL", kRetencao, std::fabs(d1.somar("PREV_ATUAL", reducoes)),
          {retido, retido, retido},
          "Valor absoluto da soma das retenções ao FUNDEB do Quadro 1 (previsão atualizada na "
          "dotação, arrecadado na execução), arredondado",
          [&](int c) {
              return framework::termos(d1, reducoes, c < 0 ? "PREV_ATUAL" : "ACUMULADO", "1",
                                       "cdsQ1");
          });

    // Rows 4 and 5: income from financial applications of own resources.
    const TabelaLinhas& d2 = TEnsinoQ2::Linhas(ctx, ctx.TIPOQ2());
    const char* kGanhosCalculo =
        "Soma das receitas de aplicações financeiras de recursos próprios do Quadro 2 "
        "(arrecadado), arredondada";
    // The two rows share no application group, so no income is deducted twice. These are also the
    // groups for which the expense conditions ask for codigoProprio.
    const framework::Predicado doInfantil = aplicacoes({"211", "241"});
    const framework::Predicado doFundamental = aplicacoes({"221"});
    const double infantil = d2.somar("ACUMULADO", doInfantil);
    const double fundamental = d2.somar("ACUMULADO", doFundamental);
    linha(kQ6CGanhosInfantil, kQ6Deducoes, "ENSINO INFANTIL", kGanhos, std::nullopt,
          {infantil, infantil, infantil}, kGanhosCalculo,
          [&](int) { return framework::termos(d2, doInfantil, "ACUMULADO", "2", "cdsQ2"); });
    linha(kQ6CGanhosFundamental, kQ6Deducoes, "ENSINO FUNDAMENTAL", kGanhos, std::nullopt,
          {fundamental, fundamental, fundamental}, kGanhosCalculo,
          [&](int) { return framework::termos(d2, doFundamental, "ACUMULADO", "2", "cdsQ2"); });

    // Row 6: what FUNDEB retained and the expenses paid with FUNDEB did not give back. With a
    // gain (received above retained) the retention is what had to be applied; otherwise what
    // came back.
    const TabelaLinhas& d5b = TEnsinoQ5::LinhasB(ctx);
    const TabelaLinhas& d5c = TEnsinoQ5::LinhasC(ctx);
    const double recebido = lido(d5b, {{"ORDEM", kQ5BResultado}}, "VALOR1");
    const double retencao = lido(d5b, {{"ORDEM", kQ5BResultado}}, "VALOR2");
    const double diferenca = lido(d5b, {{"ORDEM", kQ5BDiferenca}}, "VALOR2");
    // With 1000 retained, 1200 received is a gain and 1000 had to be applied; with 900 received
    // there is none and 900 had to be. A difference of exactly zero takes the received amount.
    const double aAplicar = diferenca > 0 ? retencao : recebido;
    double naoAplicado[3];
    // Worked out for each execution stage: with 1000 to apply and 1050, 980 and 940 applied, the
    // row holds 0, 20 and 60. The floor at zero matters because net row 9 subtracts this value,
    // and a negative one would raise the net retention.
    for (int i = 0; i < 3; ++i) {
        const double aplicado =
            lido(d5c, {{"QUADRO", 5}, {"ORDEM", kQ5CTotal}}, lidas::kExecucao[i]);
        naoAplicado[i] = aplicado < aAplicar ? aAplicar - aplicado : 0.0;
    }
    linha(kQ6CFundebNaoAplicado, kQ6Deducoes, kQ6NaoAplicado, kQ6NaoAplicado, std::nullopt,
          naoAplicado,
          diferenca > 0
              ? "Com ganho no FUNDEB (diferença positiva no Quadro 5), a retenção menos o aplicado "
                "com recursos do FUNDEB; zero quando o aplicado a alcança"
              : "Sem ganho no FUNDEB (diferença não positiva no Quadro 5), o recebido menos o "
                "aplicado com recursos do FUNDEB; zero quando o aplicado o alcança",
          [&](int c) {
              // The difference only chooses the minuend: it enters with no operation.
              std::vector<framework::Termo> r;
              // The terms do not show the floor at zero: when 1050 was applied out of 1000, both
              // amounts are listed although the cell holds 0.
              for (auto&& lista :
                   {termoLido(d5b, {{"ORDEM", kQ5BResultado}}, diferenca > 0 ? "VALOR2" : "VALOR1",
                              "5", "cdsQ5B", "+"),
                    termoLido(d5c, {{"QUADRO", 5}, {"ORDEM", kQ5CTotal}}, lidas::kExecucao[c], "5",
                              "cdsQ5C", "-"),
                    termoLido(d5b, {{"ORDEM", kQ5BDiferenca}}, "VALOR2", "5", "cdsQ5B")})
                  r.insert(r.end(), lista.begin(), lista.end());
              return r;
          });

    // Net rows 7-9 from the stored (rounded) values of the rows above.
    const TabelaLinhas copia = cds;
    struct Liquida {
        int ordem;
        const char* titulo;
        int minuendo, subtraendo;
    };
    // Each net row pairs a total with its own deduction, by ORDEM; all six source rows must
    // already be in the table.
    constexpr Liquida liquidas[] = {
        {kQ6CLiquidoInfantil, kInfantil, kQ6CInfantil, kQ6CGanhosInfantil},
        {kQ6CLiquidoFundamental, kFundamental, kQ6CFundamental, kQ6CGanhosFundamental},
        {kQ6CLiquidoRetencao, kRetencao, kQ6CRetencao, kQ6CFundebNaoAplicado},
    };
    // Amounts are read from the copy taken before the first net row is appended, while the origins
    // refer to the rows in cds itself. Using stored values makes the printed lines agree: 500.00
    // less 20.00 gives 480.00. There is no floor here, so a deduction above its total leaves a
    // negative net value.
    for (const Liquida& n : liquidas) {
        double e[3];
        for (int i = 0; i < 3; ++i)
            e[i] = lido(copia, {{"ORDEM", n.minuendo}}, lidas::kExecucao[i]) -
                   lido(copia, {{"ORDEM", n.subtraendo}}, lidas::kExecucao[i]);
        linha(n.ordem, kQ6Liquidas, "TOTAL", n.titulo, std::nullopt, e,
              "Diferença dos valores arredondados das duas linhas", [&](int c) {
                  std::vector<framework::Termo> r;
                  for (auto [ordem, op] : {std::pair{n.minuendo, "+"}, {n.subtraendo, "-"}})
                      for (auto& t :
                           termoLido(cds, {{"ORDEM", ordem}}, lidas::kExecucao[c], {}, {}, op))
                          r.push_back(std::move(t));
                  return r;
              });
    }
}

const TEnsinoQ6::Resultado& TEnsinoQ6::Linhas(ContextoImpressao& ctx) {
    return ctx.memorizarResultado<Resultado>("TEnsinoQ6", [](ContextoImpressao& c) {
        Resultado r;
        // The tables are linked before any row is generated, because the annotations are made
        // while the cells are being written.
        for (TabelaLinhas* t : {&r.A, &r.B, &r.C}) t->ligarOrigens(c.registraOrigens());
        // The order is fixed by the data: B needs the rows and totals of A, and C needs the
        // totals.
        r.receitas = GeraQuadroA(c, r.A);
        GeraQuadroB(c, r.B, r.A, r.receitas);
        GeraQuadroC(c, r.C, r.receitas);
        return r;
    });
}

framework::CalculoQuadro definicaoQuadro6() {
    framework::CalculoQuadro d;
    d.numero = "6";
    d.titulo = "QUADRO 6 - APLICAÇÕES COM RECURSOS PRÓPRIOS";
    d.sigla = "QUADRO 6_ENSINO";
    d.anexo = "Anexo VI";
    d.gerar = [](ContextoImpressao& ctx) {
        // The result is shared with other readers in the same print, so the catalogue receives
        // copies of the tables and the memorised ones stay unchanged.
        const TEnsinoQ6::Resultado& r = TEnsinoQ6::Linhas(ctx);
        return std::vector<TabelaLinhas>{r.A, r.B, r.C};
    };
    return d;
}

}  // namespace ensino::quadros
