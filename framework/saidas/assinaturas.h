// Report signatures: up to three blocks (left, centre, right) per entity, each a name, a
// position and a CPF under a line, kept in the database as the data-packet document
// "ASSINATURA_RELATORIO_ENSINO.XML" (framework/arquivos_xml.h). `CdsAssinatura` holds the
// loaded records; `VerificaAssinatura` prepares them for a print; `DefinicaoAssinaturas` is the
// logic of the settings window `TFDefineAssina`.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/banco.h"
#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/pacote_dados.h"
#include "report/definicao.h"

namespace ensino::framework {

class Interacao;

enum Bloco { kEsquerda = 0, kCentro = 1, kDireita = 2 };

struct BlocoAssinatura {
    bool faz = true;    // `FAZ_ESQUERDA` ...: print the block
    std::string nome;   // `NOME_ESQUERDA` ... (up to 200 characters)
    std::string cargo;  // `CARGO_ESQUERDA` ... (up to 200)
    std::string cpf;    // `CPF_ESQUERDA` ... (up to 20)
    int tipo = 0;       // `TIPO_ESQUERDA` ...: role index (kPapeis), 0 = none
    bool operator==(const BlocoAssinatura&) const = default;
};

// One record per entity and unit.
struct RegistroAssinatura {
    std::string codEmpresa;  // `COD_EMPRESA`: integer text without leading zeros ("0" = all)
    std::array<BlocoAssinatura, 3> blocos;
    std::string codlo;  // `CODLO`: unit code, always empty in this module
    bool operator==(const RegistroAssinatura&) const = default;
};

// The stored layout, in the order the document lists its fields.
PacoteDados pacoteAssinaturas(const std::vector<RegistroAssinatura>& registros);
// Records of a stored document; fields it lacks read as Null (false, empty, 0).
std::vector<RegistroAssinatura> registrosAssinaturas(const PacoteDados& pacote);

// Entity code as the records keep it: left-padded to four digits with "0", read as an integer
// and written back ("0005" and "5" give "5"). Blank or non-numeric text throws
// base::ErroConversao.
std::string normalizarCodigoEmpresa(std::string_view codigo);

// The document's nominal file: the data folder of the year (folder code "D") + its name. An
// empty folder (unknown, as for a database on a server) gives the bare name: nothing is imported.
std::filesystem::path arquivoAssinaturas(const std::string& pastaDados);

// What a packet must have to be taken as the signature document: every field a record is read
// from (the entity, each block's flag, name, position and CPF, and the unit); nullopt when it
// has them, otherwise the fields it lacks.
std::optional<std::string> faltaNoLeiauteAssinaturas(const PacoteDados& pacote);

// `Tdm.CdsAssinatura`: the signature records loaded from the database. Held for a whole run
// (every print of the desktop program, every Quadro of a package): the stored document is read
// again only when its row changed. A print binds its signature regions through it.
class CdsAssinatura : public Assinaturas {
  public:
    // `arquivo`: the document's nominal file (arquivoAssinaturas); `conexao` is not owned.
    CdsAssinatura(db::Conexao& conexao, std::filesystem::path arquivo);

    // Imports a waiting file of the signature layout, then loads the stored document (none:
    // opens empty); the records of the last load stand while the stored row is the same. An
    // older layout is discarded. Throws base::ErroConversao for an unreadable document
    // (every time, without reading it again while it stays the same). A waiting file that is
    // not a data packet of the layout is left in place and told in avisos(), once while it
    // stays as it is.
    void carregar();
    // What the last carregar() has to tell: files it would not import.
    const std::vector<std::string>& avisos() const { return avisos_; }
    // True the first time it is asked after carregar() found the stored document unreadable,
    // for that document: a run says it once.
    bool avisarIlegivel();
    // Opens empty, as when no document is stored (used after an unreadable document).
    void abrirVazio();
    void fechar();
    bool aberto() const { return aberto_; }
    // How many times the stored document was read and parsed.
    int documentosLidos() const { return leituras_; }

    const std::vector<RegistroAssinatura>& registros() const { return registros_; }
    // The record of (entity, unit); nullopt when there is none.
    std::optional<RegistroAssinatura> localizar(std::string_view codEmpresa,
                                                std::string_view codlo = {}) const;

    // Edits the record of the same entity and unit, or appends it, and stores the document.
    // Nothing changes in memory when storing fails (the error is rethrown).
    void gravar(const RegistroAssinatura& registro);

    db::Conexao& conexao() const { return *conexao_; }

    // vincularAssinaturas with these records.
    bool vincular(report::Relatorio& relatorio, const std::string& entidade,
                  Interacao& interacao) override;

  private:
    // A waiting file as it was when it was refused: size and time of its last change.
    struct EstadoArquivo {
        std::uintmax_t tamanho = 0;
        std::filesystem::file_time_type alteracao{};
        bool operator==(const EstadoArquivo&) const = default;
    };
    void importar();

    db::Conexao* conexao_;
    std::filesystem::path arquivo_;
    std::vector<RegistroAssinatura> registros_;
    std::vector<std::string> avisos_;
    bool aberto_ = false;
    // The stored document last read: its row's version, its records, or why it is unreadable.
    std::optional<std::string> versaoLida_;
    std::vector<RegistroAssinatura> lidos_;
    std::optional<std::string> ilegivel_;
    bool ilegivelAvisado_ = false;
    std::optional<EstadoArquivo> recusado_;
    int leituras_ = 0;
};

// What a print binds into its summary band.
struct AssinaturasRelatorio {
    bool verificada = false;                     // `VerificaAssinatura` answered true
    std::optional<RegistroAssinatura> registro;  // the first record of the entity, if any

    // The block prints: verified, a record, and its flag set.
    bool mostra(Bloco b) const { return verificada && registro && registro->blocos[b].faz; }
};

// Texts of the question asked when an entity has no signatures.
inline constexpr const char* kTituloDefinirAssinaturas = "Definir Assinaturas?";
std::string avisoAssinaturasIlegiveis(const std::string& causa);
std::string perguntaSemAssinatura(const std::string& codigoNormalizado);

// `VerificaAssinatura`: loads the document and looks up the entity's record. Without one, asks
// through `interacao` whether to define the signatures now: Yes opens the settings
// (Interacao::configurarAssinaturas) and then takes the record the window stored (none stored:
// answers false); No answers true (print without them).
// A file it would not import is told through `interacao`; a stored document that cannot be read
// is told once and the print goes on without signatures (answers false), the document kept for
// the settings window to replace.
AssinaturasRelatorio VerificaAssinatura(CdsAssinatura& cds, std::string_view codEmp,
                                        Interacao& interacao);

// `RelatorioBeforePrint` step 2 for every report: `VerificaAssinatura` for the entity, then
// each region whose flag is set shows the record's name, position and CPF. Answers whether the
// signatures were verified (Quadros 6 and 8 hide the summary band when no region shows).
bool vincularAssinaturas(report::Relatorio& relatorio, CdsAssinatura& cds, std::string_view codEmp,
                         Interacao& interacao);

// Roles a block can be filled from (index = `TIPO_*`), and the TABEMPRESA column suffixes of
// each: name "NOME_" + suffix, position "CARGO_" + suffix (+ "ADOR" for the accountant),
// CPF "CPF_" + suffix.
inline constexpr std::array<const char*, 6> kPapeis = {
    "", "AUTORIDADE", "CONTADOR", "TESOUREIRO", "AUTORIZADOR DE DESPESA", "SECRETÁRIO DE FINANÇAS"};

// Why the 11 digits of a CPF are not a CPF ("deve ter 11 dígitos …", all digits equal, check
// digits that do not match); nullopt for a valid one. `digitos`: the digits alone.
std::optional<std::string> problemaCpf(std::string_view digitos);

// The logic of the settings window `TFDefineAssina`, apart from the widgets.
class DefinicaoAssinaturas {
  public:
    static constexpr const char* kConsolidado = "0 - CONSOLIDADO";
    static constexpr const char* kSalvo = "Salvo com Sucesso!";

    DefinicaoAssinaturas(CdsAssinatura& cds, db::Conexao& conexao);

    // Show step: the entity list ("0 - CONSOLIDADO", then "<code> - <name>" per TABEMPRESA row;
    // empty when the table is), `VarCodEMP` = "0", the document loaded.
    std::vector<std::string> abrir();

    // The entity code of a list item: all of it before " - " ("100 - X" is entity 100),
    // normalised. Throws base::ErroConversao when it is not a number.
    static std::string codigoDoItem(std::string_view item);

    // Entity chosen: `VarCodEMP` from the item; the document is loaded again.
    void escolherEntidade(std::string_view item);
    const std::string& VarCodEMP() const { return varCodEmp_; }

    // What the window shows for the chosen entity: its record, or three ticked empty blocks.
    RegistroAssinatura registroAtual() const;

    // Role chosen for a block: the block filled from the entity's TABEMPRESA row; the stored
    // values when the role is blank or the entity has no row.
    BlocoAssinatura escolherPapel(Bloco bloco, int papel) const;

    // "&Confirmar": stores the window's values as the record of the chosen entity.
    void confirmar(RegistroAssinatura valores);

  private:
    CdsAssinatura* cds_;
    db::Conexao* conexao_;
    std::string varCodEmp_ = "0";
};

}  // namespace ensino::framework
