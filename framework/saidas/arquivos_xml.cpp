#include "framework/saidas/arquivos_xml.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/arquivos.h"
#include "base/erros.h"

namespace ensino::framework {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGravar =
    "UPDATE OR INSERT INTO XMLFORFILES (NOMEARQUIVO, ARQUIVO) VALUES (?, ?) "
    "MATCHING (NOMEARQUIVO)";
constexpr const char* kLer = "SELECT ARQUIVO FROM XMLFORFILES WHERE NOMEARQUIVO = ?";
constexpr const char* kApagar = "DELETE FROM XMLFORFILES WHERE NOMEARQUIVO = ?";

void gravarDocumento(db::Conexao& conexao, const std::string& nome, db::Bytes conteudo) {
    auto t = conexao.iniciar();
    t.executar(kGravar, {nome, db::BlobParam{std::move(conteudo), false}});
    t.commit();  // a failure above leaves the transaction to roll back on destruction
}

std::optional<db::Bytes> lerDocumento(db::Conexao& conexao, const std::string& nome) {
    auto t = conexao.iniciar();
    db::Comando c(t, kLer);
    c.parametro(0, nome);
    c.executar();
    std::optional<db::Bytes> r;
    if (c.proxima()) r = c.bytes(0).value_or(db::Bytes{});
    t.commit();
    return r;
}

// An earlier import is never replaced: "_IMPORTADO_X.XML", then "_IMPORTADO_X_2.XML" ...
void moverImportado(const fs::path& arquivo) {
    const std::string nome = std::string(kPrefixoImportado) + arquivo.filename().string();
    const fs::path base = fs::path(nome).stem();
    const std::string extensao = fs::path(nome).extension().string();
    fs::path destino = arquivo.parent_path() / nome;
    std::error_code erro;
    for (int n = 2; n <= 1000; ++n) {
        erro = base::renomearSemSubstituir(arquivo, destino);
        if (erro != std::errc::file_exists) break;
        destino = arquivo.parent_path() / (base.string() + "_" + std::to_string(n) + extensao);
    }
    if (erro)
        throw base::ErroUsuario("Não foi possível renomear o arquivo " + arquivo.string() +
                                " para " + destino.string() + ": " + erro.message());
}

// Only a file in a known data folder is taken: a bare name says there is no folder to look in.
bool arquivoPresente(const fs::path& arquivo) {
    std::error_code erro;
    return arquivo.has_parent_path() && fs::is_regular_file(arquivo, erro);
}

}  // namespace

std::string nomeDocumentoXml(const fs::path& arquivo) {
    std::string nome = arquivo.filename().string();
    for (auto& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return nome;
}

bool importarArquivoXml(db::Conexao& conexao, const fs::path& arquivo, const LeiauteXml& leiaute) {
    if (!arquivoPresente(arquivo)) return false;
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw base::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    db::Bytes conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw base::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    f.close();
    // Only a readable data packet replaces the stored document: anything else would stop every
    // later print that loads it.
    std::optional<PacoteDados> pacote;
    try {
        pacote = PacoteDados::lerXml(
            std::string_view(reinterpret_cast<const char*>(conteudo.data()), conteudo.size()));
    } catch (const base::ErroConversao&) {
        throw ArquivoXmlInvalido("O arquivo " + arquivo.string() +
                                 " não é um documento de dados válido e não foi importado: ele "
                                 "ficou na pasta para ser corrigido ou removido.");
    }
    // A packet of another layout under the same name (another module's document) would take
    // the place of the stored one and then be of no use: it is not taken either.
    if (leiaute)
        if (const auto falta = leiaute(*pacote))
            throw ArquivoXmlInvalido("O arquivo " + arquivo.string() +
                                     " não tem o leiaute deste documento (" + *falta +
                                     ") e não foi importado: ele ficou na pasta para ser "
                                     "corrigido ou removido, e o documento gravado no banco "
                                     "continua valendo.");
    gravarDocumento(conexao, nomeDocumentoXml(arquivo), std::move(conteudo));
    moverImportado(arquivo);
    return true;
}

bool tabelaXmlExiste(db::Conexao& conexao) {
    auto t = conexao.iniciar();
    db::Comando c(t, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'XMLFORFILES'");
    c.executar();
    const bool existe = c.proxima();
    t.commit();
    return existe;
}

bool XML_DB_EXISTE(db::Conexao& conexao, const fs::path& arquivo, const LeiauteXml& leiaute) {
    importarArquivoXml(conexao, arquivo, leiaute);
    return lerDocumento(conexao, nomeDocumentoXml(arquivo)).has_value();
}

void SAVE_XML_DB(db::Conexao& conexao, const PacoteDados& cds, const fs::path& arquivo) {
    if (cds.linhas.empty()) return;
    const std::string xml = cds.escreverXml();
    gravarDocumento(conexao, nomeDocumentoXml(arquivo), db::Bytes(xml.begin(), xml.end()));
    // A file still waiting in the data folder would replace what was just saved on the next
    // load: move it aside.
    if (arquivoPresente(arquivo)) moverImportado(arquivo);
}

std::optional<std::string> versaoDocumentoXml(db::Conexao& conexao, const fs::path& arquivo) {
    auto t = conexao.iniciar();
    db::Comando c(t,
                  "SELECT RDB$RECORD_VERSION, RDB$DB_KEY FROM XMLFORFILES WHERE NOMEARQUIVO = ?");
    c.parametro(0, nomeDocumentoXml(arquivo));
    c.executar();
    std::optional<std::string> versao;
    if (c.proxima())
        versao = std::to_string(c.inteiro(0).value_or(0)) + "/" + c.texto(1).value_or("");
    t.commit();
    return versao;
}

std::optional<PacoteDados> lerDocumentoXml(db::Conexao& conexao, const fs::path& arquivo) {
    const std::string nome = nomeDocumentoXml(arquivo);
    const auto bytes = lerDocumento(conexao, nome);
    if (!bytes) return std::nullopt;
    PacoteDados pacote = PacoteDados::lerXml(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (nome == kDocumentoAssinaturas && !pacote.temCampo("CODLO")) {
        // Older layout: signatures were kept without the unit; they start again.
        auto t = conexao.iniciar();
        t.executar(kApagar, {nome});
        t.commit();
        return std::nullopt;
    }
    return pacote;
}

std::optional<PacoteDados> LOAD_XML_DB(db::Conexao& conexao, const fs::path& arquivo,
                                       std::vector<std::string>* avisos,
                                       const LeiauteXml& leiaute) {
    try {
        importarArquivoXml(conexao, arquivo, leiaute);
    } catch (const ArquivoXmlInvalido& e) {
        if (!avisos) throw;
        avisos->push_back(e.what());
    }
    return lerDocumentoXml(conexao, arquivo);
}

}  // namespace ensino::framework
