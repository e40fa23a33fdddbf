// The reviewed reference outputs under tests/dados/referencias: every Quadro, period and unit that
// casos.txt lists, computed by ensino-cli on the demo database it names, writes those files byte
// for byte. A deliberate change rewrites them with scripts/referencias.sh and is reviewed in
// `git diff tests/dados`.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apoio/apoio.h"

namespace ensino::teste {
namespace {

namespace fs = std::filesystem;

// Built from a compile-time source path, so the test reads the source tree's own references
// whatever the working directory is.
const fs::path kReferencias = fs::path(ENSINO_SOURCE_DIR) / "tests" / "dados" / "referencias";
const char* const kRegravar =
    "A deliberate change? Rewrite the references with scripts/referencias.sh <build folder> and "
    "review them with git diff tests/dados.";

// casos.txt: the demo database's options, the Quadros, the periods (name and options), the units.
struct Casos {
    std::vector<std::string> demo, quadros, unidades;
    // Ordered by name, so periods run alphabetically and not in the order of casos.txt. The name
    // also becomes part of the output file names, so renaming a period renames its references.
    std::map<std::string, std::vector<std::string>> periodos;
};

// Reads from the stream's current position, so a key already extracted is not in the result.
// Whitespace alone separates words: quotes have no effect and an option holding a space would be
// split in two.
std::vector<std::string> palavras(std::istream& linha) {
    std::vector<std::string> r;
    for (std::string p; linha >> p;) r.push_back(p);
    return r;
}

Casos lerCasos() {
    std::ifstream arquivo(kReferencias / "casos.txt");
    // EXPECT and not ASSERT, since gtest's ASSERT macros return void and this function returns a
    // value. An unreadable file gives empty lists, which stop the test at its first checks.
    EXPECT_TRUE(arquivo) << kReferencias / "casos.txt";
    Casos c;
    for (std::string texto; std::getline(arquivo, texto);) {
        std::istringstream linha(texto);
        std::string chave;
        // A blank line has no first word and is skipped. The '#' is looked for in the first word,
        // so an indented comment is skipped too.
        if (!(linha >> chave) || chave.front() == '#') continue;
        if (chave == "demo") {
            // Assigned, not appended: a second line with the same key replaces the first.
            c.demo = palavras(linha);
        } else if (chave == "quadros") {
            c.quadros = palavras(linha);
        } else if (chave == "unidades") {
            c.unidades = palavras(linha);
        } else if (chave == "periodo") {
            std::string nome;
            linha >> nome;
            // "periodo t1 --trimestre 1" stores {"--trimestre", "1"} under "t1".
            c.periodos[nome] = palavras(linha);
        } else {
            ADD_FAILURE() << "casos.txt: unknown line: " << texto;
        }
    }
    return c;
}

// Every file under `pasta`, by its path relative to it.
std::set<std::string> arquivos(const fs::path& pasta) {
    std::set<std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file()) r.insert(fs::relative(e.path(), pasta).generic_string());
    return r;
}

// Drops what getline cannot show as a difference: "a\r\nb" and "a\nb\n" both give {"a", "b"}. The
// caller compares the raw bytes itself.
std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::istringstream s(texto);
    for (std::string l; std::getline(s, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(l);
    }
    return r;
}

// Where two texts begin to differ: the first differing line and the two lines after it, of each.
std::string primeiraDiferenca(const std::string& referencia, const std::string& agora) {
    const auto a = linhas(referencia), b = linhas(agora);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Called for texts whose bytes differ, this is reached when only what linhas() drops sets them
    // apart.
    if (i == a.size() && i == b.size())
        return "  the lines are equal; the bytes differ in line endings or the last newline\n";
    std::ostringstream r;
    r << "  from line " << i + 1 << " (reference " << a.size() << " lines, now " << b.size()
      << "):\n";
    for (const auto& [nome, texto] : {std::pair{"  reference:\n", &a}, std::pair{"  now:\n", &b}}) {
        r << nome;
        // Bounded by each text's own size: with i = 4, a text of 5 lines shows one line and a text
        // of 4 shows only its heading.
        for (std::size_t k = i; k < std::min(i + 3, texto->size()); ++k)
            r << "    " << (*texto)[k] << "\n";
    }
    return r.str();
}

TEST(ReferenciasDemo, EveryQuadroPeriodAndUnitWritesItsReferenceFiles) {
    const Casos casos = lerCasos();
    // With an empty list the loops below would run no case, and every reference would be reported
    // as unwritten instead of the real cause.
    ASSERT_FALSE(casos.quadros.empty());
    ASSERT_FALSE(casos.periodos.empty());
    ASSERT_FALSE(casos.unidades.empty());

    PastaTemporaria pasta;
    const std::string banco = (pasta / "ARQ2024" / "VORA2024.FDB").string();
    std::vector<std::string> demo{"demo", "--banco", banco, "--silencioso"};
    demo.insert(demo.end(), casos.demo.begin(), casos.demo.end());
    const auto construido = executarCli(demo);
    // Every case reads this database, so nothing after a failed build would mean anything.
    ASSERT_EQ(construido.status, 0) << construido.err;

    // The files as the command writes them now, in the references' layout.
    const fs::path agora = pasta / "agora";
    for (const auto& quadro : casos.quadros) {
        fs::create_directories(agora / ("quadro" + quadro));
        for (const auto& [periodo, opcoes] : casos.periodos)
            for (const auto& unidade : casos.unidades) {
                // Quadro 1, period t1 and unit 0 give quadro1/t1-u0.json and .csv. The extensions
                // are appended as text, so a dot in a period name is kept.
                const fs::path base = agora / ("quadro" + quadro) / (periodo + "-u" + unidade);
                std::vector<std::string> args{"quadro", quadro, "--banco", banco};
                args.insert(args.end(), opcoes.begin(), opcoes.end());
                args.insert(args.end(), {"--unidade", unidade, "--json", base.string() + ".json",
                                         "--csv", base.string() + ".csv"});
                const auto s = executarCli(args);
                // A failed case does not stop the others, so one run reports them all.
                EXPECT_EQ(s.status, 0)
                    << "quadro " << quadro << " " << periodo << " u" << unidade << ": " << s.err;
            }
    }

    auto referencias = arquivos(kReferencias);
    // These two live in the references folder but are not outputs of the command.
    referencias.erase("casos.txt");
    referencias.erase(".gitattributes");
    const auto escritos = arquivos(agora);
    // Names are compared in both directions: here a file written without a reference, in the next
    // loop a reference that no case writes.
    for (const auto& nome : escritos)
        if (!referencias.count(nome))
            ADD_FAILURE() << "tests/dados/referencias/" << nome
                          << " is missing: the command writes it now.\n"
                          << kRegravar;
    for (const auto& nome : referencias) {
        const std::string onde = "tests/dados/referencias/" + nome;
        if (!escritos.count(nome)) {
            ADD_FAILURE() << onde << " is written by no case of casos.txt.\n" << kRegravar;
            continue;
        }
        const std::string referencia = lerArquivo(kReferencias / nome);
        const std::string atual = lerArquivo(agora / nome);
        if (referencia != atual)
            ADD_FAILURE() << onde << " differs from what ensino-cli writes now\n"
                          << primeiraDiferenca(referencia, atual) << kRegravar;
    }
    EXPECT_EQ(referencias.size(), escritos.size());
}

}  // namespace
}  // namespace ensino::teste
