#include "quadros/quadro3/quadro3.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "quadros/comum.h"

namespace ensino::quadros {

using framework::Cabeca;
using framework::Campo;
using framework::Coluna;
using framework::ContextoImpressao;
using framework::Filtro;
using framework::Juncao;
using framework::LinhaRazao;
using framework::Sinal;
using framework::TabelaLinhas;
namespace col = framework::col;
namespace expr = framework::expr;

namespace {

// ---------------------------------------------------------------------- columns

// Function, sub-function and category of a posting: its own, else its expense record's, else
// what its commitment kept from an earlier year (the functional code "12.361.0010...." and the
// category).
constexpr auto kProgramaAnterior = expr::daJuncao("E.CFPRO_ANT", Juncao::Empenho);
constexpr Coluna kFuncao =
    expr::coalesce(expr::diario("P.CDFUNCAO"), expr::daJuncao("D.FUNCAO", Juncao::Ficha),
                   expr::substring(kProgramaAnterior, 1, 2));
constexpr Coluna kSubfuncao =
    expr::coalesce(expr::diario("P.CDSUBFUNCAO"), expr::daJuncao("D.SUBFUNCAO", Juncao::Ficha),
                   expr::substring(kProgramaAnterior, 4, 3));
constexpr Coluna kCategoria = expr::coalesce(
    expr::diario("P.CDCATEC"), expr::daJuncao("E.CATEC", Juncao::Empenho),
    expr::daJuncao("D.CATEC", Juncao::Ficha), expr::daJuncao("E.CATEC_ANT", Juncao::Empenho));
// The same codes as trimmed texts, for the conditions: compared with numbers, one code that is
// not a number (a short earlier functional code gives an empty text) would fail the whole read.
constexpr Coluna kFuncaoTexto = expr::trim(kFuncao.expressao);
constexpr Coluna kSubfuncaoTexto = expr::trim(kSubfuncao.expressao);
constexpr Coluna kNomeSubfuncao = Coluna::daJuncao("SF.NOME", Juncao::Subfuncao);
constexpr Coluna kNomeCategoria = Coluna::daJuncao("T.NOME", Juncao::Categoria);
constexpr Coluna kModalidade = Coluna::daJuncao("D.MODALIDADE", Juncao::Ficha);
// A posting without application group or code is grouped under "000".
constexpr Coluna kVinGrupo = expr::coalesce(expr::diario("P.VINGRUPO"), expr::literal("000"));
constexpr Coluna kVinCodigo = expr::coalesce(expr::diario("P.VINCODIGO"), expr::literal("000"));

// The ten columns of every pass, in the order of the row's descriptive fields.
Cabeca cabeca(Sinal sinal, const char* apelido) {
    return {.grupos = {kFuncao, kSubfuncao, kNomeSubfuncao, col::FONGRUPO, col::FONGRUPODESC,
                       kVinGrupo, kVinCodigo, col::VINCODIGONOME, kCategoria, kNomeCategoria},
            .sinal = sinal,
            .apelido = apelido,
            .ordenado = true};
}
enum Grupo {
    kFun,
    kSub,
    kSubNome,
    kFon,
    kFonDesc,
    kVinGrupoG,
    kVinCodigoG,
    kVinNome,
    kCatec,
    kCatecNome
};

// ---------------------------------------------------------------------- selections

// c <> n for an integer column, with SQL's Null rule: a Null column satisfies neither side.
Filtro diferente(Coluna c, int n) {
    return Filtro::algum({Filtro::ateInteiro(c, n - 1), Filtro::desdeInteiro(c, n + 1)});
}

Filtro contas(const std::vector<std::string>& codigos) {
    return Filtro::emLista(col::BALCO, codigos);
}

// The report's exclusions: category 3.3.90.47.12... and modalities 71, 73 and 74. A posting
// without expense record or category satisfies none of these comparisons and drops out.
Filtro exclusoes(const std::string& QUADRO) {
    if (QUADRO != "3") return {};
    return Filtro::todos({Filtro::naoComeca(kCategoria, "3.3.90.47.12"), diferente(kModalidade, 71),
                          diferente(kModalidade, 73), diferente(kModalidade, 74)});
}

// The application groups the execution columns count, read on the posting's own column.
Filtro aplicacoes() {
    return Filtro::algum(
        {Filtro::emLista(col::VINGRUPO, {"112", "113", "312", "800", "801", "900", "901"}),
         Filtro::comeca(col::VINGRUPO, "2")});
}

// The five selections of a block: its sub-functions, function 12, the date bound and every
// posting type but 34 in each; the application groups and the exclusions in the execution.
TEnsinoQ3::Fragmentos bloco(const Filtro& subfuncoes, const std::string& QUADRO,
                            const framework::Periodo& p) {
    auto fragmento = [&](Filtro contas, Filtro alem) {
        return Filtro::todos({std::move(contas), Filtro::igual(kFuncaoTexto, "12"), subfuncoes,
                              Filtro::ateData(col::DATAE, p.dataFinal), diferente(col::IE, 34),
                              std::move(alem)});
    };
    auto execucao = [&] { return Filtro::todos({aplicacoes(), exclusoes(QUADRO)}); };
    return {
        fragmento(contas({"522110100"}), {}),
        fragmento(Filtro::todos(
                      {Filtro::comeca(col::BALCO, "5221"), Filtro::naoComeca(col::BALCO, "52213")}),
                  {}),
        fragmento(Filtro::algum({Filtro::comeca(col::BALCO, "62213"),
                                 contas({"853210000", "853220000", "853230000", "853240000"})}),
                  execucao()),
        fragmento(contas({"622130300", "622130400", "853230000", "853240000"}), execucao()),
        fragmento(contas({"622130400", "853240000"}), execucao()),
    };
}

const std::vector<std::string> kTipicas = {"361", "362", "363", "364", "365", "366", "367", "368"};
const std::vector<std::string> kAtipicas = {"122", "128", "306", "781", "782", "783", "784", "785"};

// ---------------------------------------------------------------------- rows

// A row's seven keys as the table stores them: Null texts are empty texts, cut to the field.
struct Chaves {
    std::string funcao, subfuncao, fongrupo, vingrupo, vincodigo, catec;
};

Chaves chaves(const LinhaRazao& r) {
    return {cortado(r.grupos[kFun], 3),        cortado(r.grupos[kSub], 3),
            cortado(r.grupos[kFon], 3),        cortado(r.grupos[kVinGrupoG], 3),
            cortado(r.grupos[kVinCodigoG], 3), cortado(r.grupos[kCatec], 13)};
}

std::vector<Campo> campos() {
    return {Campo::inteiro("QUADRO"),          Campo::inteiro("SEQ"),
            Campo::texto("FUNCAO", 3),         Campo::texto("SUBFUNCAO", 3),
            Campo::texto("FUNCAONOME", 70),    Campo::texto("TITULO", 255),
            Campo::texto("FONGRUPO", 3),       Campo::texto("FONGRUPODESC", 70),
            Campo::texto("VINGRUPO", 3),       Campo::texto("VINCODIGO", 3),
            Campo::texto("VINCODIGONOME", 70), Campo::texto("CATEC", 13),
            Campo::texto("NOME", 60),          Campo::real("INICIAL"),
            Campo::real("ATUALIZADO"),         Campo::real("EMPENHADO"),
            Campo::real("LIQUIDADO"),          Campo::real("PAGO")};
}

constexpr const char* kValores[] = {"INICIAL", "ATUALIZADO", "EMPENHADO", "LIQUIDADO", "PAGO"};

}  // namespace

void TEnsinoQ3::InsereLinha(int quadro, int seq, std::string_view titulo, const Fragmentos& f,
                            TabelaLinhas& cds, ContextoImpressao& ctx) {
    if (quadro < 1 || quadro > 4) return;
    const double divisor = ctx.periodo().vDivisor;
    auto converter = [&](const std::optional<db::Decimal>& v) { return emUnidade(v, divisor); };
    auto novaLinha = [&](const LinhaRazao& r, std::string_view campo, double v) {
        const Chaves k = chaves(r);
        std::size_t l = cds.acrescentar();
        cds.escrever(l, "QUADRO", quadro);
        cds.escrever(l, "SEQ", seq);
        cds.escrever(l, "FUNCAO", k.funcao);
        cds.escrever(l, "SUBFUNCAO", k.subfuncao);
        cds.escrever(l, "FUNCAONOME", r.grupos[kSubNome].value_or(""));
        cds.escrever(l, "TITULO", std::string(titulo));
        cds.escrever(l, "FONGRUPO", k.fongrupo);
        cds.escrever(l, "FONGRUPODESC", r.grupos[kFonDesc].value_or(""));
        cds.escrever(l, "VINGRUPO", k.vingrupo);
        cds.escrever(l, "VINCODIGO", k.vincodigo);
        cds.escrever(l, "VINCODIGONOME", r.grupos[kVinNome].value_or(""));
        cds.escrever(l, "CATEC", k.catec);
        cds.escrever(l, "NOME", r.grupos[kCatecNome].value_or(""));
        for (const char* c : kValores) cds.escrever(l, c, c == campo ? v : 0.0);
    };
    auto localizar = [&](const LinhaRazao& r) {
        const Chaves k = chaves(r);
        return cds.localizar({{"QUADRO", quadro},
                              {"FUNCAO", k.funcao},
                              {"SUBFUNCAO", k.subfuncao},
                              {"FONGRUPO", k.fongrupo},
                              {"VINGRUPO", k.vingrupo},
                              {"VINCODIGO", k.vincodigo},
                              {"CATEC", k.catec}});
    };
    auto& razao = ctx.razao();

    // Initial allocation: one new row per result, never merged.
    if (!f.inicial.vazio())
        for (const auto& r : razao.somar({cabeca(Sinal::DebitoMenosCredito, "INICIAL"), f.inicial}))
            novaLinha(r, "INICIAL", converter(r.valor));

    // The later passes overwrite their column in the row of the same keys, or add a row.
    struct Passo {
        const Filtro* filtro;
        Sinal sinal;
        const char* campo;
    };
    const Passo passos[] = {{&f.atualizada, Sinal::DebitoMenosCredito, "ATUALIZADO"},
                            {&f.empenhada, Sinal::CreditoMenosDebito, "EMPENHADO"},
                            {&f.liquidada, Sinal::CreditoMenosDebito, "LIQUIDADO"},
                            {&f.paga, Sinal::CreditoMenosDebito, "PAGO"}};
    for (const auto& passo : passos) {
        if (passo.filtro->vazio()) continue;
        for (const auto& r : razao.somar({cabeca(passo.sinal, passo.campo), *passo.filtro})) {
            const double v = converter(r.valor);
            if (auto l = localizar(r))
                cds.escrever(*l, passo.campo, v);
            else
                novaLinha(r, passo.campo, v);
        }
    }
}

const std::vector<std::string>& TEnsinoQ3::Tipicas() {
    return kTipicas;
}
const std::vector<std::string>& TEnsinoQ3::Atipicas() {
    return kAtipicas;
}
Coluna TEnsinoQ3::Subfuncao() {
    return kSubfuncaoTexto;
}
TEnsinoQ3::Fragmentos TEnsinoQ3::Bloco(const Filtro& subfuncoes, const std::string& QUADRO,
                                       const framework::Periodo& p) {
    return bloco(subfuncoes, QUADRO, p);
}

void TEnsinoQ3::GeraQuadro(ContextoImpressao& ctx, TabelaLinhas& cds, const std::string& QUADRO) {
    cds.prepararCampos(campos());
    const auto& p = ctx.periodo();
    InsereLinha(kQ3Tipicas, kQ3SeqTipicas, "FUNÇÃO: 12 - EDUCAÇÃO / SUBFUNÇÕES TÍPICAS DE EDUCAÇÃO",
                bloco(Filtro::emLista(kSubfuncaoTexto, kTipicas), QUADRO, p), cds, ctx);
    InsereLinha(kQ3Atipicas, kQ3SeqAtipicas,
                "FUNÇÃO: 12 - EDUCAÇÃO / SUBFUNÇÕES ATÍPICAS DE EDUCAÇÃO",
                bloco(Filtro::emLista(kSubfuncaoTexto, kAtipicas), QUADRO, p), cds, ctx);
    cds.definirIndice("QUADRO;FUNCAO;SUBFUNCAO;FONGRUPO;VINGRUPO;VINCODIGO;CATEC");
}

const TabelaLinhas& TEnsinoQ3::Linhas(ContextoImpressao& ctx, const std::string& QUADRO) {
    return ctx.memorizar("TEnsinoQ3:" + QUADRO, [QUADRO](ContextoImpressao& c, TabelaLinhas& cds) {
        GeraQuadro(c, cds, QUADRO);
    });
}

framework::CalculoQuadro definicaoQuadro3() {
    return framework::quadroDeLinhasMemorizadas(
        "3", "QUADRO 3 - DESPESAS ORÇAMENTÁRIAS", "QUADRO 3_ENSINO", "Anexo III", "cdsQ3",
        [](ContextoImpressao& ctx) -> const TabelaLinhas& { return TEnsinoQ3::Linhas(ctx, "3"); });
}

}  // namespace ensino::quadros
