// The print pipeline and the Quadro 1 report on small fixture ledgers: what lands on which page,
// in which weight, and the PDF read back with poppler's tools.
#include <gtest/gtest.h>

#include <regex>

#include "base/erros.h"
#include "framework/impressao/fonte_relatorio.h"
#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "quadros/quadro1/relatorio_quadro1.h"
#include "report/motor.h"
#include "report/render.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"
#include "tests/apoio/modulo_demo.h"
#include "tests/shell/fixture.h"

namespace ensino::quadros {
namespace {

using report::Documento;
using report::ItemTexto;
using teste::lancar;

TEST(VerificaTrimestre, DatasExatasDoTrimestreNoExercicio) {
    struct Caso {
        int trimestre;
        db::Data inicio, fim;
        bool passa;
    };
    // The period has to match the quarter to the day and lie in the fiscal year: ending on 29/06
    // fails quarter 2, and a full first quarter of 2023 fails for 2024. Numbers outside 1 to 4
    // fail even with dates that form a real quarter.
    const Caso casos[] = {
        {1, {2024, 1, 1}, {2024, 3, 31}, true},
        {2, {2024, 4, 1}, {2024, 6, 30}, true},
        {3, {2024, 7, 1}, {2024, 9, 30}, true},
        {4, {2024, 10, 1}, {2024, 12, 31}, true},
        {2, {2024, 4, 1}, {2024, 6, 29}, false},
        {1, {2023, 1, 1}, {2023, 3, 31}, false},  // other year
        {1, {2024, 4, 1}, {2024, 6, 30}, false},
        {5, {2024, 1, 1}, {2024, 3, 31}, false},
        {0, {2024, 1, 1}, {2024, 3, 31}, false},
    };
    for (const auto& c : casos) {
        framework::Periodo p;
        p.vExercicio = "2024";
        p.dataInicial = c.inicio;
        p.dataFinal = c.fim;
        EXPECT_EQ(framework::VerificaTrimestre(c.trimestre, p), c.passa)
            << c.trimestre << " " << c.inicio.ddmmaaaa() << " " << c.fim.ddmmaaaa();
    }
}

// On a database of several entities, a print signs and publishes for the entity of the client
// record it was given (the suite's VORA_DB), not for the first client row of the database.
TEST(ClienteDaImpressao, EntidadeDoRegistroDoCliente) {
    teste::PastaTemporaria pasta;
    db::Conexao con = teste::criarBancoCliente(pasta / "entidades.fdb");
    // Client record 3 is chosen here, and the name and entity below come from that record.
    shell::TCadCli cadcli(con, 3);
    const framework::DadosCliente cliente = framework::lerDadosCliente(con, cadcli);
    EXPECT_EQ(cliente.CLNT1, "Município Três");
    EXPECT_EQ(cliente.EMPRESA, "30");
    framework::InteracaoTexto interacao;
    teste::DestinoGuardado destino;
    // Nothing is printed in this test; building the module is enough for it to take over the
    // client's entity.
    framework::ModuloRelatorio m(teste::impressaoDoCatalogo("1"), con, cliente,
                                 {interacao, destino});
    EXPECT_EQ(m.VORA_EMPRESA, "30");  // entity 10 is the database's first client row
}

TEST(LayoutComum, TextosDoRodapeDoPeriodoEDaUnidade) {
    EXPECT_EQ(framework::sufixoVersao("2024"), " - Planilha Ensino - Versão 2024");
    // Two blanks stand on each side of "até", which is why tests that search PDF text collapse the
    // blanks first.
    EXPECT_EQ(framework::textoPeriodo("01/01/2024", "31/03/2024"),
              "Período: 01/01/2024  até  31/03/2024");
    // The argument is a position in the list of units and not the unit itself: 0 stands for 1, and
    // 1 for 1000.
    EXPECT_EQ(framework::textoUnidade(0), "R$ 1");
    EXPECT_EQ(framework::textoUnidade(1), "R$ 1000");
}

// A line break or tab in the client's name prints as a blank: the name stays on its line of the
// header instead of running over the address below it.
TEST(LayoutComum, QuebraNoNomeDoClienteNaoInvadeOEndereco) {
    teste::PastaTemporaria pasta;
    // Covers line feed, carriage return, both together, tab and the Unicode line separator.
    for (const std::string quebra : {"\n", "\r\n", "\r", "\t", "\u2028"}) {
        framework::CabecalhoQuadro cabecalho;
        cabecalho.titulo = "Receitas de Impostos";
        report::Relatorio r = framework::layoutComum(cabecalho);
        // A one-column body with a single row is enough to get a page with the header on it.
        r.corpo.detalhe.altura = 4;
        r.corpo.detalhe.com(report::campo("X", {19, 0, 20, 4}));
        report::TabelaDados dados({"X"});
        dados.adicionar({std::string("linha")});
        framework::DadosCliente c;
        c.CLNT1 = "PREFEITURA MUNICIPAL" + quebra + "DE VILA TESTE";
        c.ENDERE = "RUA UM, 100";
        const report::TabelaDados cliente = framework::tabelaCliente(c);
        const auto pdf = pasta / "cabecalho.pdf";
        // The report receives pointers to both tables, so they must live until it has been laid
        // out. Each round overwrites the same PDF.
        report::salvarPdf(report::montar(r, {{"Dados", &dados}, {"Cliente", &cliente}}), pdf);

        const auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
        ASSERT_EQ(texto.status, 0) << texto.err;
        // After collapsing, a break replaced by one blank or by two passes alike.
        const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
        EXPECT_NE(t.find("PREFEITURA MUNICIPAL DE VILA TESTE"), std::string::npos) << t;
        std::smatch endereco;
        // The dot does not match line breaks, so the match is just the printed line that holds the
        // address.
        ASSERT_TRUE(std::regex_search(t, endereco, std::regex(".*RUA UM, 100.*"))) << t;
        // If the name had wrapped, its second half could have landed on this line.
        EXPECT_EQ(endereco.str().find("VILA"), std::string::npos) << endereco.str();
    }
}

TEST(FonteTabela, LinhasNaOrdemDoIndiceComFiltroENulos) {
    framework::TabelaLinhas t("cdsQ9A");
    t.prepararCampos({framework::Campo::inteiro("SEQ"), framework::Campo::texto("TITULO", 20),
                      framework::Campo::real("VALOR")});
    // Rows are added in descending order, so the ascending order read back below comes from the
    // index and not from insertion.
    for (int seq : {30, 21, 1}) {
        auto l = t.acrescentar();
        t.escrever(l, "SEQ", seq);
        t.escrever(l, "TITULO", "linha " + std::to_string(seq));
        // Row 21 never gets a VALOR, which leaves the null that is checked below.
        if (seq != 21) t.escrever(l, "VALOR", seq * 1.5);
    }
    t.definirIndice("SEQ");
    framework::FonteTabela todas(t);
    ASSERT_EQ(todas.linhas(), 3u);
    // Column lookup ignores case, as "seq" finds SEQ. An unknown name gives an empty result, so
    // dereferencing needs a known column.
    const auto seq = *todas.indiceCampo("seq"), valor = *todas.indiceCampo("VALOR");
    EXPECT_FALSE(todas.indiceCampo("NADA"));
    // The value is a variant, so the type has to match too: a 64-bit integer here, a double for
    // VALOR.
    EXPECT_EQ(todas.valor(0, seq), report::Valor{int64_t{1}});
    // Row 2 in index order is SEQ 30, and 30 times 1.5 is 45.
    EXPECT_EQ(todas.valor(2, valor), report::Valor{45.0});
    EXPECT_TRUE(report::nulo(todas.valor(1, valor)));
    // The filter keeps SEQ 1 and 21, and positions are counted among the kept rows, so row 1 is
    // SEQ 21.
    framework::FonteTabela metade(
        t, [](const framework::LinhaTabela& l) { return l.inteiro("SEQ").value_or(0) <= 21; });
    ASSERT_EQ(metade.linhas(), 2u);
    EXPECT_EQ(metade.valor(1, *metade.indiceCampo("TITULO")),
              report::Valor{std::string("linha 21")});
}

// Keeps what the pipeline says and asks; answers No.
class InteracaoTeste : public framework::Interacao {
  public:
    // Text and icon go into parallel lists, so the same index in both belongs to one message; the
    // window title is dropped.
    void mensagem(const std::string& texto, const std::string&, framework::Icone icone) override {
        mensagens.push_back(texto);
        icones.push_back(icone);
    }
    bool pergunta(const std::string& texto, const std::string&, bool) override {
        perguntas.push_back(texto);
        return false;
    }
    std::vector<std::string> mensagens, perguntas;
    std::vector<framework::Icone> icones;
};

// Every test gets its own temporary database with an empty ledger and a client for 2024, so
// postings cannot leak between tests.
class RelatorioQuadro1Teste : public ::testing::Test {
  protected:
    // The database must exist before the ledger and client tables are created in it.
    void SetUp() override {
        arquivo = pasta / "q1.fdb";
        con = teste::criarBanco(arquivo);
        teste::criarDiario(con);
        teste::criarCliente(con, "2024");
    }

    // Builds a module for entity 1 on the test's database. It refers to members of the fixture, so
    // it must not outlive the test body.
    std::unique_ptr<framework::ModuloRelatorio> modulo() {
        framework::DadosCliente c;
        c.CLNT1 = "Município de Teste";
        c.ENDERE = "Rua Um, 100";
        c.CGC = "12.345.678/0001-90";
        c.MEXER = "2024";
        c.EMPRESA = "1";
        db::ParametrosConexao p;
        // The module is given connection parameters for the file, not the connection the test
        // posts through.
        p.banco = arquivo.string();
        // The signature pointer is read at this moment, so setting it after the module exists
        // would come too late.
        return std::make_unique<framework::ModuloRelatorio>(
            teste::impressaoDoCatalogo("1"), p, c,
            framework::AmbienteImpressao{interacao, destino, assinaturas, &publicacao});
    }

    // Ordinary ledger: one tax, one federal transfer with its FUNDEB withholding.
    void diarioComum() {
        // The columns are ledger account, revenue code, debit and credit. The first posting is the
        // forecast of 1 500 000; collections follow on the credit side.
        lancar(con, {"52110101", "1112011101", "1500000", "0"});
        lancar(con, {"62120101", "1112011101", "0", "1234567.8"});
        lancar(con, {"62130201", "1112011101", "80", "0"});  // deduction: lowers the amount
        lancar(con, {"62120101", "171151", "0", "300000"});
        lancar(con, {"621310100", "171151", "0", "60000"});
        // Dated on the quarter's last day, so the ledger reaches March and a first-quarter print
        // is not refused as unposted. It also adds 1 to the tax collected.
        lancar(con, {"62120101", "1112011101", "0", "1", {2024, 3, 31}});
    }

    // Declared first and therefore destroyed last, after the connection to the file inside it has
    // gone.
    teste::PastaTemporaria pasta;
    std::filesystem::path arquivo;
    db::Conexao con;
    InteracaoTeste interacao;
    teste::DestinoGuardado destino;
    teste::PublicacaoGuardada publicacao;
    // Null by default: prints then bind no signatures and the regions stay hidden.
    framework::Assinaturas* assinaturas = nullptr;
};

// Uses the default unit, which prints as "R$ 1"; the test in thousands builds its own period.
const framework::Periodo kPrimeiroTrimestre = framework::Periodo::trimestre(2024, 1);

// Returns pointers into the document, valid as long as it is neither changed nor destroyed. A page
// number out of range throws.
std::vector<const ItemTexto*> textosDe(const Documento& d, std::size_t p) {
    std::vector<const ItemTexto*> r;
    for (const auto& i : d.paginas.at(p).itens)
        if (auto* t = std::get_if<ItemTexto>(&i)) r.push_back(t);
    return r;
}

// Finds the first item whose whole text equals s, in page order, and gives null if there is none.
// A partial match does not count, so blanks and separators must be exact.
const ItemTexto* achar(const Documento& d, std::size_t p, const std::string& s) {
    for (auto* t : textosDe(d, p))
        if (t->texto == s) return t;
    return nullptr;
}

bool contem(const Documento& d, std::size_t p, const std::string& s) {
    return achar(d, p, s) != nullptr;
}

// Rows of the caption column (x = margin + 19.1) on a page.
std::vector<const ItemTexto*> legendas(const Documento& d, std::size_t p) {
    // Selects by left edge, 6.35 plus 19.1, which is 25.45 mm. The column heading shares that edge
    // and is left out by its text.
    std::vector<const ItemTexto*> r;
    for (auto* t : textosDe(d, p))
        if (std::abs(t->caixa.x - (6.35 + 19.1)) < 1e-6 && t->texto != "Discriminação" &&
            !t->texto.empty())
            r.push_back(t);
    return r;
}

TEST_F(RelatorioQuadro1Teste, SecaoBEmNovaPaginaNegritoPorLinhaEPaginaNDeM) {
    diarioComum();
    auto m = modulo();
    ASSERT_TRUE(m->imprime(kPrimeiroTrimestre));
    // One document handed to the destination, the one the module keeps.
    ASSERT_EQ(destino.documentos.size(), 1u);
    EXPECT_EQ(destino.documentos[0].paginas.size(), 2u);
    // The wait window is opened once and closed once per print.
    EXPECT_EQ(destino.esperas, 1);
    EXPECT_EQ(destino.esperasFechadas, 1);
    // The document belongs to the module, so m has to stay alive while d and the item pointers are
    // in use.
    const Documento& d = *m->documento();
    ASSERT_EQ(d.paginas.size(), 2u);
    EXPECT_TRUE(d.paisagem());
    EXPECT_EQ(d.autor, "Brevant");
    EXPECT_EQ(d.titulo, "VORA");

    for (std::size_t p = 0; p < 2; ++p) {
        // Header, period and column headings must repeat on both pages, not just on the first.
        for (const char* s :
             {"Anexo I", "Receitas de Impostos", "Base de Cálculo para Aplicação no Ensino", "R$ 1",
              "Período: 01/01/2024  até  31/03/2024", "Município de Teste", "Rua Um, 100",
              "12.345.678/0001-90", "Ensino Exercício:", "2024", "Discriminação",
              "Previsão Inicial", "Previsão Atualizada", "Arrecadação", "até o Período"})
            EXPECT_TRUE(contem(d, p, s)) << "página " << p + 1 << ": " << s;
        EXPECT_TRUE(
            contem(d, p, std::string(kLinhaLayoutQuadro1) + " - Planilha Ensino - Versão 2024"))
            << p;
        EXPECT_TRUE(contem(d, p, "Página " + std::to_string(p + 1) + " de 2"));
    }
    // Section A on page 1 only, section B on page 2 only.
    EXPECT_TRUE(contem(d, 0, "A) RECEITAS TOTAIS DE IMPOSTOS E TRANSFERÊNCIAS"));
    EXPECT_FALSE(contem(d, 0, "B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB"));
    EXPECT_TRUE(contem(d, 1, "B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB"));
    EXPECT_FALSE(contem(d, 1, "TOTAL DE RECEITAS"));

    // Headings and totals bold, revenue lines regular, values with Brazilian separators.
    for (std::size_t p = 0; p < 2; ++p)
        for (auto* t : legendas(d, p)) {
            // Revenue lines are told from headings and totals by their leading blanks, and weight
            // has to be the exact opposite of that.
            const bool detalhe = t->texto.rfind("           ", 0) == 0;
            EXPECT_EQ(t->fonte.negrito, !detalhe) << t->texto;
        }
    const ItemTexto* imposto = nullptr;
    for (auto* t : legendas(d, 0))
        if (t->texto.find("1112011101 - ") != std::string::npos) imposto = t;
    // The row's vertical position is needed below to pick its amount out of several equal ones.
    ASSERT_NE(imposto, nullptr);
    EXPECT_FALSE(imposto->fonte.negrito);
    // Its collected amount: 1 234 567.80 + 1 - 80 deduction, regular, right-aligned.
    // The same amount is in the bold IMPOSTOS and PROPRIOS totals above it.
    const ItemTexto* valor = nullptr;
    // The tax is the sole revenue in its group, so its amount shows up three times: once on its
    // own row and once in each of two totals.
    int vezes = 0;
    for (auto* t : textosDe(d, 0))
        if (t->texto == "1.234.488,80") {
            ++vezes;
            // The same height means the same printed row, which singles out the regular-weight
            // figure.
            if (std::abs(t->caixa.y - imposto->caixa.y) < 1e-9) valor = t;
        }
    EXPECT_EQ(vezes, 3);
    ASSERT_NE(valor, nullptr);
    EXPECT_FALSE(valor->fonte.negrito);
    EXPECT_EQ(valor->alinhamento, report::Alinhamento::Direita);
    EXPECT_TRUE(contem(d, 0, "1.500.000,00"));
    // TOTAL DE RECEITAS collected: taxes + transfers, bold.
    const ItemTexto* total = achar(d, 0, "1.534.488,80");
    // 1 234 488.80 plus 300 000 makes 1 534 488.80; the withheld 60 000 is not taken off here but
    // appears in section B.
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->fonte.negrito);
    EXPECT_TRUE(achar(d, 1, "60.000,00")->fonte.negrito);  // REDUÇÕES total
    // The signature regions stay hidden until bound: no summary text.
    EXPECT_FALSE(contem(d, 1, "CPF: "));
}

TEST_F(RelatorioQuadro1Teste, DiarioSemLancamentosNoPeriodoAindaDaAs13LinhasDeTitulo) {
    // Posted in April only: the ledger check compares months and passes for January, and
    // nothing is dated up to 31/01.
    lancar(con, {"62120101", "1112011101", "0", "500", {2024, 4, 2}});
    auto m = modulo();
    // January alone is printed, while the sole posting falls in April, so every amount comes out
    // as zero.
    ASSERT_TRUE(m->imprime(framework::Periodo::intervalo(2024, {2024, 1, 1}, {2024, 1, 31})));
    const Documento& d = *m->documento();
    ASSERT_EQ(d.paginas.size(), 2u);
    auto a = legendas(d, 0), b = legendas(d, 1);
    // Nine rows in section A and four in section B give the 13 captions.
    EXPECT_EQ(a.size(), 9u);
    EXPECT_EQ(b.size(), 4u);
    for (auto* t : a) EXPECT_TRUE(t->fonte.negrito) << t->texto;
    for (auto* t : b) EXPECT_TRUE(t->fonte.negrito) << t->texto;
    // Headings print no values; totals print 0,00 in each of their three columns.
    int zeros = 0;
    // Each comparison adds 0 or 1, which counts the cells.
    for (auto* t : textosDe(d, 0)) zeros += t->texto == "0,00";
    // Of the nine rows on this page eight are totals, so 24 zeros are due and the heading adds
    // none.
    EXPECT_EQ(zeros, 8 * 3);
}

TEST_F(RelatorioQuadro1Teste, DiarioNaoLancadoRecusaENaoImprime) {
    // The last posting is in February, one month short of the quarter's end.
    lancar(con, {"62120101", "1112011101", "0", "500", {2024, 2, 28}});
    auto m = modulo();
    // A plain try block is used because the text of the error matters, not just its type; the FAIL
    // line is reached when no exception comes.
    try {
        m->imprime(kPrimeiroTrimestre);
        FAIL() << "deveria recusar";
    } catch (const base::ErroUsuario& e) {
        EXPECT_STREQ(e.what(),
                     "O diário só foi lançado até a data de 28/02/2024. Modifique a data final "
                     "até 28/02/2024");
    }
    // A refused print leaves nothing behind, neither at the destination nor in the module.
    EXPECT_TRUE(destino.documentos.empty());
    EXPECT_EQ(m->documento(), nullptr);
    // Quadro 1 opens the wait window before the check, and closes it on the way out.
    EXPECT_EQ(destino.esperas, 1);
    EXPECT_EQ(destino.esperasFechadas, 1);
}

TEST_F(RelatorioQuadro1Teste, TrimestreComDatasErradasMostraAMensagemENaoPublica) {
    diarioComum();
    // Brings the ledger to the end of June, so the ledger check passes and the mismatch with the
    // quarter is the one thing left to refuse.
    lancar(con, {"62120101", "1112011101", "0", "1", {2024, 6, 30}});
    auto m = modulo();
    // Quarter 2 is requested with a period that ends a day early. The user has already been told
    // by message, so the exception is the silent kind.
    EXPECT_THROW(m->imprime(framework::Periodo::intervalo(2024, {2024, 4, 1}, {2024, 6, 29}), 2),
                 base::AbortoSilencioso);
    // The report was shown; only publication is skipped.
    EXPECT_EQ(destino.documentos.size(), 1u);
    EXPECT_TRUE(publicacao.pedidos.empty());
    // The count has to be right before the first message and icon are read.
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(interacao.mensagens[0],
              "Atenção!\rO relatório não será publicado no Portal Transparência Web.\rAs datas "
              "informadas não estão em acordo com o trimestre selecionado.");
    EXPECT_EQ(interacao.icones[0], framework::Icone::Aviso);  // a refusal, not a notice
}

TEST_F(RelatorioQuadro1Teste, TrimestreCertoPublicaODocumentoImpresso) {
    diarioComum();
    auto m = modulo();
    // The second argument names the quarter; this print asks for publication, unlike the ones
    // above that pass a period alone.
    ASSERT_TRUE(m->imprime(kPrimeiroTrimestre, 1));
    ASSERT_EQ(publicacao.pedidos.size(), 1u);
    // Points into the recorder's list, so no further print may happen while it is in use.
    const framework::PedidoPublicacao* pedido = &publicacao.pedidos[0];
    EXPECT_EQ(pedido->entidade, "1");
    EXPECT_EQ(pedido->sigla, "QUADRO 1_ENSINO");
    EXPECT_EQ(pedido->titulo, "QUADRO 1 - RECEITAS DE IMPOSTOS");
    EXPECT_EQ(pedido->periodo, "1 - Janeiro - Fevereiro - Março");
    EXPECT_EQ(pedido->grupo, "PRESTACAO");
    EXPECT_EQ(pedido->subgrupo, "RELPRESTACAO");
    EXPECT_EQ(pedido->item, "Anexos do Ensino - Audesp");
    // Compares addresses: what is published is the very document the module printed, not a rebuilt
    // one.
    EXPECT_EQ(pedido->documento, m->documento());
    EXPECT_TRUE(interacao.mensagens.empty());
}

TEST_F(RelatorioQuadro1Teste, UnidadeMilEAssinaturasNoResumo) {
    diarioComum();
    std::vector<std::string> entidades;
    // A local class cannot use the test's local variables directly, so the list of entities is
    // handed in by reference.
    struct Duas : framework::Assinaturas {
        explicit Duas(std::vector<std::string>& e) : entidades(e) {}
        bool vincular(report::Relatorio& r, const std::string& entidade,
                      framework::Interacao&) override {
            entidades.push_back(entidade);
            // Regions 0 and 2 are filled and region 1 is left alone, so a gap between signatures
            // is covered as well.
            framework::mostrarRegiaoAssinatura(r, 0, "MARIA DA SILVA", "PREFEITA MUNICIPAL",
                                               "123.456.789-00");
            framework::mostrarRegiaoAssinatura(r, 2, "JOÃO SOUZA", "CONTADOR", "");
            return true;
        }
        std::vector<std::string>& entidades;
    } duas(entidades);
    // Must precede modulo(), which passes this pointer on to the module.
    assinaturas = &duas;
    auto m = modulo();
    ASSERT_TRUE(m->imprime(framework::Periodo::trimestre(2024, 1, 1000)));
    // Bound once per print, for the entity of the client record.
    EXPECT_EQ(entidades, std::vector<std::string>{"1"});
    const Documento& d = *m->documento();
    // Signatures are looked for on the last page, whatever the number of pages.
    const std::size_t ultima = d.paginas.size() - 1;
    EXPECT_TRUE(contem(d, 0, "R$ 1000"));
    EXPECT_TRUE(contem(d, 0, "1.234,49"));  // 1 234 488.80 / 1000, rounded by the generator
    EXPECT_TRUE(contem(d, ultima, "MARIA DA SILVA"));
    EXPECT_TRUE(contem(d, ultima, "PREFEITA MUNICIPAL"));
    EXPECT_TRUE(contem(d, ultima, "CPF: 123.456.789-00"));
    EXPECT_TRUE(contem(d, ultima, "JOÃO SOUZA"));
    // An exact match: the second signer has no number, so a bare label would mean that an empty
    // one was printed.
    EXPECT_FALSE(contem(d, ultima, "CPF: "));
    // The regions sit under section B's last line.
    ASSERT_TRUE(contem(d, ultima, "60,00"));
    // A larger vertical coordinate is lower on the page. The 60,00 is the withheld 60 000 in
    // thousands, and the assertion before it makes the lookup valid.
    EXPECT_GT(achar(d, ultima, "MARIA DA SILVA")->caixa.y, achar(d, ultima, "60,00")->caixa.y);
}

TEST_F(RelatorioQuadro1Teste, PdfLidoDeVoltaComPdftotextEPdfinfo) {
    diarioComum();
    auto m = modulo();
    auto pdf = pasta / "quadro1.pdf";
    ASSERT_TRUE(m->imprime(kPrimeiroTrimestre));
    ASSERT_EQ(destino.documentos.size(), 1u);
    // Saves the document the destination received, so the PDF reflects what was handed over for
    // output.
    report::salvarPdf(destino.documentos[0], pdf);

    auto info = teste::executar({"/usr/bin/pdfinfo", pdf.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    // The pdfinfo tool aligns its values with a varying number of blanks, hence the flexible gap
    // in these patterns.
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Author:\\s+Brevant\\n"))) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Title:\\s+VORA\\n"))) << info.out;
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages:\\s+2\\n"))) << info.out;
    // A4 lying on its side, in points of 1/72 inch: 297 mm times 72 / 25.4 is 841.89, and 210 mm
    // gives 595.276.
    EXPECT_TRUE(
        std::regex_search(info.out, std::regex("Page size:\\s+841\\.89 x 595\\.276 pts \\(A4\\)")))
        << info.out;

    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    // Needed for the period line, which is laid out with double blanks but expected here with
    // single ones.
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    for (const char* s :
         {"Receitas de Impostos", "Base de Cálculo para Aplicação no Ensino", "Anexo I",
          "Período: 01/01/2024 até 31/03/2024", "1.234.488,80", "1.534.488,80", "60.000,00",
          "A) RECEITAS TOTAIS DE IMPOSTOS E TRANSFERÊNCIAS", "B) DEDUÇÕES PARA FORMAÇÃO DO FUNDEB",
          "Página 1 de 2", "Página 2 de 2", "Versão 2024"})
        EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
}

}  // namespace
}  // namespace ensino::quadros
