/*
 * Gathers the results of the other Quadros into two summary tables: A with revenues and the
 * minimums to apply, B with the amounts applied and their shares. Linhas runs both generators and
 * keeps the pair in the print context, and the catalogue entry then delivers A as two halves
 * beside B. Nearly every figure is a copy, a sum or a percentage of a row found by its number in
 * another Quadro, and carries an origin that names that row. A source row that does not exist
 * counts as zero instead of stopping the print.
 */
#include "quadros/quadro8/quadro8.h"

#include <cmath>
#include <cstddef>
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
#include "quadros/quadro4/quadro4.h"
#include "quadros/quadro5/quadro5.h"
#include "quadros/quadro51/quadro51.h"
#include "quadros/quadro6/quadro6.h"
#include "quadros/quadro7/quadro7.h"
#include "quadros/quadro8/recursos_vinculados.h"

namespace ensino::quadros {

using framework::Arredonda;
using framework::Campo;
using framework::ContextoImpressao;
using framework::LinhaTabela;
using framework::TabelaLinhas;

namespace {

// A field of the first row (in the source's browse order) with that row number; a row the
// source does not have reads as 0.
double lido(const TabelaLinhas& origem, std::string_view chave, int numero,
            std::string_view campo) {
    return lidas::lido(origem, {{chave, numero}}, campo);
}

// ---------------------------------------------------------------------- table A

constexpr const char* kImpostos = "RECEITAS DE IMPOSTOS";
constexpr const char* kConstituicao = "CONSTITUIÇÃO FEDERAL";
constexpr const char* kFundeb = "FUNDEB";
constexpr const char* kLei14113 = "LEI Nº 14.113, DE 25/12/2020";
constexpr const char* kFundef = "FUNDEF";
constexpr const char* kLei9424 = "LEI Nº 9424, de 24/12/96";
constexpr const char* kVinculados = "RECURSOS VINCULADOS";

// `calculo` and `termos`: the figure's origin (the figure as text, rounded to cents).
std::size_t linhaA(TabelaLinhas& cds, int seq, const char* grupo, const char* titulo,
                   std::optional<double> valor, const char* calculo = nullptr,
                   const std::function<std::vector<framework::Termo>()>& termos = {}) {
    // An empty `valor` leaves VALOR unwritten, which is how the rows that hold only a caption are
    // made. The returned position lets a later total cite this row as one of its terms.
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "QUADRO", 0);
    cds.escrever(l, "SEQ", seq);
    cds.escrever(l, "GRUPO", std::string(grupo));
    cds.escrever(l, "TITULO", std::string(titulo));
    // The figure is stored as text, so 1234.567 becomes "1.234,57". Calculations must therefore
    // use the numbers held by the caller and not read them back from this table.
    if (valor) cds.escrever(l, "VALOR", formatarMoeda(Arredonda(2, *valor), "#,##0.00"));
    if (valor && calculo) framework::anotarCalculo(cds, l, "VALOR", calculo, termos);
    return l;
}

// The term of a field of the first row with that number (none: the row is missing, read as 0).
std::vector<framework::Termo> termoLido(const TabelaLinhas& origem, std::string_view chave,
                                        int numero, std::string_view campo, const char* quadro,
                                        const char* tabela) {
    return lidas::termoLido(origem, {{chave, numero}}, campo, quadro, tabela);
}

// The terms of rows of this table, by position.
std::vector<framework::Termo> termosDe(const TabelaLinhas& cds,
                                       const std::vector<std::size_t>& linhas) {
    std::vector<framework::Termo> r;
    for (std::size_t l : linhas) r.push_back(framework::termo(cds, l, "VALOR"));
    return r;
}

// The FUNDEB receipts I to X: Quadro 5 table A's collected column of rows 1 to 10 (the first
// rows 9 and 10, the ETI receipts, not the later application rows with the same numbers).
struct ReceitaFundeb {
    int seq;
    const char* titulo;
    bool semVaar;  // counts in the base of the 70 % and 90 % minimums
};
// The position in this array selects the source row: entry i reads ORDEM i + 1 of Quadro 5, so the
// first entry (SEQ 10) reads ORDEM 1 and the last (SEQ 19) ORDEM 10. Reordering the entries would
// put captions over the wrong amounts.
constexpr ReceitaFundeb kReceitasFundeb[] = {
    {10, "Impostos e Transf. de Impostos - Principal (I)", true},
    {11, "Impostos e Transf. de Impostos - Rend. Aplic. Financ. (II)", true},
    {12, "Complementação União - VAAF - Principal (III)", true},
    {13, "Compl. União - VAAF - Rend. Aplic. Financ. (IV)", true},
    {14, "Complementação União - VAAT - Principal (V)", true},
    {15, "Compl. União - VAAT - Rend. Aplic. Financ. (VI)", true},
    {16, "Complementação União - VAAR - Principal (VII)", false},
    {17, "Compl. União - VAAR - Rend. Aplic. Financ. (VIII)", false},
    {18, "Complementação União - ETI - Principal (IX)", true},
    {19, "Compl. União - ETI - Rend. Aplic. Financ. (X)", true},
};

// ---------------------------------------------------------------------- table B

constexpr const char* kValoresB[] = {"EMPENHADO", "LIQUIDADO", "PAGO"};
constexpr const char* kPercentuaisB[] = {"EMPENHADO_PER", "LIQUIDADO_PER", "PAGO_PER"};

// Starts a row with its keys and captions only; copiarLinha or somarLinhas must then fill the
// figures at the position returned.
std::size_t linhaB(TabelaLinhas& cds, int ordem, const char* grupo, const char* titulo) {
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "QUADRO", 2);
    cds.escrever(l, "ORDEM", ordem);
    cds.escrever(l, "GRUPO", std::string(grupo));
    cds.escrever(l, "TITULO", std::string(titulo));
    return l;
}

// Copies the values (and with `percentuais` the shares) of the first source row with ORDEM
// `ordem`, each rounded; a Null share stays Null, a missing row reads as 0.
// `quadro` and `tabela`: the source as its Quadro names it, for the figures' origins.
void copiarLinha(TabelaLinhas& cds, std::size_t l, const TabelaLinhas& origem, int ordem,
                 bool percentuais, const char* quadro, const char* tabela) {
    // The lookup is done once and shared by values, shares and origins, so all of them refer to
    // the same source row.
    const auto o = origem.localizar({{"ORDEM", ordem}});
    auto anotarCopia = [&](const char* c) {
        framework::anotarCalculo(
            cds, l, c,
            o ? "Cópia do valor abaixo, arredondada a centavos"
              : "Zero: a linha de origem não existe",
            [&] {
                if (!o) return std::vector<framework::Termo>{};
                return std::vector{framework::termo(origem, *o, c, quadro, tabela)};
            });
    };
    for (const char* c : kValoresB) {
        // A Null amount is written as 0 here, unlike a Null share below, which is left out.
        cds.escrever(l, c, Arredonda(2, o ? origem.realOuZero(*o, c) : 0.0));
        anotarCopia(c);
    }
    // Without `percentuais` the three share fields of the row stay unwritten.
    if (!percentuais) return;
    for (const char* c : kPercentuaisB) {
        // Separates two cases: a missing source row gives a share of 0, while an existing row with
        // a Null share gives no value and the field is skipped.
        const std::optional<double> v = o ? origem.real(*o, c) : std::optional<double>(0.0);
        if (v) {
            cds.escrever(l, c, Arredonda(2, *v));
            anotarCopia(c);
        }
    }
}

// Sums each column over the source rows with these ORDEM numbers, rounded once. A share that
// is Null in every row (no base) stays Null.
void somarLinhas(TabelaLinhas& cds, std::size_t l, const TabelaLinhas& origem,
                 std::initializer_list<int> ordens, const char* quadro, const char* tabela) {
    // Positions are collected once, so that the six columns and their origins run over the same
    // rows.
    const auto escolhidas = origem.filtrar([&](const LinhaTabela& r) {
        const auto o = r.inteiro("ORDEM");
        for (int n : ordens)
            if (o == n) return true;
        return false;
    });
    auto somar = [&](const char* campo, bool nuloSemValor) {
        double s = 0;
        bool algum = false;
        for (std::size_t pos : escolhidas)
            if (const auto v = origem.real(pos, campo)) s += *v, algum = true;
        // Amounts are written even when nothing was found, as 0. Shares are written only if at
        // least one row had a value, so with no matching row they stay Null, where copiarLinha
        // would write 0.
        if (!algum && nuloSemValor) return;
        // Rounding comes after the sum: 0.004 three times gives 0.012 and is stored as 0.01,
        // whereas rounding each part first would give 0.
        cds.escrever(l, campo, Arredonda(2, s));
        framework::anotarCalculo(
            cds, l, campo, "Soma das linhas abaixo, arredondada a centavos", [&] {
                std::vector<framework::Termo> t;
                // Only rows with a value in this column become terms, which matches what the sum
                // above added.
                for (std::size_t pos : escolhidas)
                    if (!origem.nulo(pos, campo))
                        t.push_back(framework::termo(origem, pos, campo, quadro, tabela));
                return t;
            });
    };
    for (const char* c : kValoresB) somar(c, false);
    for (const char* c : kPercentuaisB) somar(c, true);
}

// Table A whole, as origins name it (the report prints it in two halves).
constexpr const char* kQ9A = "cdsQ9A";

// Rows of table A as one half of the report shows them, in SEQ order.
TabelaLinhas metade(const TabelaLinhas& a, std::string nome, bool esquerda) {
    // The half takes the field list of the whole table, so the column numbers used in the copy
    // loop are the same on both sides.
    TabelaLinhas t(std::move(nome));
    t.prepararCampos(a.campos());
    t.ligarOrigens(a.registraOrigens());
    for (std::size_t pos : a.filtrar([&](const LinhaTabela& r) {
             // A row belongs to the left half when its SEQ is at most kQ9UltimaEsquerda, and a row
             // without SEQ counts as 0 and goes left. Since one test decides both halves, no row
             // is lost or printed twice.
             return (r.inteiro("SEQ").value_or(0) <= kQ9UltimaEsquerda) == esquerda;
         })) {
        const std::size_t l = t.acrescentar();
        for (int c = 0; c < static_cast<int>(a.campos().size()); ++c) {
            t.escrever(l, c, a.valor(pos, c));
            // Origins that cite other rows of this table name the whole table, not the half,
            // because a total and its parts must be found under one name.
            t.anotarOrigem(l, c, framework::comTermosNomeados(a.origemDe(pos, c), a, "8", kQ9A));
        }
    }
    t.definirIndice("SEQ");
    return t;
}

}  // namespace

// Fills table A block by block: taxes from Quadro 1, FUNDEB from Quadro 5, FUNDEF from Quadro 5.1,
// then the linked resources. The numbers stay in local variables until they are formatted, so the
// minimums are worked out from the values as read and not from printed text.
void TEnsinoQ9::GeraQuadroA(ContextoImpressao& ctx, TabelaLinhas& cds) {
    cds.prepararCampos({Campo::inteiro("QUADRO"), Campo::inteiro("SEQ"), Campo::texto("GRUPO", 100),
                        Campo::texto("TITULO", 100), Campo::texto("VALOR", 25)});

    const TabelaLinhas& q1 = TEnsinoQ1::Linhas(ctx);
    const double R50 = lido(q1, "SEQ", kSeqTotalReceitas, "ACUMULADO");
    // Returns a function that builds the terms for one Quadro 1 row. `seq` is captured by value,
    // since each call asks for a different row.
    auto doQ1 = [&](int seq) {
        return [&q1, seq] { return termoLido(q1, "SEQ", seq, "ACUMULADO", "1", "cdsQ1"); };
    };
    constexpr const char* kCopia = "Cópia do valor abaixo, arredondada a centavos";
    linhaA(cds, 1, kImpostos, "Impostos Próprios", lido(q1, "SEQ", kSeqProprios, "ACUMULADO"),
           kCopia, doQ1(kSeqProprios));
    linhaA(cds, 2, kImpostos, "Transferências Constitucionais",
           lido(q1, "SEQ", kSeqTransferencias, "ACUMULADO"), kCopia, doQ1(kSeqTransferencias));
    linhaA(cds, 3, kImpostos, "Total da Receita de Impostos", R50, kCopia, doQ1(kSeqTotalReceitas));
    linhaA(cds, 4, kConstituicao, "Aplicação mímima de 25% das Receitas de", R50 * 25 / 100,
           "25% do total de receitas de impostos do Quadro 1, arredondados a centavos",
           doQ1(kSeqTotalReceitas));
    // Continues the caption of the row above, so it has no amount.
    linhaA(cds, 5, kConstituicao, "Impostos, conforme atigo 212", std::nullopt);

    const TabelaLinhas& q5 = TEnsinoQ5::ResultadoA(ctx).linhas;
    // F gathers the receipts that count for the 70% and 90% minimums, and `vaar` the two that do
    // not. The total needs both, the minimums only F.
    double F = 0, vaar = 0;
    std::vector<std::size_t> linhasF, linhasFundeb;
    for (int i = 0; i < 10; ++i) {
        const ReceitaFundeb& r = kReceitasFundeb[i];
        const double v = lido(q5, "ORDEM", i + 1, "VALOR2");
        (r.semVaar ? F : vaar) += v;
        const std::size_t l = linhaA(cds, r.seq, kFundeb, r.titulo, v, kCopia, [&] {
            return termoLido(q5, "ORDEM", i + 1, "VALOR2", "5", "cdsQ5A");
        });
        // Two lists of positions mirror the two sums: ten rows explain the FUNDEB total, and the
        // eight in linhasF explain the minimums.
        linhasFundeb.push_back(l);
        if (r.semVaar) linhasF.push_back(l);
    }
    linhaA(cds, 20, kFundeb, "Total do FUNDEB", F + vaar,
           "Soma das receitas I a X do FUNDEB, arredondada a centavos",
           [&] { return termosDe(cds, linhasFundeb); });
    // Both minimums share this SEQ, the last one of the left half. With F = 1,000.00 they are
    // 700.00 and 900.00. A row given a higher SEQ would move to the right half.
    linhaA(cds, kQ9UltimaEsquerda, kLei14113,
           "Magistério - art.26 - mínimo 70% (I+II+III+IV+V+VI+IX+X)", F * 70 / 100,
           "70% da soma das receitas I a VI, IX e X do FUNDEB, arredondados a centavos",
           [&] { return termosDe(cds, linhasF); });
    linhaA(cds, kQ9UltimaEsquerda, kLei14113,
           "Aplicação total - art.25, §3º - mínima de 90% (I+II+III+IV+V+VI+IX+X)", F * 90 / 100,
           "90% da soma das receitas I a VI, IX e X do FUNDEB, arredondados a centavos",
           [&] { return termosDe(cds, linhasF); });

    const TabelaLinhas& q51 = TEnsinoQ51::Linhas(ctx).A;
    // U is the base of the whole FUNDEF block: it is shown as the total, 60% of it is the teaching
    // minimum, and all of it is the amount to apply.
    const double U = lido(q51, "ORDEM", kQ51TotalAAplicar, "VALOR");
    auto doQ51 = [&](int ordem) {
        return [&q51, ordem] { return termoLido(q51, "ORDEM", ordem, "VALOR", "5.1", "cdsQ51A"); };
    };
    linhaA(cds, 30, kFundef, "Saldo de Exer.Anteriores", lido(q51, "ORDEM", kQ51Saldo, "VALOR"),
           kCopia, doQ51(kQ51Saldo));
    linhaA(cds, 31, kFundef, "Aplicações Financeiras", lido(q51, "ORDEM", kQ51Rendimentos, "VALOR"),
           kCopia, doQ51(kQ51Rendimentos));
    linhaA(cds, 32, kFundef, "Total do FUNDEF", U, kCopia, doQ51(kQ51TotalAAplicar));
    linhaA(cds, 40, kLei9424, "Magistério - mínimo de 60%", U * 60 / 100,
           "60% do total do FUNDEF a aplicar do Quadro 5.1, arredondados a centavos",
           doQ51(kQ51TotalAAplicar));
    linhaA(cds, 41, kLei9424, "Total - 100% dos recursos", U, kCopia, doQ51(kQ51TotalAAplicar));

    // The linked resources, each sum as an amount without its sign.
    const TabelaLinhas& q7 = TEnsinoQ7::Linhas(ctx);
    // Only rows with SEQ 1 are added. The same test selects the terms of the origins, so sum and
    // explanation cover the same rows. TEnsinoQ7 supplies the linked resources here, while Quadro
    // 7's own figures come from TEnsinoQ8.
    const auto todas = [](const LinhaTabela& l) { return l.inteiro("SEQ") == 1; };
    // The sign is dropped after the sum, not row by row: -300 and 100 give 200, not 400.
    const double V1 = std::fabs(q7.somar("ARRECADADO", todas));
    const double V2 = std::fabs(q7.somar("SALDO_ANT", todas));
    auto vinculados = [&](const char* campo) {
        return [&q7, todas, campo] {
            return framework::termos(q7, todas, campo, "8", kRecursosVinculados);
        };
    };
    const std::size_t l50 = linhaA(
        cds, 50, kVinculados, "Recebidos no Exercício", V1,
        "Valor absoluto da soma do arrecadado dos recursos vinculados, arredondado a centavos",
        vinculados("ARRECADADO"));
    const std::size_t l51 =
        linhaA(cds, 51, kVinculados, "Saldo de Exer.Anteriores", V2,
               "Valor absoluto da soma dos saldos anteriores dos recursos vinculados, arredondado "
               "a centavos",
               vinculados("SALDO_ANT"));
    // Adds the two amounts after each has lost its sign, so sums of -200 and 50 give 250 and the
    // total agrees with the two rows above it.
    linhaA(cds, 52, kVinculados, "Total de Rec.Vinculados", V1 + V2,
           "Recebidos no exercício mais saldo de exercícios anteriores, arredondados a centavos",
           [&] {
               return termosDe(cds, {l50, l51});
           });
    // This caption and the next form one sentence over two rows, neither with an amount.
    linhaA(cds, 53, kVinculados, "APLICAÇÃO TOTAL DE 100% Eventual saldo não aplicado",
           std::nullopt);
    linhaA(cds, 54, kVinculados, "deverá ser aplicado no exercício seguinte", std::nullopt);
    cds.definirIndice("SEQ");
}

// Fills table B in print order: own resources, FUNDEB, then FUNDEF from earlier years. No index is
// defined here, so the rows keep the order in which they are appended.
void TEnsinoQ9::GeraQuadroB(ContextoImpressao& ctx, TabelaLinhas& cds) {
    std::vector<Campo> campos{Campo::inteiro("QUADRO"), Campo::inteiro("ORDEM"),
                              Campo::texto("GRUPO", 255), Campo::texto("TITULO", 255)};
    for (const char* c : kValoresB) campos.push_back(Campo::real(c));
    for (const char* c : kPercentuaisB) campos.push_back(Campo::real(c));
    cds.prepararCampos(std::move(campos));

    constexpr const char* kProprios = "Recursos Próprios - Ed. Básica";
    // linhaB appends the row and its position goes straight to somarLinhas, which adds three net
    // rows of Quadro 6's table C into it, shares included.
    somarLinhas(cds, linhaB(cds, 1, kProprios, kProprios), TEnsinoQ6::Linhas(ctx).C,
                {kQ6CLiquidoFundamental, kQ6CLiquidoInfantil, kQ6CLiquidoRetencao}, "6", "cdsQ6C");

    const TabelaLinhas& q5 = TEnsinoQ5::LinhasC(ctx);
    // `ordem` is the number the row gets in this table, `origem` the ORDEM it is copied from in
    // Quadro 5.
    struct Copia {
        int ordem;
        const char* grupo;
        const char* titulo;
        int origem;
        bool percentuais;
    };
    // ORDEM 3 appears twice, for VAAR and for the other expenses, so ORDEM alone does not identify
    // a row of this table. The other expenses are copied without shares.
    const Copia fundeb[] = {
        {2, kFundeb, "PROFISSIONAIS EDUCAÇÃO BÁSICA* - exceto VAAR (mín. 70%)",
         kQ5CLiquidoProfissionais, true},
        {3, kFundeb, "PROFISSIONAIS EDUCAÇÃO BÁSICA* - VAAR", kQ5CLiquidoProfissionaisVaar, true},
        {3, kFundeb, "OUTRAS", kQ5CLiquidoOutras, false},
        {4, kFundeb, "TOTAL (mín. 90%)**", kQ5CLiquidoTotal, true},
    };
    for (const auto& c : fundeb)
        copiarLinha(cds, linhaB(cds, c.ordem, c.grupo, c.titulo), q5, c.origem, c.percentuais, "5",
                    "cdsQ5C");

    // The FUNDEF balance applied: Quadro 5.1's net expenses, teaching staff and total.
    constexpr const char* kFundefAnteriores = "FUNDEF EXERC.ANTERIORES";
    const TabelaLinhas& q51 = TEnsinoQ51::Linhas(ctx).B;
    copiarLinha(cds, linhaB(cds, 5, kFundefAnteriores, "Magistério"), q51, kQ51LiquidoMagisterio,
                true, "5.1", "cdsQ51B");
    copiarLinha(cds, linhaB(cds, 6, kFundefAnteriores, "Total"), q51, kQ51LiquidoTotal, true, "5.1",
                "cdsQ51B");
}

// Gives both tables from one stored result, so the printed tables and the internal ones below
// agree.
const TEnsinoQ9::Resultado& TEnsinoQ9::Linhas(ContextoImpressao& ctx) {
    return ctx.memorizarResultado<Resultado>("TEnsinoQ9", [](ContextoImpressao& c) {
        Resultado r;
        // Origin recording is set before the generators run, because they annotate each figure as
        // they write it.
        r.A.ligarOrigens(c.registraOrigens());
        r.B.ligarOrigens(c.registraOrigens());
        GeraQuadroA(c, r.A);
        GeraQuadroB(c, r.B);
        return r;
    });
}

// Describes Quadro 8 for the catalogue: the step to run beforehand, the tables to print and the
// internal tables that origins refer to.
framework::CalculoQuadro definicaoQuadro8() {
    framework::CalculoQuadro d;
    d.numero = "8";
    d.titulo = "QUADRO 8 - RESUMO DA APLICAÇÃO EM EDUCAÇÃO";
    d.sigla = "QUADRO 8_ENSINO";
    d.anexo = "Anexo IX";
    // The linked-resources table reads Quadro 4's rows.
    d.preparar = &acertarContasBancarias;
    d.gerar = [](ContextoImpressao& ctx) {
        // Both halves from the complete table at every print.
        const TEnsinoQ9::Resultado& r = TEnsinoQ9::Linhas(ctx);
        return std::vector<TabelaLinhas>{metade(r.A, "cdsQ9A1", true),
                                         metade(r.A, "cdsQ9A2", false), r.B};
    };
    // These copies carry the names used in the origins, kQ9A and kRecursosVinculados. The printed
    // halves have other names, so a term citing the whole of table A is matched here.
    d.internas = [](ContextoImpressao& ctx) {
        return std::vector<TabelaLinhas>{TEnsinoQ9::Linhas(ctx).A.copiaComo(kQ9A),
                                         TEnsinoQ7::Linhas(ctx).copiaComo(kRecursosVinculados)};
    };
    return d;
}

}  // namespace ensino::quadros
