// ensino-cli quadro end to end: a fixture database, the command, its files and messages read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>

#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"
#include "tests/apoio/planilha_lida.h"

namespace ensino::teste {
namespace {

using QuadroCli = DiarioQuadro1Cli;

// With "-" the document itself goes to standard output, so s.out must parse as JSON: a progress
// message mixed into it would break the parse.
TEST_F(QuadroCli, JsonOfATrimesterOnStdout) {
    auto s = quadro({"1", "--banco", banco, "--trimestre", "1", "--json", "-"});
    ASSERT_EQ(s.status, 0) << s.err;
    auto j = nlohmann::json::parse(s.out);
    EXPECT_EQ(j["quadro"], "1");
    EXPECT_EQ(j["periodo"], (nlohmann::json{{"inicio", "01/01/2024"}, {"fim", "31/03/2024"}}));
    EXPECT_EQ(j["unidade"], 1);
    const auto& linhas = j["tabelas"]["cdsQ1"];
    ASSERT_EQ(linhas.size(), 15u);
    // nlohmann::json sorts keys by name, hence the alphabetical order of the expected text. A
    // heading row carries Null amounts, not zeros.
    EXPECT_EQ(
        linhas[0].dump(),
        R"({"ACUMULADO":null,"PREV_ATUAL":null,"PREV_INICIAL":null,"QUADRO":1,)"
        R"("RECEITA":null,"SEQ":1,"TITULO":"A) RECEITAS TOTAIS DE IMPOSTOS E TRANSFERÊNCIAS"})");
    // Field order as the table defines it.
    std::vector<std::string> campos;
    // Parsed again as ordered_json, which keeps the order of the document; j has already lost it.
    auto ordenado = nlohmann::ordered_json::parse(s.out);
    for (auto& [k, v] : ordenado["tabelas"]["cdsQ1"][0].items()) campos.push_back(k);
    EXPECT_EQ(campos, (std::vector<std::string>{"QUADRO", "SEQ", "RECEITA", "TITULO",
                                                "PREV_INICIAL", "PREV_ATUAL", "ACUMULADO"}));
    // Rows are taken by position and their SEQ is checked beside them, so a row inserted earlier
    // shows up as a wrong SEQ before the amounts are blamed.
    const auto& federal = linhas[7];
    EXPECT_EQ(federal["SEQ"], 32);
    EXPECT_EQ(federal["TITULO"], "           171151 - Cota-Parte do FPM");
    EXPECT_EQ(federal["PREV_INICIAL"], 2000000.0);
    EXPECT_EQ(federal["ACUMULADO"], 1234567.0);
    // SEQ 50 totals the revenue rows. It repeats the amount of SEQ 32, so nothing else may add to
    // it in this fixture.
    EXPECT_EQ(linhas[9]["SEQ"], 50);
    EXPECT_EQ(linhas[9]["ACUMULADO"], 1234567.0);
    EXPECT_EQ(linhas[13]["SEQ"], 63);
    EXPECT_EQ(linhas[13]["ACUMULADO"], 246913.58);
}

// Explicit dates in place of a quarter, and thousands in place of reais. One run writes both
// files, so they show the same figures in two notations.
TEST_F(QuadroCli, DatesUnitAndFilesInJsonAndCsv) {
    auto json = (pasta / "q1.json").string(), csv = (pasta / "q1.csv").string();
    auto s = quadro({"1", "--banco", banco, "--inicio", "01/03/2024", "--fim", "31/03/2024",
                     "--unidade", "1000", "--json", json, "--csv", csv});
    ASSERT_EQ(s.status, 0) << s.err;
    // With the outputs in files, standard output holds one confirmation for each and nothing more,
    // JSON first.
    EXPECT_EQ(s.out, "Gravado: " + json + "\nGravado: " + csv + "\n");
    auto j = nlohmann::json::parse(lerArquivo(json));
    EXPECT_EQ(j["periodo"]["inicio"], "01/03/2024");
    EXPECT_EQ(j["unidade"], 1000);
    EXPECT_EQ(j["tabelas"]["cdsQ1"][7]["ACUMULADO"], 1234.57);  // 1234567.00 / 1000

    std::string texto = lerArquivo(csv);
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding and show the
    // accents correctly.
    EXPECT_EQ(texto.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(texto.find("QUADRO;SEQ;RECEITA;TITULO;PREV_INICIAL;PREV_ATUAL;ACUMULADO\r\n"),
              std::string::npos);
    // Fields are split by semicolons because the comma is the decimal mark. The revenue code is
    // quoted as text, and the title keeps the leading blanks that indent it. The forecast is
    // 2,000,000 / 1000 = 2000,00.
    EXPECT_NE(texto.find("1;32;\"171151\";\"           171151 - Cota-Parte do FPM\";2000,00;"
                         "2000,00;1234,57\r\n"),
              std::string::npos);
    // Null amounts and the missing revenue code become empty fields, so the row still has its
    // seven columns.
    EXPECT_NE(texto.find("1;1;;\"A) RECEITAS TOTAIS DE IMPOSTOS E TRANSFERÊNCIAS\";;;\r\n"),
              std::string::npos);
}

TEST_F(QuadroCli, EveryOutputCreatesItsMissingFolders) {
    // Three different subfolders under one missing parent: an output cannot pass by relying on the
    // folder another has just created.
    const auto json = pasta / "nova" / "j" / "q1.json";
    const auto csv = pasta / "nova" / "c" / "q1.csv";
    const auto pdf = pasta / "nova" / "p" / "q1.pdf";
    auto s = quadro({"1", "--banco", banco, "--trimestre", "1", "--json", json.string(), "--csv",
                     csv.string(), "--pdf", pdf.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    for (const auto& f : {json, csv, pdf}) EXPECT_TRUE(std::filesystem::is_regular_file(f)) << f;
}

// A pipe or a device named as an output receives the output as standard output would; nothing
// is ever renamed over it.
TEST_F(QuadroCli, OutputsIntoAPipeOrADeviceAreWrittenInPlace) {
    // The JSON is compared with the whole document taken from standard output. For the others the
    // opening bytes are enough: byte order mark and header for CSV, the PDF signature, and the ZIP
    // signature of an XLSX.
    const std::string json = quadro({"1", "--banco", banco, "--trimestre", "1", "--json", "-"}).out;
    const std::pair<const char*, std::string> saidas[] = {{"--json", json},
                                                          {"--csv", "\xEF\xBB\xBFQUADRO;SEQ;"},
                                                          {"--pdf", "%PDF-"},
                                                          {"--xlsx", "PK"}};
    for (const auto& [opcao, inicio] : saidas) {
        const auto pipe = pasta / (std::string("pipe") + opcao);
        // The reader stands before the command starts, because opening a pipe for writing waits
        // until somebody has it open for reading.
        LeitorDePipe leitor(pipe);
        // The command runs on another thread while this one reads: a pipe holds a limited amount,
        // and a larger document would block the writer if nobody emptied it. The captures by
        // reference hold because get() is called within the same turn of the loop.
        auto execucao = std::async(std::launch::async, [&] {
            return quadro({"1", "--banco", banco, "--trimestre", "1", opcao, pipe.string()});
        });
        const std::string recebido = leitor.recebido([&] {
            // A zero wait asks whether the command has ended without blocking, so the reading can
            // finish even if the command fails before writing anything.
            return execucao.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        const auto s = execucao.get();
        EXPECT_EQ(s.status, 0) << opcao << s.err;
        EXPECT_EQ(recebido.substr(0, inicio.size()), inicio) << opcao;
        // A writer that renamed over the pipe stops the test before it reaches /dev/null.
        ASSERT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(pipe))) << opcao;
    }
    // lstat does not follow links, so a link put in the place of the device counts as a
    // replacement. A missing path gives false as well.
    auto dispositivo = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    };
    // Creating a device node usually takes privileges, so this part runs where the first one can
    // be made. Four nodes are needed because two outputs may not name the same file.
    if (criarDispositivoNulo(pasta / "nulo1")) {
        for (int i = 2; i <= 4; ++i) criarDispositivoNulo(pasta / ("nulo" + std::to_string(i)));
        auto s = quadro({"1", "--banco", banco, "--trimestre", "1", "--json",
                         (pasta / "nulo1").string(), "--csv", (pasta / "nulo2").string(), "--pdf",
                         (pasta / "nulo3").string(), "--xlsx", (pasta / "nulo4").string()});
        EXPECT_EQ(s.status, 0) << s.err;
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(dispositivo(pasta / ("nulo" + std::to_string(i)))) << i;
    }
    // Kept for last: the asserts above return from the test when an output was renamed over, and a
    // privileged run doing that here would replace the /dev/null of the whole machine.
    auto s = quadro({"1", "--banco", banco, "--trimestre", "1", "--json", "/dev/null"});
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(dispositivo("/dev/null"));
}

// Standard output on a full device: the run fails and says so, rather than ending with 0 after a
// truncated document.
TEST_F(QuadroCli, AStandardOutputThatCannotBeWrittenFailsTheRun) {
    // JSON, CSV and, with no option, the listing: three ways of writing to standard output that
    // must fail alike.
    for (const std::vector<std::string>& pedido :
         {std::vector<std::string>{"--json", "-"}, {"--csv", "-"}, {}}) {
        // The shell is there to redirect standard output. The program path arrives as $0 and the
        // rest as "$@", so no argument is parsed as shell text, and exec makes the status read
        // below that of the command itself.
        std::vector<std::string> argv{"/bin/sh",
                                      "-c",
                                      "exec \"$0\" \"$@\" > /dev/full",
                                      ENSINO_CLI_PATH,
                                      "quadro",
                                      "1",
                                      "--banco",
                                      banco,
                                      "--trimestre",
                                      "1"};
        argv.insert(argv.end(), pedido.begin(), pedido.end());
        const auto s = executar(argv);
        EXPECT_EQ(s.status, 1) << s.err;
        EXPECT_EQ(s.err,
                  "Não foi possível escrever na saída padrão: não há espaço livre no disco; o que "
                  "saiu nela está incompleto.\n");
    }
}

TEST_F(QuadroCli, AMissingTemporaryFolderIsToldInPortuguese) {
    // Asks for the workbook with TMPDIR pointing to a folder that does not exist. The message must
    // name both folder and variable, so the user knows what to correct.
    const auto s = executarCli({"quadro", "1", "--banco", banco, "--trimestre", "1", "--xlsx",
                                (pasta / "q1.xlsx").string()},
                               {{"TMPDIR", "/nao/existe"}});
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("A pasta temporária \"/nao/existe\", indicada pela variável TMPDIR, não "
                         "existe ou não é uma pasta: crie-a ou corrija TMPDIR."),
              std::string::npos)
        << s.err;
    // The failure may not leave an empty or partial workbook at the destination.
    EXPECT_FALSE(std::filesystem::exists(pasta / "q1.xlsx"));
}

// Without an output option the Quadro is printed as text, with dates and amounts in Brazilian
// notation.
TEST_F(QuadroCli, ListingOnStdoutWithoutFiles) {
    auto s = quadro({"1", "--banco", banco, "--trimestre", "1"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("QUADRO 1 - RECEITAS DE IMPOSTOS"), std::string::npos);
    EXPECT_NE(s.out.find("Período: 01/01/2024  até  31/03/2024"), std::string::npos);
    EXPECT_NE(s.out.find("TOTAL DE RECEITAS"), std::string::npos);
    EXPECT_NE(s.out.find("1.234.567,00"), std::string::npos);
}

// From the year and the base folder in the INI the command must arrive at ARQ2024/VORA2024.FDB.
// The fixture's database is moved there, so the path in banco no longer exists and cannot be what
// was opened.
TEST_F(QuadroCli, DatabaseFoundThroughVoraIni) {
    std::filesystem::create_directories(pasta / "ARQ2024");
    std::filesystem::rename(banco, pasta / "ARQ2024" / "VORA2024.FDB");
    auto ini = pasta / "VORA.INI";
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before the command reads it.
    std::ofstream(ini) << "[VORA]\nano=2024\nCaminho_Base_Dados=" << pasta.caminho().string()
                       << "/\nSO_Servidor=LINUX\n";
    auto s = quadro({"1", "--ini", ini.string(), "--trimestre", "1", "--json", "-"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(nlohmann::json::parse(s.out)["tabelas"]["cdsQ1"].size(), 15u);
}

// Status 1 stands for a well-formed request that cannot be met, as opposed to the 2 of usage
// errors. The message is compared whole, and standard output must stay empty.
TEST_F(QuadroCli, RefusalsExitWithStatusOneAndThePortugueseMessage) {
    struct Caso {
        std::vector<std::string> args;
        std::string mensagem;
    };
    // Quarter 2 runs past the last posting, of 28/03/2024, and is refused, although quarter 1,
    // which ends three days after it, is accepted in the other tests. The last case overlaps the
    // exercise in January 2024 and is refused all the same: both dates have to fall within the
    // year.
    const Caso casos[] = {
        {{"1", "--banco", banco, "--trimestre", "2"},
         "O diário só foi lançado até a data de 28/03/2024. Modifique a data final até "
         "28/03/2024\n"},
        {{"1", "--banco", (pasta / "nada.fdb").string(), "--trimestre", "1"},
         "Banco de dados não encontrado: " + (pasta / "nada.fdb").string() + "\n"},
        {{"1", "--ini", (pasta / "nada.ini").string(), "--trimestre", "1"},
         "Arquivo de configuração não encontrado: " + (pasta / "nada.ini").string() + "\n"},
        // The ledger holds the client's exercise alone: other years would print its figures.
        {{"1", "--banco", banco, "--inicio", "01/01/9999", "--fim", "31/12/9999", "--pdf",
          (pasta / "fora.pdf").string()},
         "O período de 01/01/9999 a 31/12/9999 está fora do exercício de 2024: informe datas "
         "entre 01/01/2024 e 31/12/2024.\n"},
        {{"1", "--banco", banco, "--inicio", "01/12/2023", "--fim", "31/01/2024", "--json",
          (pasta / "fora.json").string()},
         "O período de 01/12/2023 a 31/01/2024 está fora do exercício de 2024: informe datas "
         "entre 01/01/2024 e 31/12/2024.\n"},
    };
    for (const auto& c : casos) {
        auto s = quadro(c.args);
        EXPECT_EQ(s.status, 1) << c.args[0];
        EXPECT_EQ(s.err, c.mensagem);
        EXPECT_EQ(s.out, "");
    }
    // The two cases with an output file must not have created it.
    EXPECT_FALSE(std::filesystem::exists(pasta / "fora.pdf"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "fora.json"));
}

// The client's exercise must be a year the ledger holds: another one would print (and publish)
// the ledger's figures under its dates. Refused before anything is computed or written, whether
// the Quadro is only computed (JSON) or printed through its report module (PDF).
TEST_F(QuadroCli, AnExerciseTheLedgerDoesNotHoldIsRefused) {
    // The tail shared by three messages. It ends just before the year, so each case appends its
    // own. The two dates are those of the first and last postings in the fixture's ledger.
    const std::string outro =
        " (exercício do cliente, CADCLI.MEXER): os lançamentos deste banco são do exercício de "
        "2024, de 02/01/2024 a 28/03/2024. Corrija o exercício no cadastro do cliente ou abra o "
        "banco do exercício de ";
    struct Caso {
        // Empty stands for a Null in the column, a case apart from text that is not a year.
        std::optional<std::string> mexer;
        std::vector<std::string> periodo;
        std::string mensagem;
    };
    // The dates given for 2025 lie within 2025, so what is refused there is the exercise and not
    // the period.
    const Caso casos[] = {
        {"9999",
         {"--trimestre", "1"},
         "O diário do banco não tem lançamentos do exercício de 9999" + outro + "9999.\n"},
        {"2025",
         {"--inicio", "01/01/2025", "--fim", "31/01/2025"},
         "O diário do banco não tem lançamentos do exercício de 2025" + outro + "2025.\n"},
        {"2023",
         {"--trimestre", "4"},
         "O diário do banco não tem lançamentos do exercício de 2023" + outro + "2023.\n"},
        {"abc",
         {"--trimestre", "1"},
         "O exercício do cliente (CADCLI.MEXER = \"abc\") não é um ano válido: informe no "
         "cadastro do cliente o ano do exercício deste banco, com quatro algarismos (por exemplo "
         "2024).\n"},
        {std::nullopt,
         {"--inicio", "01/01/2024", "--fim", "31/03/2024"},
         "O exercício do cliente (CADCLI.MEXER) não está preenchido: informe no cadastro do "
         "cliente o ano do exercício deste banco (por exemplo 2024).\n"},
    };
    for (const auto& c : casos) {
        {
            // The block closes this connection before the command opens the same database. Each
            // case overwrites the MEXER left by the one before.
            db::ParametrosConexao p;
            p.banco = banco;
            db::Conexao con(p);
            con.executar("UPDATE CADCLI SET MEXER = ?",
                         {c.mexer ? db::Parametro(*c.mexer) : db::Parametro(db::Nulo{})});
        }
        // Both outputs use the same destination name, which works because neither run may create
        // it.
        for (const char* saida : {"--json", "--pdf"}) {
            const auto arquivo = pasta / "fora";
            std::vector<std::string> args{"1", "--banco", banco, saida, arquivo.string()};
            args.insert(args.end(), c.periodo.begin(), c.periodo.end());
            auto s = quadro(args);
            const std::string onde = c.mexer.value_or("null") + " " + saida;
            EXPECT_EQ(s.status, 1) << onde;
            EXPECT_EQ(s.err, c.mensagem) << onde;
            EXPECT_EQ(s.out, "") << onde;
            EXPECT_FALSE(std::filesystem::exists(arquivo)) << onde;
        }
    }

    // An empty ledger says so.
    {
        // The last case left MEXER Null. It has to be 2024 again, or the run would be refused for
        // the exercise and never reach the check for an empty ledger.
        db::ParametrosConexao p;
        p.banco = banco;
        db::Conexao con(p);
        con.executar("UPDATE CADCLI SET MEXER = '2024'");
        con.executar("DELETE FROM CONDIA_TCE");
    }
    auto s = quadro({"1", "--banco", banco, "--trimestre", "1"});
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err,
              "O diário do banco não tem lançamentos: nada há para calcular no exercício de 2024. "
              "Confira se este é o banco do exercício e se o diário já foi lançado.\n");
}

// Mistakes in the command line itself end with 2 and point to the help. The messages are searched
// for rather than compared whole, because that pointer shares the error output with them.
TEST_F(QuadroCli, UsageErrorsExitWithStatusTwo) {
    struct Caso {
        std::vector<std::string> args;
        std::string mensagem;
    };
    // Giving two databases, or two kinds of period, is answered like giving none: exactly one is
    // wanted. The INI named "x" need not exist, as the conflict is told before any file is looked
    // for. 31/02/2024 has the right form but is no day of the calendar.
    const Caso casos[] = {
        {{"--banco", banco, "--trimestre", "1"}, "Informe o número do Quadro"},
        {{"9", "--banco", banco, "--trimestre", "1"}, "Não existe o Quadro \"9\""},
        {{"1", "--trimestre", "1"}, "Informe o banco de dados"},
        {{"1", "--banco", banco, "--ini", "x", "--trimestre", "1"}, "Informe o banco de dados"},
        {{"1", "--banco", banco}, "Informe o período"},
        {{"1", "--banco", banco, "--trimestre", "1", "--inicio", "01/01/2024"},
         "Informe o período"},
        {{"1", "--banco", banco, "--trimestre", "5"}, "--trimestre deve ser 1, 2, 3 ou 4"},
        {{"1", "--banco", banco, "--inicio", "01/01/2024"}, "Informe as duas datas"},
        {{"1", "--banco", banco, "--inicio", "01/01/2024", "--fim", "31/02/2024"},
         "--fim: \"31/02/2024\" não é uma data válida"},
        {{"1", "--banco", banco, "--inicio", "01/04/2024", "--fim", "31/03/2024"},
         "A data inicial 01/04/2024 é posterior à data final 31/03/2024."},
        {{"1", "--banco", banco, "--trimestre", "1", "--unidade", "100"},
         "--unidade deve ser 1 ou 1000"},
        {{"1", "--banco", banco, "--trimestre", "1", "--xls", "x.xls"},
         "Opção desconhecida: --xls"},
        {{"1", "--banco", banco, "--trimestre", "1", "--json", "a", "--csv", "a"},
         "não podem gravar no mesmo arquivo"},
        {{"1", "--banco", banco, "--trimestre", "1", "--json", "-", "--csv", "-"},
         "Só uma das saídas pode ir para a saída padrão"},
    };
    for (const auto& c : casos) {
        auto s = quadro(c.args);
        EXPECT_EQ(s.status, 2) << c.mensagem;
        EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << s.err;
        EXPECT_NE(s.err.find("ensino-cli quadro --help"), std::string::npos) << s.err;
    }
}

// The demo database as a user gets it (ensino-cli demo), read through its VORA.INI: the totals
// add up their rows and a detail row matches the ledger summed directly.
TEST(QuadroCliDemo, Trimester4OfTheDemoDatabase) {
    PastaTemporaria pasta;
    // The demo command is told this path alone; the VORA.INI and ensino-demo.ini used below are
    // then expected in pasta, one level above the database's folder.
    auto banco = pasta / "ARQ2024" / "VORA2024.FDB";
    auto demo =
        executarCli({"demo", "--banco", banco.string(), "--lancamentos", "20000", "--silencioso"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    // Points the command to the credentials file that came with the demo database.
    std::vector<std::pair<std::string, std::string>> ambiente{
        {"ENSINO_CREDENCIAIS", (pasta / "ensino-demo.ini").string()}};
    auto s = executarCli(
        {"quadro", "1", "--ini", (pasta / "VORA.INI").string(), "--trimestre", "4", "--json", "-"},
        ambiente);
    ASSERT_EQ(s.status, 0) << s.err;
    // A copy of the rows, since the parsed document is a temporary that ends with this statement.
    // The pointer detalhe taken further down depends on this copy staying alive.
    const auto linhas = nlohmann::json::parse(s.out)["tabelas"]["cdsQ1"];

    // Adds up the rows that share a SEQ, as detail rows do. Null amounts are skipped, and a SEQ
    // without rows gives 0.
    auto soma = [&](int seq, const char* campo) {
        double t = 0;
        for (const auto& l : linhas)
            if (l["SEQ"] == seq && !l[campo].is_null()) t += l[campo].get<double>();
        return t;
    };
    // Follows the totals upwards: details of SEQ 4 into 3, then 2, then 50 together with 30, and
    // the deductions of 61 apart. The tolerance of half a cent absorbs the binary fractions of the
    // sums.
    for (const char* campo : {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO"}) {
        EXPECT_NEAR(soma(3, campo), soma(4, campo), 0.005) << campo;
        EXPECT_NEAR(soma(2, campo), soma(3, campo) + soma(10, campo) + soma(20, campo), 0.005);
        EXPECT_NEAR(soma(30, campo), soma(32, campo) + soma(41, campo), 0.005) << campo;
        EXPECT_NEAR(soma(50, campo), soma(2, campo) + soma(30, campo), 0.005) << campo;
        EXPECT_NEAR(soma(61, campo), soma(63, campo) + soma(71, campo), 0.005) << campo;
    }
    // The equalities above would hold on a table of zeros too; this and the next line require real
    // amounts with the expected signs.
    EXPECT_GT(soma(50, "ACUMULADO"), 0);
    EXPECT_LT(soma(61, "ACUMULADO"), 0);  // FUNDEB withholdings

    // The first tax code, summed straight from the ledger: collected minus its deductions.
    const nlohmann::json* detalhe = nullptr;
    // By reference, so that the address kept is that of the row inside linhas and not of a loop
    // copy.
    for (const auto& l : linhas)
        if (l["SEQ"] == 4) {
            detalhe = &l;
            break;
        }
    ASSERT_NE(detalhe, nullptr);
    db::ParametrosConexao p;
    p.banco = banco.string();
    db::Conexao con(p);
    auto t = con.iniciar();
    // The account filter is fixed text from the two calls below and is joined to the SQL; the
    // revenue code goes as a parameter. There is no starting date because ACUMULADO runs up to the
    // end of the period, not just over the fourth quarter.
    auto somaDireta = [&](const char* contas) {
        db::Comando c(t,
                      std::string("SELECT SUM(CREDI) - SUM(DEBIT) FROM CONDIA_TCE WHERE CODRE = ? "
                                  "AND DATAE <= '2024-12-31' AND IE <= 32 AND ") +
                          contas);
        c.parametro(0, (*detalhe)["RECEITA"].get<std::string>());
        c.executar();
        // An aggregate without GROUP BY gives exactly one row, so the result of this call needs no
        // test. With no postings the sums are Null, read as 0 in the next line.
        c.proxima();
        return c.real(0).value_or(0);
    };
    // The deductions come out as credit minus debit and may be negative; fabs takes their size off
    // the collection whatever the sign. Collected 100 with deductions of -8 gives 92.
    double arrecadado = somaDireta("BALCO LIKE '6212%'");
    double deducoes = somaDireta("BALCO LIKE '6213%' AND BALCO NOT LIKE '6213101%'");
    EXPECT_NEAR((*detalhe)["ACUMULADO"].get<double>(), arrecadado - std::fabs(deducoes), 0.005);
}

// The workbook of Quadro 1 on the demo database, written with and without the print.
class PlanilhaDemo : public ::testing::Test {
  protected:
    // Builds the demo database once for the whole suite, as 20,000 postings are costly to repeat.
    // The tests share it and its folder, so they should just read the database and give their
    // files different names.
    static void SetUpTestSuite() {
        // Has to come first: banco() and pasta() dereference this pointer, and the command below
        // already uses banco().
        pasta_ = new PastaTemporaria;
        auto demo = executarCli(
            {"demo", "--banco", banco().string(), "--lancamentos", "20000", "--silencioso"});
        ASSERT_EQ(demo.status, 0) << demo.err;
    }
    // Runs after the last test of the suite. When GoogleTest repeats the tests, SetUpTestSuite
    // makes a new folder.
    static void TearDownTestSuite() {
        delete pasta_;
        pasta_ = nullptr;
    }
    static std::filesystem::path banco() { return *pasta_ / "ARQ2024" / "VORA2024.FDB"; }
    static std::filesystem::path pasta() { return pasta_->caminho(); }

    static PastaTemporaria* pasta_;
};
PastaTemporaria* PlanilhaDemo::pasta_ = nullptr;

// Leading blanks stay: they are the indentation that tells details from headings in the test
// below.
std::string semBrancosFinais(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The report's sheet: the header, the report's column captions, every row of cdsQ1 under its
// caption with its amounts as numbers in the report's format, headings and totals in bold (as the
// report prints them), A4 landscape one page wide with the header and captions on every page; the
// data sheet holds the JSON's table. Printed or not, the workbook is the same.
TEST_F(PlanilhaDemo, Quadro1ReadsAsItsReport) {
    // A single run writes the three outputs, so the sheet, the JSON and the printed text can be
    // compared as views of the same figures.
    const auto xlsx = pasta() / "q1.xlsx", json = pasta() / "q1.json", pdf = pasta() / "q1.pdf";
    auto s = executarCli({"quadro", "1", "--banco", banco().string(), "--trimestre", "2", "--xlsx",
                          xlsx.string(), "--json", json.string(), "--pdf", pdf.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    const PlanilhaLida planilha(xlsx);
    ASSERT_EQ(planilha.nomes, (std::vector<std::string>{"Quadro 1", "Quadro 1 - dados"}));
    const auto j = nlohmann::ordered_json::parse(lerArquivo(json));
    compararComJson(planilha.folhas.at("Quadro 1 - dados"), j, "QUADRO 1 - RECEITAS DE IMPOSTOS");

    const auto& f = planilha.folhas.at("Quadro 1");
    // The text of the PDF goes to standard output. Below, runs of blanks and line breaks shrink to
    // one blank, and one is added at either end, so a phrase framed by blanks is found even across
    // lines or at the edges.
    const auto texto = executar({"/usr/bin/pdftotext", pdf.string(), "-"});
    ASSERT_EQ(texto.status, 0);
    conferirFolhaDoRelatorio(
        f, "PREFEITURA MUNICIPAL DE VILA SERENA", "Período: 01/04/2024  até  30/06/2024",
        " " + std::regex_replace(texto.out, std::regex("[ \n]+"), " ") + " ", true);

    // A missing cell and a numeric one both read as empty text, so the searches below need no
    // check of their own.
    auto textoEm = [&](int l, int c) {
        const auto* cel = f.celula(l, c);
        return cel && cel->texto ? *cel->texto : std::string();
    };
    // Finds the row of captions by its first cell within the top 12 rows, whatever the height of
    // the header. It stays -1 when there is none.
    int legendas = -1;
    for (int l = 0; l < 12 && legendas < 0; ++l)
        if (textoEm(l, 0) == "Discriminação") legendas = l;
    ASSERT_GE(legendas, 0);
    // Row indexes here start at 0 and those of the sheet at 1: captions at index 5 mean that rows
    // $1:$6 repeat on each page.
    EXPECT_EQ(f.pagina.linhasRepetidas, "$1:$" + std::to_string(legendas + 1));
    // Columns are found by their caption, so the amounts are checked under the heading a reader
    // sees and not at fixed positions.
    std::map<std::string, int> colunas;
    for (const auto& [pos, cel] : f.celulas)
        if (pos.first == legendas && cel.texto) {
            EXPECT_TRUE(cel.negrito) << *cel.texto;
            colunas[*cel.texto] = pos.second;
        }
    const std::vector<std::pair<std::string, std::string>> campos{
        {"PREV_INICIAL", "Previsão Inicial do Exercício"},
        {"PREV_ATUAL", "Previsão Atualizada do Exercício"},
        {"ACUMULADO", "Arrecadação até o Período"}};
    for (const auto& [campo, legenda] : campos) ASSERT_TRUE(colunas.count(legenda)) << legenda;

    // The position just moves forward, so the titles must follow the order of the JSON, with other
    // rows allowed in between. The search stops 400 rows below the captions, which makes a missing
    // title fail instead of looping on.
    int l = legendas + 1;
    int negritos = 0;
    for (const auto& linha : j["tabelas"]["cdsQ1"]) {
        const std::string titulo = semBrancosFinais(linha["TITULO"].get<std::string>());
        if (titulo.empty()) continue;
        while (l < legendas + 400 && textoEm(l, 0) != titulo) ++l;
        ASSERT_EQ(textoEm(l, 0), titulo) << "SEQ " << linha["SEQ"];
        // Bold goes with little or no indentation. "A) RECEITAS TOTAIS..." starts at once and is
        // bold; "171151 - Cota-Parte do FPM", whose first ten characters are blank, is not.
        const bool negrito = titulo.substr(0, 10).find_first_not_of(' ') != std::string::npos;
        EXPECT_EQ(f.celula(l, 0)->negrito, negrito) << titulo;
        negritos += negrito;
        for (const auto& [campo, legenda] : campos) {
            const auto* cel = f.celula(l, colunas.at(legenda));
            // A Null amount leaves no cell at all, neither an empty one nor a zero.
            if (linha[campo].is_null()) {
                EXPECT_EQ(cel, nullptr) << titulo << " " << campo;
                continue;
            }
            ASSERT_TRUE(cel && cel->numero) << titulo << " " << campo;
            // Compared in whole cents, so 1234.57 is 123457 on both sides and differences in the
            // binary fraction do not matter.
            EXPECT_EQ(std::llround(*cel->numero * 100),
                      std::llround(linha[campo].get<double>() * 100))
                << titulo << " " << campo;
            EXPECT_EQ(cel->formato, "#,##0.00") << titulo;
            EXPECT_EQ(cel->negrito, negrito) << titulo << " " << campo;
        }
        // Steps past the row just matched, so a title that occurs twice is next looked for further
        // down.
        ++l;
    }
    // Makes sure that headings and totals were met, or the check of bold would have seen plain
    // rows alone.
    EXPECT_GT(negritos, 3);

    // Without the print: the same workbook.
    const auto semPdf = pasta() / "q1-sem-pdf.xlsx";
    s = executarCli({"quadro", "1", "--banco", banco().string(), "--trimestre", "2", "--xlsx",
                     semPdf.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    const PlanilhaLida outra(semPdf);
    for (const auto& nome : planilha.nomes) {
        const auto& a = planilha.folhas.at(nome);
        const auto& b = outra.folhas.at(nome);
        // With equal counts, finding each cell of one sheet in the other also proves that the
        // other has none in excess. Texts and numbers are compared here, not formats.
        ASSERT_EQ(a.celulas.size(), b.celulas.size()) << nome;
        for (const auto& [pos, cel] : a.celulas) {
            const auto* o = b.celula(pos.first, pos.second);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->texto, cel.texto);
            EXPECT_EQ(o->numero, cel.numero);
        }
    }
}

// A spreadsheet program opens the workbook and prints the report's sheet landscape with the
// report's captions and amounts; LibreOffice is optional, not installed by the project.
TEST_F(PlanilhaDemo, LibreOfficeConvertsTheWorkbook) {
    std::string programa;
    for (const char* p : {"soffice", "libreoffice"}) {
        // command -v is built into the shell, hence the call through sh; it prints the path of the
        // program or fails.
        auto w = executar({"/bin/sh", "-c", std::string("command -v ") + p});
        if (w.status == 0 && !w.out.empty()) {
            // Keeps the first line without its line break; with no break in the output, substr
            // takes the whole of it.
            programa = w.out.substr(0, w.out.find('\n'));
            break;
        }
    }
    if (programa.empty()) GTEST_SKIP() << "LibreOffice (soffice) não está instalado";
    const auto xlsx = pasta() / "lo.xlsx";
    auto s = executarCli(
        {"quadro", "1", "--banco", banco().string(), "--trimestre", "2", "--xlsx", xlsx.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto saida = pasta() / "lo";
    // A profile inside the test's folder keeps the conversion apart from the user's own settings
    // and from a LibreOffice already open, which would hold the usual profile.
    auto c =
        executar({programa, "-env:UserInstallation=file://" + (pasta() / "perfil").string(),
                  "--headless", "--convert-to", "pdf", "--outdir", saida.string(), xlsx.string()});
    ASSERT_EQ(c.status, 0) << c.err;
    const auto pdf = saida / "lo.pdf";
    // Page 1 alone, as the report's sheet comes before the data sheet in the workbook.
    const auto texto = executar({"/usr/bin/pdftotext", "-f", "1", "-l", "1", pdf.string(), "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    const std::string t = std::regex_replace(texto.out, std::regex("[ \n]+"), " ");
    // The captions are sought by their first words, since a heading wrapped in its column may have
    // its lines mixed with those of its neighbours in the extracted text.
    for (const char* esperado : {"PREFEITURA MUNICIPAL DE VILA SERENA", "Previsão Inicial do",
                                 "Arrecadação até o", "A) RECEITAS TOTAIS DE IMPOSTOS"})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado << "\n" << t;
    // Kept in a named string because the matches in tamanho point into it.
    const auto info = executar({"/usr/bin/pdfinfo", pdf.string()}).out;
    std::smatch tamanho;
    ASSERT_TRUE(std::regex_search(info, tamanho, std::regex("Page size: *([0-9.]+) x ([0-9.]+)")));
    // Width greater than height, in points, is what shows the page as landscape.
    EXPECT_GT(std::stod(tamanho[1]), std::stod(tamanho[2])) << info;
}

// Help that was asked for is a success: status 0 and the text on standard output, unlike the usage
// errors, which go to the error output.
TEST_F(QuadroCli, HelpIsPortuguese) {
    auto s = quadro({"--help"});
    EXPECT_EQ(s.status, 0);
    EXPECT_NE(s.out.find("Uso:"), std::string::npos);
    EXPECT_NE(s.out.find("--trimestre <1-4>"), std::string::npos);
    EXPECT_NE(s.out.find("Códigos de saída"), std::string::npos);
}

}  // namespace
}  // namespace ensino::teste
