// The demo ledger against a real embedded database: what the demonstratives read is there,
// the books balance, the figures are plausible and the same seed gives the same ledger.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/erros.h"
#include "demo/esquema.h"
#include "demo/razao.h"
#include "demo/usuario.h"
#include "tests/apoio/apoio.h"
#include "tests/demo/consultas.h"

using namespace ensino;
using teste::contar;
using teste::PastaTemporaria;

namespace {

// Thrown by a progress callback: no library error can pass for it.
struct Interrompido {};

// Creates the file, lays down the schema and fills it, handing back the connection still open.
// Declare it after the PastaTemporaria it lives in, so that the connection is destroyed before the
// folder object. A count below minimoDeLancamentos() makes preencherDemo throw, so callers start
// from that figure or well above it.
db::Conexao construir(const std::filesystem::path& arquivo, int64_t lancamentos,
                      uint64_t semente = 1, int exercicio = 2024) {
    db::Conexao con = teste::criarBancoRapido(arquivo);
    demo::criarEsquema(con);
    demo::OpcoesRazao o;
    o.exercicio = exercicio;
    o.lancamentos = lancamentos;
    o.semente = semente;
    demo::preencherDemo(con, o);
    return con;
}

// Expressions of the demonstratives for a posting's category, function and sub-function.
const std::string kJuncoes =
    " FROM CONDIA_TCE P LEFT JOIN DESDIS D ON D.FICHA = P.FICHA_DES "
    "LEFT JOIN DESPES E ON E.PKEMP = P.PKEMP WHERE ";
// The category is looked up from the most specific place to the oldest: the posting itself, its
// commitment, its expense record, then the commitment's former code. The joins are LEFT, so a
// posting with no record or commitment stays in the result and those columns are simply NULL here.
const std::string kCatec = "COALESCE(P.CDCATEC, E.CATEC, D.CATEC, E.CATEC_ANT)";
// CFPRO_ANT is a dotted code, so for '12.361' characters 1-2 give function '12' and characters 4-6
// give sub-function '361'. It is used only when neither the posting nor its expense record
// supplies a value.
const std::string kFuncao = "COALESCE(P.CDFUNCAO, D.FUNCAO, SUBSTRING(E.CFPRO_ANT FROM 1 FOR 2))";
const std::string kSubfuncao =
    "COALESCE(P.CDSUBFUNCAO, D.SUBFUNCAO, SUBSTRING(E.CFPRO_ANT FROM 4 FOR 3))";
// The outer parentheses matter: callers append AND conditions, which bind tighter than OR and
// would otherwise restrict only the second account family.
const std::string kEmpenho = "(P.BALCO LIKE '62213%' OR P.BALCO LIKE '8532%')";
const std::string kArrecadado = "P.BALCO LIKE '6212%'";

// Every family of codes the demonstratives select on, as a condition over the ledger.
std::vector<std::pair<std::string, std::string>> familias() {
    // Each pair is a label, shown when the check fails, and a condition that is pasted straight
    // after the WHERE closing kJuncoes. Conditions may therefore use the aliases P, D and E, and
    // must be complete on their own.
    std::vector<std::pair<std::string, std::string>> f;
    auto add = [&](std::string nome, std::string cond) {
        f.emplace_back(std::move(nome), std::move(cond));
    };
    // A pattern ending in % accepts any account under that prefix, while one without it, such as
    // '622130300', must match the whole code. Overlaps are deliberate in effect: a single posting
    // can satisfy both '62213%' and '622130300'.
    for (const char* conta :
         {"5211%",     "521120101%", "521210301%", "5212%",     "6212%",     "621310100%",
          "522110100", "52212%",     "52219%",     "62213%",    "622130300", "622130400",
          "853210000", "853230000",  "853240000",  "111110100", "111110200", "1111106%",
          "111111900", "111113000",  "111115001",  "111115002", "111115003", "111115004",
          "111115099", "821110100",  "82112%",     "82113%",    "821110200", "89211%",
          "8991102%"})
        add(std::string("conta ") + conta, std::string("P.BALCO LIKE '") + conta + "'");
    // 6213101 is the FUNDEB retention, which would satisfy a plain '6213%' by itself; leaving it
    // out proves that some other deduction exists.
    add("deduções exceto FUNDEB", "P.BALCO LIKE '6213%' AND P.BALCO NOT LIKE '6213101%'");

    // Revenue codes of the tax base, linked revenue, FUNDEB and its complements.
    std::vector<std::string> receitas = {
        "11120111", "11130311", "11130321", "11130341", "11125001", "11125301", "11145111",
        "11145121", "11120113", "11130313", "11130323", "11130343", "11125003", "11125303",
        "11145113", "11145123", "171151",   "171152",   "171155",   "17196101", "172150",
        "172151",   "172152",   "17295301", "17145001", "17145101", "17145201", "17145301",
        "17145501", "17145601", "17145801", "17149901", "17245101", "17295201", "17615101",
        "17915101", "241250",   "24145101", "24295101", "24325101", "24415101", "24615101",
        "24915101", "17515001", "17155101", "17155001", "17155201", "17155301", "19225101"};
    // Builds 54 more codes, nine stems times six final digits: '1112011' and '2' give '11120112'.
    // Final digits 1 and 3 are in the list above for all the stems except 1112012.
    for (const char* radical : {"1112011", "1112012", "1112500", "1112530", "1113031", "1113032",
                                "1113034", "1114511", "1114512"})
        for (char d : {'2', '4', '5', '6', '7', '8'})
            receitas.push_back(radical + std::string(1, d));
    // The codes have six or eight digits, so they are matched as prefixes: '171151' also accepts a
    // longer code such as '17115101'.
    for (const auto& r : receitas)
        add("arrecadação " + r, kArrecadado + " AND P.CODRE LIKE '" + r + "%'");
    // These codes are also in the collected list above. Here they must appear a second time, on
    // the retention account, since the collection and the amount withheld from it are separate
    // postings.
    for (const char* r : {"171151", "17196101", "172150", "172151", "172152", "17295301"})
        add(std::string("retenção FUNDEB ") + r,
            std::string("P.BALCO LIKE '621310100%' AND P.CODRE LIKE '") + r + "%'");
    // The revenue code, the source and the application group must all meet on one posting; having
    // each of them somewhere in the ledger is not enough. The same goes for the next entry.
    add("operação de crédito 21125001", kArrecadado +
                                            " AND P.CODRE LIKE '21125001%' AND "
                                            "P.FONGRUPO = '07' AND P.VINGRUPO LIKE '203%'");
    add("operação de crédito 21225001", kArrecadado +
                                            " AND P.CODRE LIKE '21225001%' AND "
                                            "P.FONGRUPO = '07' AND P.VINGRUPO LIKE '203%'");
    for (const char* g : {"204", "205", "206"})
        add(std::string("transporte estadual ") + g,
            kArrecadado + " AND P.CODRE LIKE '17225201%' AND P.VINGRUPO = '" + g + "'");
    // Groups 211, 221 and 241 in this list are the ones whose earnings the minimum-application
    // test below subtracts from education spending.
    for (const char* g : {"253", "211", "221", "241", "261", "262", "263", "230"})
        add(std::string("rendimentos 1321 em ") + g,
            kArrecadado + " AND P.CODRE LIKE '1321%' AND P.VINGRUPO = '" + g + "'");
    // Source 06 is asked for on the forecast accounts only; the loop over the current year's
    // sources below skips it.
    add("previsão com fonte 06", "P.BALCO LIKE '521%' AND P.FONGRUPO = '06'");

    // The three account alternatives are parenthesised so that the source and the '2%' group apply
    // to each of them, not just to the last.
    for (const char* fon : {"01", "02", "03", "04", "05", "07", "08"})
        add(std::string("fonte do exercício ") + fon,
            std::string("(P.BALCO = '821110100' OR P.BALCO LIKE '82112%' OR P.BALCO LIKE "
                        "'82113%') AND P.FONGRUPO = '") +
                fon + "' AND P.VINGRUPO LIKE '2%'");
    // Sources beginning with 9 are sought on 821110200 alone and with no condition on the
    // application group, unlike those of the current year.
    for (const char* fon : {"91", "92", "93", "94", "95", "97", "98"})
        add(std::string("fonte de exercícios anteriores ") + fon,
            std::string("P.BALCO = '821110200' AND P.FONGRUPO = '") + fon + "'");

    // Groups are kept as text because they are compared with a text literal. The two loops further
    // down add 280 to 288 and 291 to 299, so 289 and 290 are not required.
    std::vector<std::string> grupos = {"112", "113", "312", "800", "801", "900", "901"};
    for (int g :
         {200, 201, 202, 203, 204, 205, 206, 207, 210, 211, 212, 213, 220, 221, 230, 232, 233,
          240, 241, 242, 243, 250, 251, 252, 253, 260, 261, 262, 263, 271, 272, 273, 274})
        grupos.push_back(std::to_string(g));
    for (int g = 280; g <= 288; ++g) grupos.push_back(std::to_string(g));
    for (int g = 291; g <= 299; ++g) grupos.push_back(std::to_string(g));
    for (const auto& g : grupos) add("aplicação " + g, "P.VINGRUPO = '" + g + "'");
    // For these the group alone is too coarse, so group and code must meet on the same posting.
    // The codes are strings because their leading zeros count: '003' is not '3'. The FUNDEB sums
    // further down treat 263/003 and code 003 as exclusions, so those rows need to exist for the
    // exclusions to have something to act on.
    for (auto [g, c] : std::vector<std::pair<const char*, const char*>>{{"260", "702"},
                                                                        {"260", "703"},
                                                                        {"263", "001"},
                                                                        {"263", "002"},
                                                                        {"263", "003"},
                                                                        {"263", "004"},
                                                                        {"261", "003"},
                                                                        {"262", "003"},
                                                                        {"272", "002"},
                                                                        {"273", "002"},
                                                                        {"200", "003"}})
        add(std::string("código ") + g + "/" + c,
            std::string("P.VINGRUPO = '") + g + "' AND P.VINCODIGO = '" + c + "'");
    for (const char* g : {"211", "221", "241"})
        add(std::string("código ") + g + "/00x",
            std::string("P.VINGRUPO = '") + g + "' AND P.VINCODIGO LIKE '00%'");

    // Function and sub-function go through the fallback expressions, so a match may come from the
    // posting, the expense record or the commitment's former code.
    for (const char* s : {"361", "362", "363", "364", "365", "366", "367", "368", "122", "128",
                          "306", "781", "782", "783", "784", "785"})
        add(std::string("subfunção ") + s,
            kEmpenho + " AND " + kFuncao + " = '12' AND " + kSubfuncao + " = '" + s + "'");
    // Budget account 522110100 lies outside kEmpenho, so no sub-function check above reaches it.
    // The function is read directly from the joined expense record.
    add("dotação da educação", "P.BALCO = '522110100' AND D.FUNCAO = '12'");
    // With FICHA_DES NULL the join yields no DESDIS row, so D.FUNCAO and D.SUBFUNCAO are NULL and
    // the fallbacks can reach CFPRO_ANT. This keeps the last branch of kFuncao and kSubfuncao
    // supplied with data.
    add("empenho sem ficha (código funcional no empenho)",
        kEmpenho + " AND P.FICHA_DES IS NULL AND E.CFPRO_ANT LIKE '12.%'");

    // Matched by prefix, so '4.4.' takes in everything below it. The next loop compares with
    // equality instead, because it needs the exact five-level code.
    for (const char* c :
         {"3.1.90.11", "3.1.90.13", "3.1.90.92", "3.1.90.96", "3.1.91.13", "3.1.90.04", "3.1.90.16",
          "3.1.90.01", "3.1.90.03", "4.4.", "4.5.", "3.3.91.39.34", "3.3.91.39.44"})
        add(std::string("categoria ") + c, kEmpenho + " AND " + kCatec + " LIKE '" + c + "%'");
    for (const char* c :
         {"3.1.90.91.09", "3.1.90.91.10", "3.1.90.91.15", "3.1.90.91.16", "3.1.90.91.23",
          "3.1.90.91.28", "3.1.90.91.30", "3.1.90.91.36", "3.1.90.91.45", "3.1.90.91.47",
          "3.1.90.91.53", "3.1.90.91.54", "3.1.90.91.56", "3.1.90.91.57", "3.1.90.91.58",
          "3.1.90.91.59", "3.1.90.92.03", "3.1.90.92.31", "3.1.90.92.59", "3.1.90.94.03",
          "3.1.90.94.13", "3.1.91.13.10", "3.1.91.13.12", "3.1.91.13.21", "3.1.91.13.23",
          "3.1.91.92.06", "3.1.91.92.10", "3.1.91.92.18", "3.1.91.92.22", "3.3.90.59.00",
          "3.3.90.92.59", "3.1.90.05.21", "3.1.90.05.22", "3.1.90.05.23", "3.1.90.05.25",
          "3.1.90.05.27", "3.3.90.47.12", "3.3.90.30.07", "3.3.90.39.41"})
        add(std::string("categoria ") + c, kEmpenho + " AND " + kCatec + " = '" + c + "'");
    for (const char* m : {"71", "73", "74", "91"})
        add(std::string("modalidade ") + m,
            kEmpenho + " AND SUBSTRING(" + kCatec + " FROM 5 FOR 2) = '" + m + "'");

    // The date limit is fixed in 2024, so this list suits only a ledger built for construir's
    // default year. Firebird reads a dotted date as day.month.year.
    add("saldo do FUNDEF até 31/01",
        "P.BALCO LIKE '89211%' AND P.CDFUNCAO = 12 AND P.IE <= 3 "
        "AND P.DATAE <= '31.01.2024' AND P.VINGRUPO LIKE '25%'");
    add("saldos de abertura de bancos da educação",
        "P.BALCO LIKE '1111%' AND P.IE <= 3 AND P.VINGRUPO LIKE '2%'");
    // Such a posting can be tied to a bank account only through CONTA_XML, which is why that
    // column must be filled when CONTA is not.
    add("banco sem número da conta (para a conciliação)",
        "P.BALCO LIKE '111%' AND P.CONTA IS NULL AND P.CONTA_XML IS NOT NULL");
    add("banco sem código de aplicação", "P.BALCO LIKE '1111%' AND P.VINGRUPO IS NULL");

    // The ten-day control account's variations: the bank account's group over the posting's,
    // another resource group, posting types outside 4-32.
    const std::string repasse = "P.BALCO LIKE '8991102%' AND P.CREDI > 0 AND ";
    // The posting's own group is outside the 2xx range while its bank account's group is inside,
    // so a reader that looked only at the posting would miss it. NOT LIKE is not true for NULL, so
    // the posting must carry a group to count here.
    add("repasse decendial pelo grupo da conta bancária",
        repasse +
            "EXISTS (SELECT 1 FROM DESCON C WHERE C.CONTA = P.CONTA AND C.VINGRUPO LIKE "
            "'2%') AND P.VINGRUPO NOT LIKE '2%'");
    // The mirror of the case above: the posting's group is in the 2xx range but the account's is
    // not. Together they tell whether a reader gives precedence to the account.
    add("repasse decendial barrado pelo grupo da conta bancária",
        repasse +
            "EXISTS (SELECT 1 FROM DESCON C WHERE C.CONTA = P.CONTA AND C.VINGRUPO NOT "
            "LIKE '2%') AND P.VINGRUPO LIKE '2%'");
    add("repasse decendial de outra fonte", repasse + "P.FONGRUPO <> '01'");
    // Both ends belong to the ordinary range, so 4 and 32 do not count here, while 3 and 33 do.
    add("repasse decendial de outro tipo de lançamento", repasse + "(P.IE < 4 OR P.IE > 32)");
    // Does not use the shared prefix, so a debit posting is accepted as well as a credit.
    add("encerramento do controle do repasse", "P.BALCO LIKE '8991102%' AND P.IE > 32");
    return f;
}

}  // namespace

// Runs at the smallest size the generator accepts, where there is the least room for every family.
// EXPECT rather than ASSERT lets one run name all the missing families instead of stopping at the
// first.
TEST(RazaoDemo, TrazCadaFamiliaDeCodigosQueOsQuadrosLeem) {
    PastaTemporaria pasta;
    int64_t minimo = demo::minimoDeLancamentos();
    auto con = construir(pasta / "demo.fdb", minimo);
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM CONDIA_TCE"), minimo);
    for (const auto& [nome, cond] : familias())
        EXPECT_GT(contar(con, "SELECT COUNT(*)" + kJuncoes + cond), 0) << nome;
    // The register: one account found by its number only (no court code in the register).
    EXPECT_GT(contar(con, "SELECT COUNT(*) FROM DESCON WHERE CONTA_XML IS NULL"), 0);
}

// Most checks count offending rows and expect zero. The year is not the default one, so the date
// limits also prove that the requested year is honoured.
TEST(RazaoDemo, LivrosFechamECadastrosCobremORazao) {
    PastaTemporaria pasta;
    auto con = construir(pasta / "demo.fdb", demo::minimoDeLancamentos() + 5001, 3, 2023);
    // Comparing text also catches an empty ledger: SUM over no rows is NULL, which valor returns
    // as "" and not "0.00".
    EXPECT_EQ(teste::valor(con, "SELECT SUM(DEBIT) - SUM(CREDI) FROM CONDIA_TCE"), "0.00");
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM CONDIA_TCE WHERE DEBIT <> 0 AND CREDI <> 0"), 0);
    // Together with the check above, this leaves each posting with one positive side and zero on
    // the other.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM CONDIA_TCE WHERE DEBIT < 0 OR CREDI < 0 OR "
                     "DEBIT + CREDI = 0"),
              0);
    // The year's first and last days must both have postings, and none may fall outside them.
    EXPECT_EQ(teste::valor(con, "SELECT MIN(DATAE) FROM CONDIA_TCE"), "01/01/2023");
    EXPECT_EQ(teste::valor(con, "SELECT MAX(DATAE) FROM CONDIA_TCE"), "31/12/2023");
    // Every code of the ledger has its catalogue row.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM CONDIA_TCE P WHERE P.CODRE IS NOT NULL AND NOT "
                     "EXISTS (SELECT 1 FROM RECTAB R WHERE R.CODRENUMERO = P.CODRE||'0000')"),
              0);
    // Group and code are looked up as a pair. A posting with a group but a NULL code is also
    // counted as an offence, because the equality with NULL can never be true.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM CONDIA_TCE P WHERE P.VINGRUPO IS NOT NULL AND NOT "
                     "EXISTS (SELECT 1 FROM VINCODIGO V WHERE V.VINGRUPO = P.VINGRUPO AND "
                     "V.VINCODIGO = P.VINCODIGO)"),
              0);
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM CONDIA_TCE P WHERE P.FONGRUPO IS NOT NULL AND NOT "
                     "EXISTS (SELECT 1 FROM FONGRUPO F WHERE F.FONGRUPO = P.FONGRUPO)"),
              0);
    // The category is resolved through the same fallbacks the families use, so codes held only by
    // a commitment or expense record are checked against the catalogue too.
    EXPECT_EQ(contar(con, "SELECT COUNT(*)" + kJuncoes + kCatec +
                              " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM TABCATEC T WHERE "
                              "T.CATEC = " +
                              kCatec + ")"),
              0);
    EXPECT_EQ(contar(con, "SELECT COUNT(*)" + kJuncoes + kSubfuncao +
                              " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM TABSUBFUNCAO S WHERE "
                              "S.SUBFUNCAO = " +
                              kSubfuncao + ")"),
              0);
    // Because the demonstratives' joins are LEFT, a dangling reference would raise no error there;
    // the posting would just lose its category and function. Hence the direct check.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM CONDIA_TCE P WHERE (P.FICHA_DES IS NOT NULL AND "
                     "NOT EXISTS (SELECT 1 FROM DESDIS D WHERE D.FICHA = P.FICHA_DES)) OR "
                     "(P.PKEMP IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DESPES E WHERE "
                     "E.PKEMP = P.PKEMP))"),
              0);
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM CONDIA_TCE P WHERE P.CONTA IS NOT NULL AND NOT "
                     "EXISTS (SELECT 1 FROM DESCON C WHERE C.CONTA = P.CONTA)"),
              0);
    // No bank account ends the year overdrawn.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM (SELECT P.UG, P.BALCO, P.CONTA_XML FROM "
                     "CONDIA_TCE P WHERE P.BALCO LIKE '1111%' GROUP BY 1, 2, 3 "
                     "HAVING SUM(P.DEBIT) - SUM(P.CREDI) < 0)"),
              0);
    // Execution never exceeds what was committed, nor payment what was liquidated.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM (SELECT P.PKEMP, "
                     "SUM(CASE WHEN P.BALCO LIKE '62213%' OR P.BALCO LIKE '8532%' "
                     "THEN P.CREDI - P.DEBIT ELSE 0 END) AS EMP, "
                     "SUM(CASE WHEN P.BALCO IN ('622130300', '622130400', '853230000', "
                     "'853240000') THEN P.CREDI - P.DEBIT ELSE 0 END) AS LIQ, "
                     "SUM(CASE WHEN P.BALCO IN ('622130400', '853240000') "
                     "THEN P.CREDI - P.DEBIT ELSE 0 END) AS PAG "
                     "FROM CONDIA_TCE P WHERE P.PKEMP IS NOT NULL GROUP BY P.PKEMP) "
                     "WHERE NOT (EMP >= LIQ AND LIQ >= PAG AND PAG > 0)"),
              0);
    // Each expense record's updated allocation covers what it committed.
    EXPECT_EQ(contar(con,
                     "SELECT COUNT(*) FROM (SELECT P.FICHA_DES, "
                     "SUM(CASE WHEN P.BALCO LIKE '5221%' THEN P.DEBIT - P.CREDI ELSE 0 END) "
                     "AS DOT, SUM(CASE WHEN P.BALCO LIKE '62213%' THEN P.CREDI - P.DEBIT "
                     "ELSE 0 END) AS EMP FROM CONDIA_TCE P WHERE P.FICHA_DES IS NOT NULL "
                     "GROUP BY 1) WHERE DOT < EMP"),
              0);
}

// Rough versions of the two minimums the demonstratives check, straight from the ledger.
TEST(RazaoDemo, AplicacoesMinimasComNumerosPlausiveis) {
    PastaTemporaria pasta;
    // Large enough for ratios to settle, with a fixed seed so that the figures below do not vary
    // between runs.
    auto con = construir(pasta / "demo.fdb", 60'000, 11);
    // The tax base as revenue-code prefixes, in parentheses because it is always appended after an
    // AND.
    const std::string base =
        "(P.CODRE LIKE '1112%' OR P.CODRE LIKE '1113%' OR P.CODRE LIKE '1114%' OR "
        "P.CODRE LIKE '171151%' OR P.CODRE LIKE '171152%' OR P.CODRE LIKE '171155%' OR "
        "P.CODRE LIKE '17196101%' OR P.CODRE LIKE '172150%' OR P.CODRE LIKE '172151%' OR "
        "P.CODRE LIKE '172152%' OR P.CODRE LIKE '17295301%')";
    // Revenue grows on the credit side, so credit minus debit lets reversals reduce the total.
    // Deductions and the retention below are debit accounts and are summed the other way round,
    // which makes all three figures positive.
    double arrecadado = teste::real(
        con,
        "SELECT SUM(P.CREDI - P.DEBIT) FROM CONDIA_TCE P WHERE P.BALCO LIKE '6212%' AND " + base);
    double deducoes = teste::real(con,
                                  "SELECT SUM(P.DEBIT - P.CREDI) FROM CONDIA_TCE P WHERE "
                                  "P.BALCO LIKE '6213%' AND P.BALCO NOT LIKE '6213101%' AND " +
                                      base);
    double retencao = teste::real(
        con, "SELECT SUM(P.DEBIT - P.CREDI) FROM CONDIA_TCE P WHERE P.BALCO LIKE '6213101%'");
    // The FUNDEB retention is left out of the deductions on purpose: it counts as money applied to
    // education, so taking it off the base as well would use it twice.
    double impostos = arrecadado - deducoes;
    // Stops the test before a zero or tiny base turns the divisions below into meaningless ratios.
    ASSERT_GT(impostos, 100e6);
    // Accepts 11% to 17%: on a base of 200 million, a retention between 22 and 34 million passes.
    EXPECT_NEAR(retencao / impostos, 0.14, 0.03);

    // Education commitments paid from own resources, net of cancellations. Pension categories,
    // modalities 71, 73 and 74 and three exact categories are taken out. A row whose category
    // resolves to NULL drops out too, since NOT LIKE and NOT IN are not true for NULL.
    double proprios = teste::real(
        con, "SELECT SUM(P.CREDI - P.DEBIT)" + kJuncoes + kEmpenho +
                 " AND P.FONGRUPO IN ('01', '03', '04') AND " + kFuncao +
                 " = '12' AND P.VINGRUPO IN ('200', '210', '211', '212', '213', '220', '221', "
                 "'240', '241', '312', '112', '113') AND " +
                 kCatec + " NOT LIKE '3.1.90.01%' AND " + kCatec +
                 " NOT LIKE '3.1.90.03%' AND SUBSTRING(" + kCatec +
                 " FROM 5 FOR 2) NOT IN ('71', '73', '74') AND " + kCatec +
                 " NOT IN ('3.3.90.47.12', '3.3.90.30.07', '3.3.90.39.41') AND " + kSubfuncao +
                 " IN ('122', '361', '365', '366', '367', '368', '781', '782', '783', '784', "
                 "'785')");
    double rendimentosProprios =
        teste::real(con, "SELECT SUM(P.CREDI - P.DEBIT) FROM CONDIA_TCE P WHERE " + kArrecadado +
                             " AND P.CODRE LIKE '1321%' AND P.VINGRUPO IN ('211', '221', '241')");
    // Own spending plus the retention, less the earnings of the own-resource groups, over the
    // base. With 27, 28 and 1 over 200, the result is 54 / 200 = 0.27, inside the range.
    double educacao = (proprios + retencao - rendimentosProprios) / impostos;
    EXPECT_GE(educacao, 0.25);
    // The floor is the legal minimum of 25%; this ceiling only keeps the demo figures believable.
    EXPECT_LE(educacao, 0.30);

    // One signed sum covers both account families: a credit of 500 on 6212 and a debit of 20 on
    // 6213 give 480. The retention is excluded because it is money leaving for the fund, not
    // revenue received from it.
    double fundeb = teste::real(
        con,
        "SELECT SUM(P.CREDI - P.DEBIT) FROM CONDIA_TCE P WHERE (P.BALCO LIKE '6212%' OR "
        "(P.BALCO LIKE '6213%' AND P.BALCO NOT LIKE '6213101%')) AND "
        "(P.VINGRUPO LIKE '26%' OR P.VINGRUPO LIKE '27%') AND NOT (P.VINGRUPO = '263' AND "
        "P.VINCODIGO = '003') AND P.CODRE NOT LIKE '17155201%'");
    double profissionais = teste::real(
        con, "SELECT SUM(P.CREDI - P.DEBIT)" + kJuncoes + kEmpenho +
                 " AND P.FONGRUPO IN ('02', '05') AND P.VINGRUPO IN ('261', '271', '272') AND "
                 "P.VINCODIGO <> '003' AND " +
                 kCatec + " LIKE '3.1.%' AND SUBSTRING(" + kCatec + " FROM 8 FOR 2) <> '91' AND " +
                 kSubfuncao + " IN ('122', '361', '365', '366', '367', '368') AND (SUBSTRING(" +
                 kCatec + " FROM 5 FOR 2) <> '91' OR " + kCatec + " LIKE '3.1.91.13%')");
    ASSERT_GT(fundeb, 10e6);
    // 70% is the legal floor for this share, and the next line's 80% is a plausibility limit.
    EXPECT_GE(profissionais / fundeb, 0.70);
    EXPECT_LE(profissionais / fundeb, 0.80);
}

TEST(RazaoDemo, MesmaSementeMesmoRazaoOutraSementeOutro) {
    PastaTemporaria pasta;
    int64_t n = demo::minimoDeLancamentos() + 2001;  // odd: exercises every filling path
    auto impressao = [](db::Conexao& con) {
        // FNV-1a over every ledger and commitment row in a fixed order.
        uint64_t h = 1469598103934665603ULL;
        // One snapshot serves the three queries, so they all see the same state of the database.
        auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
        // The ledger is sorted by all 18 selected columns, so rows that tie are identical and
        // their relative order cannot change the hash. The comparison is thus about content, not
        // insertion order.
        for (const char* sql :
             {"SELECT BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, CONTA, CONTA_XML, DVCONTA_XML, "
              "FONGRUPO, VINGRUPO, VINCODIGO, FICHA_DES, PKEMP, CDCATEC, CDFUNCAO, CDSUBFUNCAO "
              "FROM CONDIA_TCE ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, "
              "17, 18",
              "SELECT PKEMP, EMPRESA, FICHA, NEMPG, DATAEMP, VALOR, CATEC, CATEC_ANT, CFPRO_ANT "
              "FROM DESPES ORDER BY PKEMP",
              "SELECT CONTA, CONTA_XML, DV_CONTA_XML, AGENCIA FROM DESCON ORDER BY CONTA"}) {
            db::Comando c(t, sql);
            c.executar();
            while (c.proxima())
                for (int i = 0; i < c.colunas(); ++i) {
                    // The marker keeps NULL apart from an empty string, and the bar marks where a
                    // value ends: without it '1','23' and '12','3' would hash alike.
                    std::string v = c.texto(i).value_or("<nulo>") + "|";
                    // The bytes are taken as unsigned because a negative char would be
                    // sign-extended and disturb the upper bits of the XOR. The multiplication is
                    // meant to wrap modulo 2^64, which unsigned arithmetic defines.
                    for (unsigned char ch : v) h = (h ^ ch) * 1099511628211ULL;
                }
        }
        return h;
    };
    auto a = construir(pasta / "a.fdb", n, 42);
    auto b = construir(pasta / "b.fdb", n, 42);
    auto c = construir(pasta / "c.fdb", n, 43);
    // Confirms that the ledger was filled to the requested size, so equal hashes cannot come from
    // two empty databases.
    EXPECT_EQ(contar(a, "SELECT COUNT(*) FROM CONDIA_TCE"), n);
    EXPECT_EQ(impressao(a), impressao(b));
    EXPECT_NE(impressao(a), impressao(c));
}

TEST(RazaoDemo, FalhaNoMeioNaoDeixaNadaGravado) {
    PastaTemporaria pasta;
    db::Conexao con = teste::criarBancoRapido(pasta / "demo.fdb");
    demo::criarEsquema(con);
    demo::OpcoesRazao o;
    o.lancamentos = demo::minimoDeLancamentos() + 3000;
    o.chaveCifra = demo::novaChaveCifra();
    o.progresso = [](std::string_view etapa, double fracao) {
        // The stage name must match what preencherDemo reports, or nothing is thrown and the
        // EXPECT_THROW fails. Stopping past the halfway mark means the interruption comes well
        // into the posting stage.
        if (etapa == "Lançamentos" && fracao > 0.5) throw Interrompido{};
    };
    EXPECT_THROW(demo::preencherDemo(con, o), Interrompido);
    // contar opens its own snapshot on the same connection, so it sees only committed rows and
    // also shows that the connection still works after the failure. The tables reach beyond the
    // ledger to catalogues and registers, which must have been undone with it.
    for (const char* tabela : {"CONDIA_TCE", "CADCLI", "RECTAB", "DESPES", "DESDIS", "LOGO"})
        EXPECT_EQ(contar(con, std::string("SELECT COUNT(*) FROM ") + tabela), 0) << tabela;
}

TEST(RazaoDemo, RecusaQuantidadesEExerciciosForaDoAlcance) {
    PastaTemporaria pasta;
    db::Conexao con = teste::criarBancoRapido(pasta / "demo.fdb");
    demo::criarEsquema(con);
    struct Caso {
        int exercicio;
        int64_t lancamentos;
        const char* trecho;
    };
    // Each case breaks one rule: one posting too few, one too many, or a year out of range with an
    // acceptable count. The expected fragment ties each refusal to its own reason.
    for (const Caso& c : {Caso{2024, demo::minimoDeLancamentos() - 1, "pelo menos"},
                          Caso{2024, demo::kMaximoDeLancamentos + 1, "No máximo"},
                          Caso{1999, 100'000, "Exercício inválido"}}) {
        demo::OpcoesRazao o;
        o.exercicio = c.exercicio;
        o.lancamentos = c.lancamentos;
        try {
            demo::preencherDemo(con, o);
            // Reached only if the call returned normally; the failure is recorded and the
            // remaining cases still run. An exception of another type is not caught here and fails
            // the test.
            ADD_FAILURE() << "aceitou " << c.lancamentos;
        } catch (const base::ErroUsuario& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
        }
    }
    // All the cases share one database, so this single count shows that none of the refusals left
    // a row in CADCLI.
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM CADCLI"), 0);
}

TEST(RazaoDemo, CatalogosSozinhosParaFixturesProprias) {
    PastaTemporaria pasta;
    db::Conexao con = teste::criarBancoRapido(pasta / "catalogos.fdb");
    demo::criarEsquema(con);
    // Catalogues only, for tests that write their own postings; the last check below confirms that
    // the ledger stays empty.
    demo::preencherCatalogos(con);
    // A ledger code finds its name through the catalogue's digits: the code followed by "0000".
    EXPECT_EQ(teste::valor(con,
                           "SELECT R.CODRE || ' ' || R.NOMRE FROM RECTAB R WHERE "
                           "R.CODRENUMERO = '11125001' || '0000'"),
              "1112.50.01.00.00 IPTU - Principal");
    EXPECT_EQ(teste::valor(con,
                           "SELECT VINCODIGONOME FROM VINCODIGO WHERE VINGRUPO = '263' AND "
                           "VINCODIGO = '002'"),
              "FUNDEB - RENDIMENTOS DA COMPLEMENTAÇÃO VAAT");
    EXPECT_EQ(teste::valor(con, "SELECT NOME FROM TABSUBFUNCAO WHERE SUBFUNCAO = '365'"),
              "Educação Infantil");
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM FONGRUPO"), 16);
    EXPECT_EQ(contar(con, "SELECT COUNT(*) FROM CONDIA_TCE"), 0);
}
