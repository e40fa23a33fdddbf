// Installation credentials, the session handed over by the main module, and key rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "base/erros.h"
#include "shell/chaves.h"
#include "shell/credenciais.h"
#include "shell/sessao.h"
#include "tests/apoio/apoio.h"

using namespace ensino::shell;
namespace base = ensino::base;
using ensino::teste::PastaTemporaria;
namespace fs = std::filesystem;

namespace {
// The mode is set after the temporary stream has closed and replaces the one given at creation, so
// the result does not depend on the process's umask.
void escreverPrivado(const fs::path& p, const std::string& texto, fs::perms perms) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << texto;
    fs::permissions(p, perms);
}
}  // namespace

TEST(Credenciais, ArquivoDoDonoEAmbienteDoFirebird) {
    PastaTemporaria pasta;
    const fs::path arq = pasta / "config" / "ensino" / "credenciais.ini";
    escreverPrivado(arq, "[ensino]\nusuario=SYSDBA\nsenha=s3gr3d0\nchave_cifra=k3y\n",
                    fs::perms::owner_read | fs::perms::owner_write);
    Ambiente base("/opt/x", {{"XDG_CONFIG_HOME", (pasta / "config").string()}}, false);

    // The file is found at ensino/credenciais.ini below XDG_CONFIG_HOME. It is readable and
    // writable by its owner only, which the reader demands.
    auto c = credenciaisInstalacao(base);
    EXPECT_EQ(c.usuario, "SYSDBA");
    EXPECT_EQ(c.senha, "s3gr3d0");
    EXPECT_EQ(c.chaveCifra, "k3y");

    // Firebird's own variables win, value by value; the cipher key stays the file's.
    auto e = credenciaisInstalacao(base.com("ISC_USER", "OUTRO").com("ISC_PASSWORD", "pw"));
    EXPECT_EQ(e.usuario, "OUTRO");
    EXPECT_EQ(e.senha, "pw");
    EXPECT_EQ(e.chaveCifra, "k3y");

    // The file named explicitly, and the home default.
    EXPECT_EQ(
        credenciaisInstalacao(Ambiente("/x", {{"ENSINO_CREDENCIAIS", arq.string()}}, false)).senha,
        "s3gr3d0");
    // The file written above lies in "config", not ".config", so this home has no credentials. A
    // missing file is accepted at the default place but refused when ENSINO_CREDENCIAIS names it,
    // as the next test shows.
    Ambiente home("/x", {{"HOME", pasta.caminho().string()}}, false);
    EXPECT_EQ(arquivoCredenciais(home), pasta / ".config" / "ensino" / "credenciais.ini");

    // Nothing anywhere: empty, as an embedded database needs.
    auto vazio = credenciaisInstalacao(home);
    EXPECT_EQ(vazio.usuario + vazio.senha + vazio.chaveCifra, "");
}

TEST(Credenciais, RecusaArquivoAbertoAOutrosOuInexistente) {
    PastaTemporaria pasta;
    const fs::path arq = pasta / "credenciais.ini";
    // Group read alone, mode 640, must be enough for a refusal.
    escreverPrivado(arq, "[ensino]\nsenha=s3gr3d0\n",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Ambiente a("/x", {{"ENSINO_CREDENCIAIS", arq.string()}}, false);
    // Caught by hand because the text matters: it has to tell the user the chmod command and must
    // not repeat the password from the file.
    try {
        credenciaisInstalacao(a);
        FAIL() << "arquivo legível pelo grupo aceito";
    } catch (const base::ErroUsuario& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("chmod 600"), std::string::npos) << m;
        EXPECT_EQ(m.find("s3gr3d0"), std::string::npos) << m;
    }
    EXPECT_THROW(credenciaisInstalacao(
                     Ambiente("/x", {{"ENSINO_CREDENCIAIS", (pasta / "nao").string()}}, false)),
                 base::ErroUsuario);
}

TEST(Credenciais, RecusaArquivoVazioBinarioOuSemASecao) {
    PastaTemporaria pasta;
    const fs::path arq = pasta / "credenciais.ini";
    // The second case needs its explicit length, since the string would otherwise end at the first
    // NUL byte. It also contains "[ensino]", so a search for the section alone would accept it;
    // the test for text has to decide first.
    const std::pair<std::string, std::string> casos[] = {
        {"", "não tem a seção [ensino]"},
        {std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0[ensino]\nsenha=x\n",
                     24),
         "não é um arquivo de texto"},
        {"[outra]\nusuario=SYSDBA\nsenha=x\n", "não tem a seção [ensino]"},
        {"usuario=SYSDBA\nsenha=x\n", "não tem a seção [ensino]"},
    };
    for (const auto& [conteudo, trecho] : casos) {
        fs::remove(arq);
        std::ofstream(arq, std::ios::binary) << conteudo;
        // The owner-only mode rules out a refusal for permissions, so the error can come only from
        // the content.
        fs::permissions(arq, fs::perms::owner_read | fs::perms::owner_write);
        try {
            credenciaisInstalacao(Ambiente("/x", {{"ENSINO_CREDENCIAIS", arq.string()}}, false));
            FAIL() << "aceito: " << trecho;
        } catch (const base::ErroUsuario& e) {
            const std::string m = e.what();
            // The message must name the file as well as the reason, because the path may come from
            // several places.
            EXPECT_NE(m.find(arq.string()), std::string::npos) << m;
            EXPECT_NE(m.find(trecho), std::string::npos) << m;
        }
    }
    // An [ensino] section with nothing in it is a valid, empty setting.
    std::ofstream(arq, std::ios::binary | std::ios::trunc) << "[ensino]\n";
    // Truncating keeps the mode set in the last round of the loop, so the file still passes the
    // permission check.
    EXPECT_EQ(credenciaisInstalacao(Ambiente("/x", {{"ENSINO_CREDENCIAIS", arq.string()}}, false))
                  .usuario,
              "");
}

TEST(Sessao, ValoresDoModuloPrincipal) {
    auto env = [](std::map<std::string, std::string> m) { return Ambiente("/x", std::move(m)); };
    std::map<std::string, std::string> completo{
        {"VORA_CODIGO", "JOSE SILVA"}, {"VORA_LOGIN", "jose"}, {"VORA_USUARIO", "José Silva"}};

    auto s = obterSessao(env(completo));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->codigo, "JOSE SILVA");
    EXPECT_EQ(s->login, "jose");
    EXPECT_EQ(s->usuario, "José Silva");
    EXPECT_FALSE(s->db);

    auto comDb = completo;
    // Blanks around the number are trimmed. Blanks alone count as no number, so db stays empty
    // without an error.
    comDb["VORA_DB"] = " 3 ";
    EXPECT_EQ(obterSessao(env(comDb))->db, 3);
    comDb["VORA_DB"] = "  ";
    EXPECT_FALSE(obterSessao(env(comDb))->db);
    // The whole text must be digits: a trailing letter, a sign or a decimal point is an error and
    // does not yield a partial number, so "3a" never becomes 3.
    for (const char* ruim : {"3a", "abc", "-5", "1.5"}) {
        comDb["VORA_DB"] = ruim;
        EXPECT_THROW(obterSessao(env(comDb)), base::ErroUsuario) << ruim;
        // Read on its own, without the rest of the session (ensino-cli from a script).
        EXPECT_THROW(numeroBancoEntidade(env({{"VORA_DB", ruim}})), base::ErroUsuario) << ruim;
    }
    // Zero is a valid number and must stay distinct from an absent one; test the optional, not its
    // value.
    EXPECT_EQ(numeroBancoEntidade(env({{"VORA_DB", "0"}})), 0);
    EXPECT_EQ(numeroBancoEntidade(env({})), std::nullopt);

    // A missing or blank identity value means that there is no session, which is an empty result
    // and not an exception, unlike a malformed VORA_DB.
    for (const char* falta : {"VORA_CODIGO", "VORA_LOGIN", "VORA_USUARIO"}) {
        auto semUm = completo;
        semUm.erase(falta);
        EXPECT_FALSE(obterSessao(env(semUm))) << falta;
        semUm[falta] = " ";
        EXPECT_FALSE(obterSessao(env(semUm))) << falta;
    }
}

TEST(Sessao, ArgumentosDaLinhaDeComando) {
    // The code is the third argument and has each "%20" turned into a space; the name is the
    // fourth and is taken as it stands. Missing arguments give empty strings.
    auto a = argumentosSuite({"ensino", "VORA", "JOSE%20DA%20SILVA", "José da Silva"});
    EXPECT_EQ(a.codigoUsuario, "JOSE DA SILVA");
    EXPECT_EQ(a.nomeUsuario, "José da Silva");
    auto b = argumentosSuite({"ensino"});
    EXPECT_EQ(b.codigoUsuario + b.nomeUsuario, "");
}

TEST(Chaves, CampoChaveECampoDB) {
    // PK_ORIGEM is passed over although it comes first, and PK_AD_REQ is not accepted even when
    // alone. Matching ignores case, but the name is returned as the table spells it.
    struct Caso {
        std::vector<std::string> colunas;
        std::optional<std::string> chave;
    } casos[] = {
        {{"PK_ORIGEM", "PK_TAB_TRANSP_WEB", "DB"}, "PK_TAB_TRANSP_WEB"},
        {{"PK_AD_REQ"}, std::nullopt},
        {{"NOME", "pk_xml"}, "pk_xml"},
        {{"CODIGO", "NOME"}, std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(campoChave(c.colunas), c.chave);
    EXPECT_EQ(campoDB({"PK_X", "db"}), "db");
    // The whole name must match; a column that merely starts with DB is not the one sought.
    EXPECT_EQ(campoDB({"DBX", "PK_X"}), std::nullopt);
}

TEST(Chaves, ChavesTemporariasNegativasEDistintas) {
    // Draws fixed for the test: a positive one is negated, zero is skipped.
    std::vector<uint32_t> sorteios{7u, 0u, 7u, static_cast<uint32_t>(-9), 11u};
    size_t i = 0;
    // One index serves all the calls, so their order fixes the keys. A draw past the fifth makes
    // at() throw, which also exposes a draw that should not happen.
    SorteioChave fixo = [&] { return sorteios.at(i++); };
    std::set<int64_t> usadas;
    // Looks at usadas at the time of the call, so each key has to be inserted before the next row
    // is prepared.
    auto existe = [&](int64_t k) { return usadas.count(k) > 0; };

    // Two rows appended in a row, keys starting Null: two distinct negative keys.
    NovaLinha a, b;
    prepararNovaLinha(a, true, true, 3, existe, fixo);
    usadas.insert(*a.chave);
    prepararNovaLinha(b, true, true, 3, existe, fixo);
    EXPECT_EQ(a.chave, -7);
    EXPECT_EQ(b.chave, -9);  // -7 taken, 0 skipped
    EXPECT_EQ(a.db, 3);
    usadas.insert(*b.chave);

    // A row inserted with -5 keeps it while free, gets a fresh key when another row has it.
    EXPECT_EQ(chaveTemporaria(-5, existe, fixo), -5);
    usadas.insert(-5);
    // Now that -5 is taken, the fifth and last draw, 11, is negated to -11. The rows that follow
    // must draw nothing.
    EXPECT_EQ(chaveTemporaria(-5, existe, fixo), -11);

    // A positive key and a set database number are left alone.
    NovaLinha c{42, 1};
    prepararNovaLinha(c, true, true, 3, existe, fixo);
    EXPECT_EQ(c.chave, 42);
    EXPECT_EQ(c.db, 1);
    // Without the columns nothing is filled.
    NovaLinha d;
    // The two false flags say that the table lacks the key and DB columns, so the 3 passed in is
    // ignored as well.
    prepararNovaLinha(d, false, false, 3, existe, fixo);
    EXPECT_FALSE(d.chave || d.db);

    // Uses the default generator, so the value is unknown and only the sign can be checked.
    auto aleatoria = chaveTemporaria(std::nullopt, existe);
    EXPECT_LT(aleatoria, 0);
}
