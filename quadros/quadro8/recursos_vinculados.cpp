/*
 * Collects rows of Quadros 2, 4 and 3 of one print into a single table, by filtering on resource
 * and application groups. GeraQuadro first appends a row for each matching revenue, then makes
 * three passes through somarNaChave, which add earlier balances, execution and available balances
 * to the row with the same key. The revenue pass must come first: it never looks for an existing
 * row, and the later passes rely on finding its rows. Linhas keeps the result in the print's
 * context, as the source Quadros do for theirs.
 */
#include "quadros/quadro8/recursos_vinculados.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"
#include "quadros/linhas_lidas.h"
#include "quadros/quadro2/quadro2.h"
#include "quadros/quadro3/quadro3.h"
#include "quadros/quadro4/quadro4.h"

namespace ensino::quadros {

using framework::Arredonda;
using framework::Campo;
using framework::ContextoImpressao;
using framework::LinhaTabela;
using framework::TabelaLinhas;

namespace {

using lidas::algumPrefixo;
using lidas::em;
using lidas::texto;

// L: the application groups of linked resources.
bool vinculado(const LinhaTabela& l) {
    // The groups are listed one by one, with gaps: 211 or 241 is not in the list, so its revenue
    // and execution stay out, and a new group stays out until it is added here.
    return em(texto(l, "VINGRUPO"),
              {"200", "201", "202", "203", "204", "205", "206", "207", "210", "212", "213", "220",
               "230", "232", "233", "240", "242", "243", "280", "281", "282", "283", "284", "285",
               "286", "287", "288", "291", "292", "293", "294", "295", "296", "297", "298", "299"});
}
// D: the application groups whose balances count.
bool comSaldo(const LinhaTabela& l) {
    const std::string g = texto(l, "VINGRUPO");
    // This set differs from the one in vinculado: 201 passes there and not here, while 250 passes
    // here by its prefix and not there. A row may therefore hold balances and no collected or
    // executed amount, or the reverse.
    return em(g, {"200", "210", "220", "230", "240"}) || algumPrefixo(g, {"25", "26"});
}
bool fonteVinculada(const LinhaTabela& l) {
    return em(texto(l, "FONGRUPO"), {"02", "05"});
}

// Copied under the same names from whichever source row creates the new one, so Quadros 2, 3 and 4
// all have to offer these five fields. Later sums leave them as they are.
constexpr const char* kDescritivos[] = {"FONGRUPO", "FONGRUPODESC", "VINGRUPO", "VINCODIGO",
                                        "VINCODIGONOME"};
// This list drives both the field definitions and the zeroing of a new row, so a column added here
// gets both.
constexpr const char* kValores[] = {"ARRECADADO", "SALDO_ANT", "EMPENHADO",
                                    "LIQUIDADO",  "PAGO",      "DISPONIVEL"};

// A new row with the source's descriptive fields and every amount 0.
std::size_t novaLinha(TabelaLinhas& cds, const LinhaTabela& origem) {
    const std::size_t l = cds.acrescentar();
    cds.escrever(l, "QUADRO", 0);
    cds.escrever(l, "SEQ", 1);
    cds.escrever(l, "TITULO", std::string("APLICAÇÃO"));
    for (const char* c : kDescritivos) cds.escrever(l, c, origem.valor(c));
    // Starting at 0 gives every amount column a number even when no source ever adds to it.
    for (const char* c : kValores) {
        cds.escrever(l, c, 0.0);
        framework::anotarZero(cds, l, c);
    }
    return l;
}

// Adds the source's amounts (`de` into `para`) into the first row of the same three keys, whole
// texts compared as they stand, or into a new row.
// `quadro` and `tabela`: the source as its Quadro names it.
void somarNaChave(TabelaLinhas& cds, const TabelaLinhas& fonte, std::size_t pos, const char* quadro,
                  const char* tabela,
                  std::initializer_list<std::pair<const char*, const char*>> colunas) {
    const LinhaTabela origem = fonte.linha(pos);
    const std::string fon = origem.textoOuVazio("FONGRUPO");
    const std::string grupo = origem.textoOuVazio("VINGRUPO");
    const std::string codigo = origem.textoOuVazio("VINCODIGO");
    // The revenue pass can leave several rows with one key. Only the first receives the amount:
    // with two revenues under 05;220;110, a balance of 100.00 goes to one row, and the column
    // total still counts it once.
    std::optional<std::size_t> l = cds.primeira([&](const LinhaTabela& r) {
        return r.textoOuVazio("FONGRUPO") == fon && r.textoOuVazio("VINGRUPO") == grupo &&
               r.textoOuVazio("VINCODIGO") == codigo;
    });
    if (!l) l = novaLinha(cds, origem);
    // The origin term is built only when the table records origins; otherwise an empty one is
    // passed.
    for (const auto& [de, para] : colunas)
        framework::somarTermo(cds, *l, para, origem.realOuZero(de),
                              cds.registraOrigens()
                                  ? framework::termo(fonte, pos, de, quadro, tabela)
                                  : framework::Termo{});
}

}  // namespace

std::vector<Campo> camposRecursosVinculados() {
    std::vector<Campo> c{Campo::inteiro("QUADRO"),         Campo::inteiro("SEQ"),
                         Campo::texto("TITULO", 255),      Campo::texto("FONGRUPO", 3),
                         Campo::texto("FONGRUPODESC", 70), Campo::texto("VINGRUPO", 3),
                         Campo::texto("VINCODIGO", 3),     Campo::texto("VINCODIGONOME", 70)};
    for (const char* v : kValores) c.push_back(Campo::real(v));
    return c;
}

void TEnsinoQ7::GeraQuadro(ContextoImpressao& ctx, TabelaLinhas& cds) {
    cds.prepararCampos(camposRecursosVinculados());
    cds.esvaziar();

    // Collected: one row per revenue, never merged.
    const TabelaLinhas& d2 = TEnsinoQ2::Linhas(ctx, ctx.TIPOQ2());
    for (std::size_t pos : d2.filtrar([](const LinhaTabela& l) {
             return l.inteiro("QUADRO") == 1 && l.inteiro("SEQ") == kQ2Transferencias &&
                    vinculado(l) && !lidas::comeca(texto(l, "CODRE"), "1321") && fonteVinculada(l);
         })) {
        const LinhaTabela l = d2.linha(pos);
        const std::size_t nova = novaLinha(cds, l);
        // Each revenue is rounded by itself, so the column adds up in whole cents: 10.004 and
        // 10.004 give 20.00, not 20.01.
        cds.escrever(nova, "ARRECADADO", Arredonda(2, l.realOuZero("ACUMULADO")));
        framework::anotarCalculo(
            cds, nova, "ARRECADADO",
            "Cópia do arrecadado da receita no Quadro 2, arredondada a centavos",
            [&] { return std::vector{framework::termo(d2, pos, "ACUMULADO", "2", "cdsQ2")}; });
    }

    // Quadro 4 once for both of its stages: the same settings give the same rows.
    const TabelaLinhas& d4 = TEnsinoQ4::Linhas(ctx);
    for (std::size_t pos : d4.filtrar([](const LinhaTabela& l) {
             return l.inteiro("QUADRO") == kQ4SecaoFontes &&
                    l.inteiro("SEQ") == kQ4ExerciciosAnteriores && comSaldo(l);
         }))
        somarNaChave(cds, d4, pos, "4", "cdsQ4", {{"SALDO_ANT", "SALDO_ANT"}});

    const TabelaLinhas& d3 = TEnsinoQ3::Linhas(ctx);
    for (std::size_t pos :
         d3.filtrar([](const LinhaTabela& l) { return vinculado(l) && fonteVinculada(l); }))
        somarNaChave(cds, d3, pos, "3", kQ3SemExclusoes,
                     {{"EMPENHADO", "EMPENHADO"}, {"LIQUIDADO", "LIQUIDADO"}, {"PAGO", "PAGO"}});

    // There is no section or SEQ test here, unlike the SALDO_ANT pass: every row of Quadro 4 in
    // the balance groups counts, including the rows of earlier exercises already read above.
    for (std::size_t pos : d4.filtrar(comSaldo))
        somarNaChave(cds, d4, pos, "4", "cdsQ4", {{"SALDO", "DISPONIVEL"}});
}

const TabelaLinhas& TEnsinoQ7::Linhas(ContextoImpressao& ctx) {
    return ctx.memorizar("TEnsinoQ7", &TEnsinoQ7::GeraQuadro);
}

}  // namespace ensino::quadros
