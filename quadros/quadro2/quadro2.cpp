/*
 * Builds the two tables of Quadro 2 from ledger sums: linked revenues by resource group,
 * application and revenue code, and the FUNDEB complementation with one row per kind. The bloco
 * functions and complementacao turn selection rules into a Fragmentos, a set of ledger filters,
 * which InsereLinha runs and places into rows. Sections 1 and 2 merge the sums into detail rows by
 * key, so each sum looks for rows left by the earlier ones; section 3 gives each sum one column of
 * a single row. Linhas and LinhasComplementacao keep the filled tables in the print context.
 */
#include "quadros/quadro2/quadro2.h"

#include <optional>
#include <string>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "quadros/comum.h"

namespace ensino::quadros {

using framework::Cabeca;
using framework::Campo;
using framework::ContextoImpressao;
using framework::Filtro;
using framework::LinhaRazao;
using framework::Sinal;
using framework::TabelaLinhas;
namespace col = framework::col;

namespace {

// ---------------------------------------------------------------------- selections

Filtro conta(const char* prefixo) {
    return Filtro::comeca(col::BALCO, prefixo);
}
Filtro fontes(const std::vector<std::string>& grupos) {
    return Filtro::emLista(col::FONGRUPO, grupos);
}
Filtro receitas(const std::vector<std::string>& prefixos) {
    // A code qualifies when it begins with any of the prefixes, so a short entry such as 1715
    // takes in everything below it, 17155101 and 17155001 included.
    return Filtro::algumPrefixo(col::CODRE, prefixos);
}
Filtro aplicacoes(const std::vector<std::string>& prefixos) {
    return Filtro::algumPrefixo(col::VINGRUPO, prefixos);
}

// The accounts of each column, then the condition of the row, the date bound and the posting
// types of every sum of this Quadro.
struct Contas {
    Filtro previsao = conta("5211");
    // 521 contains 5211, so the updated forecast already includes the initial one; the two columns
    // must not be added together.
    Filtro atualizada = conta("521");
    Filtro acumulado = conta("6212");
    // An account starting with 6213102 is summed as a deduction; one starting with 6213101 is left
    // out.
    Filtro deducoes = Filtro::todos({conta("6213"), Filtro::naoComeca(col::BALCO, "6213101")});
};

Filtro fragmento(const Filtro& contas, Filtro condicao, const framework::Periodo& p) {
    // The parts are joined with AND, so a condition made of alternatives has to arrive as one
    // Filtro::algum. The date has only an upper bound here, the last day of the period; this
    // filter does not exclude earlier postings.
    return Filtro::todos({contas, std::move(condicao), Filtro::ateData(col::DATAE, p.dataFinal),
                          Filtro::ateInteiro(col::IE, 32)});
}

// Forecasts and collections of a block, each with its own condition.
TEnsinoQ2::Fragmentos bloco(const Filtro& previsao, const Filtro& atualizada,
                            const Filtro& arrecadacao, const framework::Periodo& p) {
    const Contas c;
    // The collection condition serves both the collection and the deduction accounts, so a
    // deduction lands in the block whose collections it matches. The last fragment, the yields,
    // stays empty because detail mode does not read it.
    return {fragmento(c.previsao, previsao, p),
            fragmento(c.atualizada, atualizada, p),
            fragmento(c.acumulado, arrecadacao, p),
            fragmento(c.deducoes, arrecadacao, p),
            {}};
}

// Used by the forecasts only; block 1 selects its collections mainly by application. The six-digit
// 241250 covers every code below it, while the other entries have eight digits.
const std::vector<std::string> kReceitasBloco1 = {
    "17145001", "17145101", "17145201", "17145301", "17145501", "17145601", "17145801",
    "17149901", "17245101", "17295201", "17615101", "17915101", "241250",   "24145101",
    "24295101", "24325101", "24415101", "24615101", "24915101"};
// 203 and 204 to 206 are absent because the other two alternatives of block 1 select them. Nothing
// here starts with 26 or 27 either: those are the applications of the FUNDEB blocks, and adding
// them would count the same collections in both sections.
const std::vector<std::string> kAplicacoesBloco1 = {
    "200", "201", "202", "207", "210", "212", "213", "220", "230", "232", "233",
    "240", "242", "243", "280", "281", "282", "283", "284", "285", "286", "287",
    "288", "291", "292", "293", "294", "295", "296", "297", "298", "299"};
const std::vector<std::string> kOperacoesCredito = {"21125001", "21225001"};

// Block 1: transfers linked to education other than FUNDEB, in three alternatives.
TEnsinoQ2::Fragmentos bloco1(const framework::Periodo& p) {
    auto convenios = [] {  // alternative c, the same in every column
        return Filtro::todos({fontes({"02", "05"}), aplicacoes({"204", "205", "206"}),
                              Filtro::comeca(col::CODRE, "17225201")});
    };
    // The resource groups of the first alternative are a parameter because the updated forecast
    // also accepts 06 there. That alternative and the credit operations go by revenue code, with
    // no condition on the application.
    auto previsao = [&](std::vector<std::string> fontesA) {
        return Filtro::algum({Filtro::todos({fontes(fontesA), receitas(kReceitasBloco1)}),
                              Filtro::todos({fontes({"07"}), receitas(kOperacoesCredito)}),
                              convenios()});
    };
    // Collections go by application, so a revenue code outside kReceitasBloco1 can still appear
    // with a collected amount. Revenue 1321 is excluded from the first alternative because block 2
    // selects it; without that, a 1321 posting under application 220 would count in both blocks.
    Filtro arrecadacao =
        Filtro::algum({Filtro::todos({fontes({"02", "05"}), aplicacoes(kAplicacoesBloco1),
                                      Filtro::naoComeca(col::CODRE, "1321")}),
                       Filtro::todos({fontes({"07"}), Filtro::comeca(col::VINGRUPO, "203"),
                                      receitas(kOperacoesCredito)}),
                       convenios()});
    return bloco(previsao({"02", "05"}), previsao({"02", "05", "06"}), arrecadacao, p);
}

// Block 2: yields of financial applications of the linked resources.
TEnsinoQ2::Fragmentos bloco2(const framework::Periodo& p) {
    // Shares revenue 1321 with block 4 according to the application: a posting under 220 counts
    // here, one under 261 counts there. Dropping the 26 and 27 exclusions would count FUNDEB
    // yields in both sections.
    Filtro f =
        Filtro::todos({fontes({"01", "02", "05", "07"}), Filtro::comeca(col::CODRE, "1321"),
                       Filtro::comeca(col::VINGRUPO, "2"), Filtro::naoComeca(col::VINGRUPO, "26"),
                       Filtro::naoComeca(col::VINGRUPO, "27")});
    return bloco(f, f, f, p);
}

// Block 3: FUNDEB transfers; the complementation yields (263) are the second table's.
TEnsinoQ2::Fragmentos bloco3(const framework::Periodo& p) {
    // The forecast takes 17515001 alone where the collection takes all of 175150, and it sets no
    // condition on the application.
    Filtro previsao = Filtro::todos({fontes({"02", "05"}), receitas({"17515001", "1715"})});
    Filtro arrecadacao =
        Filtro::todos({fontes({"02", "05"}), receitas({"175150", "1715"}), aplicacoes({"26", "27"}),
                       Filtro::naoComo(col::VINGRUPO, "263")});
    return bloco(previsao, previsao, arrecadacao, p);
}

// Block 4: FUNDEB financial applications and refunds.
TEnsinoQ2::Fragmentos bloco4(const framework::Periodo& p) {
    // These revenue prefixes do not overlap the 1715 and 1751 codes of block 3, so the two blocks
    // of section 2 do not select the same posting.
    Filtro f = Filtro::todos(
        {fontes({"02", "05"}), receitas({"1321", "19225101"}), aplicacoes({"26", "27"})});
    return bloco(f, f, f, p);
}

// One row of the complementation table: the principal by its revenue code, the yields by their
// application code 263/k.
TEnsinoQ2::Fragmentos complementacao(const char* codre, const char* vincodigo,
                                     const framework::Periodo& p) {
    const Contas c;
    // Yields are recognised by application alone, whatever the revenue code, and the principal
    // then excludes them. With 17155101 and 001, a 17155101 posting under 263/001 is a yield,
    // while the same code under 262 is principal.
    Filtro rendimentos = Filtro::todos(
        {Filtro::igual(col::VINGRUPO, "263"), Filtro::igual(col::VINCODIGO, vincodigo)});
    Filtro principal = Filtro::todos({Filtro::comeca(col::CODRE, codre), Filtro::nao(rendimentos)});
    // Collections and deductions go into one sum, taken as credit minus debit, so they net
    // directly: 1,000.00 credited in 6212 and 150.00 debited in 6213 give 850.00.
    Filtro arrecadacao = Filtro::algum({c.acumulado, c.deducoes});
    // The slots are filled by position, and summary mode reads three of them its own way:
    // acumulado holds the updated forecast of the yields, deducoes the net collected principal and
    // rendimentos the net collected yields. Swapping two of them compiles and silently puts
    // amounts in the wrong column.
    return {fragmento(c.previsao, principal, p), fragmento(c.atualizada, principal, p),
            fragmento(c.atualizada, rendimentos, p), fragmento(arrecadacao, principal, p),
            fragmento(arrecadacao, rendimentos, p)};
}

// ---------------------------------------------------------------------- rows

// The groups of a detail row: resource group, application group and code, revenue code, the
// names of the three, and the economic category; ordered by all of them.
Cabeca cabecaDetalhe(Sinal sinal, const char* apelido) {
    return {.grupos = {col::FONGRUPO, col::FONGRUPODESC, col::VINGRUPO, col::VINCODIGO,
                       col::VINCODIGONOME, col::CODRE, col::NOMRE, col::CATEC},
            .sinal = sinal,
            .apelido = apelido,
            .ordenado = true};
}
// Positions in the group list of cabecaDetalhe. Both must keep the same order, because the results
// are read by these indexes.
enum Grupo { kFon, kFonDesc, kVinGrupo, kVinCodigo, kVinNome, kCodre, kNomre, kCatec };

Cabeca cabecaResumo(Sinal sinal, const char* apelido) {
    // With no groups the request yields a single total, which is why summary mode reads only the
    // first result.
    return {.grupos = {}, .sinal = sinal, .apelido = apelido};
}

// A detail row's keys as the table stores them: Null texts are empty texts, cut to the field.
struct Chaves {
    std::string fongrupo, vingrupo, vincodigo, codre, catec;
};

Chaves chaves(const LinhaRazao& r) {
    // The widths must equal those of the same fields in camposPrincipal. Lookups compare these
    // keys with stored texts, so a key cut to another length would miss its own row and create a
    // second one.
    return {cortado(r.grupos[kFon], 3), cortado(r.grupos[kVinGrupo], 3),
            cortado(r.grupos[kVinCodigo], 3), cortado(r.grupos[kCodre], 13),
            cortado(r.grupos[kCatec], 13)};
}

std::vector<Campo> camposPrincipal() {
    return {Campo::inteiro("QUADRO"),         Campo::inteiro("SEQ"),
            Campo::texto("TITULO", 255),      Campo::texto("FONGRUPO", 3),
            Campo::texto("FONGRUPODESC", 70), Campo::texto("VINGRUPO", 3),
            Campo::texto("VINCODIGO", 3),     Campo::texto("VINCODIGONOME", 70),
            Campo::texto("CODRE", 13),        Campo::texto("CATEC", 13),
            Campo::texto("NOMRE", 60),        Campo::real("PREV_INICIAL"),
            Campo::real("PREV_ATUAL"),        Campo::real("ACUMULADO"),
            Campo::real("ACUMULADOF")};
}

std::vector<Campo> camposComplementacao() {
    // The columns ending in F hold the yields and those without it the principal. The initial
    // forecast has no yields column.
    return {Campo::inteiro("QUADRO"),    Campo::inteiro("SEQ"),     Campo::texto("TITULO", 255),
            Campo::real("PREV_INICIAL"), Campo::real("PREV_ATUAL"), Campo::real("PREV_ATUALF"),
            Campo::real("ACUMULADO"),    Campo::real("ACUMULADOF")};
}

}  // namespace

// Runs the fragments of one layout row and places their amounts; an empty fragment is skipped, and
// a section outside 1 to 3 adds nothing. Call it once per layout row: repeating a call appends the
// initial forecast rows again in sections 1 and 2, and adds the collected amounts a second time in
// all three.
void TEnsinoQ2::InsereLinha(int quadro, int seq, std::string_view titulo, const Fragmentos& f,
                            TabelaLinhas& cds, ContextoImpressao& ctx) {
    if (quadro < 1 || quadro > 3) return;
    const double divisor = ctx.periodo().vDivisor;
    auto converter = [&](const std::optional<db::Decimal>& v) { return emUnidade(v, divisor); };
    auto& razao = ctx.razao();
    // A request's sum for a row, written (or, with `somando`, added to what the row holds).
    auto gravar = [&](std::size_t l, const char* campo, const framework::PedidoRazao& p,
                      const LinhaRazao* r, bool somando) {
        const double v = converter(r ? r->valor : std::nullopt);
        if (somando) {
            framework::somarParcela(cds, l, campo, v, p, r);
            return;
        }
        cds.escrever(l, campo, v);
        // A request without a result is annotated too, so the figure can still be traced to the
        // query that found nothing.
        if (r)
            framework::anotarParcela(cds, l, campo, p, *r);
        else
            framework::anotarSemLancamentos(cds, l, campo, p);
    };

    if (quadro == 3) {
        // Summary mode: each sum is one value of the row located by QUADRO;SEQ.
        auto linha = [&]() -> std::size_t {
            // The first sum creates the row and the later ones reuse it, so the five fragments
            // fill one row. The zeros written at creation are what the collected columns add to.
            // If all the fragments are empty, no row appears.
            if (auto l = cds.localizar({{"QUADRO", quadro}, {"SEQ", seq}})) return *l;
            std::size_t l = cds.acrescentar();
            cds.escrever(l, "QUADRO", quadro);
            cds.escrever(l, "SEQ", seq);
            cds.escrever(l, "TITULO", std::string(titulo));
            for (const char* c :
                 {"PREV_INICIAL", "PREV_ATUAL", "PREV_ATUALF", "ACUMULADO", "ACUMULADOF"}) {
                cds.escrever(l, c, 0.0);
                framework::anotarZero(cds, l, c);
            }
            return l;
        };
        auto valor = [&](const Filtro& fragmento, Sinal sinal, const char* apelido,
                         const char* campo, bool somando) {
            const framework::PedidoRazao p{cabecaResumo(sinal, apelido), fragmento};
            const auto r = razao.somar(p);
            // linha() is called after the ledger sum, so a read that throws on the first fragment
            // leaves no row behind.
            gravar(linha(), campo, p, r.empty() ? nullptr : &r.front(), somando);
        };
        // Forecasts are debit minus credit on every row, as the forecast accounts are kept.
        if (!f.previsao.vazio())
            valor(f.previsao, Sinal::DebitoMenosCredito, "PREV_INICIAL", "PREV_INICIAL", false);
        if (!f.atualizada.vazio())
            valor(f.atualizada, Sinal::DebitoMenosCredito, "PREV_ATUAL", "PREV_ATUAL", false);
        // This slot carries a forecast here, hence debit minus credit, the opposite of its sign in
        // detail mode.
        if (!f.acumulado.vazio())
            valor(f.acumulado, Sinal::DebitoMenosCredito, "PREV_ATUALF", "PREV_ATUALF", false);
        if (!f.deducoes.vazio())
            valor(f.deducoes, Sinal::CreditoMenosDebito, "ACUMULADO", "ACUMULADO", true);
        if (!f.rendimentos.vazio())
            valor(f.rendimentos, Sinal::CreditoMenosDebito, "ACUMULADOF", "ACUMULADOF", true);
        return;
    }

    // All four requests are built before any sum runs, because novaLinha cites the first three for
    // columns still without an amount. Deductions use the same sign as collections, so a debit
    // balance on a deduction account comes out negative and can simply be added.
    const framework::PedidoRazao pPrevisao{cabecaDetalhe(Sinal::DebitoMenosCredito, "PREVISAO"),
                                           f.previsao};
    const framework::PedidoRazao pAtualizada{cabecaDetalhe(Sinal::DebitoMenosCredito, "ATUALIZAD0"),
                                             f.atualizada};
    const framework::PedidoRazao pAcumulado{cabecaDetalhe(Sinal::CreditoMenosDebito, "ACUMULADO"),
                                            f.acumulado};
    const framework::PedidoRazao pDeducoes{cabecaDetalhe(Sinal::CreditoMenosDebito, "ACUMULADO"),
                                           f.deducoes};

    // Detail mode: a new row takes the sum of the request that made it; its other figures are
    // what the other requests find for it.
    auto novaLinha = [&](const LinhaRazao& r, const framework::PedidoRazao& p, const char* campo,
                         bool somando) {
        const Chaves k = chaves(r);
        std::size_t l = cds.acrescentar();
        cds.escrever(l, "QUADRO", quadro);
        cds.escrever(l, "SEQ", seq);
        cds.escrever(l, "TITULO", std::string(titulo));
        cds.escrever(l, "FONGRUPO", k.fongrupo);
        cds.escrever(l, "FONGRUPODESC", r.grupos[kFonDesc].value_or(""));
        cds.escrever(l, "VINGRUPO", k.vingrupo);
        cds.escrever(l, "VINCODIGO", k.vincodigo);
        cds.escrever(l, "VINCODIGONOME", r.grupos[kVinNome].value_or(""));
        cds.escrever(l, "CODRE", k.codre);
        cds.escrever(l, "CATEC", k.catec);
        cds.escrever(l, "NOMRE", ctx.nomeReceita(r.grupos[kCodre], r.grupos[kNomre]));
        for (const auto& [c, vazio] : {std::pair{"PREV_INICIAL", &pPrevisao},
                                       {"PREV_ATUAL", &pAtualizada},
                                       {"ACUMULADO", &pAcumulado}}) {
            // Each column starts as "nothing found" for its own request; a later request that
            // locates this row replaces the figure or adds to it.
            cds.escrever(l, c, 0.0);
            framework::anotarSemLancamentos(cds, l, c, *vazio);
        }
        // Detail mode has no yields request, so this column remains zero.
        cds.escrever(l, "ACUMULADOF", 0.0);
        framework::anotarZero(cds, l, "ACUMULADOF");
        // Must come after the zeros above, since it overwrites the figure and the note of the
        // column whose request made the row.
        gravar(l, campo, p, &r, somando);
    };
    // The first row of the section with the result's resource group, application, revenue code
    // and, with `comCategoria`, category (six keys; five without it).
    auto localizar = [&](const LinhaRazao& r, bool comCategoria) {
        // SEQ is not compared. Blocks of one section stay apart only because their revenue codes
        // differ: block 2 takes 1321, which block 1 does not select, and block 4 shares no code
        // with block 3. A new block reusing another's codes and applications would have its
        // amounts written into the earlier block's rows.
        const Chaves k = chaves(r);
        return cds.primeira([&](const framework::LinhaTabela& l) {
            return l.inteiro("QUADRO") == quadro && l.textoOuVazio("FONGRUPO") == k.fongrupo &&
                   l.textoOuVazio("VINGRUPO") == k.vingrupo &&
                   l.textoOuVazio("VINCODIGO") == k.vincodigo &&
                   l.textoOuVazio("CODRE") == k.codre &&
                   (!comCategoria || l.textoOuVazio("CATEC") == k.catec);
        });
    };
    auto seisChaves = [&](const LinhaRazao& r) { return localizar(r, true); };
    auto cincoChaves = [&](const LinhaRazao& r) { return localizar(r, false); };

    // Initial forecast: one new row per result, never merged.
    if (!f.previsao.vazio())
        for (const auto& r : razao.somar(pPrevisao)) novaLinha(r, pPrevisao, "PREV_INICIAL", false);

    if (!f.atualizada.vazio()) {
        for (const auto& r : razao.somar(pAtualizada)) {
            // The category counts here, so an updated forecast in a category without an initial
            // forecast gets its own row. The amount replaces the zero left by novaLinha instead of
            // adding to it.
            if (auto l = seisChaves(r))
                gravar(*l, "PREV_ATUAL", pAtualizada, &r, false);
            else
                novaLinha(r, pAtualizada, "PREV_ATUAL", false);
        }
    }

    // Collected: found by five keys (any category) and added, so that two categories of one
    // revenue both count.
    if (!f.acumulado.vazio()) {
        for (const auto& r : razao.somar(pAcumulado)) {
            // With no forecast row, 100.00 in one category creates a row, and 40.00 of the same
            // revenue in another category then finds it by five keys and makes it 140.00. The row
            // keeps the category it was created with.
            if (auto l = cincoChaves(r))
                gravar(*l, "ACUMULADO", pAcumulado, &r, true);
            else
                novaLinha(r, pAcumulado, "ACUMULADO", false);
        }
    }

    // Deductions: credit minus debit of the deduction accounts nets against the collections,
    // in the row found by six keys or in a row of their own.
    if (!f.deducoes.vazio()) {
        for (const auto& r : razao.somar(pDeducoes)) {
            // A net debit of 30.00 arrives as -30.00 and turns a collected 140.00 into 110.00.
            // When no row has the same category, the deduction becomes a row with a negative
            // amount, so the section total is net either way.
            if (auto l = seisChaves(r))
                gravar(*l, "ACUMULADO", pDeducoes, &r, true);
            else
                novaLinha(r, pDeducoes, "ACUMULADO", false);
        }
    }
}

void TEnsinoQ2::GeraQuadro(ContextoImpressao& ctx, TabelaLinhas& cds, const std::string& tipo) {
    (void)tipo;  // both forecast options read the budget forecast accounts
    // The fields must exist before InsereLinha writes its first row.
    cds.prepararCampos(camposPrincipal());
    const auto& p = ctx.periodo();
    InsereLinha(1, kQ2Transferencias, "TRANSFERÊNCIAS", bloco1(p), cds, ctx);
    InsereLinha(1, kQ2AplicacoesFinanceiras, "APLICAÇÕES FINANCEIRAS", bloco2(p), cds, ctx);
    InsereLinha(2, kQ2FundebTransferencias, "TRANSFERÊNCIAS", bloco3(p), cds, ctx);
    InsereLinha(2, kQ2FundebAplicacoes, "APLICAÇÕES FINANCEIRAS E RESTITUIÇÕES", bloco4(p), cds,
                ctx);
    // Set once all blocks are in. CATEC is not part of the index, so it gives no order between
    // rows that differ only in category.
    cds.definirIndice("QUADRO;SEQ;FONGRUPO;VINGRUPO;VINCODIGO;CODRE");
}

void TEnsinoQ2::GeraQuadro2(ContextoImpressao& ctx, TabelaLinhas& cds) {
    // All four principal codes used below start with 1715, a prefix block 3 also selects, so the
    // same amounts can appear in both tables and the two must not be totalled together.
    cds.prepararCampos(camposComplementacao());
    const auto& p = ctx.periodo();
    InsereLinha(3, kQ2ComplementacaoVaaf, "Complementação da União VAAF",
                complementacao("17155101", "001", p), cds, ctx);
    InsereLinha(3, kQ2ComplementacaoVaat, "Complementação da União VAAT",
                complementacao("17155001", "002", p), cds, ctx);
    InsereLinha(3, kQ2ComplementacaoVaar, "Complementação da União VAAR",
                complementacao("17155201", "003", p), cds, ctx);
    InsereLinha(3, kQ2ComplementacaoEti, "Complementação da União ETI (**)",
                complementacao("17155301", "004", p), cds, ctx);
    cds.definirIndice("QUADRO;SEQ");
}

const TabelaLinhas& TEnsinoQ2::Linhas(ContextoImpressao& ctx, const std::string& tipo) {
    // The key includes tipo, so each forecast option is stored separately even though GeraQuadro
    // fills both alike. The lambda holds its own copy of tipo and does not depend on the caller's
    // string.
    return ctx.memorizar("TEnsinoQ2:" + tipo, [tipo](ContextoImpressao& c, TabelaLinhas& cds) {
        GeraQuadro(c, cds, tipo);
    });
}

const TabelaLinhas& TEnsinoQ2::LinhasComplementacao(ContextoImpressao& ctx) {
    // Needs a key of its own: this table has other fields than the one Linhas stores.
    return ctx.memorizar("TEnsinoQ2.GeraQuadro2", &TEnsinoQ2::GeraQuadro2);
}

framework::CalculoQuadro definicaoQuadro2() {
    framework::CalculoQuadro d;
    d.numero = "2";
    d.titulo = "QUADRO 2 - RECEITAS VINCULADAS";
    d.sigla = "QUADRO 2_ENSINO";
    d.anexo = "Anexo II";
    d.gerar = [](ContextoImpressao& ctx) {
        // Returns renamed copies, the main table first, so the stored tables keep their own name
        // and rows for whoever reads them next in the same print.
        return std::vector<TabelaLinhas>{
            TEnsinoQ2::Linhas(ctx, ctx.TIPOQ2()).copiaComo("cdsQ2"),
            TEnsinoQ2::LinhasComplementacao(ctx).copiaComo("cdsFundeb")};
    };
    return d;
}

}  // namespace ensino::quadros
