/*
 * Exercises the publication of a report into TAB_TRANSP_WEB against real Firebird databases. The
 * fixture prepares a database, two users and a context, and its publicar sends a one-page document
 * through SALVA_WEB. The tests then read back the rows, the text inside the stored PDF, the audit
 * entries in LOG_DB, and the questions and messages the interaction object recorded. Between calls
 * they change the context, the registered answers or the database itself to provoke refusals,
 * collisions, locks and failures. A last test freezes a server of its own at the moment of the
 * commit.
 */
#include "framework/saidas/publicacao.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "diagnostics/log_db.h"
#include "tests/apoio/banco_suite.h"
#include "tests/apoio/interacao_teste.h"
#include "tests/apoio/servidor_firebird.h"

namespace ensino::framework {
namespace {

namespace fs = std::filesystem;
using teste::BancoSuite;
using teste::InteracaoRegistrada;
using teste::Variante;

// These texts are stored as they stand in PERIODO and tell the rows of one report apart:
// publishing kT1 again replaces its row, while kT2 gets another.
const std::string kT1 = "1 - Janeiro - Fevereiro - Março";
const std::string kT2 = "2 - Abril - Maio - Junho";
const std::string kSigla = "QUADRO 1_ENSINO";
const std::string kTitulo = "QUADRO 1 - RECEITAS DE IMPOSTOS";

// One landscape A4 page with a single text. The text serves as a marker: found again in the stored
// PDF, it tells which of several publications is the one kept.
report::Documento documento(const std::string& texto) {
    report::Documento d;
    d.largura = 297;
    d.altura = 210;
    report::Pagina p;
    p.itens.push_back(report::ItemTexto{{20, 20, 200, 6}, texto, {}, {}, {}});
    d.paginas.push_back(p);
    return d;
}

// What pdftotext and pdfinfo read in a PDF held in memory.
struct LeituraPdf {
    std::string texto, info;
};
LeituraPdf lerPdf(const db::Bytes& pdf) {
    teste::PastaTemporaria pasta;
    const auto arq = pasta / "x.pdf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the two tools open it.
    std::ofstream(arq, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    return {teste::executar({"/usr/bin/pdftotext", arq.string(), "-"}).out,
            teste::executar({"/usr/bin/pdfinfo", arq.string()}).out};
}

struct Linha {
    std::string periodo;
    db::Bytes pdf;
    int64_t codigo = 0;
};

// Points TMPDIR at a folder of this test's own while it lives, so that what the program leaves
// in the temporary folder can be seen apart from other tests running at the same time.
class TmpdirPrivado {
  public:
    TmpdirPrivado() {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid after setenv.
        if (const char* v = std::getenv("TMPDIR")) anterior_ = v;
        setenv("TMPDIR", pasta_.caminho().c_str(), 1);
    }
    // A variable that was not set before is removed again rather than left empty. This body runs
    // before pasta_ is destroyed, so TMPDIR no longer names the folder when it goes.
    ~TmpdirPrivado() {
        if (anterior_)
            setenv("TMPDIR", anterior_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    const fs::path& caminho() const { return pasta_.caminho(); }

  private:
    teste::PastaTemporaria pasta_;
    std::optional<std::string> anterior_;
};

// Each test runs once per Variante, on a database built for that structure. Members are built in
// declaration order: tmp comes first, so TMPDIR already points at the private folder when the
// database is created, and it is destroyed last.
class Publicacao : public ::testing::TestWithParam<Variante> {
  protected:
    TmpdirPrivado tmp;
    Publicacao() : banco(GetParam()) {
        // The name carries accented letters, a blank and an apostrophe, so a lookup that pasted it
        // unquoted into SQL or mishandled its encoding would fail in nearly every test.
        banco.criarUsuario("JOÃO D'ÁVILA", true, "JOÃO D'ÁVILA", "123.456.789-00");
        banco.criarUsuario("SEM DIREITO", false);
        log = std::make_unique<diagnostics::TdmLog>(
            diagnostics::DependenciasLog{&banco.con, banco.cadcli.get(), nullptr, "JOÃO D'ÁVILA",
                                         diagnostics::ProcessoLog::atual()});
        ctx.conexao = &banco.con;
        ctx.cadcli = banco.cadcli.get();
        ctx.log = log.get();
        // The %20 must be turned back into a blank to match the user created above; the other
        // characters arrive as they are.
        ctx.codigoUsuario = "JOÃO%20D'ÁVILA";  // as the suite passes it
        ctx.usuario = "JOÃO D'ÁVILA";
        ctx.chaveCifra = teste::kChaveTeste;
        // Answers are registered under the question's title. Yes is the starting point here, and a
        // test that wants a refusal overwrites it.
        i.respostas[kTituloPublicar] = true;
    }

    // Reads ctx and i at the time of the call, so a test changes the user, the key or the
    // connection simply by assigning to ctx between two publications.
    ResultadoPublicacao publicar(const std::string& periodo, const std::string& texto) {
        return SALVA_WEB(ctx, i, "1", kSigla, kTitulo, periodo, documento(texto));
    }

    // Ordered by CODIGO, which a republished row is expected to keep, so the row of the first
    // period published stays at index 0.
    std::vector<Linha> linhas() {
        auto t = banco.con.iniciar();
        db::Comando c(t, "SELECT PERIODO, PDF, CODIGO FROM TAB_TRANSP_WEB ORDER BY CODIGO");
        c.executar();
        std::vector<Linha> r;
        // A NULL period becomes "<nulo>" and a NULL PDF an empty one, so a comparison fails
        // visibly instead of reading a missing value.
        while (c.proxima())
            r.push_back({c.texto(0).value_or("<nulo>"), c.bytes(1).value_or(db::Bytes{}),
                         c.inteiro(2).value_or(0)});
        return r;
    }

    struct Auditoria {
        std::string acao, tabela, log, usuario;
        std::optional<std::string> cpf;
        std::optional<int64_t> db;
    };
    std::vector<Auditoria> auditoria() {
        auto t = banco.con.iniciar();
        // LOG_DB is read for its DB column only in the multi-entity structure. Elsewhere a typed
        // NULL takes its place, so the column positions stay the same and field 5 reads as no
        // value.
        const bool me = GetParam().multiEntidade;
        db::Comando c(t, std::string("SELECT ACAO, TABELA, LOG, USUARIO, CPF, ") +
                             (me ? "DB" : "CAST(NULL AS INTEGER)") + " FROM LOG_DB ORDER BY ID");
        c.executar();
        std::vector<Auditoria> r;
        while (c.proxima())
            r.push_back({c.texto(0).value_or(""), c.texto(1).value_or(""), c.texto(2).value_or(""),
                         c.texto(3).value_or(""), c.texto(4), c.inteiro(5)});
        return r;
    }

    // log and ctx hold pointers into banco. Declared after it, they are destroyed before it, so
    // the order of these members matters.
    BancoSuite banco;
    std::unique_ptr<diagnostics::TdmLog> log;
    ContextoPublicacao ctx;
    InteracaoRegistrada i;
};

TEST_P(Publicacao, RepublicarSubstituiEOutroTrimestreFicaIntacto) {
    ASSERT_TRUE(PodePublicar(banco.con, *banco.cadcli, ctx.codigoUsuario, ctx.chaveCifra));
    EXPECT_EQ(publicar(kT1, "PRIMEIRA VERSAO"), ResultadoPublicacao::Publicado);
    EXPECT_EQ(publicar(kT1, "SEGUNDA VERSAO"), ResultadoPublicacao::Publicado);
    EXPECT_EQ(publicar(kT2, "TRIMESTRE DOIS"), ResultadoPublicacao::Publicado);
    // The streamed text is evaluated only when the check fails, that is, when there is a message
    // at index 0.
    EXPECT_TRUE(i.mensagens.empty()) << i.mensagens[0].second;
    ASSERT_EQ(i.perguntas.size(), 3u);
    EXPECT_EQ(i.perguntas[0].second, kPerguntaPublicar);
    // The question is offered with No as its default.
    EXPECT_FALSE(i.padroes[0]);

    const auto l = linhas();
    // Three publications leave two rows: the second replaced the first, as the text of the PDF
    // confirms, and the third has another period.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].periodo, kT1);
    const auto pdf1 = lerPdf(l[0].pdf);
    EXPECT_NE(pdf1.texto.find("SEGUNDA VERSAO"), std::string::npos);
    EXPECT_NE(pdf1.info.find("Author:          Brevant"), std::string::npos) << pdf1.info;
    EXPECT_NE(pdf1.info.find("Title:           VORA"), std::string::npos) << pdf1.info;
    EXPECT_EQ(l[1].periodo, kT2);
    EXPECT_NE(lerPdf(l[1].pdf).texto.find("TRIMESTRE DOIS"), std::string::npos);

    // The other columns of a new row.
    auto t = banco.con.iniciar();
    db::Comando c(t,
                  "SELECT EXERCICIO, ENTIDADE, GRUPO, SUBGRUPO, RELATORIO, CODIGOREL, ITEM FROM "
                  "TAB_TRANSP_WEB WHERE PERIODO = ?");
    c.parametro(0, kT2);
    c.executar();
    ASSERT_TRUE(c.proxima());
    EXPECT_EQ(*c.texto(0), "2024");
    EXPECT_EQ(*c.texto(1), "1");
    EXPECT_EQ(*c.texto(2), "PRESTACAO");
    EXPECT_EQ(*c.texto(3), "RELPRESTACAO");
    EXPECT_EQ(*c.texto(4), kTitulo);
    EXPECT_EQ(*c.texto(5), kSigla);
    EXPECT_EQ(*c.texto(6), "Anexos do Ensino - Audesp");

    // No temporary PDF is left behind.
    ASSERT_EQ(fs::temp_directory_path(), tmp.caminho());
    // The assertion before the loop matters: if the program's temporary folder were not the
    // private one, this loop would look through an unrelated folder and prove nothing.
    for (const auto& e : fs::directory_iterator(tmp.caminho()))
        EXPECT_EQ(e.path().filename().string().rfind("ensino-pdf-", 0), std::string::npos);
}

TEST_P(Publicacao, PastaDeUmaPublicacaoMortaERemovidaNaProxima) {
    // A process that has ended: its number names no living process now.
    const pid_t morto = fork();
    // _exit skips the exit handlers and destructors, so the child does not touch the database
    // connection it inherited from the test.
    if (morto == 0) _exit(0);
    // Until it is waited for, an ended child keeps its process number and would still look alive
    // to a check by number.
    waitpid(morto, nullptr, 0);
    // The folder name holds the prefix, the number of the process that made it and a suffix. The
    // next folder carries this test's own number and so counts as in use; the third has no number
    // after the prefix and must be left alone.
    const fs::path abandonada = tmp.caminho() / ("ensino-pdf-" + std::to_string(morto) + "-abc123");
    const fs::path emUso = tmp.caminho() / ("ensino-pdf-" + std::to_string(getpid()) + "-def456");
    const fs::path alheia = tmp.caminho() / "ensino-pdf-nao-e-nossa";
    for (const auto& p : {abandonada, emUso, alheia}) {
        fs::create_directory(p);
        std::ofstream(p / "QUADRO 1_ENSINO.PDF") << "%PDF";
    }
    EXPECT_EQ(publicar(kT1, "X"), ResultadoPublicacao::Publicado);
    EXPECT_FALSE(fs::exists(abandonada));
    EXPECT_TRUE(fs::exists(emUso / "QUADRO 1_ENSINO.PDF"));  // a publication still running
    EXPECT_TRUE(fs::exists(alheia));
}

// A row whose period is NULL is taken over by the next publication of the report, whatever its
// period, so one row remains and it now carries kT2.
TEST_P(Publicacao, LinhaSemPeriodoEAssumida) {
    publicar(kT1, "X");
    banco.con.executar("UPDATE TAB_TRANSP_WEB SET PERIODO = NULL");
    EXPECT_EQ(publicar(kT2, "Y"), ResultadoPublicacao::Publicado);
    const auto l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].periodo, kT2);
}

TEST_P(Publicacao, GeradorAtrasadoFalhaUmaVezEECorrigido) {
    publicar(kT1, "A");
    publicar(kT2, "B");
    // From 1 the next code is 2, which the second row already holds, so the insert of a third
    // period collides with it.
    banco.con.executar("SET GENERATOR GEN_TAB_TRANSP_WEB_ID TO 1");
    i.mensagens.clear();
    EXPECT_EQ(publicar("3 - Julho - Agosto - Setembro", "C"), ResultadoPublicacao::ErroAplicacao);
    // The failure is told first and the notice about the generator second; the test relies on that
    // order.
    ASSERT_EQ(i.mensagens.size(), 2u);
    EXPECT_EQ(i.mensagens[0].second.rfind("Atenção: O seguinte erro ocorreu: \r\r", 0), 0u);
    EXPECT_NE(i.mensagens[0].second.find("\r\rOperação Cancelada !!!"), std::string::npos);
    EXPECT_EQ(i.mensagens[1], (std::pair<std::string, std::string>{"Atenção", kAvisoGerador}));
    EXPECT_EQ(linhas().size(), 2u);  // nothing half-written
    // The generator now stands at the highest code in use, so the repeated publication below takes
    // 3 and succeeds.
    EXPECT_EQ(banco.contar("SELECT GEN_ID(GEN_TAB_TRANSP_WEB_ID, 0) FROM RDB$DATABASE"), 2);
    EXPECT_EQ(corrigirGeradorPortal(banco.con), 0);  // never backwards, nothing to do now

    EXPECT_EQ(publicar("3 - Julho - Agosto - Setembro", "C"), ResultadoPublicacao::Publicado);
    EXPECT_EQ(linhas().size(), 3u);
}

TEST_P(Publicacao, SemDireitoOuClienteDesabilitadoNadaPublicaENadaDiz) {
    ctx.codigoUsuario = "SEM%20DIREITO";
    EXPECT_EQ(publicar(kT1, "X"), ResultadoPublicacao::NaoPermitido);
    ctx.codigoUsuario = "NINGUEM";
    EXPECT_EQ(publicar(kT1, "X"), ResultadoPublicacao::NaoPermitido);
    // The valid user comes back before the key is changed, and the key before the client is
    // disabled, so each refusal has a single cause.
    ctx.codigoUsuario = "JOÃO%20D'ÁVILA";
    ctx.chaveCifra = "outra";
    EXPECT_EQ(publicar(kT1, "X"), ResultadoPublicacao::NaoPermitido);
    ctx.chaveCifra = teste::kChaveTeste;
    banco.con.executar("UPDATE CADCLI SET TRANSP_WEB = 'N'");
    EXPECT_EQ(publicar(kT1, "X"), ResultadoPublicacao::NaoPermitido);
    // The right is checked before the question is put, so none of the four refusals asked or told
    // the user anything.
    EXPECT_TRUE(i.perguntas.empty());
    EXPECT_TRUE(i.mensagens.empty());
    EXPECT_TRUE(linhas().empty());

    // Enabled again, the question answered No: nothing either.
    banco.con.executar("UPDATE CADCLI SET TRANSP_WEB = 'S'");
    i.respostas[kTituloPublicar] = false;
    EXPECT_EQ(publicar(kT1, "X"), ResultadoPublicacao::NaoConfirmado);
    ctx.vPublicaPortal = true;  // publishes without asking
    EXPECT_EQ(publicar(kT1, "X"), ResultadoPublicacao::Publicado);
    // The one question is the one answered No. That answer was still registered for the last
    // publication, which went through because it did not ask.
    EXPECT_EQ(i.perguntas.size(), 1u);
}

// Only "client not enabled, no such user, right not granted" mean "may not publish"; a failure
// while finding out is an error of its own, reported as one.
TEST_P(Publicacao, FalhaAoVerificarODireitoNaoPassaPorFaltaDeDireito) {
    // An operating-system user the database gives the client record but not the user table.
    banco.con.executar("GRANT SELECT ON CADCLI TO INTRUSO");
    db::ParametrosConexao p = banco.con.parametros();
    p.usuario = "INTRUSO";
    db::Conexao intruso(p);
    // Only the connection is exchanged; ctx.cadcli still belongs to the fixture's own.
    ctx.conexao = &intruso;
    EXPECT_THROW(PodePublicar(intruso, *banco.cadcli, ctx.codigoUsuario, ctx.chaveCifra),
                 db::ErroBanco);
    // The failure leaves publicar as an exception and is not turned into a result, so a caller of
    // SALVA_WEB has to be ready to catch it.
    EXPECT_THROW(publicar(kT1, "X"), db::ErroBanco);

    // A connection lost before the check.
    ctx.conexao = &banco.con;
    db::Conexao perdida(banco.con.parametros());
    perdida.fechar();
    EXPECT_THROW(PodePublicar(perdida, *banco.cadcli, ctx.codigoUsuario, ctx.chaveCifra),
                 db::ErroBanco);

    EXPECT_TRUE(i.perguntas.empty());
    EXPECT_TRUE(linhas().empty());
}

// A portal table of an older structure without the report's column: nothing is said to be
// published that the portal could not show, by a single print or by several together.
TEST_P(Publicacao, TabelaSemAColunaDoRelatorioNadaPublica) {
    banco.con.executar("ALTER TABLE TAB_TRANSP_WEB DROP PDF");
    // Reopened so that the connection starts out with the table's new structure.
    banco.con.fechar();
    banco.con.abrir();
    const report::Documento doc = documento("SEM ONDE GUARDAR");
    PedidoPublicacao pedido;
    pedido.entidade = "1";
    pedido.sigla = kSigla;
    pedido.titulo = kTitulo;
    pedido.periodo = kT1;
    // The request keeps a pointer, so doc has to outlive it.
    pedido.documento = &doc;
    for (const bool juntos : {false, true}) {
        i.mensagens.clear();
        const auto r = juntos ? publicarJuntos(ctx, i, {pedido}) : publicar(kT1, "X");
        EXPECT_EQ(r, ResultadoPublicacao::Erro) << juntos;
        ASSERT_EQ(i.mensagens.size(), 1u) << juntos;
        EXPECT_NE(i.mensagens[0].second.find("TAB_TRANSP_WEB"), std::string::npos);
        EXPECT_NE(i.mensagens[0].second.find("PDF"), std::string::npos);
        EXPECT_NE(i.mensagens[0].second.find("Nada foi publicado"), std::string::npos)
            << i.mensagens[0].second;
    }
    EXPECT_TRUE(i.perguntas.empty());  // nothing to ask when it cannot be stored
    // Counted directly because linhas() selects the PDF column, which this table no longer has.
    EXPECT_EQ(banco.contar("SELECT COUNT(*) FROM TAB_TRANSP_WEB"), 0);
}

TEST_P(Publicacao, Auditoria) {
    publicar(kT1, "A");
    publicar(kT1, "B");
    auto a = auditoria();
    if (GetParam().logPorTriggers) {
        // With triggers the log also records changes to other tables, such as those made while
        // preparing the database, so just the portal's entries are kept.
        std::erase_if(a, [](const Auditoria& r) { return r.tabela != "TAB_TRANSP_WEB"; });
        // The database logs by itself, knowing the user before each change; the program
        // writes nothing.
        ASSERT_EQ(a.size(), 2u);
        for (const auto& r : a) {
            EXPECT_EQ(r.usuario, "JOÃO D'ÁVILA");
            // "---[" opens the headings in the text the program composes, as the expected logs
            // further down show. Its absence means the entry came from the trigger.
            EXPECT_EQ(r.log.find("---["), std::string::npos);
        }
        return;
    }
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].acao, "INCLUIU");
    EXPECT_EQ(a[0].tabela, "TAB_TRANSP_WEB");
    EXPECT_EQ(a[0].usuario, "JOÃO D'ÁVILA");
    EXPECT_FALSE(a[0].cpf);  // the log connection was not open yet
    EXPECT_EQ(a[1].acao, "ALTEROU");
    EXPECT_EQ(a[1].cpf, "123.456.789-00");
    const auto l = linhas();
    const std::string codigo = std::to_string(l[0].codigo);
    if (GetParam().multiEntidade) {
        EXPECT_EQ(a[0].db, 1);
        // Reads a key, not a count: contar returns the number the query yields, and there is one
        // row at this point.
        int64_t pk = banco.contar("SELECT PK_TAB_TRANSP_WEB FROM TAB_TRANSP_WEB");
        // rfind with position 0 tests how the text begins, since the remaining columns of the new
        // row follow. In this structure the key is PK_TAB_TRANSP_WEB and CODIGO is listed as a
        // unique index; in the other, CODIGO is itself the key.
        EXPECT_EQ(a[0].log.rfind(" -> New PK: PK_TAB_TRANSP_WEB=" + std::to_string(pk) +
                                     "\r\n -> New UNQ_IXU: CODIGO=" + codigo + "\r\n\r\n" +
                                     "---[ Registro Incluído ]---\r\n\r\nPK_TAB_TRANSP_WEB=",
                                 0),
                  0u)
            << a[0].log;
        // Compared whole, not just at its start: republishing the same report changed the PDF,
        // whose binary value is left out of the log, so no field follows the heading.
        EXPECT_EQ(a[1].log, "Old PK: PK_TAB_TRANSP_WEB=" + std::to_string(pk) +
                                "\r\nOld UNQ_IXU: CODIGO=" + codigo +
                                "\r\n\r\n---[ Campo(s) Alterado(s) ]---\r\n\r\n");
    } else {
        EXPECT_EQ(a[0].log.rfind(" -> New PK: CODIGO=" + codigo + "\r\n\r\n" +
                                     "---[ Registro Incluído ]---\r\n\r\nCODIGO=" + codigo +
                                     "\r\nEXERCICIO=2024\r\nENTIDADE=1\r\n",
                                 0),
                  0u)
            << a[0].log;
    }
    EXPECT_NE(a[0].log.find("PERIODO=" + kT1 + "\r\n"), std::string::npos);
    EXPECT_EQ(a[0].log.find("PDF="), std::string::npos);  // binary values are left out
}

TEST_P(Publicacao, BancoDeVariasEntidadesSemONumeroDoBancoNadaPublica) {
    shell::TCadCli semNumero(banco.con, -1);  // the session gave no VORA_DB
    ctx.cadcli = &semNumero;
    const auto r = publicar(kT1, "SEM ENTIDADE");
    // A database of a single entity needs no number to tell whose row it is, so there the
    // publication succeeds without one.
    if (!GetParam().multiEntidade) {
        EXPECT_EQ(r, ResultadoPublicacao::Publicado);
        return;
    }
    EXPECT_EQ(r, ResultadoPublicacao::Erro);
    ASSERT_EQ(i.mensagens.size(), 1u);
    EXPECT_EQ(i.mensagens[0].second, kSemNumeroDoBanco);
    EXPECT_TRUE(i.perguntas.empty());
    EXPECT_TRUE(linhas().empty());

    // With the number the same publication goes through, once.
    ctx.cadcli = banco.cadcli.get();
    EXPECT_EQ(publicar(kT1, "COM ENTIDADE"), ResultadoPublicacao::Publicado);
    EXPECT_EQ(linhas().size(), 1u);
}

TEST_P(Publicacao, MudancaQueFalhaNaoDeixaLinhaDeAuditoria) {
    // The change fails at its very end, after its audit entry was written: the database refuses
    // to commit a transaction that touched the portal table.
    banco.con.executar("CREATE EXCEPTION FALHA_NO_FIM 'falha ao confirmar a publicação'");
    banco.con.executar(
        "CREATE TRIGGER MARCA_PORTAL FOR TAB_TRANSP_WEB AFTER INSERT OR UPDATE AS BEGIN "
        "RDB$SET_CONTEXT('USER_TRANSACTION', 'PORTAL_MUDOU', 'S'); END");
    // The mark set by the first trigger lives in the transaction's own context, so transactions
    // that did not touch the portal table, such as the test's reads, still commit.
    banco.con.executar(
        "CREATE TRIGGER RECUSA_CONFIRMACAO ON TRANSACTION COMMIT AS BEGIN "
        "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'PORTAL_MUDOU') = 'S') THEN "
        "EXCEPTION FALHA_NO_FIM; END");
    banco.con.fechar();
    banco.con.abrir();

    EXPECT_EQ(publicar(kT1, "NUNCA"), ResultadoPublicacao::ErroAplicacao);
    ASSERT_FALSE(i.mensagens.empty());
    EXPECT_NE(i.mensagens[0].second.find("falha ao confirmar"), std::string::npos);
    EXPECT_TRUE(linhas().empty());
    // The audit entry must vanish along with the change, in the structures where the program
    // writes it as well as in those where triggers do.
    auto a = auditoria();
    std::erase_if(a, [](const Auditoria& r) { return r.tabela != "TAB_TRANSP_WEB"; });
    EXPECT_TRUE(a.empty()) << a.front().acao << "\n" << a.front().log;
}

TEST_P(Publicacao, DuasPublicacoesSimultaneasDeixamUmaLinha) {
    // Two users on their own connections publish the same report and period at once.
    const fs::path arquivoPdf = banco.pasta / "dado.pdf";
    // Both threads count themselves in and spin until the other has connected, so the two calls
    // start as close together as possible.
    std::atomic<int> prontos{0};
    std::vector<ResultadoPublicacao> resultados(2);
    auto publicador = [&](int n) {
        db::Conexao con(banco.con.parametros());
        shell::TCadCli cadcli(con, GetParam().multiEntidade ? 1 : -1);
        // The copy still points at the fixture's objects, so the connection and client record are
        // replaced by the thread's own, and the log, bound to the fixture's connection, is
        // dropped.
        ContextoPublicacao c = ctx;
        c.conexao = &con;
        c.cadcli = &cadcli;
        c.log = nullptr;
        InteracaoRegistrada quieta;
        ++prontos;
        while (prontos < 2) std::this_thread::yield();
        // Each thread writes its own element of a vector that is not resized, so the results need
        // no lock.
        resultados[n] = PublicaPortal(c, quieta, "2024", "1", kGrupoPortal, kItemPortal, nullptr,
                                      std::optional<fs::path>(arquivoPdf), kT1, kTitulo, kSigla,
                                      kSubgrupoPortal);
    };
    // Exported before the threads start, since both read this file.
    ExportaPDF(documento("CONCORRENTE"), arquivoPdf);
    std::thread a(publicador, 0), b(publicador, 1);
    a.join();
    b.join();
    // Neither publisher fails: one adds the row, and the other has to find and replace it.
    EXPECT_EQ(resultados[0], ResultadoPublicacao::Publicado);
    EXPECT_EQ(resultados[1], ResultadoPublicacao::Publicado);
    EXPECT_EQ(linhas().size(), 1u);
    EXPECT_TRUE(fs::exists(arquivoPdf));  // a file given by the caller stays
}

// Another program holds a row the publication must change (the client record it locks
// against other publishers, or the portal row itself): after a bounded wait the publication
// says the record is in use, stores nothing, and goes through once the row is free.
TEST_P(Publicacao, RegistroTravadoPorOutroProgramaEDitoEmUso) {
    // The row must exist beforehand, for the UPDATE below to have something to lock and for the
    // check that the old PDF survived.
    ASSERT_EQ(publicar(kT1, "PRIMEIRA"), ResultadoPublicacao::Publicado);
    ctx.esperaBloqueioSegundos = 1;
    for (const std::string trava :
         {"SELECT * FROM CADCLI WITH LOCK", "UPDATE TAB_TRANSP_WEB SET RELATORIO = RELATORIO"}) {
        db::Conexao outro(banco.con.parametros());
        auto segura = outro.iniciar();
        {
            // The command ends with this block, but the locks belong to the transaction and last
            // until its rollback.
            db::Comando c(segura, trava);
            c.executar();
            // WITH LOCK locks each row as it is fetched, so the cursor is read to its end; the
            // UPDATE has its locks once executed.
            while (trava.starts_with("SELECT") && c.proxima()) {
            }
        }
        i.mensagens.clear();
        std::atomic<bool> pronto{false};
        ResultadoPublicacao r{};
        std::thread publicador([&] {
            r = publicar(kT1, "SEGUNDA");
            pronto = true;
        });
        // A publication that waited for ever would hang here: the holder lets go after a
        // while, and the result shows what happened.
        for (int n = 0; n < 200 && !pronto; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Reached once the publication returns, or after 200 waits of 100 ms, 20 seconds against
        // the one second allowed. A publication that had waited for this rollback would then
        // succeed, and the check on r would fail.
        segura.rollback();
        publicador.join();
        EXPECT_EQ(r, ResultadoPublicacao::ErroAplicacao) << trava;
        ASSERT_FALSE(i.mensagens.empty()) << trava;
        EXPECT_NE(i.mensagens[0].second.find("em uso por outro usuário"), std::string::npos)
            << i.mensagens[0].second;
        // A locked record must not be reported as a connection problem.
        EXPECT_EQ(i.mensagens[0].second.find("CONEXÃO"), std::string::npos);
        EXPECT_NE(lerPdf(linhas().at(0).pdf).texto.find("PRIMEIRA"), std::string::npos);
    }
    EXPECT_EQ(publicar(kT1, "TERCEIRA"), ResultadoPublicacao::Publicado);
    EXPECT_NE(lerPdf(linhas().at(0).pdf).texto.find("TERCEIRA"), std::string::npos);
}

// A server that stops answering once the confirmation has gone out: the change may be stored or
// not, and the publication says so instead of "nothing was published".
TEST(PublicacaoServidor, ConfirmacaoSemRespostaDizQueNaoSeSabeSeFoiPublicado) {
    if (!teste::podeIniciarServidor())
        GTEST_SKIP() << "sem o servidor Firebird instalado (scripts/dependencias.sh test)";
    TmpdirPrivado tmp;
    // A server for this test alone, because freezing a shared one would stall other tests.
    // Declared before banco, it outlives the database connection.
    teste::ServidorProprio servidor;
    BancoSuite banco(Variante{}, [&] {
        auto p = servidor.parametros("portal.fdb");
        // Limits the wait for an answer to 3 seconds; without a limit the commit sent to the
        // frozen server could block the test.
        p.esperaServidorSegundos = 3;
        return db::Conexao::criar(p);
    });
    banco.criarUsuario("ANA", true, "ANA");
    ContextoPublicacao ctx;
    ctx.conexao = &banco.con;
    ctx.cadcli = banco.cadcli.get();
    ctx.codigoUsuario = "ANA";
    ctx.usuario = "ANA";
    ctx.chaveCifra = teste::kChaveTeste;
    ctx.vPublicaPortal = true;
    // Runs when the row is already written in the transaction and just the commit is left, so the
    // missing answer is the one to the confirmation.
    ctx.antesDeConfirmar = [&] { servidor.congelar(); };
    InteracaoRegistrada i;
    const auto r = SALVA_WEB(ctx, i, "1", kSigla, kTitulo, kT1, documento("CORTADA"));
    // Thawed before the checks, so the server answers again when banco is cleaned up, even if an
    // assertion ends the test early.
    servidor.descongelar();
    EXPECT_EQ(r, ResultadoPublicacao::Incerto);
    ASSERT_FALSE(i.mensagens.empty());
    EXPECT_NE(i.mensagens.back().second.find("não é possível saber se o Portal da Transparência "
                                             "a recebeu"),
              std::string::npos)
        << i.mensagens.back().second;
    // The uncertain outcome may take several messages, and none of them may claim that nothing was
    // published.
    for (const auto& m : i.mensagens)
        EXPECT_EQ(m.second.find("Nada foi publicado"), std::string::npos) << m.second;
}

// Runs the fixture's tests on the four combinations of two flags. The name given by nome() becomes
// part of the test's name, so it must differ for each combination and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Estruturas, Publicacao,
                         ::testing::Values(Variante{false, false}, Variante{true, false},
                                           Variante{false, true}, Variante{true, true}),
                         [](const auto& info) { return info.param.nome(); });

}  // namespace
}  // namespace ensino::framework
