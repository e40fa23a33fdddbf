#include "framework/saidas/assinaturas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/erros.h"
#include "framework/impressao/layout_comum.h"
#include "framework/saidas/arquivos_xml.h"
#include "tests/apoio/banco_suite.h"
#include "tests/apoio/interacao_teste.h"

namespace ensino::framework {
namespace {

namespace fs = std::filesystem;
using teste::BancoSuite;
using teste::InteracaoRegistrada;
using teste::Variante;

// A document as the earlier installations wrote it: no encoding declared, WIN1252 bytes
// (0xC9 is "É", 0xC7 "Ç"), fields in the stored order, and a pending change log (an original
// row with its modified values, and a deleted row).
const std::string kDocumentoOriginal =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"COD_EMPRESA\" fieldtype=\"string\" WIDTH=\"6\"/>"
    "<FIELD attrname=\"FAZ_ESQUERDA\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"NOME_ESQUERDA\" fieldtype=\"string\" WIDTH=\"200\"/>"
    "<FIELD attrname=\"CARGO_ESQUERDA\" fieldtype=\"string\" WIDTH=\"200\"/>"
    "<FIELD attrname=\"CPF_ESQUERDA\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"FAZ_CENTRO\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"NOME_CENTRO\" fieldtype=\"string\" WIDTH=\"200\"/>"
    "<FIELD attrname=\"CARGO_CENTRO\" fieldtype=\"string\" WIDTH=\"200\"/>"
    "<FIELD attrname=\"CPF_CENTRO\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"NOME_DIREITA\" fieldtype=\"string\" WIDTH=\"200\"/>"
    "<FIELD attrname=\"CARGO_DIREITA\" fieldtype=\"string\" WIDTH=\"200\"/>"
    "<FIELD attrname=\"CPF_DIREITA\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"TIPO_ESQUERDA\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"TIPO_CENTRO\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"TIPO_DIREITA\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"FAZ_DIREITA\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"CODLO\" fieldtype=\"string\" WIDTH=\"6\"/>"
    "</FIELDS><PARAMS CHANGE_LOG=\"1 0 8 3 0 2\"/></METADATA><ROWDATA>"
    "<ROW RowState=\"1\" COD_EMPRESA=\"1\" FAZ_ESQUERDA=\"TRUE\" NOME_ESQUERDA=\"JOS\xC9 "
    "ANT\xD4NIO\" "
    "CARGO_ESQUERDA=\"PREFEITO\" CPF_ESQUERDA=\"111.111.111-11\" FAZ_CENTRO=\"FALSE\" "
    "NOME_CENTRO=\"OCULTO\" NOME_DIREITA=\"MARIA &amp; FILHOS\" "
    "CARGO_DIREITA=\"SECRET\xC1RIO DE FINAN\xC7\x41S\" TIPO_ESQUERDA=\"1\" TIPO_CENTRO=\"0\" "
    "TIPO_DIREITA=\"5\" FAZ_DIREITA=\"TRUE\"/>"
    "<ROW RowState=\"8\" CPF_ESQUERDA=\"999.999.999-99\"/>"
    "<ROW RowState=\"2\" COD_EMPRESA=\"100\" FAZ_ESQUERDA=\"TRUE\"/>"
    "</ROWDATA></DATAPACKET>";

// The three stored rows become one record: the row with state 8 carries just a CPF, which replaces
// 111.111.111-11 in the row before it while the other attributes stay. No row has a CODLO
// attribute, so temCampo must answer from the metadata, and without regard to case.
TEST(PacoteDados, DocumentoNaFormaOriginalELido) {
    const auto p = PacoteDados::lerXml(kDocumentoOriginal);
    ASSERT_EQ(p.campos.size(), 17u);
    EXPECT_EQ(p.campos[0].nome, "COD_EMPRESA");
    EXPECT_EQ(p.campos[0].largura, 6);
    EXPECT_TRUE(p.temCampo("codlo"));
    const auto r = registrosAssinaturas(p);
    ASSERT_EQ(r.size(), 1u);  // the deleted row is gone
    EXPECT_EQ(r[0].codEmpresa, "1");
    // The packet holds single bytes such as 0xC9 here, so the names must be converted to the
    // encoding of these source literals rather than copied byte by byte.
    EXPECT_EQ(r[0].blocos[kEsquerda].nome, "JOSÉ ANTÔNIO");
    EXPECT_EQ(r[0].blocos[kEsquerda].cpf, "999.999.999-99");  // the pending change is merged
    EXPECT_FALSE(r[0].blocos[kCentro].faz);
    EXPECT_EQ(r[0].blocos[kDireita].nome, "MARIA & FILHOS");
    EXPECT_EQ(r[0].blocos[kDireita].cargo, "SECRETÁRIO DE FINANÇAS");
    EXPECT_EQ(r[0].blocos[kDireita].tipo, 5);
    EXPECT_TRUE(r[0].blocos[kDireita].faz);
}

TEST(PacoteDados, DocumentoEscritoVoltaIgualEmAscii) {
    RegistroAssinatura a;
    a.codEmpresa = "100";
    a.blocos[kEsquerda] = {true, "JOÃO \"ZÉ\" D'ÁVILA <X>", "CONTADOR", "1", 2};
    a.blocos[kCentro] = {false, "", "", "", 0};
    a.blocos[kDireita] = {true, "Ana", "Tesoureira\rCRC", "2", 3};
    RegistroAssinatura b;
    b.codEmpresa = "0";
    const std::string xml = pacoteAssinaturas({a, b}).escreverXml();
    for (unsigned char c : xml) ASSERT_LT(c, 0x80) << xml;  // every installation reads it alike
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" standalone=\"yes\"?>", 0), 0u);
    const auto lidos = registrosAssinaturas(PacoteDados::lerXml(xml));
    ASSERT_EQ(lidos.size(), 2u);
    EXPECT_EQ(lidos[0], a);
    EXPECT_EQ(lidos[1], b);

    // Widths of the stored layout are kept.
    RegistroAssinatura longo;
    longo.codEmpresa = "1";
    longo.blocos[kEsquerda].cpf = std::string(30, '9');
    EXPECT_EQ(registrosAssinaturas(PacoteDados::lerXml(pacoteAssinaturas({longo}).escreverXml()))[0]
                  .blocos[kEsquerda]
                  .cpf,
              std::string(20, '9'));
    EXPECT_THROW(PacoteDados::lerXml("<nada/>"), base::ErroConversao);
}

TEST(Assinaturas, CodigoDaEntidade) {
    struct Caso {
        std::string entrada, esperado;
    };
    for (const auto& c : std::vector<Caso>{{"5", "5"},
                                           {"0005", "5"},
                                           {" 12 ", "12"},
                                           {"0", "0"},
                                           {"100", "100"},
                                           {"12345", "12345"}})
        EXPECT_EQ(normalizarCodigoEmpresa(c.entrada), c.esperado) << c.entrada;
    EXPECT_THROW(normalizarCodigoEmpresa("A1"), base::ErroConversao);
    EXPECT_THROW(normalizarCodigoEmpresa(""), base::ErroConversao);
    // The whole code before " - ": entity 100 is not entity 10.
    EXPECT_EQ(DefinicaoAssinaturas::codigoDoItem("100 - CAMARA"), "100");
    EXPECT_EQ(DefinicaoAssinaturas::codigoDoItem("0 - CONSOLIDADO"), "0");
    EXPECT_EQ(DefinicaoAssinaturas::codigoDoItem("7 - A - B"), "7");
}

// Gives each test its own database in the structure named by the parameter. arquivo() points into
// the temporary folder of that same banco, which is where carregar() finds a file to import.
class AssinaturasBanco : public ::testing::TestWithParam<Variante> {
  protected:
    AssinaturasBanco() : banco(GetParam()) {}
    fs::path arquivo() const { return arquivoAssinaturas(banco.pasta.caminho().string() + "/"); }
    // Fetches the stored bytes without going through CdsAssinatura, so a test can tell an
    // untouched document from one that was read and rewritten. A missing row and a null column
    // both give an empty string.
    std::string documento() {
        auto t = banco.con.iniciar();
        db::Comando c(t, "SELECT ARQUIVO FROM XMLFORFILES WHERE NOMEARQUIVO = ?");
        c.parametro(0, std::string(kDocumentoAssinaturas));
        c.executar();
        if (!c.proxima()) return {};
        auto b = c.bytes(0).value_or(db::Bytes{});
        return std::string(b.begin(), b.end());
    }
    BancoSuite banco;
};

// The steps build on each other through cds, so their order matters: the questions must come
// before anything is confirmed, and entity 10 is tried once entity 100 has a record.
TEST_P(AssinaturasBanco, PrimeiroUsoPerguntaEConfirmarCriaODocumento) {
    CdsAssinatura cds(banco.con, arquivo());
    InteracaoRegistrada i;

    // No document, entity 1: the question, No prints without signatures.
    i.respostas[kTituloDefinirAssinaturas] = false;
    auto r = VerificaAssinatura(cds, "0001", i);
    ASSERT_EQ(i.perguntas.size(), 1u);
    EXPECT_EQ(i.perguntas[0].second, perguntaSemAssinatura("1"));
    EXPECT_FALSE(i.padroes[0]);  // No is the default
    // After No the check counts as done, with no record; after Yes, further down, it counts as not
    // done because the user was sent to the settings.
    EXPECT_TRUE(r.verificada);
    EXPECT_FALSE(r.registro);
    EXPECT_FALSE(XML_DB_EXISTE(banco.con, arquivo()));  // an empty dataset is not stored

    // Yes opens the settings and prints without them this time.
    i.respostas[kTituloDefinirAssinaturas] = true;
    r = VerificaAssinatura(cds, "01", i);
    EXPECT_FALSE(r.verificada);
    EXPECT_EQ(i.configuracoes, 1);
    EXPECT_EQ(i.entidadeConfigurada, "1");  // the settings open on the entity asked about

    // The settings window: three ticked empty blocks, entity list, roles from TABEMPRESA.
    DefinicaoAssinaturas def(cds, banco.con);
    EXPECT_EQ(def.abrir(),
              (std::vector<std::string>{"0 - CONSOLIDADO", "1 - PREFEITURA", "100 - CAMARA"}));
    def.escolherEntidade("1 - PREFEITURA");
    RegistroAssinatura tela = def.registroAtual();
    for (const auto& b : tela.blocos) EXPECT_EQ(b, BlocoAssinatura{});
    // escolherPapel returns a whole block, filled in for the entity chosen above. It goes into the
    // local copy, and confirmar is what stores it.
    tela.blocos[kEsquerda] = def.escolherPapel(kEsquerda, 1);
    tela.blocos[kCentro] = def.escolherPapel(kCentro, 2);
    EXPECT_EQ(tela.blocos[kEsquerda].nome, "ANA PREFEITA");
    EXPECT_EQ(tela.blocos[kCentro].cargo, "CONTADOR CRC 1");  // CARGO_ + "CONT" + "ADOR"
    EXPECT_EQ(tela.blocos[kCentro].tipo, 2);
    // The name is filled in so that the block can be hidden later only because faz is false, not
    // because it is empty.
    tela.blocos[kDireita].faz = false;
    tela.blocos[kDireita].nome = "NAO IMPRIME";
    def.confirmar(tela);
    EXPECT_TRUE(XML_DB_EXISTE(banco.con, arquivo()));
    EXPECT_TRUE(PacoteDados::lerXml(documento()).temCampo("CODLO"));

    // Entity 100 keeps its own record (not entity 10's).
    def.escolherEntidade("100 - CAMARA");
    EXPECT_EQ(def.VarCodEMP(), "100");
    RegistroAssinatura camara = def.registroAtual();
    camara.blocos[kEsquerda] = def.escolherPapel(kEsquerda, 1);
    def.confirmar(camara);

    // Now printing asks nothing; the right block, switched off, does not print.
    InteracaoRegistrada j;
    auto rel = layoutComum({});
    EXPECT_TRUE(vincularAssinaturas(rel, cds, "1", j));
    EXPECT_TRUE(j.perguntas.empty());
    EXPECT_TRUE(rel.elemento("RegionESQ")->visivel);
    EXPECT_EQ(rel.elemento("RegionESQ.NOME")->texto, "ANA PREFEITA");
    EXPECT_TRUE(rel.elemento("RegionCEN")->visivel);
    EXPECT_FALSE(rel.elemento("RegionDIR")->visivel);
    EXPECT_FALSE(rel.elemento("RegionDIR.NOME")->visivel);

    auto rel100 = layoutComum({});
    EXPECT_TRUE(vincularAssinaturas(rel100, cds, "100", j));
    // Role 1 gave ANA PREFEITA for entity 1; roles are looked up for the chosen entity.
    EXPECT_EQ(rel100.elemento("RegionESQ.NOME")->texto, "BIA PRESIDENTE");
    auto rel10 = layoutComum({});
    j.respostas[kTituloDefinirAssinaturas] = false;
    vincularAssinaturas(rel10, cds, "10", j);
    EXPECT_EQ(j.perguntas.size(), 1u);  // entity 10 has none
    EXPECT_FALSE(algumaRegiaoVisivel(rel10));
}

// A stored packet without the CODLO field counts as outdated: loading deletes its row and leaves
// the set open and empty, with no error raised.
TEST_P(AssinaturasBanco, DocumentoDoLayoutAntigoEDescartado) {
    // Written without CODLO, as before the unit existed.
    PacoteDados antigo = pacoteAssinaturas({RegistroAssinatura{"1", {}, ""}});
    // CODLO is the last field, so the last value of each row goes with it; otherwise rows would
    // hold more values than there are fields.
    antigo.campos.pop_back();
    for (auto& l : antigo.linhas) l.pop_back();
    const std::string xml = antigo.escreverXml();
    banco.con.executar("INSERT INTO XMLFORFILES (NOMEARQUIVO, ARQUIVO) VALUES (?, ?)",
                       {std::string(kDocumentoAssinaturas),
                        db::BlobParam{db::Bytes(xml.begin(), xml.end()), false}});
    CdsAssinatura cds(banco.con, arquivo());
    cds.carregar();
    EXPECT_TRUE(cds.aberto());
    EXPECT_TRUE(cds.registros().empty());
    EXPECT_EQ(banco.contar("SELECT COUNT(*) FROM XMLFORFILES"), 0);
}

TEST_P(AssinaturasBanco, ArquivoNaPastaDeDadosEImportadoERenomeado) {
    {
        std::ofstream f(arquivo(), std::ios::binary);
        f << kDocumentoOriginal;
    }
    // A stored document is replaced by the file.
    SAVE_XML_DB(banco.con, pacoteAssinaturas({RegistroAssinatura{"5", {}, ""}}),
                "/nada/" + std::string(kDocumentoAssinaturas));
    CdsAssinatura cds(banco.con, arquivo());
    cds.carregar();
    ASSERT_EQ(cds.registros().size(), 1u);
    EXPECT_EQ(cds.registros()[0].codEmpresa, "1");
    EXPECT_FALSE(fs::exists(arquivo()));
    const fs::path movido =
        banco.pasta.caminho() / (std::string("_IMPORTADO_") + kDocumentoAssinaturas);
    EXPECT_TRUE(fs::exists(movido));
    EXPECT_EQ(teste::lerArquivo(movido), kDocumentoOriginal);
    // The table receives the file's own bytes, change log and WIN1252 letters included, not a
    // packet written anew.
    EXPECT_EQ(documento(), kDocumentoOriginal);
}

TEST_P(AssinaturasBanco, ArquivoMalFormadoNaoEImportadoENaoImpedeAImpressao) {
    const RegistroAssinatura guardado{"5", {}, ""};
    SAVE_XML_DB(banco.con, pacoteAssinaturas({guardado}),
                "/nada/" + std::string(kDocumentoAssinaturas));
    const std::string antes = documento();
    // A well-formed data packet of another layout (another module's document under this name),
    // and one of the older layout, which would be discarded as soon as it was stored.
    PacoteDados alheio;
    alheio.campos = {{"CODIGO", "i4", 0, 0, {}, false}, {"DESCRICAO", "string", 60, 0, {}, false}};
    alheio.linhas = {{std::string("1"), std::string("OUTRA COISA")}};
    PacoteDados antigo = pacoteAssinaturas({RegistroAssinatura{"9", {}, ""}});
    antigo.campos.pop_back();
    for (auto& l : antigo.linhas) l.pop_back();
    const std::string casos[] = {
        std::string("\x89PNG\r\n\x1a\n\0\xff\xfe lixo", 17),             // random bytes
        kDocumentoOriginal.substr(0, kDocumentoOriginal.size() / 2),     // truncated
        "<?xml version=\"1.0\"?><html><body>outra coisa</body></html>",  // foreign XML
        "",
        alheio.escreverXml(),
        antigo.escreverXml(),
    };
    for (const auto& conteudo : casos) {
        std::ofstream(arquivo(), std::ios::binary) << conteudo;
        CdsAssinatura cds(banco.con, arquivo());
        InteracaoRegistrada i;
        const auto r = VerificaAssinatura(cds, "5", i);
        EXPECT_TRUE(r.verificada);
        ASSERT_TRUE(r.registro);
        EXPECT_EQ(*r.registro, guardado);
        ASSERT_EQ(i.mensagens.size(), 1u);
        EXPECT_NE(i.mensagens[0].second.find(arquivo().string()), std::string::npos)
            << i.mensagens[0].second;
        EXPECT_NE(i.mensagens[0].second.find("não foi importado"), std::string::npos);
        EXPECT_EQ(teste::lerArquivo(arquivo()), conteudo);  // left where it was, as it was
        EXPECT_EQ(documento(), antes);
    }
    fs::remove(arquivo());

    // A stored document that cannot be read: the print goes on without signatures, says why
    // once, and nothing is deleted.
    banco.con.executar("UPDATE XMLFORFILES SET ARQUIVO = ? WHERE NOMEARQUIVO = ?",
                       {db::BlobParam{db::Bytes{'<', 'D', 'A', 'T', 'A'}, false},
                        std::string(kDocumentoAssinaturas)});
    CdsAssinatura cds(banco.con, arquivo());
    InteracaoRegistrada i;
    auto rel = layoutComum({});
    EXPECT_FALSE(vincularAssinaturas(rel, cds, "5", i));
    EXPECT_FALSE(algumaRegiaoVisivel(rel));
    EXPECT_TRUE(i.perguntas.empty());
    ASSERT_EQ(i.mensagens.size(), 1u);
    EXPECT_EQ(i.mensagens[0].second.rfind("As assinaturas gravadas no banco", 0), 0u)
        << i.mensagens[0].second;
    EXPECT_EQ(documento(), "<DATA");
}

TEST_P(AssinaturasBanco, ImportacaoNaoSobrescreveUmImportadoAnterior) {
    const fs::path pasta = banco.pasta.caminho();
    const fs::path anterior = pasta / (std::string(kPrefixoImportado) + kDocumentoAssinaturas);
    std::ofstream(anterior, std::ios::binary) << "IMPORTADO ANTES";
    for (const std::string codigo : {"1", "2"}) {
        const std::string xml =
            pacoteAssinaturas({RegistroAssinatura{codigo, {}, ""}}).escreverXml();
        std::ofstream(arquivo(), std::ios::binary) << xml;
        CdsAssinatura cds(banco.con, arquivo());
        cds.carregar();
        ASSERT_EQ(cds.registros().size(), 1u);
        EXPECT_EQ(cds.registros()[0].codEmpresa, codigo);
        EXPECT_FALSE(fs::exists(arquivo()));
    }
    // Each import kept under a name of its own, the earlier ones as they were.
    std::vector<std::string> conteudos;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().starts_with(kPrefixoImportado))
            conteudos.push_back(teste::lerArquivo(e.path()));
    std::sort(conteudos.begin(), conteudos.end());
    ASSERT_EQ(conteudos.size(), 3u);
    EXPECT_EQ(teste::lerArquivo(anterior), "IMPORTADO ANTES");
    EXPECT_EQ(std::count(conteudos.begin(), conteudos.end(), "IMPORTADO ANTES"), 1);
}

// One run prints many reports (a package prints every Quadro): the stored document is read
// once while it stays the same, and a document that cannot be read is told once.
TEST_P(AssinaturasBanco, DocumentoLidoUmaVezEnquantoNaoMuda) {
    SAVE_XML_DB(banco.con, pacoteAssinaturas({RegistroAssinatura{"5", {}, ""}}),
                "/nada/" + std::string(kDocumentoAssinaturas));
    CdsAssinatura cds(banco.con, arquivo());
    InteracaoRegistrada i;
    for (int n = 0; n < 3; ++n) {
        const auto r = VerificaAssinatura(cds, "5", i);
        ASSERT_TRUE(r.registro);
        EXPECT_EQ(r.registro->codEmpresa, "5");
    }
    EXPECT_EQ(cds.documentosLidos(), 1);

    // Another user stores other signatures: the next print reads them.
    CdsAssinatura outro(banco.con, arquivo());
    outro.carregar();
    outro.gravar(RegistroAssinatura{"7", {}, ""});
    EXPECT_TRUE(VerificaAssinatura(cds, "7", i).registro);
    EXPECT_EQ(cds.documentosLidos(), 2);
    EXPECT_TRUE(i.mensagens.empty());
    EXPECT_TRUE(i.perguntas.empty());

    // An unreadable document: said at the first print only, every print without signatures.
    banco.con.executar("UPDATE XMLFORFILES SET ARQUIVO = ? WHERE NOMEARQUIVO = ?",
                       {db::BlobParam{db::Bytes{'<', 'D', 'A', 'T', 'A'}, false},
                        std::string(kDocumentoAssinaturas)});
    for (int n = 0; n < 3; ++n) {
        auto rel = layoutComum({});
        EXPECT_FALSE(vincularAssinaturas(rel, cds, "7", i));
        EXPECT_FALSE(algumaRegiaoVisivel(rel));
    }
    EXPECT_EQ(i.mensagens.size(), 1u);
    EXPECT_EQ(cds.documentosLidos(), 3);

    // A file of another layout waiting in the folder is told once too, while it stays as it is.
    PacoteDados alheio;
    alheio.campos = {{"CODIGO", "i4", 0, 0, {}, false}};
    std::ofstream(arquivo(), std::ios::binary) << alheio.escreverXml();
    i.mensagens.clear();
    for (int n = 0; n < 3; ++n) VerificaAssinatura(cds, "7", i);
    ASSERT_EQ(i.mensagens.size(), 1u);
    EXPECT_NE(i.mensagens[0].second.find("não foi importado"), std::string::npos);
    EXPECT_TRUE(fs::exists(arquivo()));
}

INSTANTIATE_TEST_SUITE_P(Estruturas, AssinaturasBanco,
                         ::testing::Values(Variante{false, false}, Variante{true, true}),
                         [](const auto& info) { return info.param.nome(); });

}  // namespace
}  // namespace ensino::framework
