// VORA.INI: folder codes, defaults, the private copy of terminal mode and the INI file itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/erros.h"
#include "shell/configuracao.h"
#include "tests/apoio/apoio.h"

using namespace ensino::shell;
using ensino::teste::PastaTemporaria;
namespace fs = std::filesystem;

namespace {

// Binary mode writes the bytes as given, so the CRLF and WIN1252 cases below reach the disk
// unaltered. An existing file is replaced whole, which lets a test rewrite the shared INI halfway
// through.
void escrever(const fs::path& p, const std::string& texto) {
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // caller opens the file to read it.
    std::ofstream(p, std::ios::binary) << texto;
}

// Parses an INI text through a real file. The folder object lasts only for this call, so callers
// see just what ler took into the returned section. The windows flag stands for the local system
// and decides soServidor when the text names none.
SecaoVora secao(const std::string& texto, bool windows = true) {
    PastaTemporaria pasta;
    escrever(pasta / "VORA.INI", texto);
    return SecaoVora::ler(ArquivoIni(pasta / "VORA.INI"), windows);
}

}  // namespace

TEST(PastaPorCodigo, CodigosDoAnoEDeAnosAnteriores) {
    SecaoVora local;
    local.ano = "2024";
    local.caminhoBaseDados = "C:\\VORA_8\\";
    local.soServidor = "WINDOWS";
    // Each section is copied from the previous one after its changes, so linux also inherits
    // servidor and diretorioServidor from remoto. Moving an assignment across a copy changes what
    // the later rows test.
    SecaoVora remoto = local;
    remoto.servidor = "srv";
    remoto.diretorioServidor = "\\\\srv\\dados\\";
    SecaoVora linux = remoto;
    // Lower case on purpose: the "B" rows for this section run with windows true, so their "/" can
    // come only from soServidor, matched without regard to case.
    linux.soServidor = "linux";
    linux.caminhoBaseDados = "/dados/VORA_8/";

    // "B" starts from caminhoBaseDados, with "srv:" in front when a server is set; "D" starts from
    // diretorioServidor when there is a server and from the base path otherwise. "A" goes back one
    // year and a digit after it that many, so "BA3" with 2024 gives ARQ2021. An unknown letter, a
    // bad suffix or an empty code gives an empty string, not an exception.
    struct Caso {
        const SecaoVora* vora;
        const char* codigo;
        bool windows;
        const char* esperado;
    } casos[] = {
        {&local, "B", true, "C:\\VORA_8\\ARQ2024\\"},
        {&local, "b", true, "C:\\VORA_8\\ARQ2024\\"},
        {&local, "BA", true, "C:\\VORA_8\\ARQ2023\\"},
        {&local, "BA3", true, "C:\\VORA_8\\ARQ2021\\"},
        {&local, "D", true, "C:\\VORA_8\\ARQ2024\\"},
        {&local, "DA2", true, "C:\\VORA_8\\ARQ2022\\"},
        {&remoto, "B", true, "srv:C:\\VORA_8\\ARQ2024\\"},
        {&remoto, "BA3", true, "srv:C:\\VORA_8\\ARQ2021\\"},
        {&remoto, "D", true, "\\\\srv\\dados\\ARQ2024\\"},
        {&remoto, "DA", true, "\\\\srv\\dados\\ARQ2023\\"},
        {&linux, "B", true, "srv:/dados/VORA_8/ARQ2024/"},
        {&linux, "BA3", true, "srv:/dados/VORA_8/ARQ2021/"},
        {&linux, "D", false, "\\\\srv\\dados\\ARQ2024/"},
        {&local, "X", true, ""},
        {&local, "BX", true, ""},
        {&local, "", true, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(pastaPorCodigo(*c.vora, c.codigo, c.windows), c.esperado) << c.codigo;
}

// With ano empty there is no number to subtract from, so "BA3" must end in the same bare ARQ
// folder as "B" instead of throwing on the conversion.
TEST(PastaPorCodigo, SemAnoNaoFalha) {
    SecaoVora v;
    v.soServidor = "LINUX";
    v.caminhoBaseDados = "/d/";
    EXPECT_EQ(pastaPorCodigo(v, "B", false), "/d/ARQ/");
    EXPECT_EQ(pastaPorCodigo(v, "BA3", false), "/d/ARQ/");
}

TEST(SecaoVora, PadroesDasChaves) {
    SecaoVora v = secao(
        "[VORA]\nServidor=srv\nDiretorio_Servidor=\\\\srv\\d\\\n"
        "Caminho_Base_Dados=C:\\Brevant\\vora_8\\Dados\\\n");
    EXPECT_EQ(v.ano, "");
    EXPECT_EQ(v.dll, "fbclient.dll");
    EXPECT_EQ(v.soServidor, "WINDOWS");
    // The Tabdef and Fotos folders both fall back to Diretorio_Servidor when they have no key of
    // their own.
    EXPECT_EQ(v.diretorioServidorTabdef, "\\\\srv\\d\\");
    EXPECT_EQ(v.diretorioServidorFotos, "\\\\srv\\d\\");
    EXPECT_EQ(v.servidorTabdef, "srv");
    // The fallback is not uniform: servidorTabdef takes the value of Servidor, while servidorFotos
    // stays empty.
    EXPECT_EQ(v.servidorFotos, "");
    // Derived from Caminho_Base_Dados by dropping its last folder and the separator before it, so
    // this default has no trailing backslash. A value given in the file, as in the second half of
    // the test, keeps its own.
    EXPECT_EQ(v.caminhoBaseDadosTabdef, "C:\\Brevant\\vora_8");
    EXPECT_EQ(v.terminalServices, "N");
    EXPECT_EQ(v.terminalServicesInstalar, "N");
    EXPECT_EQ(v.dominioEscritorio, "");
    // The local system's rule when the file names none.
    EXPECT_EQ(secao("", false).soServidor, "LINUX");

    // Section and key names are mixed in case here to show that lookup ignores it, and that
    // explicit values win over the fallbacks checked above.
    SecaoVora dadas = secao(
        "[vora]\nANO=2023\nservidortabdef=outro\nCaminho_Base_Dados_TABDEF=X:\\T\\\n"
        "so_servidor=LINUX\n");
    EXPECT_EQ(dadas.ano, "2023");
    EXPECT_EQ(dadas.servidorTabdef, "outro");
    EXPECT_EQ(dadas.caminhoBaseDadosTabdef, "X:\\T\\");
    EXPECT_EQ(dadas.soServidor, "LINUX");
}

TEST(PastaPrivada, RegrasDaCopiaDoUsuario) {
    const std::string appdata = "C:\\Users\\ana\\AppData\\Roaming";
    const std::string exe = "C:\\Brevant\\Cidade Alta\\VORA_8\\";
    // An empty appdata gives no private folder at all. The installation folder is added when
    // porInstalacao is set or when userdomain equals dominio, trimmed and without regard to case;
    // two empty domains do not count as equal. Its name is the next-to-last part of exe with
    // spaces turned into underscores, so "Cidade Alta" becomes "Cidade_Alta".
    struct Caso {
        std::string appdata, userdomain, dominio;
        bool porInstalacao;
        std::string exe;
        bool windows;
        std::string esperado;
    } casos[] = {
        {"", "ESC", "ESC", true, exe, true, ""},
        {appdata, "", "", false, exe, true, appdata + "\\Brevant\\VORA_8\\"},
        {appdata, "", "", true, exe, true, appdata + "\\Brevant\\Cidade_Alta\\VORA_8\\"},
        {appdata, " esc ", "ESC", false, exe, true, appdata + "\\Brevant\\Cidade_Alta\\VORA_8\\"},
        {appdata, "OUTRO", "ESC", false, exe, true, appdata + "\\Brevant\\VORA_8\\"},
        // Too few parts: no installation folder.
        {appdata, "", "", true, "C:\\", true, appdata + "\\Brevant\\VORA_8\\"},
        // A "/" in APPDATA makes every separator "/".
        {"C:/Users/ana", "", "", true, exe, true, "C:/Users/ana/Brevant/Cidade_Alta/VORA_8/"},
        // Other systems split the executable's folder at "/".
        {"/home/ana/.appdata", "", "", true, "/opt/brevant/Vila Nova/VORA_8/", false,
         "/home/ana/.appdata/Brevant/Vila_Nova/VORA_8/"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(
            pastaPrivada(c.appdata, c.userdomain, c.dominio, c.porInstalacao, c.exe, c.windows),
            c.esperado)
            << c.appdata << " | " << c.exe;
}

// Shared setup for the tests of PastaIni on disk. The framework builds a new fixture for each
// test, so each one starts with its own folder and no private copy left by another.
class PastaIniTeste : public ::testing::Test {
  protected:
    // The final false selects the rules of a system other than Windows, which is why the expected
    // folders in these tests end in "/".
    Configuracao configuracao(std::map<std::string, std::string> env) {
        return Configuracao(
            Ambiente((pasta / "Cidade Alta" / "VORA_8").string(), std::move(env), false));
    }
    // The parent of VORA_8 matters: its name, with the space replaced, becomes the installation
    // part of the private folder.
    fs::path exe() { return pasta / "Cidade Alta" / "VORA_8"; }
    // Only names the path and creates nothing. One test relies on that to prove that no folder was
    // made, another puts a plain file there.
    std::string appdata() { return (pasta / "perfil").string(); }
    PastaTemporaria pasta;
};

TEST_F(PastaIniTeste, ForaDoModoTerminalUsaAPastaDoExecutavel) {
    escrever(exe() / "VORA.INI", "[VORA]\nano=2024\n");
    auto c = configuracao({{"APPDATA", appdata()}});
    EXPECT_EQ(c.PastaIni(), exe().string() + "/");
    // Finding the folder must have no side effect outside terminal mode, so the profile folder may
    // not even be created.
    EXPECT_FALSE(fs::exists(appdata()));
}

TEST_F(PastaIniTeste, ModoTerminalSemAppdataUsaAPastaDoExecutavel) {
    // The blanks around S are trimmed on reading, so terminal mode is on and only the lack of
    // APPDATA leads back to the executable's folder.
    escrever(exe() / "VORA.INI", "[VORA]\nTERMINAL_SERVICES= S \n");
    EXPECT_EQ(configuracao({}).PastaIni(), exe().string() + "/");
    // An empty APPDATA counts the same as a missing one.
    EXPECT_EQ(configuracao({{"APPDATA", ""}}).PastaIni(), exe().string() + "/");
}

TEST_F(PastaIniTeste, ModoTerminalCopiaUmaVezEGuardaAsMudancasDoUsuario) {
    // The second key asks for the installation folder, hence "Cidade_Alta" in the expected path.
    // Without it the copy would go straight to VORA_8 below the first folder.
    escrever(exe() / "VORA.INI",
             "[VORA]\nTERMINAL_SERVICES=S\nTERMINAL_SERVICES_INSTALL_BREVANT_CIDADE_VORA_EXES=S\n"
             "ano=2024\n");
    auto c = configuracao({{"APPDATA", appdata()}});
    const std::string privada = appdata() + "/Brevant/Cidade_Alta/VORA_8/";
    EXPECT_EQ(c.PastaIni(), privada);
    EXPECT_EQ(c.ler("VORA", "ano"), "2024");

    // The user's own change stays; the shared file's change does not reach the copy ...
    c.gravar("VORA", "ano", "2023");
    // Both terminal keys are repeated so that only ano differs from the first version; the mode
    // itself must not change between the two reads.
    escrever(exe() / "VORA.INI",
             "[VORA]\nTERMINAL_SERVICES=S\nTERMINAL_SERVICES_INSTALL_BREVANT_CIDADE_VORA_EXES=S\n"
             "ano=2025\n");
    // Neither the original 2024 nor the new shared 2025: the private copy already exists, so it is
    // read as the user left it.
    EXPECT_EQ(c.ler("VORA", "ano"), "2023");
    // ... unless a caller forces the copy.
    EXPECT_EQ(c.PastaIni("VORA.INI", true), privada);
    // The forced copy replaces the whole private file, so the user's 2023 is lost.
    EXPECT_EQ(c.ler("VORA", "ano"), "2025");
}

TEST_F(PastaIniTeste, CopiaImpossivelFicaComAPastaDoExecutavel) {
    escrever(exe() / "VORA.INI", "[VORA]\nTERMINAL_SERVICES=S\n");
    // A plain file stands where APPDATA should be a folder, so creating anything below it fails.
    // That failure has to end in the executable's folder, not in an exception.
    escrever(pasta / "perfil", "um arquivo onde deveria haver uma pasta");
    EXPECT_EQ(configuracao({{"APPDATA", appdata()}}).PastaIni(), exe().string() + "/");
}

TEST_F(PastaIniTeste, ArquivoDadoNaLinhaDeComando) {
    escrever(pasta / "outro" / "meu.ini", "[VORA]\nano=2019\n");
    // The executable's folder holds no VORA.INI here, so both the folder and the value can come
    // only from the file passed in.
    Configuracao c(pasta / "outro" / "meu.ini", Ambiente(exe().string(), {}, false));
    EXPECT_EQ(c.PastaIni(), (pasta / "outro").string() + "/");
    EXPECT_EQ(c.ler("VORA", "ANO"), "2019");
}

TEST(ArquivoIni, LeSemCaixaEGravaMantendoAsOutrasLinhas) {
    PastaTemporaria pasta;
    const fs::path arq = pasta / "VORA.INI";
    escrever(arq,
             "; configuração da suíte\r\n[VORA]\r\nAno=2024\r\nServidor = srv \r\n"
             "Servidor=segundo\r\nCaminho=\"C:\\com espaço\\\"\r\n[CORTIVO]\r\nQUADRO2=X\r\n"
             "[Outro]\r\nchave=valor\r\n");
    ArquivoIni ini(arq);
    EXPECT_EQ(ini.ler("vora", "ANO"), "2024");
    EXPECT_EQ(ini.ler("VORA", "servidor"), "srv");  // the first of repeated keys
    // The surrounding quotes are removed, while the inner space and the final backslash stay; the
    // backslash does not escape the closing quote.
    EXPECT_EQ(ini.ler("VORA", "Caminho"), "C:\\com espaço\\");
    EXPECT_EQ(ini.ler("VORA", "falta", "padrão"), "padrão");
    EXPECT_FALSE(ini.tem("VORA", "falta"));

    // The names differ in case from those in the file, so a case-sensitive match would add a
    // second section instead of changing the line.
    gravarIni(arq, "cortivo", "quadro2", "C");
    std::string texto = ensino::teste::lerArquivo(arq);
    EXPECT_NE(texto.find("; configuração da suíte"), std::string::npos);
    EXPECT_NE(texto.find("\r\n"), std::string::npos);
    EXPECT_NE(texto.find("chave=valor"), std::string::npos);
    EXPECT_EQ(lerIni(arq, "CORTIVO", "QUADRO2"), "C");
    EXPECT_EQ(lerIni(arq, "VORA", "Ano"), "2024");
    EXPECT_EQ(lerIni(arq, "Outro", "chave"), "valor");
    // The old value holds the only capital X in the file, so its absence shows that the line was
    // replaced and not left beside a new one.
    EXPECT_EQ(texto.find("X"), std::string::npos);

    gravarIni(pasta / "novo.ini", "VORA", "ano", "2020");
    EXPECT_EQ(lerIni(pasta / "novo.ini", "VORA", "ano"), "2020");
    // A file that does not exist reads as an empty one: the default comes back and nothing is
    // thrown.
    EXPECT_EQ(lerIni(pasta / "nao_existe.ini", "VORA", "ano", "2005"), "2005");
}

TEST(ArquivoIni, ArquivoEmWin1252) {
    PastaTemporaria pasta;
    const fs::path arq = pasta / "VORA.INI";
    escrever(arq, "[VORA]\nCaminho_Base_Dados=C:\\Educa\xE7\xE3o\\\n");  // "Educação" in WIN1252
    EXPECT_EQ(lerIni(arq, "VORA", "Caminho_Base_Dados"), "C:\\Educação\\");
    // Reading returns UTF-8, but a write must keep the file's own encoding: "ã" goes back as the
    // single byte E3. UTF-8 bytes here would leave two encodings in one file.
    gravarIni(arq, "VORA", "Servidor", "São Paulo");
    EXPECT_NE(ensino::teste::lerArquivo(arq).find("Servidor=S\xE3o Paulo"), std::string::npos);
    EXPECT_EQ(lerIni(arq, "VORA", "Servidor"), "São Paulo");
}

// VORA.INI is shared with the suite's other modules, where a commented-out line keeps an
// alternative: a write touches the line of its key (or adds one line) and nothing else.
TEST(ArquivoIni, GravarMudaSoALinhaDaChaveOuAcrescentaUmaLinha) {
    struct Caso {
        const char* nome;
        std::string antes, secao, chave, valor, depois;
    };
    // Both sections keep a commented-out copy of a key under test. A writer that took ";Servidor"
    // or ";QUADRO2" for the key would change the wrong line.
    const std::string suite =
        "; configuração da suíte\r\n[VORA]\r\nano=2024\r\n;Servidor=srv-antigo\r\n\r\n"
        "[CORTIVO]\r\n  QUADRO2 = O \r\n;QUADRO2=C\r\n#fim do cortivo\r\n[Outro]\r\nx=1\r\n";
    const std::vector<Caso> casos{
        {"valor trocado no lugar, espaços e comentários mantidos", suite, "cortivo", "quadro2", "C",
         "; configuração da suíte\r\n[VORA]\r\nano=2024\r\n;Servidor=srv-antigo\r\n\r\n"
         "[CORTIVO]\r\n  QUADRO2 = C\r\n;QUADRO2=C\r\n#fim do cortivo\r\n[Outro]\r\nx=1\r\n"},
        {"chave nova depois da última chave da seção", suite, "VORA", "Servidor", "srv",
         "; configuração da suíte\r\n[VORA]\r\nano=2024\r\nServidor=srv\r\n;Servidor=srv-antigo"
         "\r\n\r\n[CORTIVO]\r\n  QUADRO2 = O \r\n;QUADRO2=C\r\n#fim do cortivo\r\n[Outro]\r\n"
         "x=1\r\n"},
        {"seção só com comentários: logo depois do cabeçalho", "[CORTIVO]\n;QUADRO2=C\n[B]\n",
         "CORTIVO", "QUADRO2", "O", "[CORTIVO]\nQUADRO2=O\n;QUADRO2=C\n[B]\n"},
        {"chave repetida: só a primeira, que é a lida", "[A]\nk=1\nk=2\n", "a", "K", "3",
         "[A]\nk=3\nk=2\n"},
        {"seção nova no fim, arquivo sem quebra final", "[A]\nk=1", "B", "n", "v",
         "[A]\nk=1\n\n[B]\nn=v\n"},
        {"última linha sem quebra continua sem quebra", "[A]\r\nk=1", "A", "n", "v",
         "[A]\r\nk=1\r\nn=v"},
        {"valor com brancos nas pontas vai entre aspas", "[A]\nk=1\n", "A", "k", " x ",
         "[A]\nk=\" x \"\n"},
        {"arquivo novo", "", "VORA", "ano", "2020", "[VORA]\nano=2020\n"},
        {"seção nova depois de uma linha em branco: uma só linha em branco", "[A]\r\nk=1\r\n\r\n",
         "B", "n", "v", "[A]\r\nk=1\r\n\r\n[B]\r\nn=v\r\n"},
        {"seção nova depois de uma linha só de espaços", "[A]\nk=1\n  \n", "B", "n", "v",
         "[A]\nk=1\n  \n[B]\nn=v\n"},
    };
    for (const auto& c : casos) {
        PastaTemporaria pasta;
        const fs::path arq = pasta / "VORA.INI";
        // An empty antes means that the file is not created at all, so that case goes through the
        // creation of a new one.
        if (!c.antes.empty()) escrever(arq, c.antes);
        gravarIni(arq, c.secao, c.chave, c.valor);
        // The whole file is compared byte by byte, so a changed line ending, an extra blank line
        // or a lost space fails the case.
        EXPECT_EQ(ensino::teste::lerArquivo(arq), c.depois) << c.nome;
        // Reading back closes the loop: the quotes put around " x " must come off again, and with
        // a repeated key the line changed must be the one that is read.
        EXPECT_EQ(lerIni(arq, c.secao, c.chave), c.valor) << c.nome;
    }

    // A value that would break the line is refused and the file stays as it was.
    PastaTemporaria pasta;
    const fs::path arq = pasta / "VORA.INI";
    escrever(arq, suite);
    // Written as it is, this value would end the ano line and start a second [VORA] section. The
    // check has to come before the file is touched, as the comparison below requires.
    EXPECT_THROW(gravarIni(arq, "VORA", "ano", "2024\r\n[VORA]\r\nano=1999"),
                 ensino::base::ErroUsuario);
    EXPECT_EQ(ensino::teste::lerArquivo(arq), suite);
}
