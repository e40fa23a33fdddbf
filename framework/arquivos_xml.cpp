/*
 * Moves data-packet documents between the data folder and the table XMLFORFILES. Each helper runs
 * its own transaction, so an import is already committed when the read that follows it starts.
 * Loading takes in a waiting file first and then reads the row, so a valid file on disk wins over
 * the stored document; saving works the other way round and moves such a file aside. In both
 * directions the row is committed before the file is renamed, so a failure in between leaves the
 * file in the folder.
 */
#include "framework/arquivos_xml.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "diagnostics/erros.h"

namespace ensino::framework {

namespace fs = std::filesystem;

namespace {

// MATCHING names the column to compare, so saving the same name twice replaces the row instead of
// adding a second one.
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

// nullopt means there is no row. A row whose ARQUIVO is null comes back as empty bytes, so it
// still counts as an existing document.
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

void moverImportado(const fs::path& arquivo) {
    const fs::path destino =
        arquivo.parent_path() / (std::string(kPrefixoImportado) + arquivo.filename().string());
    // With an error_code the failure can be reworded as ErroUsuario naming both paths, instead of
    // leaving as a filesystem_error.
    std::error_code erro;
    fs::rename(arquivo, destino, erro);
    if (erro)
        throw diagnostics::ErroUsuario("Não foi possível renomear o arquivo " + arquivo.string() +
                                       " para " + destino.string() + ": " + erro.message());
}

// Only a file in a known data folder is taken: a bare name says there is no folder to look in.
bool arquivoPresente(const fs::path& arquivo) {
    // The error_code form makes a path that cannot be examined answer false rather than throw.
    std::error_code erro;
    return arquivo.has_parent_path() && fs::is_regular_file(arquivo, erro);
}

}  // namespace

std::string nomeDocumentoXml(const fs::path& arquivo) {
    std::string nome = arquivo.filename().string();
    // toupper on a negative char is undefined, and bytes of accented letters can be negative,
    // hence the cast.
    for (auto& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return nome;
}

bool importarArquivoXml(db::Conexao& conexao, const fs::path& arquivo) {
    if (!arquivoPresente(arquivo)) return false;
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw diagnostics::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    // The extra parentheses keep this from being parsed as a function declaration.
    db::Bytes conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad())
        throw diagnostics::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    // Windows refuses to rename a file that is still open here, so it is closed before
    // moverImportado.
    f.close();
    // Only a readable data packet replaces the stored document: anything else would stop every
    // later print that loads it.
    try {
        // The parsed result is dropped: this is only a check, and the bytes are stored exactly as
        // they were read. It must come before the move of `conteudo` below.
        PacoteDados::lerXml(
            std::string_view(reinterpret_cast<const char*>(conteudo.data()), conteudo.size()));
    } catch (const diagnostics::ErroConversao&) {
        throw ArquivoXmlInvalido("O arquivo " + arquivo.string() +
                                 " não é um documento de dados válido e não foi importado: ele "
                                 "ficou na pasta para ser corrigido ou removido.");
    }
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

// The import's result is ignored because the stored row decides. An invalid waiting file throws
// from here even when a document is already stored.
bool XML_DB_EXISTE(db::Conexao& conexao, const fs::path& arquivo) {
    importarArquivoXml(conexao, arquivo);
    return lerDocumento(conexao, nomeDocumentoXml(arquivo)).has_value();
}

void SAVE_XML_DB(db::Conexao& conexao, const PacoteDados& cds, const fs::path& arquivo) {
    // An empty dataset also leaves the old row and any waiting file as they are, so this cannot be
    // used to clear a document.
    if (cds.linhas.empty()) return;
    const std::string xml = cds.escreverXml();
    gravarDocumento(conexao, nomeDocumentoXml(arquivo), db::Bytes(xml.begin(), xml.end()));
    // A file still waiting in the data folder would replace what was just saved on the next
    // load: move it aside.
    if (arquivoPresente(arquivo)) moverImportado(arquivo);
}

std::optional<PacoteDados> LOAD_XML_DB(db::Conexao& conexao, const fs::path& arquivo,
                                       std::vector<std::string>* avisos) {
    try {
        importarArquivoXml(conexao, arquivo);
    } catch (const ArquivoXmlInvalido& e) {
        // Only ArquivoXmlInvalido can become a warning; a failed read, rename or database call
        // still throws with `avisos` given.
        if (!avisos) throw;
        avisos->push_back(e.what());
    }
    const std::string nome = nomeDocumentoXml(arquivo);
    const auto bytes = lerDocumento(conexao, nome);
    if (!bytes) return std::nullopt;
    PacoteDados pacote = PacoteDados::lerXml(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // The comparison uses the upper-cased key, so the casing of the file name in `arquivo` does
    // not matter.
    if (nome == kDocumentoAssinaturas && !pacote.temCampo("CODLO")) {
        // Older layout: signatures were kept without the unit; they start again.
        auto t = conexao.iniciar();
        t.executar(kApagar, {nome});
        t.commit();
        return std::nullopt;
    }
    return pacote;
}

}  // namespace ensino::framework
