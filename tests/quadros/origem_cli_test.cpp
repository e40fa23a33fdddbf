// `ensino-cli origem` and `quadro --origens` end to end: a table of figures followed down to their
// postings, the row keys and fields a user can get wrong, the files it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo/esquema.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::teste {
namespace {

using nlohmann::json;

// Shared fixture for calls against the demo database that SuiteDemo supplies as `banco`. Both
// helpers fix the fourth trimester, so a value one answer quotes can be compared with the value
// another answer gives. The usual path is to take an entry of `termos`, feed its quadro, table,
// row key and field back into the command, and check that the figure comes out the same.
class OrigemCli : public SuiteDemo {
  protected:
    // `ensino-cli origem` of the fourth trimester on the demo, its JSON.
    json origem(const std::string& quadro, const std::string& tabela, const std::string& linha,
                const std::string& campo) {
        auto s = executarCli({"origem", quadro, "--banco", banco.string(), "--trimestre", "4",
                              "--tabela", tabela, "--linha", linha, "--campo", campo});
        // A non-fatal check, since gtest's ASSERT macros compile only in functions returning void.
        // On failure the helper hands back an empty object, so the error text is never given to
        // the JSON parser.
        EXPECT_EQ(s.status, 0) << s.err;
        return s.status == 0 ? json::parse(s.out) : json::object();
    }
    // The figure the Quadro's own JSON holds at that row key, as `origem` names it.
    json figuraDoQuadro(const std::string& quadro, const json& termo) {
        const json o = origem(quadro, termo["tabela"], termo["linha"], termo["campo"]);
        // An absent `valor` becomes null, so a caller's comparison with a numeric term fails with
        // a readable message instead of throwing.
        return o.value("valor", json());
    }
};

// Adds the amounts as plain doubles and leaves out the part's own `sinal`; a caller combining
// several parts must apply it. The result carries binary residue, hence the callers' tolerance of
// 0.001, well under a cent. A part without postings gives 0.
double somaDosLancamentos(const json& parcela) {
    double s = 0;
    for (const auto& l : parcela["lancamentos"]) s += l["valor"].get<double>();
    return s;
}

TEST_F(OrigemCli, ADirectLedgerSumGivesItsRuleAndPostingsThatAddUpToIt) {
    const json o = origem("1", "cdsQ1", "QUADRO=1,SEQ=32,RECEITA=17115111", "ACUMULADO");
    ASSERT_EQ(o["parcelas"].size(), 1u);
    const json& p = o["parcelas"][0];
    EXPECT_EQ(p["sinal"], 1);
    EXPECT_EQ(p["grupo"]["P.CODRE"], "17115111");
    EXPECT_NE(p["regra"].get<std::string>().find("Contas 6212x"), std::string::npos) << p["regra"];
    EXPECT_NE(p["regra"].get<std::string>().find("lançamentos até 31/12/2024"), std::string::npos);
    EXPECT_NE(p["condicao"].get<std::string>().find("P.BALCO LIKE '6212%'"), std::string::npos);
    // With a single part of sign +1 there is nothing to combine, so the part and the figure must
    // be the same number, without tolerance.
    EXPECT_EQ(p["valor"], o["valor"]);
    // At least two postings, so that the sum below is a real addition; it also guards the indexing
    // of the first one.
    ASSERT_GT(p["lancamentos"].size(), 1u);
    EXPECT_NEAR(somaDosLancamentos(p), p["valor"].get<double>(), 0.001);
    const json& l = p["lancamentos"][0];
    for (const char* c : {"DATAE", "BALCO", "IE", "UG", "CODRE", "DEBIT", "CREDI"})
        EXPECT_TRUE(l.contains(c)) << c;
    // A figure read straight from the ledger has `parcelas` and no `termos`; a formula row, in the
    // next case, has the reverse.
    EXPECT_TRUE(o["termos"].empty());
}

TEST_F(OrigemCli, AFormulaRowNamesItsTermsEachTheFigureOfItsRow) {
    const json o = origem("1", "cdsQ1", "QUADRO=1,SEQ=50", "ACUMULADO");
    EXPECT_TRUE(o["parcelas"].empty());
    EXPECT_NE(o["calculo"].get<std::string>().find("2+30+"), std::string::npos);
    ASSERT_EQ(o["termos"].size(), 2u);
    double soma = 0;
    for (const auto& t : o["termos"]) {
        EXPECT_EQ(t["quadro"], "1");
        EXPECT_EQ(t["operacao"], "+");
        // Each term is asked for again in a separate run and must match exactly, as both sides are
        // the same figure. Only the sum that follows gets a tolerance, of half a cent.
        EXPECT_EQ(figuraDoQuadro("1", t), t["valor"]);
        soma += t["valor"].get<double>();
    }
    EXPECT_NEAR(soma, o["valor"].get<double>(), 0.005);
}

// Walks the chain one call at a time, Quadro 8 to 5 to 2 to postings, then asks for it whole with
// --descer and compares the levels. The ASSERTs before each index matter: without an entry there,
// the next step would read an element that doesn't exist.
TEST_F(OrigemCli, AFigureOfQuadro8CopiedFromQuadro5IsFollowedDownToItsPostings) {
    const json a = origem("8", "cdsQ9A1", "SEQ=10", "VALOR");
    ASSERT_EQ(a["termos"].size(), 1u);
    const json& t5 = a["termos"][0];
    EXPECT_EQ(t5["quadro"], "5");
    EXPECT_EQ(t5["tabela"], "cdsQ5A");
    const json q5 = origem("5", t5["tabela"], t5["linha"], t5["campo"]);
    EXPECT_EQ(q5["valor"], t5["valor"]);
    ASSERT_FALSE(q5["termos"].empty());
    const json& t2 = q5["termos"][0];
    EXPECT_EQ(t2["quadro"], "2");
    const json q2 = origem("2", t2["tabela"], t2["linha"], t2["campo"]);
    EXPECT_EQ(q2["valor"], t2["valor"]);
    ASSERT_FALSE(q2["parcelas"].empty());
    double partes = 0;
    for (const auto& p : q2["parcelas"]) {
        EXPECT_NEAR(somaDosLancamentos(p), p["valor"].get<double>(), 0.001);
        // Each part is rounded to cents before it is added, and the sign is applied to the whole
        // cents: a part of 400.2 with sign −1 gives −40020 / 100 = −400.20. Summing first and
        // rounding afterwards could land on another cent.
        partes += p["sinal"].get<int>() * std::round(p["valor"].get<double>() * 100) / 100;
    }
    EXPECT_NEAR(partes, q2["valor"].get<double>(), 0.005);

    // In one call, one snapshot: the same tree with every level's postings.
    PastaTemporaria saida;
    const std::string csv = (saida / "arvore.csv").string();
    auto s = executarCli({"origem", "8", "--banco", banco.string(), "--trimestre", "4", "--tabela",
                          "cdsQ9A1", "--linha", "SEQ=10", "--campo", "VALOR", "--descer", "--json",
                          "-", "--csv", csv});
    ASSERT_EQ(s.status, 0) << s.err;
    // With `--json -` the JSON shares standard output with the notice of the CSV written, and the
    // parser rejects trailing text, so the output is cut at the last "Gravado:". If the notice is
    // absent, rfind gives npos and substr keeps everything; if it came first, the cut is empty and
    // the next line falls back to the full output.
    const std::string saidaJson = s.out.substr(0, s.out.rfind("Gravado:"));
    const json arvore = json::parse(saidaJson.empty() ? s.out : saidaJson);
    EXPECT_EQ(arvore["valor"], a["valor"]);
    // With --descer, a term carries under `origem` the same structure a separate call for that
    // term would return, so the levels nest to any depth the figure needs.
    const json& de5 = arvore["termos"][0]["origem"];
    EXPECT_EQ(de5["calculo"], q5["calculo"]);
    const json& de2 = de5["termos"][0]["origem"];
    // Equal sizes are required first, because the loop below uses one index for both lists.
    ASSERT_EQ(de2["parcelas"].size(), q2["parcelas"].size());
    // The same postings (the revenue names the catalogue join gives may differ: going down
    // prepares Quadro 1 too, which rewrites the catalogue's numeric codes).
    auto valores = [](const json& parte) {
        // Reduces a part to its amounts in listed order. Comparing the vectors therefore checks
        // the order and number of postings as well as their values, while ignoring the descriptive
        // fields.
        std::vector<double> r;
        for (const auto& l : parte["lancamentos"]) r.push_back(l["valor"].get<double>());
        return r;
    };
    for (std::size_t i = 0; i < q2["parcelas"].size(); ++i) {
        EXPECT_EQ(de2["parcelas"][i]["valor"], q2["parcelas"][i]["valor"]);
        EXPECT_EQ(valores(de2["parcelas"][i]), valores(q2["parcelas"][i]));
    }
    const std::string tabela = lerArquivo(csv);
    EXPECT_NE(tabela.find(";FIGURA"), std::string::npos);
    EXPECT_NE(tabela.find("\"Quadro 2, " + t2["tabela"].get<std::string>()), std::string::npos);
}

TEST_F(OrigemCli, RowKeysAndFieldsThatNameNoFigureAreUsageErrorsListingTheCandidates) {
    struct Caso {
        std::string tabela, linha, campo, esperado;
    };
    // All cases run against Quadro 8. They cover an ambiguous key, a key matching nothing, a
    // malformed key, an unknown key field, positions outside the range, a column that holds no
    // amounts, and unknown fields or tables. `esperado` is just a fragment of the message, so the
    // wording around it may change.
    const std::vector<Caso> casos = {
        // Two rows SEQ 21 told apart only by their captions, one with a comma.
        {"cdsQ9A1", "SEQ=21", "VALOR",
         "SEQ=21,TITULO=\"Aplicação total - art.25, §3º - mínima de 90% (I+II+III+IV+V+VI+IX+X)\""},
        {"cdsQ9A1", "SEQ=999", "VALOR", "Nenhuma linha da tabela cdsQ9A1 tem SEQ=999"},
        {"cdsQ9A1", "SEQ", "VALOR", "falta o sinal ="},
        {"cdsQ9A1", "XYZ=1", "VALOR", "não tem o campo \"XYZ\""},
        {"cdsQ9A1", "SEQ=21,TITULO=\"sem fim", "VALOR", "aspas sem fechamento"},
        {"cdsQ9A1", "#0", "VALOR", "vai de #1 a #"},
        {"cdsQ9A1", "#9999", "VALOR", "vai de #1 a #"},
        {"cdsQ9A1", "SEQ=1", "TITULO", "não tem valores no campo \"TITULO\""},
        {"cdsQ9A1", "SEQ=1", "NADA", "não tem o campo \"NADA\""},
        {"cdsQ9X", "SEQ=1", "VALOR", "não tem a tabela \"cdsQ9X\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela + " " + c.linha + " " + c.campo);
        auto s = executarCli({"origem", "8", "--banco", banco.string(), "--trimestre", "4",
                              "--tabela", c.tabela, "--linha", c.linha, "--campo", c.campo});
        EXPECT_EQ(s.status, 2) << s.out;
        EXPECT_NE(s.err.find(c.esperado), std::string::npos) << s.err;
        // Standard output must stay empty on a usage error, so that a program reading JSON from it
        // never receives the message; that goes to standard error.
        EXPECT_TRUE(s.out.empty()) << s.out;
    }
    // The same row by its quoted key and by its position.
    const json porChave = origem(
        "8", "cdsQ9A1",
        "SEQ=21,TITULO=\"Aplicação total - art.25, §3º - mínima de 90% (I+II+III+IV+V+VI+IX+X)\"",
        "VALOR");
    // The full key that the ambiguous case above lists as a candidate is accepted as typed and
    // comes back unchanged, comma and quotes included.
    EXPECT_EQ(porChave["linha"],
              "SEQ=21,TITULO=\"Aplicação total - art.25, §3º - mínima de 90% "
              "(I+II+III+IV+V+VI+IX+X)\"");
    // Positions count from 1, and the answer names the row by its key rather than by "#18". The
    // number depends on the table's row order: a row added above this one means changing it here.
    const json porPosicao = origem("8", "cdsQ9A1", "#18", "VALOR");
    EXPECT_EQ(porPosicao["linha"], porChave["linha"]);
    EXPECT_EQ(porPosicao["valor"], porChave["valor"]);
}

TEST_F(OrigemCli, WritesCsvAndWorkbookAndQuadroOrigensAddsTheReferenceTree) {
    PastaTemporaria saida;
    const std::string csv = (saida / "o.csv").string(), xlsx = (saida / "o.xlsx").string();
    auto s = executarCli({"origem", "1", "--banco", banco.string(), "--trimestre", "4", "--tabela",
                          "cdsQ1", "--linha", "QUADRO=1,SEQ=32,RECEITA=17115111", "--campo",
                          "ACUMULADO", "--csv", csv, "--xlsx", xlsx});
    ASSERT_EQ(s.status, 0) << s.err;
    const std::string texto = lerArquivo(csv);
    EXPECT_NE(texto.find("TIPO;PARCELA;SINAL;REGRA"), std::string::npos);
    EXPECT_NE(texto.find("\"parcela\";1;1;"), std::string::npos);
    EXPECT_NE(texto.find("\"lancamento\";1;"), std::string::npos);
    // Only a floor on the size, to catch an empty or truncated workbook; its cells are not read.
    EXPECT_GT(std::filesystem::file_size(xlsx), 1000u);

    auto q = executarCli(
        {"quadro", "8", "--banco", banco.string(), "--trimestre", "4", "--json", "-", "--origens"});
    ASSERT_EQ(q.status, 0) << q.err;
    const json j = json::parse(q.out);
    EXPECT_TRUE(j["internas"].contains("cdsRecursosVinculados"));
    const json& linhas = j["origens"]["cdsQ9A1"];
    ASSERT_FALSE(linhas.empty());
    const json& valor = linhas[0]["campos"]["VALOR"];
    EXPECT_FALSE(valor["termos"].empty());
    // The tree under `origens` tells which figures a value is made of but leaves the postings out;
    // `origem` is the command that lists them.
    EXPECT_FALSE(valor.contains("lancamentos"));

    // The tree has a place only in the JSON, so asking for it without --json is a usage error with
    // status 2.
    auto semJson =
        executarCli({"quadro", "8", "--banco", banco.string(), "--trimestre", "4", "--origens"});
    EXPECT_EQ(semJson.status, 2);
    EXPECT_NE(semJson.err.find("--origens pede --json"), std::string::npos);
}

// The Quadros made of other Quadros' figures answer with their terms, each the figure the
// Quadro it names gives.
TEST_F(OrigemCli, FiguresMadeOfOtherQuadrosFiguresNameThemAsTerms) {
    struct Caso {
        const char *quadro, *tabela, *linha, *campo;
    };
    for (const Caso& c :
         {Caso{"5", "cdsQ5B", "ORDEM=3", "VALOR2"}, Caso{"5.1", "cdsQ51C", "#1", "VALOR"},
          Caso{"6", "cdsQ6B", "#1", "VALOR2"}, Caso{"6", "cdsQ6C", "ORDEM=30", "EMPENHADO"}}) {
        SCOPED_TRACE(std::string(c.quadro) + " " + c.tabela + " " + c.linha + " " + c.campo);
        const json o = origem(c.quadro, c.tabela, c.linha, c.campo);
        EXPECT_FALSE(o.contains("registrada"));
        ASSERT_FALSE(o["termos"].empty());
        const json& termo = o["termos"][0];
        // The term is looked up in the Quadro it names, which need not be the one asked about, so
        // a reference pointing at the wrong table, row or field shows up here.
        EXPECT_EQ(figuraDoQuadro(termo["quadro"], termo), termo["valor"]);
    }
}

// A report's group sum or total, a figure printed outside the tables, and a share whose base is
// zero: each answers with the figures it is made of.
TEST_F(OrigemCli, SumsOfRowsFiguresOutsideTheTablesAndSharesOfANullBase) {
    // The first element of `mais` is the Quadro and goes right after the subcommand; the rest
    // follows the fixed options. The list must therefore hold at least one element.
    auto rodar = [&](std::vector<std::string> mais) {
        std::vector<std::string> args = {"origem",       mais[0],       "--banco",
                                         banco.string(), "--trimestre", "4"};
        args.insert(args.end(), mais.begin() + 1, mais.end());
        return executarCli(args);
    };
    struct Soma {
        std::string linha;
        std::size_t linhas;  // 0: more than one
    };
    // Three ways to choose rows: by a partial key, by a range of positions with both ends included
    // (#2-#4 is rows 2, 3 and 4, hence 3 terms), and the whole table.
    for (const Soma& c : {Soma{"QUADRO=1", 0}, Soma{"#2-#4", 3}, Soma{"*", 0}}) {
        SCOPED_TRACE(c.linha);
        auto s =
            rodar({"1", "--tabela", "cdsQ1", "--linha", c.linha, "--soma", "--campo", "ACUMULADO"});
        ASSERT_EQ(s.status, 0) << s.err;
        const json o = json::parse(s.out);
        // A sum echoes the selection as it was typed, unlike a single row, which is answered with
        // its key.
        EXPECT_EQ(o["linha"], c.linha);
        EXPECT_TRUE(o["parcelas"].empty());
        if (c.linhas) {
            EXPECT_EQ(o["termos"].size(), c.linhas);
        }
        EXPECT_GT(o["termos"].size(), 1u);
        double soma = 0;
        // Each term is a row's figure (the first asked again, as each is asked alike).
        EXPECT_EQ(figuraDoQuadro("1", o["termos"][0]), o["termos"][0]["valor"]);
        for (const auto& t : o["termos"]) {
            EXPECT_EQ(t["operacao"], "+");
            // A row may have no amount in this column; it still counts as a term but adds nothing
            // to the sum.
            if (t["valor"].is_number()) {
                soma += t["valor"].get<double>();
            }
        }
        EXPECT_NEAR(o["valor"].get<double>(), soma, 0.001);
    }

    // Quadro 5's VAAT collected, printed as a label: the two columns of Quadro 2's row.
    const json vaat =
        json::parse(rodar({"5", "--tabela", "valores", "--campo", "PP_VAAT_ARRECADADO"}).out);
    const auto q5 = executarCli(
        {"quadro", "5", "--banco", banco.string(), "--trimestre", "4", "--json", "-", "--origens"});
    ASSERT_EQ(q5.status, 0) << q5.err;
    const json j5 = json::parse(q5.out);
    // The same label reached by two commands must agree in value and in terms. Figures outside the
    // tables go under the name `valores`, as a single row, which is why no --linha was given
    // above.
    EXPECT_EQ(vaat["valor"], j5["valores"]["PP_VAAT_ARRECADADO"]);
    EXPECT_EQ(j5["origens"]["valores"][0]["campos"]["PP_VAAT_ARRECADADO"]["termos"],
              vaat["termos"]);
    ASSERT_EQ(vaat["termos"].size(), 2u);
    double colunas = 0;
    for (const auto& t : vaat["termos"]) {
        EXPECT_EQ(t["quadro"], "2");
        EXPECT_EQ(t["tabela"], "cdsFundeb");
        EXPECT_EQ(figuraDoQuadro("2", t), t["valor"]);
        colunas += t["valor"].get<double>();
    }
    EXPECT_NEAR(vaat["valor"].get<double>(), colunas, 0.0001);

    // A share of a zero base is Null and says why; its value enters unrounded.
    const json nulo = origem("5", "cdsQ5C", "ORDEM=30", "EMPENHADO_PER");
    EXPECT_TRUE(nulo["valor"].is_null());
    EXPECT_NE(nulo["calculo"].get<std::string>().find("a base é zero"), std::string::npos);
    ASSERT_EQ(nulo["termos"].size(), 1u);
    EXPECT_EQ(nulo["termos"][0]["campo"], "EMPENHADO");
    EXPECT_TRUE(nulo["termos"][0]["semArredondar"].get<bool>());

    struct Erro {
        std::vector<std::string> args;
        std::string esperado;
    };
    // Here again the status is 2 and the message must name the problem: a range running backwards,
    // a key matching no row, a sum without rows, a row given for `valores`, an unknown label
    // (answered with the existing ones), and a Quadro that has no such labels.
    const std::vector<Erro> erros = {
        {{"1", "--tabela", "cdsQ1", "--linha", "#4-#2", "--soma", "--campo", "ACUMULADO"},
         "de trás para a frente"},
        {{"1", "--tabela", "cdsQ1", "--linha", "QUADRO=99", "--soma", "--campo", "ACUMULADO"},
         "Nenhuma linha da tabela cdsQ1 tem QUADRO=99"},
        {{"1", "--tabela", "cdsQ1", "--soma", "--campo", "ACUMULADO"}, "Informe as linhas da soma"},
        {{"5", "--tabela", "valores", "--linha", "#1", "--campo", "PP_VAAT_ARRECADADO"},
         "não têm linhas"},
        {{"5", "--tabela", "valores", "--campo", "NADA"}, "valores: PP_VAAT_ARRECADADO"},
        {{"1", "--tabela", "valores", "--campo", "NADA"}, "não imprime valores fora das tabelas"},
    };
    for (const auto& e : erros) {
        SCOPED_TRACE(e.esperado);
        auto s = rodar(e.args);
        EXPECT_EQ(s.status, 2) << s.out;
        EXPECT_NE(s.err.find(e.esperado), std::string::npos) << s.err;
    }
}

TEST_F(OrigemCli, APackageWithOrigensHoldsEveryQuadrosReferenceTree) {
    PastaTemporaria saida;
    const auto pasta = saida / "pacote";
    auto s = executarCli({"pacote", "--banco", banco.string(), "--trimestre", "4", "--pasta",
                          pasta.string(), "--origens"});
    ASSERT_EQ(s.status, 0) << s.err;
    // One file for the whole package, keyed by the Quadro's code as text, so "5" and "5.1" are
    // separate entries.
    const json o = json::parse(lerArquivo(pasta / "origens.json"));
    for (const char* q : {"1", "2", "3", "4", "5", "5.1", "6", "7", "8"})
        EXPECT_TRUE(o.contains(q)) << q;
    // Quadro 8's FUNDEB receipt I points at the figure Quadro 5's own file holds.
    const json* termo = nullptr;
    // The row is searched by key, so its position in the table doesn't matter. The pointer leads
    // into `o`, which must outlive it, and stays null if no row matches; the ASSERT stops before
    // it is used.
    for (const auto& l : o["8"]["origens"]["cdsQ9A1"])
        if (l["linha"] == "SEQ=10") termo = &l["campos"]["VALOR"]["termos"][0];
    ASSERT_TRUE(termo);
    EXPECT_EQ((*termo)["linha"], "ORDEM=1");
    const json q5 = json::parse(lerArquivo(pasta / "quadro-5.json"));
    // Confirms that the first row really is ORDEM=1, the one the term names, before its amount is
    // compared.
    EXPECT_EQ(q5["tabelas"]["cdsQ5A"][0]["ORDEM"], 1);
    EXPECT_EQ(q5["tabelas"]["cdsQ5A"][0]["VALOR2"], (*termo)["valor"]);
    // Parts carry their rules and amounts, their postings only by count: as many as `origem`
    // lists for the same figure.
    const json& linha = o["1"]["origens"]["cdsQ1"][3];
    const json& parte = linha["campos"]["ACUMULADO"]["parcelas"][0];
    EXPECT_TRUE(parte.contains("regra"));
    EXPECT_TRUE(parte.contains("valor"));
    // `lancamentos` has two forms: a number in the package, an array in the answer of `origem`.
    // Code reading both must check the type first.
    ASSERT_TRUE(parte["lancamentos"].is_number_integer()) << parte.dump();
    // The row's own key from the package is passed on unchanged, which also proves that the keys
    // written there are accepted by `origem`.
    const json listada = origem("1", "cdsQ1", linha["linha"], "ACUMULADO")["parcelas"][0];
    ASSERT_TRUE(listada["lancamentos"].is_array());
    EXPECT_GT(listada["lancamentos"].size(), 0u);
    EXPECT_EQ(parte["lancamentos"].get<std::size_t>(), listada["lancamentos"].size());
    EXPECT_EQ(listada["quantidade"], parte["lancamentos"]);
    const json manifesto = json::parse(lerArquivo(pasta / "pacote.json"));
    EXPECT_NE(manifesto["arquivos"].dump().find("origens.json"), std::string::npos);
}

// A deduction enters with −, each part rounded before the sum: a fixture of one collection and
// one deduction of the same revenue.
TEST(OrigemDeducao, ADeductionEntersWithMinus) {
    PastaTemporaria pasta;
    const auto banco = pasta / "VORA2024.FDB";
    {
        // The inner block ends the connection's life before the command opens the same database
        // file.
        db::Conexao con = criarBanco(banco);
        demo::criarEsquema(con);
        con.executar("INSERT INTO CADCLI (CLNT1, MEXER, EMPRESA) VALUES ('Município', '2024', 1)");
        // One credit of 1000.25 in an account starting with 6212 and two identical ones of 200.10
        // in 6213, all for the same revenue and dated in March, so they fall within the first
        // trimester asked for below.
        for (const char* sql : {
                 "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
                 "VALUES ('621200000', '17115111', 0, 1000.25, '2024-03-05', 10, 1)",
                 "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
                 "VALUES ('621300000', '17115111', 0, 200.10, '2024-03-06', 10, 1)",
                 "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
                 "VALUES ('621300000', '17115111', 0, 200.10, '2024-03-06', 10, 1)",
             })
            con.executar(sql);
    }
    // The key leaves out RECEITA; a shorter key is accepted as long as it picks out one row.
    auto s = executarCli({"origem", "1", "--banco", banco.string(), "--trimestre", "1", "--tabela",
                          "cdsQ1", "--linha", "QUADRO=1,SEQ=32", "--campo", "ACUMULADO"});
    ASSERT_EQ(s.status, 0) << s.err;
    const json o = json::parse(s.out);
    // 1000.25 − (200.10 + 200.10) = 600.05. The deduction is stored as a positive amount of
    // 400.20, and only its `sinal` of −1 makes it subtract.
    EXPECT_EQ(o["valor"], 600.05);
    ASSERT_EQ(o["parcelas"].size(), 2u);
    EXPECT_EQ(o["parcelas"][0]["sinal"], 1);
    EXPECT_EQ(o["parcelas"][0]["valor"], 1000.25);
    EXPECT_EQ(o["parcelas"][1]["sinal"], -1);
    EXPECT_EQ(o["parcelas"][1]["valor"], 400.2);
    EXPECT_TRUE(o["arredondaCadaParcela"].get<bool>());
    // Two identical postings stay two lines.
    ASSERT_EQ(o["parcelas"][1]["lancamentos"].size(), 2u);
    // Equal in every field, so removing duplicates while listing would lose 200.10 and the lines
    // would no longer add up to the part.
    EXPECT_EQ(o["parcelas"][1]["lancamentos"][0], o["parcelas"][1]["lancamentos"][1]);

    // A figure nothing fed: no part, the rule of what was looked for.
    auto z = executarCli({"origem", "1", "--banco", banco.string(), "--trimestre", "1", "--tabela",
                          "cdsQ1", "--linha", "QUADRO=1,SEQ=32", "--campo", "PREV_INICIAL"});
    // Finding no postings is an answer, not an error: the status is 0, and `buscas` takes the
    // place of the empty `parcelas` to show which accounts were searched.
    ASSERT_EQ(z.status, 0) << z.err;
    const json zj = json::parse(z.out);
    EXPECT_TRUE(zj["parcelas"].empty());
    ASSERT_EQ(zj["buscas"].size(), 1u);
    EXPECT_NE(zj["buscas"][0]["regra"].get<std::string>().find("Contas 5211x"), std::string::npos);
}

}  // namespace
}  // namespace ensino::teste
