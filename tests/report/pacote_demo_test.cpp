// The trimester package of the demo database: every available Quadro of the catalogue computed in
// one snapshot with one read of the ledger, written as `ensino-cli quadro` writes it, with a
// manifest whose hashes match the files; a run that fails leaves no folder and publishes nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/erros.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/razao_memoria.h"
#include "framework/impressao/interacao.h"
#include "framework/saidas/exportacao.h"
#include "quadros/catalogo.h"
#include "quadros/indicadores/indicadores.h"
#include "quadros/pacote.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"
#include "tests/apoio/planilha_lida.h"

namespace ensino::quadros {
namespace {

namespace fs = std::filesystem;

class PacoteDemo : public teste::SuiteDemo {
  protected:
    // Every Quadro of the catalogue that computes and prints in this version.
    static std::vector<framework::CalculoQuadro> disponiveis() {
        // Keeps the order of quadrosDoPacote, on which the tests rely: they match the manifest's
        // Quadros and the workbook's sheets to this vector by index.
        std::vector<framework::CalculoQuadro> r;
        for (const auto* q : quadrosDoPacote()) r.push_back(q->calculo());
        return r;
    }

    // Names of the direct entries only, files and folders alike, hidden ones included, so a
    // leftover partial folder shows when two of these sets are compared. It says nothing of the
    // entries' contents.
    static std::set<std::string> conteudo(const fs::path& pasta) {
        std::set<std::string> r;
        for (const auto& e : fs::directory_iterator(pasta)) r.insert(e.path().filename().string());
        return r;
    }

    // Opens a connection of its own, so it counts what other connections have committed and not
    // rows still pending in a transaction. COUNT(*) gives one row with a number even on an empty
    // table, hence the dereference without a check.
    static int64_t linhasDoPortal(const fs::path& arquivo) {
        db::Conexao con = shell::abrirConexao(arquivo.string());
        auto t = con.iniciar();
        db::Comando c(t, "SELECT COUNT(*) FROM TAB_TRANSP_WEB");
        c.executar();
        c.proxima();
        return *c.inteiro(0);
    }

    // A copy of the demo database the test may change, in a folder of its own.
    static fs::path copiaDoBanco(const teste::PastaTemporaria& destino) {
        // The parent folders must exist before copy_file, which throws if the target is already
        // there: one copy per temporary folder. The ARQ2024 folder then counts among the entries
        // conteudo lists for `destino`.
        const fs::path copia = destino / "ARQ2024" / "VORA2024.FDB";
        fs::create_directories(copia.parent_path());
        fs::copy_file(banco, copia);
        return copia;
    }

    // The installation's credentials and the session a publication needs.
    static teste::Ambiente credenciais() {
        return {{"ENSINO_CREDENCIAIS", (*pasta / "ensino-demo.ini").string()},
                {"VORA_CODIGO", "DEMO"},
                {"VORA_LOGIN", "demo"},
                {"VORA_USUARIO", "Usuário de Demonstração"}};
    }
};

// A plain TEST, without the demo database: `banco` names a file that does not exist, so the
// expected usage message can only appear if the arguments are checked before any connection is
// tried.
TEST(PacoteCli, ErrosDeUsoNaoTocamEmNada) {
    teste::PastaTemporaria pasta;
    const std::string banco = (pasta / "nao-existe.FDB").string();
    const std::string destino = (pasta / "p").string();
    // Each case pairs the arguments after `pacote` with a piece of the expected message. The
    // workbook must be a bare name: refused are a path upwards, the manifest's own name, and
    // backslashes, which Linux would accept as ordinary characters. The byte E9 followed by a full
    // stop is not valid UTF-8, since E9 opens a three-byte sequence.
    const std::vector<std::pair<std::vector<std::string>, std::string>> casos{
        {{"--trimestre", "1", "--pasta", destino}, "Informe o banco de dados"},
        {{"--banco", banco, "--pasta", destino}, "Informe o trimestre"},
        {{"--banco", banco, "--trimestre", "5", "--pasta", destino}, "--trimestre deve ser"},
        {{"--banco", banco, "--trimestre", "1"}, "Informe a pasta do pacote"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--unidade", "10"},
         "--unidade deve ser 1 ou 1000"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--publicar"},
         "--publicar pede o código do usuário"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--usuario", "DEMO"},
         "--usuario só vale com --publicar"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--xlsx", "../fora.xlsx"},
         "--xlsx pede só o nome da planilha"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--xlsx", "pacote.json"},
         "--xlsx pede só o nome da planilha"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--xlsx", "..\\fora.xlsx"},
         "--xlsx pede só o nome da planilha"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--xlsx", "sub\\p.xlsx"},
         "--xlsx pede só o nome da planilha"},
        {{"--banco", banco, "--trimestre", "1", "--pasta", destino, "--xlsx", "\xE9.xlsx"},
         "o nome da planilha não está em UTF-8"},
    };
    for (const auto& [extra, mensagem] : casos) {
        std::vector<std::string> a{"pacote"};
        a.insert(a.end(), extra.begin(), extra.end());
        const auto s = teste::executarCli(a);
        // Status 2 is for wrong usage; a run that fails later ends with 1, or with 4 when the user
        // has no right to the portal, as FalhaNaoDeixaPastaNemPublica checks.
        EXPECT_EQ(s.status, 2) << mensagem << ": " << s.err;
        EXPECT_NE(s.err.find(mensagem), std::string::npos) << s.err;
    }
    // Both the target folder and the missing database would lie in this folder, so finding it
    // empty shows that neither was created.
    EXPECT_TRUE(fs::is_empty(pasta.caminho()));
}

TEST_F(PacoteDemo, UmaLeituraDoDiarioParaTodosOsQuadros) {
    db::Conexao con = shell::abrirConexao(banco.string());
    // The indicators page computes its Quadros in the same snapshot: nothing more is read.
    auto quadros = disponiveis();
    // The indicators go last because they are worked out from the results of the Quadros before
    // them; the comparison below drops the last result for the same reason.
    quadros.push_back(impressaoIndicadores().quadro);
    // Shared, because calcularQuadros receives the ledger object from the factory and the counters
    // must still be readable here after that object is gone.
    auto medidas = std::make_shared<framework::RazaoEmUmaLeitura::Medidas>();
    // Each ledger object the factory makes gets the same counters, so reads spread over several
    // objects would still add up in one place.
    auto fabrica = [medidas](db::Transacao& t) {
        return std::make_unique<framework::RazaoEmUmaLeitura>(t, medidas);
    };
    std::vector<std::string> ordem;
    // The callback receives each Quadro with its index in `quadros`. Checking the number at that
    // index and then the count of calls shows that the results come in the order asked for, one
    // call each.
    const auto r = framework::calcularQuadros(
        con, quadros, framework::Periodo::trimestre(2024, 4),
        [&](std::size_t i, const framework::QuadroCalculado& q) {
            EXPECT_EQ(q.numero, quadros[i].numero);
            ordem.push_back(q.numero);
        },
        fabrica);
    ASSERT_EQ(r.quadros.size(), quadros.size());
    EXPECT_EQ(ordem.size(), quadros.size());
    EXPECT_EQ(medidas->leiturasDoDiario, 1);
    // Zero separate queries: a Quadro that asks the ledger for something outside the single read
    // fails here, even if its figures are right.
    EXPECT_EQ(medidas->consultasAvulsas, 0);
    // Everything but the indicators. Their table is computed again from these finished results and
    // must equal the one computed inside the snapshot; only that table is compared, so the number
    // and values of the wrapper built around it do not matter.
    std::vector<framework::QuadroCalculado> semIndicadores(r.quadros.begin(), r.quadros.end() - 1);
    EXPECT_EQ(framework::paraJson(r.quadros.back())["tabelas"]["cdsIndicadores"],
              framework::paraJson({"",
                                   {},
                                   {tabelaIndicadores(calcularIndicadores(
                                       semIndicadores))}})["tabelas"]["cdsIndicadores"]);
    // Six rows, one for each of the six codes listed in `esperado` in the next test.
    EXPECT_EQ(r.quadros.back().tabelas.front().tamanho(), 6u);
    ASSERT_TRUE(r.ultimoLancamento);
    EXPECT_EQ(r.ultimoLancamento->ddmmaaaa(), "31/12/2024");
}

// Checks one complete package against independent sources: each Quadro against a separate run of
// `quadro`, the indicators against rows of the printed JSON, the workbook against both, and the
// folder's contents against the manifest.
TEST_F(PacoteDemo, PacoteDoSegundoTrimestre) {
    const fs::path destino = *pasta / "pacote-2";
    auto s =
        teste::executarCli({"pacote", "--banco", banco.string(), "--trimestre", "2", "--pasta",
                            destino.string(), "--assinaturas", "nao", "--xlsx", "trimestre.xlsx"});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto quadros = disponiveis();
    const teste::PlanilhaLida planilha(destino / "trimestre.xlsx");
    // The reports' sheets, then their data sheets.
    std::vector<std::string> folhas;
    for (const auto& q : quadros) folhas.push_back("Quadro " + q.numero);
    folhas.push_back("Indicadores");
    // The number of reports is fixed in `n` before the loop, because the vector grows while it is
    // read; testing against size() would never end. With seven reports, entry 0, \"Quadro 1\",
    // would give \"Quadro 1 - dados\" at entry 7.
    for (std::size_t i = 0, n = folhas.size(); i < n; ++i) folhas.push_back(folhas[i] + " - dados");
    EXPECT_EQ(planilha.nomes, folhas);

    const auto m = nlohmann::json::parse(teste::lerArquivo(destino / "pacote.json"));
    EXPECT_EQ(m["exercicio"], 2024);
    EXPECT_EQ(m["periodo"],
              nlohmann::json({{"trimestre", 2}, {"inicio", "01/04/2024"}, {"fim", "30/06/2024"}}));
    EXPECT_EQ(m["unidade"], 1);
    // The last entry of the whole ledger, not of the trimester: it is in December although the
    // period ends on 30/06/2024.
    EXPECT_EQ(m["ultimoLancamento"], "31/12/2024");
    EXPECT_EQ(m["cliente"]["nome"], "PREFEITURA MUNICIPAL DE VILA SERENA");
    EXPECT_FALSE(m["versaoPrograma"].get<std::string>().empty());
    // Has to stop the test on a mismatch, since the loop below indexes the manifest by the
    // position in `quadros`.
    ASSERT_EQ(m["quadros"].size(), quadros.size());

    // Gathers the names the manifest lists, to be compared with the folder at the end. The
    // manifest is added by hand, as a file cannot hold its own hash.
    std::set<std::string> listados{"pacote.json"};
    for (std::size_t i = 0; i < quadros.size(); ++i) {
        const auto& q = quadros[i];
        const auto& item = m["quadros"][i];
        EXPECT_EQ(item["numero"], q.numero);
        // One progress line per Quadro.
        EXPECT_NE(s.err.find("Quadro " + q.numero + " (" + std::to_string(i + 1) + "/"),
                  std::string::npos)
            << s.err;

        // Every file listed, with the hash of its bytes.
        for (const auto& a : item["arquivos"]) {
            const std::string nome = a["arquivo"];
            listados.insert(nome);
            // sha256sum prints the hash, then the file name. A SHA-256 of 256 bits is 64
            // hexadecimal digits, so the first 64 characters are the hash.
            auto soma = teste::executar({"/usr/bin/sha256sum", (destino / nome).string()});
            EXPECT_EQ(soma.out.substr(0, 64), a["sha256"]) << nome;
        }

        // The report holds its annex and the trimester.
        const std::string base = "quadro-" + q.numero;
        auto texto =
            teste::executar({"/usr/bin/pdftotext", (destino / (base + ".pdf")).string(), "-"});
        ASSERT_EQ(texto.status, 0) << base;
        // Runs of spaces and line breaks become one space, so a phrase that pdftotext splits over
        // two lines, or pads with double spaces as in the period line, is still found.
        const std::string t = std::regex_replace(texto.out, std::regex("[ \n]+"), " ");
        EXPECT_NE(t.find(q.anexo + " "), std::string::npos) << base;
        EXPECT_NE(t.find("Período: 01/04/2024 até 30/06/2024"), std::string::npos) << base;

        // The tables are byte for byte those of a print of the Quadro alone.
        const fs::path sozinho = *pasta / ("sozinho-" + q.numero + ".json");
        // Runs the same Quadro on its own over the same database and trimester. Its JSON is the
        // reference twice: byte for byte for the package's file, and table by table for the
        // workbook's data sheet.
        auto so = teste::executarCli({"quadro", q.numero, "--banco", banco.string(), "--trimestre",
                                      "2", "--json", sozinho.string()});
        ASSERT_EQ(so.status, 0) << so.err;
        EXPECT_EQ(teste::lerArquivo(destino / (base + ".json")), teste::lerArquivo(sozinho))
            << base;

        // The workbook's data sheet holds the same tables; its report sheet reads as the report.
        teste::compararComJson(planilha.folhas.at("Quadro " + q.numero + " - dados"),
                               nlohmann::ordered_json::parse(teste::lerArquivo(sozinho)), q.titulo);
        // pdfinfo gives the page as width x height. The sheet is expected in landscape when the
        // width is greater: 842 x 595 gives true, 595 x 842 gives false.
        const auto info =
            teste::executar({"/usr/bin/pdfinfo", (destino / (base + ".pdf")).string()}).out;
        std::smatch tamanho;
        ASSERT_TRUE(
            std::regex_search(info, tamanho, std::regex("Page size: *([0-9.]+) x ([0-9.]+)")));
        // The text is padded with a space at each end so that its first and last words also stand
        // between spaces, like the others.
        teste::conferirFolhaDoRelatorio(planilha.folhas.at("Quadro " + q.numero),
                                        "PREFEITURA MUNICIPAL DE VILA SERENA",
                                        "Período: 01/04/2024  até  30/06/2024", " " + t + " ",
                                        std::stod(tamanho[1]) > std::stod(tamanho[2]));
    }
    // These files belong to the package and not to one Quadro, so they are listed apart. Their
    // order is part of the check.
    ASSERT_EQ(m["arquivos"].size(), 3u);
    EXPECT_EQ(m["arquivos"][0]["arquivo"], "indicadores.pdf");
    EXPECT_EQ(m["arquivos"][1]["arquivo"], "verificacao.pdf");
    EXPECT_EQ(m["arquivos"][2]["arquivo"], "trimestre.xlsx");
    for (const auto& a : m["arquivos"]) {
        listados.insert(a["arquivo"].get<std::string>());
        EXPECT_EQ(teste::executar({"/usr/bin/sha256sum", (destino / a["arquivo"]).string()})
                      .out.substr(0, 64),
                  a["sha256"]);
    }
    // Equality of the sets works both ways: a file missing from the manifest fails, and so does a
    // listed file that is not in the folder.
    EXPECT_EQ(conteudo(destino), listados);

    // Each indicator's figures are the Quadro rows it names, as the package printed them.
    auto json = [&](const std::string& n) {
        // Reads the files the package wrote and computes nothing, so the indicators are checked
        // against what the reader of the package sees.
        return nlohmann::json::parse(teste::lerArquivo(destino / ("quadro-" + n + ".json")));
    };
    const auto q1 = json("1"), q5 = json("5"), q6 = json("6"), q7 = json("7");
    // Adds up in whole centavos, rounding each row before adding, so that binary fractions do not
    // accumulate: 1234.56 * 100 may fall just short of 123456 and llround restores it. No matching
    // row gives 0, which for a base is caught by the check that it is above zero.
    auto soma = [](const nlohmann::json& linhas, auto filtro, const char* campo) {
        int64_t c = 0;
        for (const auto& l : linhas)
            if (filtro(l)) c += std::llround(l[campo].get<double>() * 100);
        return c;
    };
    // The lambda returned holds its own copy of the set, because the parameter ends with this
    // call.
    auto ordem = [](std::set<int> ns) {
        return [ns](const nlohmann::json& l) { return ns.count(l["ORDEM"].get<int>()) > 0; };
    };
    // In this table the amounts are printed text, so the digits are joined and read as centavos:
    // \"1.234,56\" becomes 123456. That holds only while the text has two decimals. A row that is
    // not found gives -1, which cannot pass as a base.
    auto textoEmCentavos = [&](int seq) -> int64_t {
        for (const auto& l : q7["tabelas"]["cdsQ8"])
            if (l["SEQ"] == seq) {
                std::string d;
                // The cast is needed because isdigit is undefined for negative values, which the
                // bytes of accented UTF-8 text become where char is signed.
                for (char ch : l["VALOR"].get<std::string>())
                    if (std::isdigit(static_cast<unsigned char>(ch))) d += ch;
                return std::stoll(d);
            }
        return -1;
    };
    // One base for two indicators: vaatInfantil50 and vaatCapital15 both measure their amount
    // against this figure.
    const int64_t vaat = std::llround(q5["valores"]["PP_VAAT_ARRECADADO"].get<double>() * 100);
    // For each code, the amount applied and the base it is measured against, both in centavos. The
    // rows are picked here by hand, so a change to the ORDEM, SEQ or GRUPO of a Quadro must be
    // followed here.
    const std::map<std::string, std::pair<int64_t, int64_t>> esperado{
        {"recursosProprios25",
         {soma(q6["tabelas"]["cdsQ6C"], ordem({30, 31, 32}), "LIQUIDADO"),
          soma(
              q1["tabelas"]["cdsQ1"], [](const auto& l) { return l["SEQ"] == 50; }, "ACUMULADO")}},
        {"fundebProfissionais70",
         {soma(q5["tabelas"]["cdsQ5C"], ordem({41}), "LIQUIDADO"),
          soma(
              q5["tabelas"]["cdsQ5A"],
              [](const auto& l) {
                  return l["ORDEM"] == 9 &&
                         l["GRUPO"] == "APLICAÇÃO MÍNIMA - PROFISSIONAIS DA EDUCAÇÃO BÁSICA";
              },
              "VALOR2")}},
        {"fundebAplicacao90",
         {soma(q5["tabelas"]["cdsQ5C"], ordem({40}), "LIQUIDADO"),
          soma(
              q5["tabelas"]["cdsQ5A"],
              [](const auto& l) { return l["GRUPO"] == "RECEITAS DO FUNDEB"; }, "VALOR2")}},
        {"vaatInfantil50", {soma(q5["tabelas"]["cdsQ5E"], ordem({1}), "LIQUIDADO"), vaat}},
        {"vaatCapital15", {soma(q5["tabelas"]["cdsQ5D"], ordem({1}), "LIQUIDADO"), vaat}},
        {"repasseDecendial25", {textoEmCentavos(2), textoEmCentavos(1)}},
    };
    ASSERT_EQ(m["indicadores"].size(), esperado.size());
    for (const auto& [codigo, figuras] : esperado) {
        const auto& i = m["indicadores"][codigo];
        const auto [valor, base] = figuras;
        EXPECT_EQ(std::llround(i["valor"].get<double>() * 100), valor) << codigo;
        EXPECT_EQ(std::llround(i["base"].get<double>() * 100), base) << codigo;
        EXPECT_GT(base, 0) << codigo;
        const int pct = i["percentualMinimo"];
        // Multiplies instead of dividing, so the limit is exact. With a base of 100000 centavos
        // and a minimum of 25, an amount of 25000 gives 2500000 on both sides and is met; 24999
        // gives 2499900 and is not.
        EXPECT_EQ(i["atingido"].get<bool>(), valor * 100 >= base * pct) << codigo;
    }
    const auto& folhaIndicadores = planilha.folhas.at("Indicadores - dados");
    // Row of the first indicator on the data sheet, with the code in column 0 and the amount in
    // column 2. The row moves on only when the amount is read, so both cells come from the same
    // one.
    int linha = 5;
    // Parsed again as ordered_json, which keeps the order of the file. The plain json used above
    // sorts its keys by name and would not follow the order of the sheet's rows.
    const auto ordenado = nlohmann::ordered_json::parse(teste::lerArquivo(destino / "pacote.json"));
    for (const auto& [codigo, i] : ordenado["indicadores"].items()) {
        const auto* cel = folhaIndicadores.celula(linha, 0);
        ASSERT_TRUE(cel && cel->texto) << codigo;
        EXPECT_EQ(*cel->texto, codigo);
        const auto* valor = folhaIndicadores.celula(linha++, 2);
        ASSERT_TRUE(valor && valor->numero) << codigo;
        EXPECT_EQ(*valor->numero, i["valor"].get<double>()) << codigo;
    }
    auto pagina =
        teste::executar({"/usr/bin/pdftotext", (destino / "indicadores.pdf").string(), "-"});
    // The indicators' report sheet says them in words, as their page does: no internal code.
    const auto& indicadoresRelatorio = planilha.folhas.at("Indicadores");
    teste::conferirFolhaDoRelatorio(
        indicadoresRelatorio, "PREFEITURA MUNICIPAL DE VILA SERENA",
        "Período: 01/04/2024  até  30/06/2024",
        " " + std::regex_replace(pagina.out, std::regex("[ \n]+"), " ") + " ");
    // Goes over the whole sheet for each indicator: no cell may contain its code, and at least one
    // must hold exactly its title.
    for (const auto& [codigo, i] : ordenado["indicadores"].items()) {
        bool titulo = false;
        for (const auto& [pos, cel] : indicadoresRelatorio.celulas) {
            EXPECT_FALSE(cel.texto && cel.texto->find(codigo) != std::string::npos) << *cel.texto;
            titulo = titulo || (cel.texto && *cel.texto == i["titulo"].get<std::string>());
        }
        EXPECT_TRUE(titulo) << codigo;
    }
    EXPECT_NE(pagina.out.find("Indicadores do Período - Aplicações Mínimas"), std::string::npos);
    EXPECT_NE(pagina.out.find("Período: 01/04/2024 até 30/06/2024"), std::string::npos);

    // A Quadro's own workbook has the package's sheet.
    // (written, as every output, into folders it creates)
    const fs::path so5 = *pasta / "planilhas" / "quadro5.xlsx";
    auto so = teste::executarCli(
        {"quadro", "5", "--banco", banco.string(), "--trimestre", "2", "--xlsx", so5.string()});
    ASSERT_EQ(so.status, 0) << so.err;
    const teste::PlanilhaLida sozinha(so5);
    // Must stop the test if the names differ, as the loop below looks them up in both workbooks
    // with at().
    ASSERT_EQ(sozinha.nomes, (std::vector<std::string>{"Quadro 5", "Quadro 5 - dados"}));
    for (const auto& nome : sozinha.nomes) {
        const auto& a = sozinha.folhas.at(nome);
        const auto& b = planilha.folhas.at(nome);
        // Equal counts, together with each cell of the package's sheet being found in the Quadro's
        // own, mean that neither has a cell the other lacks.
        EXPECT_EQ(a.celulas.size(), b.celulas.size()) << nome;
        for (const auto& [pos, cel] : b.celulas) {
            const auto* outra = a.celula(pos.first, pos.second);
            ASSERT_NE(outra, nullptr) << nome;
            EXPECT_EQ(outra->texto, cel.texto) << nome;
            EXPECT_EQ(outra->numero, cel.numero) << nome;
            EXPECT_EQ(outra->negrito, cel.negrito) << nome;
        }
    }
}

// The indicators page after its table: per indicator its months from January to the
// trimester's end against its minimum, the projections to December, as `evolucao --pdf` charts
// them.
TEST_F(PacoteDemo, IndicadoresComOsMesesDoAnoAteOFimDoTrimestre) {
    const fs::path destino = *pasta / "pacote-meses";
    const auto s = teste::executarCli({"pacote", "--banco", banco.string(), "--trimestre", "2",
                                       "--pasta", destino.string(), "--assinaturas", "nao"});
    ASSERT_EQ(s.status, 0) << s.err;
    // The note that the charts were left out must not appear here;
    // RazaoAlteradoEntreAsLeiturasDeixaOsMesesDeFora covers the case in which it does.
    EXPECT_EQ(s.err.find("gráficos mês a mês"), std::string::npos) << s.err;
    // The first page holds the table, the others the charts, two to a page. Six indicators give 1
    // + (6 + 1) / 2 = 4 pages; the division drops the remainder, so an odd number still gets its
    // last page.
    const auto paginas = teste::paginasPdf(destino / "indicadores.pdf");
    const auto m = nlohmann::ordered_json::parse(teste::lerArquivo(destino / "pacote.json"));
    // The table's page reads as without the charts: they follow it.
    ASSERT_GE(paginas.size(), 2u);
    EXPECT_EQ(paginas[0].find("% aplicado (acumulado desde janeiro)"), std::string::npos);
    std::string graficos;
    for (std::size_t i = 1; i < paginas.size(); ++i) graficos += paginas[i];
    // Where the next title is searched from. It moves past each title found, so charts in another
    // order than the manifest's fail.
    std::size_t desde = 0;
    for (const auto& [codigo, i] : m["indicadores"].items()) {
        // Each indicator's chart in the manifest's order, captioned with its title.
        const auto titulo = graficos.find(i["titulo"].get<std::string>(), desde);
        ASSERT_NE(titulo, std::string::npos) << codigo << "\n" << graficos;
        // Cuts out one chart's text, from its title to the last label of its legend, so that a
        // label of a neighbouring chart cannot satisfy the checks. If the label is not found, the
        // cut runs to the end of the text.
        const auto fim = graficos.find("Projeção pelo orçamento", titulo);
        const std::string grafico = graficos.substr(titulo, fim - titulo);
        for (const char* t : {"% aplicado (acumulado desde janeiro)", "jan/2024", "jun/2024",
                              "jul/2024", "dez/2024", "Mínimo", "Aplicado", "Projeção pelo ritmo"})
            EXPECT_NE(grafico.find(t), std::string::npos) << codigo << ": " << t << "\n" << grafico;
        desde = titulo + 1;
    }
    // Two charts a page.
    EXPECT_EQ(paginas.size(), 1 + (m["indicadores"].size() + 1) / 2);
}

// A package of some Quadros charts the indicators its page has, and none without them: no note,
// a selection is not a changed ledger.
TEST_F(PacoteDemo, QuadrosEscolhidosSoOsMesesDosSeusIndicadores) {
    db::Conexao con = shell::abrirConexao(banco.string());
    shell::TCadCli cadcli(con, -1);
    framework::InteracaoTexto interacao;
    AmbientePacote ambiente;
    ambiente.cliente = framework::lerDadosCliente(con, cadcli);
    ambiente.interacao = &interacao;
    teste::PastaTemporaria destino;
    struct Caso {
        std::vector<std::string> quadros;
        std::size_t graficos;
    };
    // Quadros 1 and 7 give one indicator: the transfer every ten days comes from Quadro 7 alone,
    // while recursosProprios25 would also need Quadro 6. Quadro 2 feeds none.
    for (const Caso& c : {Caso{{"1", "7"}, 1}, Caso{{"2"}, 0}}) {
        SCOPED_TRACE(c.quadros.front());
        PedidoPacote pedido;
        pedido.trimestre = 2;
        pedido.pasta = destino / ("pacote-" + c.quadros.front());
        pedido.quadros = c.quadros;
        const auto r = gerarPacote(con, framework::Periodo::trimestre(2024, 2), pedido, ambiente);
        ASSERT_TRUE(r.gravado);
        EXPECT_EQ(r.avisos, std::vector<std::string>{});
        ASSERT_EQ(r.indicadores.size(), c.graficos);
        std::string texto;
        for (const auto& p : teste::paginasPdf(pedido.pasta / "indicadores.pdf")) texto += p;
        // Each chart carries this axis label once, so counting its occurrences counts the charts,
        // including the case of none.
        std::size_t eixos = 0;
        for (auto i = texto.find("% aplicado (acumulado desde janeiro)"); i != std::string::npos;
             i = texto.find("% aplicado (acumulado desde janeiro)", i + 1))
            ++eixos;
        EXPECT_EQ(eixos, c.graficos) << texto;
        if (c.graficos) {
            EXPECT_NE(texto.find("Repasse decendial à educação"), std::string::npos);
        }
    }
}

// The months are read in a snapshot of their own: a ledger changed between the two reads
// leaves them out with a note, never charts that disagree with the page.
TEST_F(PacoteDemo, RazaoAlteradoEntreAsLeiturasDeixaOsMesesDeFora) {
    teste::PastaTemporaria copia;
    const fs::path arquivo = copiaDoBanco(copia);
    db::Conexao con = shell::abrirConexao(arquivo.string());
    shell::TCadCli cadcli(con, -1);
    framework::InteracaoTexto interacao;
    AmbientePacote ambiente;
    ambiente.cliente = framework::lerDadosCliente(con, cadcli);
    ambiente.interacao = &interacao;
    // Once the package's snapshot has computed its Quadros, another user doubles the trimester.
    struct Progresso : ProgressoPacote {
        // The path of the copy. It hides the suite's `banco`, so the UPDATE below cannot reach the
        // database the other tests share.
        fs::path banco;
        std::size_t quadros = 0;
        bool avancou(const std::string&, std::size_t feitos, std::size_t) override {
            // True when the last Quadro is done: the package's snapshot already has its figures,
            // and the months are still to be read. An earlier change would not test the gap
            // between the two reads.
            if (feitos == quadros) {
                db::Conexao outro = shell::abrirConexao(banco.string());
                outro.executar(
                    "UPDATE CONDIA_TCE SET DEBIT = DEBIT * 2, CREDI = CREDI * 2 "
                    "WHERE DATAE BETWEEN '2024-04-01' AND '2024-06-30'");
            }
            return true;
        }
    } progresso;
    progresso.banco = arquivo;
    progresso.quadros = disponiveis().size();
    ambiente.progresso = &progresso;
    PedidoPacote pedido;
    pedido.trimestre = 2;
    pedido.pasta = copia / "pacote";
    const auto r = gerarPacote(con, framework::Periodo::trimestre(2024, 2), pedido, ambiente);
    ASSERT_TRUE(r.gravado);
    // The package is still written; the changed ledger costs it only the charts and one warning.
    ASSERT_EQ(r.avisos.size(), 1u);
    // rfind from position 0 compares only the beginning of the warning, leaving the rest of its
    // wording free.
    EXPECT_EQ(r.avisos[0].rfind("indicadores.pdf sem os gráficos mês a mês: o razão mudou", 0), 0u)
        << r.avisos[0];
    EXPECT_EQ(r.avisos[0].find('\n'), std::string::npos);
    std::string texto;
    for (const auto& p : teste::paginasPdf(pedido.pasta / "indicadores.pdf")) texto += p;
    EXPECT_NE(texto.find("Aplicado (% do mínimo)"), std::string::npos);
    EXPECT_EQ(texto.find("% aplicado (acumulado desde janeiro)"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("jan/2024"), std::string::npos);
    // The manifest is the package's snapshot, as the page is.
    const auto m = nlohmann::json::parse(teste::lerArquivo(pedido.pasta / "pacote.json"));
    EXPECT_EQ(m["indicadores"]["recursosProprios25"]["base"], r.indicadores.at(0).base);
}

TEST_F(PacoteDemo, CanceladoNoMeioNaoDeixaPastaNemPublica) {
    teste::PastaTemporaria destino;
    db::Conexao con = shell::abrirConexao(banco.string());
    shell::TCadCli cadcli(con, -1);
    framework::InteracaoTexto interacao;
    AmbientePacote ambiente;
    ambiente.cliente = framework::lerDadosCliente(con, cadcli);
    ambiente.interacao = &interacao;
    // Stands in for the portal and counts the calls. It reports success, so a publication
    // attempted by mistake would show in `vezes` and not as an error.
    struct : framework::PublicacaoConjunta {
        int vezes = 0;
        framework::ResultadoPublicacao publicarJuntos(
            const std::vector<framework::PedidoPublicacao>&, framework::Interacao&) override {
            ++vezes;
            return framework::ResultadoPublicacao::Publicado;
        }
    } publicacoes;
    ambiente.publicacao = &publicacoes;
    struct Progresso : ProgressoPacote {
        std::vector<std::string> passos;
        std::size_t esperados = 0;
        bool avancou(const std::string& passo, std::size_t feitos, std::size_t total) override {
            passos.push_back(passo);
            EXPECT_EQ(total, esperados);
            // The third call answers false. Three steps recorded afterwards mean that the work
            // stopped at once and did not call back again.
            return feitos < 3;  // cancelled after the third Quadro
        }
    } progresso;
    // With a workbook and a publication requested, the total counts three steps beyond the
    // Quadros.
    progresso.esperados = disponiveis().size() + 3;
    ambiente.progresso = &progresso;
    PedidoPacote pedido;
    pedido.trimestre = 1;
    pedido.pasta = destino / "pacote";
    pedido.planilha = "pacote.xlsx";
    // Asked for on purpose: without it, no publication would prove nothing about the cancelling.
    pedido.publicar = true;
    EXPECT_THROW(gerarPacote(con, framework::Periodo::trimestre(2024, 1), pedido, ambiente),
                 base::AbortoSilencioso);
    EXPECT_EQ(progresso.passos.size(), 3u);
    EXPECT_EQ(publicacoes.vezes, 0);
    // `destino` is the parent of the target, so this also rules out a partial folder left beside
    // it.
    EXPECT_TRUE(fs::is_empty(destino.caminho()));
}

// The steps share one copy of the database and depend on their order: first the refusals, then the
// existing folder, then the wrong exercise, and last the run that publishes.
TEST_F(PacoteDemo, FalhaNaoDeixaPastaNemPublica) {
    teste::PastaTemporaria copia;
    const fs::path arquivo = copiaDoBanco(copia);
    const fs::path existente = copia / "existente";
    fs::create_directory(existente);
    {
        // The block closes this connection before the command line opens the same file in another
        // process.
        db::Conexao con = shell::abrirConexao(arquivo.string());
        // The ledger posted up to August: the third trimester is refused.
        con.executar("DELETE FROM CONDIA_TCE WHERE DATAE > '2024-08-31'");
        // The database refuses the publication of one Quadro in the middle of the package.
        con.executar("CREATE EXCEPTION E_RECUSA 'publicação recusada'");
        // Only one Quadro's row is refused, so rows of others may already have been inserted when
        // the error comes. Finding no rows at all afterwards shows that the publication is all or
        // nothing.
        con.executar(
            "CREATE TRIGGER T_RECUSA FOR TAB_TRANSP_WEB BEFORE INSERT AS BEGIN "
            "IF (NEW.CODIGOREL = 'QUADRO 4_ENSINO') THEN EXCEPTION E_RECUSA; END");
    }
    struct Caso {
        std::string nome;
        std::string trimestre;
        std::vector<std::string> extra;
        int status;
        std::string mensagem;
    };
    // The third trimester ends on 30/09, after the last entry left in the ledger, and is refused.
    // The second ends on 30/06 and is fully posted, so its two cases get as far as the
    // publication.
    const std::vector<Caso> casos{
        {"diário não lançado", "3", {}, 1, "O diário só foi lançado até a data de 31/08/2024"},
        {"publicação recusada pelo banco",
         "2",
         {"--publicar", "--usuario", "DEMO"},
         1,
         "publicação recusada"},
        {"usuário sem direito ao portal",
         "2",
         {"--publicar", "--usuario", "OUTRO"},
         4,
         "nada foi publicado"},
    };
    for (const auto& c : casos) {
        // Taken again for each case. It already holds the database's folder and `existente`, so
        // only what the run itself adds or removes can make a difference.
        const auto antes = conteudo(copia.caminho());
        std::vector<std::string> a{
            "pacote",    "--banco", arquivo.string(),           "--trimestre",
            c.trimestre, "--pasta", (copia / "pacote").string()};
        a.insert(a.end(), c.extra.begin(), c.extra.end());
        auto s = teste::executarCli(a, credenciais());
        EXPECT_EQ(s.status, c.status) << c.nome << ": " << s.err;
        EXPECT_NE(s.err.find(c.mensagem), std::string::npos) << c.nome << ": " << s.err;
        EXPECT_EQ(conteudo(copia.caminho()), antes) << c.nome;
        EXPECT_EQ(linhasDoPortal(arquivo), 0) << c.nome;
    }

    // An existing folder is refused and left as it was.
    auto s = teste::executarCli(
        {"pacote", "--banco", arquivo.string(), "--trimestre", "2", "--pasta", existente.string()});
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("já existe"), std::string::npos) << s.err;
    EXPECT_TRUE(fs::is_empty(existente));

    // Once the database accepts them, every Quadro is published, with the trimester.
    {
        db::Conexao con = shell::abrirConexao(arquivo.string());
        con.executar("DROP TRIGGER T_RECUSA");
        // But not for an exercise the ledger does not hold: its dates over 2024's figures.
        con.executar("UPDATE CADCLI SET MEXER = '2023'");
    }
    const auto antes = conteudo(copia.caminho());
    s = teste::executarCli({"pacote", "--banco", arquivo.string(), "--trimestre", "2", "--pasta",
                            (copia / "pacote").string(), "--publicar", "--usuario", "DEMO"},
                           credenciais());
    EXPECT_EQ(s.status, 1) << s.err;
    EXPECT_NE(s.err.find("O diário do banco não tem lançamentos do exercício de 2023"),
              std::string::npos)
        << s.err;
    EXPECT_EQ(conteudo(copia.caminho()), antes);
    EXPECT_EQ(linhasDoPortal(arquivo), 0);
    // The connection is a temporary that closes at the end of this statement, before the next run
    // starts.
    shell::abrirConexao(arquivo.string()).executar("UPDATE CADCLI SET MEXER = '2024'");
    // The same arguments as the run just refused, with only the exercise corrected. It also needs
    // the target folder to be absent still, since an existing one is refused.
    s = teste::executarCli({"pacote", "--banco", arquivo.string(), "--trimestre", "2", "--pasta",
                            (copia / "pacote").string(), "--publicar", "--usuario", "DEMO"},
                           credenciais());
    ASSERT_EQ(s.status, 0) << s.err;
    db::Conexao con = shell::abrirConexao(arquivo.string());
    auto t = con.iniciar();
    db::Comando c(t, "SELECT CODIGOREL, PERIODO FROM TAB_TRANSP_WEB ORDER BY CODIGOREL");
    c.executar();
    std::set<std::string> publicados;
    while (c.proxima()) {
        publicados.insert(*c.texto(0));
        EXPECT_EQ(c.texto(1), "2 - Abril - Maio - Junho");
    }
    // CODIGOREL holds the `sigla` of each Quadro, so the two sets must be equal: none left out and
    // no others published.
    std::set<std::string> siglas;
    for (const auto& q : disponiveis()) siglas.insert(q.sigla);
    EXPECT_EQ(publicados, siglas);
}

// Killed (kill -9) while its workbook was being written, a package leaves its hidden folder
// beside the target and the workbook's in the temporary folder; the next run removes both, and
// leaves alone such a folder of a process that still runs.
TEST_F(PacoteDemo, SobrasDeUmPacoteMortoSaoRemovidasNaExecucaoSeguinte) {
    // TMPDIR points the program at a folder of this test's own, so leftovers of other runs on the
    // machine are neither counted nor removed.
    teste::PastaTemporaria temporarios, saida;
    const teste::Ambiente ambiente{{"TMPDIR", temporarios.caminho().string()}};
    const std::vector<std::string> argumentos{
        ENSINO_CLI_PATH, "pacote",     "--banco", banco.string(),
        "--trimestre",   "1",          "--pasta", (saida / "pacote").string(),
        "--xlsx",        "pacote.xlsx"};
    auto nomes = [](const fs::path& pasta, const std::string& trecho) {
        std::set<std::string> r;
        for (const auto& e : fs::directory_iterator(pasta)) {
            const std::string nome = e.path().filename().string();
            if (nome.find(trecho) != std::string::npos) r.insert(nome);
        }
        return r;
    };
    {
        teste::Processo pacote(argumentos, ambiente);
        bool naPlanilha = false;
        // Polls until the workbook's temporary folder appears, which marks the moment to kill. The
        // limit is 60,000 waits of 2 ms, about two minutes, so a run that never gets there fails
        // instead of hanging.
        for (int i = 0; i < 60'000 && !naPlanilha; ++i) {
            naPlanilha = !nomes(temporarios.caminho(), "ensino-xlsx-").empty();
            if (!naPlanilha) usleep(2'000);
        }
        ASSERT_TRUE(naPlanilha) << pacote.errosAteAgora();
        ASSERT_EQ(kill(pacote.pid(), SIGKILL), 0);
        // Waiting collects the killed child. Until then its process number stays taken and it
        // could pass for a process that still runs.
        pacote.esperar();
    }
    // Confirms that the kill left both folders behind; otherwise the removal checked below would
    // prove nothing.
    ASSERT_EQ(nomes(saida.caminho(), ".parcial-").size(), 1u);
    ASSERT_EQ(nomes(temporarios.caminho(), "ensino-xlsx-").size(), 1u);

    // Named with the number of this test's own process, which is alive during the next run, so
    // that run must keep it.
    const std::string emUso = "ensino-xlsx-" + std::to_string(::getpid()) + "-emUso1";
    fs::create_directory(temporarios / emUso);
    // The same target again: the killed run left only its hidden folder, so `pacote` does not
    // exist yet and is not refused.
    const auto s = teste::executar(argumentos, ambiente);
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(nomes(saida.caminho(), ".parcial-"), std::set<std::string>{});
    EXPECT_EQ(nomes(temporarios.caminho(), "ensino-xlsx-"), std::set<std::string>{emUso});
    EXPECT_TRUE(fs::exists(saida / "pacote" / "pacote.xlsx"));
}

}  // namespace
}  // namespace ensino::quadros
