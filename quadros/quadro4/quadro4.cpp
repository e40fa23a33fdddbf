/*
 * Builds the rows of Quadro 4 from ledger sums, one InsereLinha call per block. Each block pairs
 * two selections, opening and movement, and asks the ledger for three sums under the same grouping
 * columns, so that the results can be joined on one row. Rows are added to a shared table, and the
 * closing balance is computed from the three amounts already stored there. The finished table is
 * memorised per print by Linhas. Before any of this, acertarContasBancarias must have filled in
 * missing account numbers, because the account is part of the row key.
 */
#include "quadros/quadro4/quadro4.h"

#include <optional>
#include <string>
#include <vector>

#include "base/erros.h"
#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "quadros/comum.h"
#include "shell/contas_bancarias.h"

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
namespace expr = framework::expr;
namespace col = framework::col;

namespace {

// ---------------------------------------------------------------------- columns

// The application group and code of a posting: its own, else its bank account's, else "000".
constexpr Coluna kVinGrupo =
    expr::coalesce(expr::diario("P.VINGRUPO"), expr::daJuncao("C.VINGRUPO", Juncao::ContaBancaria),
                   expr::literal("000"));
// Falls back independently of kVinGrupo, so a posting may supply its own group while its code
// comes from the bank account.
constexpr Coluna kVinCodigo =
    expr::coalesce(expr::diario("P.VINCODIGO"),
                   expr::daJuncao("C.VINCODIGO", Juncao::ContaBancaria), expr::literal("000"));
constexpr Coluna kVinCodigoNome = Coluna::daJuncao("VC.VINCODIGONOME", Juncao::AplicacaoDaConta);
constexpr Coluna kNomeEmpresa = Coluna::daJuncao("EM.NOME", Juncao::Empresa);
constexpr Coluna kAdm = Coluna::daJuncao("EM.ADM", Juncao::Empresa);
constexpr Coluna kBanco = Coluna::daJuncao("C.BANCO", Juncao::ContaBancaria);
constexpr Coluna kAgencia = Coluna::daJuncao("C.AGENCIA", Juncao::ContaBancaria);
// Ends up as the printed account name: novaLinha writes it to CONTANOME, cut to 16 characters.
constexpr Coluna kRecur = Coluna::daJuncao("C.RECUR", Juncao::ContaBancaria);

// The groups of a row, in the order of the query: entity, its name and administration kind,
// (section 2: resource group and its name,) application group, code and name, bank, branch,
// account and its name; ordered by all of them, which keeps the rows of equal report keys in a
// fixed order.
struct Grupos {
    int ug = 0, nome = 1, adm = 2;
    // Set in section 2 only; test the section before dereferencing them.
    std::optional<int> fon, fonDesc;
    int vinGrupo, vinCodigo, vinNome, banco, agencia, conta, recur;
};

// Positions of the grouping columns in a ledger result. They must follow the order in which cabeca
// adds the columns: the two resource group columns shift everything after them by two, so CONTA is
// at 8 in section 1 and at 10 in section 2. A column added there without a change here would put
// values in the wrong fields.
Grupos grupos(int quadro) {
    if (quadro == kQ4SecaoBancos) return {0, 1, 2, std::nullopt, std::nullopt, 3, 4, 5, 6, 7, 8, 9};
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

// The three sums of a block share these grouping columns and differ only in sign and alias, which
// is what lets localizar match an entry or exit result to an opening row.
Cabeca cabeca(int quadro, Sinal sinal, const char* apelido) {
    Cabeca c{.grupos = {col::UG, kNomeEmpresa, kAdm},
             .sinal = sinal,
             .apelido = apelido,
             .ordenado = true};
    // Inserted between the administration kind and the application group, at positions 3 and 4 as
    // grupos() expects.
    if (quadro != kQ4SecaoBancos) {
        c.grupos.push_back(col::FONGRUPO);
        c.grupos.push_back(col::FONGRUPODESC);
    }
    for (const auto& g :
         {kVinGrupo, kVinCodigo, kVinCodigoNome, kBanco, kAgencia, col::CONTA, kRecur})
        c.grupos.push_back(g);
    return c;
}

// ---------------------------------------------------------------------- selections

Filtro conta(const char* codigo) {
    return Filtro::igual(col::BALCO, codigo);
}
Filtro contaComecando(const char* prefixo) {
    // Takes in the whole branch of accounts below the prefix: "82112" matches any account code
    // beginning with those five digits.
    return Filtro::comeca(col::BALCO, prefixo);
}

// Opening sum and movement of a block: its accounts and further selection, the posting types of
// its section, the date bound, and an application group (the posting's or its account's) of
// education.
TEnsinoQ4::Fragmentos fragmentos(int quadro, const Filtro& contas, const Filtro& condicao,
                                 const framework::Periodo& p) {
    const bool bancos = quadro == kQ4SecaoBancos;
    auto fragmento = [&](Filtro tipos) {
        // Only an upper date bound is set; opening and movement are told apart by IE, not by date.
        // The group test runs on the resolved kVinGrupo, so a posting that has no group on itself
        // or on its account resolves to "000" and drops out.
        return Filtro::todos({contas, std::move(tipos), Filtro::ateData(col::DATAE, p.dataFinal),
                              Filtro::comeca(kVinGrupo, "2"), condicao});
    };
    // Section 1: opening IE <= 3, movement 3 < IE < 33; section 2: opening IE < 2, movement
    // 2 <= IE < 33.
    Filtro abertura = Filtro::ateInteiro(col::IE, bancos ? 3 : 1);
    // Starts one above the opening's upper limit (3 then 4, or 1 then 2), so no posting counts in
    // both sums. The limit 32 is inclusive, and higher IE values enter neither.
    Filtro movimento = Filtro::todos(
        {Filtro::desdeInteiro(col::IE, bancos ? 4 : 2), Filtro::ateInteiro(col::IE, 32)});
    return {fragmento(std::move(abertura)), fragmento(std::move(movimento))};
}

// The one further selection of section 1: block 2 leaves the central education account's
// application code 200/003 out.
Filtro semCentralizadora() {
    // Both tests must hold for a posting to be left out: 200/001 stays, and so does 210/003. Since
    // both columns end in a literal, the negation never meets a null.
    return Filtro::nao(
        Filtro::todos({Filtro::comeca(kVinGrupo, "200"), Filtro::comeca(kVinCodigo, "003")}));
}

// Matches against an explicit list: a resource group that is not named by the caller is left out
// of the block.
Filtro fontes(const std::vector<std::string>& grupos) {
    return Filtro::emLista(col::FONGRUPO, grupos);
}

// ---------------------------------------------------------------------- rows

std::vector<Campo> campos() {
    // The text widths are repeated in novaLinha, which cuts values to them, and in localizar,
    // which must cut its keys the same way. Change a width in all these places together.
    return {Campo::inteiro("QUADRO"),
            Campo::inteiro("SEQ"),
            Campo::texto("ADM", 3),
            Campo::texto("FONGRUPO", 3),
            Campo::texto("FONGRUPODESC", 70),
            Campo::inteiro("UG"),
            Campo::texto("NOMEEMPRESA", 80),
            Campo::texto("GRUPO", 60),
            Campo::texto("TITULO", 255),
            Campo::texto("VINGRUPO", 3),
            Campo::texto("VINCODIGO", 3),
            Campo::texto("VINCODIGONOME", 70),
            Campo::texto("BANCO", 3),
            Campo::texto("AGENCIA", 6),
            Campo::texto("CONTA", 12),
            Campo::texto("CONTANOME", 16),
            Campo::real("SALDO_ANT"),
            Campo::real("ENTRADAS"),
            Campo::real("SAIDAS"),
            Campo::real("SALDO"),
            Campo::texto("TIPO", 3),
            Campo::texto("TIPOANT", 3)};
}

// The signs of a block's three sums.
struct Sinais {
    // Entries are added and exits subtracted at closing, so the choice of signs decides which side
    // of the ledger raises the balance.
    Sinal abertura, entradas, saidas;
};
Sinais sinais(int seq) {
    // Credits raise this block: earlier credits of 900 and debits of 250 open it at 650, and later
    // credits count as entries.
    if (seq == kQ4DoExercicio) return {Sinal::CreditoMenosDebito, Sinal::Creditos, Sinal::Debitos};
    if (seq == kQ4ExerciciosAnteriores)
        return {Sinal::DebitoMenosCredito, Sinal::Creditos, Sinal::Debitos};
    // The bank blocks grow by debits: earlier debits of 1000 and credits of 300 open at 700, a
    // later debit is an entry and a later credit an exit.
    return {Sinal::DebitoMenosCredito, Sinal::Debitos, Sinal::Creditos};
}

}  // namespace

// Works in a fixed order: opening rows first, then entries and exits looked up among them, then
// the closing. Running the movement first would create rows that the opening pass, which does not
// search, would then duplicate.
void TEnsinoQ4::InsereLinha(int quadro, int seq, std::string_view titulo, std::string_view grupo,
                            const Fragmentos& f, TabelaLinhas& cds, ContextoImpressao& ctx) {
    const double divisor = ctx.periodo().vDivisor;
    // The ledger amount is optional and is passed on as such; every amount stored in the table
    // goes through this one conversion, so the three sums of a row are in the same unit.
    auto converter = [&](const std::optional<db::Decimal>& v) { return emUnidade(v, divisor); };
    const Grupos g = grupos(quadro);
    const bool bancos = quadro == kQ4SecaoBancos;
    const Sinais s = sinais(seq);
    auto& razao = ctx.razao();
    const framework::PedidoRazao pAbertura{cabeca(quadro, s.abertura, "SALDO"), f.abertura};
    // Entries and exits read the same movement selection and differ only in the side they sum.
    const framework::PedidoRazao pEntradas{cabeca(quadro, s.entradas, "ENTRADAS"), f.movimento};
    const framework::PedidoRazao pSaidas{cabeca(quadro, s.saidas, "SAIDAS"), f.movimento};

    // Fills every field that localizar compares, so a row added by the entries pass can be found
    // again by the exits pass.
    auto novaLinha = [&](const LinhaRazao& r) {
        std::size_t l = cds.acrescentar();
        cds.escrever(l, "QUADRO", quadro);
        cds.escrever(l, "SEQ", seq);
        cds.escrever(l, "ADM", cortado(r.grupos[g.adm], 3));
        // Section 1 has no resource group columns: the two optional positions are empty there and
        // must not be dereferenced.
        if (!bancos) {
            cds.escrever(l, "FONGRUPO", cortado(r.grupos[*g.fon], 3));
            cds.escrever(l, "FONGRUPODESC", cortado(r.grupos[*g.fonDesc], 70));
        }
        // A null entity becomes 0; text that is not a number would make std::stoi throw and end
        // the calculation.
        cds.escrever(l, "UG", std::stoi(r.grupos[g.ug].value_or("0")));
        cds.escrever(l, "NOMEEMPRESA", cortado(r.grupos[g.nome], 80));
        cds.escrever(l, "GRUPO", std::string(grupo));
        cds.escrever(l, "TITULO", std::string(titulo));
        cds.escrever(l, "VINGRUPO", cortado(r.grupos[g.vinGrupo], 3));
        cds.escrever(l, "VINCODIGO", cortado(r.grupos[g.vinCodigo], 3));
        cds.escrever(l, "VINCODIGONOME", cortado(r.grupos[g.vinNome], 70));
        cds.escrever(l, "BANCO", cortado(r.grupos[g.banco], 3));
        cds.escrever(l, "AGENCIA", cortado(r.grupos[g.agencia], 6));
        cds.escrever(l, "CONTA", cortado(r.grupos[g.conta], 12));
        cds.escrever(l, "CONTANOME", cortado(r.grupos[g.recur], 16));
        // A row may be met by only one of the three sums, so the other amounts start at zero.
        for (const char* c : {"SALDO_ANT", "ENTRADAS", "SAIDAS", "SALDO"}) cds.escrever(l, c, 0.0);
        // All three amounts are annotated with their own request at once, so that one no later
        // pass reaches still has an annotation.
        framework::anotarSemLancamentos(cds, l, "SALDO_ANT", pAbertura);
        framework::anotarSemLancamentos(cds, l, "ENTRADAS", pEntradas);
        framework::anotarSemLancamentos(cds, l, "SAIDAS", pSaidas);
        cds.escrever(l, "TIPO", std::string());
        // Agrees with the zero opening above: an account that only moved keeps "C", since just the
        // opening pass rewrites this field.
        cds.escrever(l, "TIPOANT", std::string("C"));
        return l;
    };
    // The row of a result by the section's key, or a new one.
    auto localizar = [&](const LinhaRazao& r) -> std::size_t {
        const int ug = std::stoi(r.grupos[g.ug].value_or("0"));
        // Keys are cut exactly as novaLinha cuts them; an uncut account of 14 characters would
        // never equal the 12 stored, and each pass would add another row.
        const std::string adm = cortado(r.grupos[g.adm], 3), vin = cortado(r.grupos[g.vinGrupo], 3),
                          cod = cortado(r.grupos[g.vinCodigo], 3),
                          conta = cortado(r.grupos[g.conta], 12);
        // GRUPO and TITULO stand in for SEQ: "POUPANÇA" and "OUTRAS APLICAÇÕES" share a GRUPO and
        // are kept apart by TITULO. Names, bank and branch are not part of the key. Section 2 adds
        // FONGRUPO, because one account can appear under several resource groups.
        std::optional<std::size_t> l =
            bancos ? cds.localizar({{"QUADRO", quadro},
                                    {"GRUPO", std::string(grupo)},
                                    {"TITULO", std::string(titulo)},
                                    {"UG", ug},
                                    {"ADM", adm},
                                    {"VINGRUPO", vin},
                                    {"VINCODIGO", cod},
                                    {"CONTA", conta}})
                   : cds.localizar({{"QUADRO", quadro},
                                    {"GRUPO", std::string(grupo)},
                                    {"TITULO", std::string(titulo)},
                                    {"UG", ug},
                                    {"ADM", adm},
                                    {"FONGRUPO", cortado(r.grupos[*g.fon], 3)},
                                    {"VINGRUPO", vin},
                                    {"VINCODIGO", cod},
                                    {"CONTA", conta}});
        // No match means an account that moved in the period without an opening result.
        return l ? *l : novaLinha(r);
    };

    // Opening pass: a row per result, never merged; the type follows the unscaled sum.
    for (const auto& r : razao.somar(pAbertura)) {
        std::size_t l = novaLinha(r);
        cds.escrever(l, "SALDO_ANT", converter(r.valor));
        framework::anotarParcela(cds, l, "SALDO_ANT", pAbertura, r);
        // A missing or zero sum counts as not positive and gives "C"; an opening of 300 gives "D",
        // one of -300 gives "C".
        const bool devedor = r.valor && r.valor->valor > 0;
        cds.escrever(l, "TIPOANT", std::string(devedor ? "D" : "C"));
    }
    // Entries, then exits over the same postings: each finds its row or adds one.
    for (const auto& [p, campo] : {std::pair{&pEntradas, "ENTRADAS"}, {&pSaidas, "SAIDAS"}})
        for (const auto& r : razao.somar(*p)) {
            const std::size_t l = localizar(r);
            cds.escrever(l, campo, converter(r.valor));
            framework::anotarParcela(cds, l, campo, *p, r);
        }

    // Closing, over every row so far.
    for (std::size_t l = 0; l < cds.tamanho(); ++l) {
        // For example, an opening of 1000.00 with entries of 250.00 and exits of 300.00 closes at
        // 950.00. The loop also revisits the rows of earlier blocks; their three amounts have not
        // changed, so they get the same balance again.
        const double saldo =
            framework::Arredonda(2, cds.realOuZero(l, "SALDO_ANT") + cds.realOuZero(l, "ENTRADAS") -
                                        cds.realOuZero(l, "SAIDAS"));
        cds.escrever(l, "SALDO", saldo);
        framework::anotarCalculo(
            cds, l, "SALDO", "Saldo anterior mais entradas menos saídas, arredondado a centavos",
            [&] {
                std::vector<framework::Termo> t;
                // Repeats the operands and signs of the formula above to explain the figure; a
                // change to one must be made in the other.
                for (const auto& [c, op] :
                     {std::pair{"SALDO_ANT", "+"}, {"ENTRADAS", "+"}, {"SAIDAS", "-"}}) {
                    t.push_back(framework::termo(cds, l, c));
                    t.back().operacao = op;
                }
                return t;
            });
        // Judged on the rounded balance, unlike TIPOANT: 0.004 rounds to 0.00 and so gives "C".
        cds.escrever(l, "TIPO", std::string(saldo > 0 ? "D" : "C"));
    }
}

void TEnsinoQ4::GeraQuadro(ContextoImpressao& ctx, TabelaLinhas& cds) {
    // The fields must exist before the first block appends and writes its rows.
    cds.prepararCampos(campos());
    const auto& p = ctx.periodo();
    const Filtro nada;  // no further selection
    const int s1 = kQ4SecaoBancos, s2 = kQ4SecaoFontes;
    // Blocks run in SEQ order, section 1 before section 2. Each passes its own title and group,
    // which are both printed captions and part of the row key, so no two blocks of a section may
    // share the pair.
    InsereLinha(s1, kQ4Caixa, "CAIXA", "DISPONIBILIDADES",
                fragmentos(s1, conta("111110100"), nada, p), cds, ctx);
    // Three exact accounts and one whole branch feed this block, and it alone passes a further
    // condition in section 1.
    InsereLinha(s1, kQ4Bancos, "BANCOS", "DISPONIBILIDADES",
                fragmentos(s1,
                           Filtro::algum({conta("111110200"), contaComecando("1111106"),
                                          conta("111111900"), conta("111113000")}),
                           semCentralizadora(), p),
                cds, ctx);
    InsereLinha(s1, kQ4Poupanca, "POUPANÇA", "APLICAÇÕES FINANCEIRAS",
                fragmentos(s1, conta("111115002"), nada, p), cds, ctx);
    InsereLinha(
        s1, kQ4FundoAplicacao, "FUNDO DE APLICAÇÃO FINANCEIRA", "APLICAÇÕES FINANCEIRAS",
        fragmentos(s1, Filtro::algum({conta("111115001"), conta("111115003"), conta("111115004")}),
                   nada, p),
        cds, ctx);
    InsereLinha(s1, kQ4OutrasAplicacoes, "OUTRAS APLICAÇÕES", "APLICAÇÕES FINANCEIRAS",
                fragmentos(s1, conta("111115099"), nada, p), cds, ctx);
    // The accounts alone do not define this block: a posting must also belong to a listed resource
    // group, so one in group 06 is left out.
    InsereLinha(s2, kQ4DoExercicio, "", "DO EXERCÍCIO",
                fragmentos(s2,
                           Filtro::algum({conta("821110100"), contaComecando("82112"),
                                          contaComecando("82113")}),
                           fontes({"01", "02", "03", "04", "05", "07", "08"}), p),
                cds, ctx);
    InsereLinha(
        s2, kQ4ExerciciosAnteriores, "", "DE EXERCÍCIOS ANTERIORES",
        fragmentos(s2, conta("821110200"), fontes({"91", "92", "93", "94", "95", "97", "98"}), p),
        cds, ctx);
    // Set once all blocks are in. It stops at VINCODIGO, so the index itself does not decide the
    // order of accounts under one application code.
    cds.definirIndice("UG;ADM;SEQ;FONGRUPO;GRUPO;TITULO;VINGRUPO;VINCODIGO");
}

// Hands GeraQuadro over instead of calling it, so the context decides whether the table still has
// to be filled.
const TabelaLinhas& TEnsinoQ4::Linhas(ContextoImpressao& ctx) {
    return ctx.memorizar("TEnsinoQ4", &TEnsinoQ4::GeraQuadro);
}

namespace {

// Asks Firebird's monitoring table about the attached database; no row or a null value counts as
// writable.
bool somenteLeitura(db::Transacao& t) {
    db::Comando q(t, "SELECT MON$READ_ONLY FROM MON$DATABASE");
    q.executar();
    return q.proxima() && q.inteiro(0).value_or(0) != 0;
}

// Ends in a space because each caller appends the specific reason straight after it.
const std::string kContasNaoAcertadas =
    "As contas bancárias do diário não puderam ser acertadas, e nada foi calculado: há "
    "lançamentos bancários só com o código de conta do Tribunal (CONTA_XML), sem o número da "
    "conta, que o programa preenche pelo cadastro de contas (DESCON) antes de calcular o Quadro. ";

}  // namespace

void acertarContasBancarias(db::Conexao& conexao) {
    // Lives outside the lambda so that the handler can tell a failed search from a refused write.
    // It stays true after the lambda returns, so a later error from gravarPreparacao also counts
    // as a refused write.
    bool gravando = false;
    try {
        framework::gravarPreparacao(conexao, [&](db::Transacao& t) {
            const auto pendentes = shell::contasBancariasPendentes(t);
            // Must come before the read-only test: a read-only database with nothing pending can
            // still be printed.
            if (pendentes.empty()) return;
            if (somenteLeitura(t))
                throw base::ErroUsuario(
                    kContasNaoAcertadas +
                    "O banco de dados está somente para leitura: libere a gravação nele e tente "
                    "de novo.");
            gravando = true;
            shell::ACERTA_CONTAS_BANCARIA(t, pendentes);
        });
    } catch (const db::ErroBanco& e) {
        // Failures while looking for pending postings, and lost connections at any point, keep
        // their database error type; only a refused write becomes a message for the user.
        if (!gravando || e.falhaDeRede()) throw;
        // Tested before the general case because waiting and retrying can cure a lock conflict.
        if (e.conflitoDeBloqueio())
            throw base::ErroUsuario(
                kContasNaoAcertadas +
                "Outro programa está gravando nesses lançamentos ou no cadastro das entidades "
                "(TABEMPRESA) e não os liberou a tempo: tente de novo em instantes.");
        // Falls back to the exception's own text when the database gives no cause, so the message
        // is not left without a reason.
        const std::string causa = e.causa();
        throw base::ErroUsuario(kContasNaoAcertadas + "O banco recusou a gravação:\r" +
                                (causa.empty() ? std::string(e.what()) : causa));
    }
}

framework::CalculoQuadro definicaoQuadro4() {
    auto d = framework::quadroDeLinhasMemorizadas(
        "4", "QUADRO 4 - MOVIMENTAÇÃO FINANCEIRA DA EDUCAÇÃO", "QUADRO 4_ENSINO", "Anexo IV",
        "cdsQ4", &TEnsinoQ4::Linhas);
    // Runs before the rows are computed, so the sums already see the completed account numbers.
    d.preparar = &acertarContasBancarias;
    return d;
}

}  // namespace ensino::quadros
