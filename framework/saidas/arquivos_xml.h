// Documents the suite keeps in its database instead of in files: table XMLFORFILES, one row per
// upper-cased file name (NOMEARQUIVO) holding the document (ARQUIVO). A file of that name left
// in the data folder is taken into the table and then moved aside with the prefix "_IMPORTADO_",
// when it is a data packet of the document's layout.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/erros.h"
#include "db/banco.h"
#include "framework/saidas/pacote_dados.h"

namespace ensino::framework {

// The signature document: its name in XMLFORFILES and in the data folder.
inline constexpr const char* kDocumentoAssinaturas = "ASSINATURA_RELATORIO_ENSINO.XML";
inline constexpr const char* kPrefixoImportado = "_IMPORTADO_";

// The key of a document: the file name without its folder, upper-cased.
std::string nomeDocumentoXml(const std::filesystem::path& arquivo);

// A file waiting in the data folder that is not a readable data packet (random bytes, a
// truncated or foreign XML). It is not imported and stays where it is; the text names it.
class ArquivoXmlInvalido : public base::ErroUsuario {
  public:
    using base::ErroUsuario::ErroUsuario;
};

// What a packet must hold to replace the stored document of its name, besides being a data
// packet: nullopt when it will do, otherwise what it lacks (named in the refusal). Empty: any
// packet will do.
using LeiauteXml = std::function<std::optional<std::string>(const PacoteDados&)>;

// Takes a file found at `arquivo` into the table (update or insert, one transaction) and then
// renames it to its folder + "_IMPORTADO_" + its name (+ "_2", "_3" ... before the extension
// when an earlier import holds that name: none is ever replaced). Without a file, does nothing
// and returns false. A file that cannot be read as a data packet, or whose packet `leiaute`
// refuses, throws ArquivoXmlInvalido and is left as it is, the stored document untouched. A
// database failure is rolled back and rethrown, and the file stays where it was, so the next
// load tries again; a failure to rename is reported as base::ErroUsuario after the
// document is stored.
bool importarArquivoXml(db::Conexao& conexao, const std::filesystem::path& arquivo,
                        const LeiauteXml& leiaute = {});

// True when the database has the table XMLFORFILES (older or partial databases may not).
bool tabelaXmlExiste(db::Conexao& conexao);

// `XML_DB_EXISTE`: imports a file at that path, then tells whether the table holds the document.
bool XML_DB_EXISTE(db::Conexao& conexao, const std::filesystem::path& arquivo,
                   const LeiauteXml& leiaute = {});

// The version of the stored document of that file's name: a text that changes whenever its row
// is written; nullopt when none is stored. Cheap: the document itself is not read.
std::optional<std::string> versaoDocumentoXml(db::Conexao& conexao,
                                              const std::filesystem::path& arquivo);

// The stored document of that file's name, without importing anything; nullopt when there is
// none. A signature document of the older layout (without the field CODLO) is deleted and reads
// as none. A document that cannot be read throws base::ErroConversao.
std::optional<PacoteDados> lerDocumentoXml(db::Conexao& conexao,
                                           const std::filesystem::path& arquivo);

// `SAVE_XML_DB`: stores the dataset as the document of that name (update or insert, one
// transaction), then moves a file at that path aside. An empty dataset is not stored.
// Database failures are rolled back and rethrown: the caller must not report success.
void SAVE_XML_DB(db::Conexao& conexao, const PacoteDados& cds,
                 const std::filesystem::path& arquivo);

// `LOAD_XML_DB`: imports a file at that path, then reads the stored document (lerDocumentoXml).
// With `avisos`, a waiting file that is not a data packet of the layout is told there
// (ArquivoXmlInvalido's text) and the stored document is read as if there were no file; without
// it, it throws.
std::optional<PacoteDados> LOAD_XML_DB(db::Conexao& conexao, const std::filesystem::path& arquivo,
                                       std::vector<std::string>* avisos = nullptr,
                                       const LeiauteXml& leiaute = {});

}  // namespace ensino::framework
