// The in-memory dataset's XML data packet: field metadata and row data, as the suite stores
// documents in the database (XMLFORFILES). Documents written by earlier installations are read
// as they are: WIN1252 or UTF-8 bytes, numeric character references, rows with a change log.
// What we write is plain ASCII (every other character as a numeric reference), so that any
// installation, old or new, reads it back with the same letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ensino::framework {

// One field of the packet's metadata.
struct CampoPacote {
    std::string nome;          // field name (`fieldname`, or `attrname` when there is none)
    std::string tipo;          // `fieldtype`: "string", "string.uni", "boolean", "i4", "r8", ...
    int largura = 0;           // `WIDTH` (0 = not written)
    int decimais = 0;          // `DECIMALS` (0 = not written)
    std::string subtipo;       // `SUBTYPE` ("Text" for memos; empty = not written)
    bool obrigatorio = false;  // `required`
};

// A value in the packet's own text form ("TRUE", "12", "20240331", ...); no value = Null.
// "bin.hex" fields hold their decoded bytes.
using ValorPacote = std::optional<std::string>;

class PacoteDados {
  public:
    std::vector<CampoPacote> campos;
    std::vector<std::vector<ValorPacote>> linhas;  // one value per field, in field order

    // Index of a field by name, ignoring case; -1 when the packet has no such field.
    int indice(std::string_view nome) const;
    bool temCampo(std::string_view nome) const { return indice(nome) >= 0; }

    // Reads a document. Rows marked deleted in a pending change log are dropped and modified
    // rows are merged into their originals, as a merged dataset would show them.
    // Throws base::ErroConversao when the bytes are not a data packet.
    static PacoteDados lerXml(std::string_view documento);

    // Writes the document (no change log: the rows as they are).
    std::string escreverXml() const;
};

}  // namespace ensino::framework
