// `TCadCli`: the client (municipality) record. Every part of the program asks it for the exercise
// year, the entity and the entity database number, and appends its `FiltraDB` to every query on a
// table of the multi-entity structure.
#pragma once

#include <string>
#include <string_view>

#include "db/banco.h"

namespace ensino::shell {

// Databases whose VERSAO.NROSCRIPT is above this have the multi-entity structure (column DB).
inline constexpr int64_t kUltimoScriptSemMultiEntidade = 15343;

class TCadCli {
  public:
    // Reads through `conexao` (not owned; it must outlive this object) and calls
    // `refreshConnection(db)`.
    TCadCli(db::Conexao& conexao, int db);

    // Takes a new entity database number: reloads the client fields when it changes, connects
    // when the number is known and the connection is closed, and sets the database context.
    // On a database with the multi-entity structure, a number without a client row is refused
    // with base::ErroUsuario (the fields are left empty).
    void refreshConnection(int db);

    // Tells the database which entity this connection works for (procedure SET_CONTEXTO);
    // errors are ignored: older databases have no such procedure.
    void setContextoDB(db::Conexao& conexao);

    // "" when `DB` < 0; otherwise " " [+ " " + TPFILTRO + " "] [+ ALIAS + "."] + "DB = " + DB + "
    // ".
    std::string FiltraDB(std::string_view ALIAS, std::string_view TPFILTRO);

    bool EstruturaDB();     // the database has the multi-entity structure (cached once read)
    int DB();               // the entity database number, -1 without the multi-entity structure
    std::string Empresa();  // CADCLI.EMPRESA as text; "" when the connection is closed

    bool atualizado() const { return FAtualizado; }

    // Reads the client fields again, as they are now (other modules of the suite may change the
    // record while the program runs). Refused as refreshConnection refuses a number without a
    // client row.
    void recarregar();

    // Client fields (CADCLI columns), loaded once per database number.
    std::string Exercicio;    // MEXER
    std::string Estado;       // EST
    std::string CNPJ;         // CGC
    std::string CLNT1;        // entity name
    std::string CIDADE;       // CID
    std::string ENDERECO;     // ENDERE
    std::string Cidade_IBGE;  // CIDADE_IBGE
    std::string ORDCRE;       // ORDCRE
    std::string EMPRESA;      // the entity code (EMPRESA as text) of the filtered row
    int CICLO_PPA = 0;
    bool SEMXML = false;
    bool CARREGAXML = false;  // CARREGA_XML
    bool CONTROLE_RESERVA = false;
    bool PCASP = false;

  private:
    void adicionarColunasFaltantes();
    void carregarCampos();
    void lerCampos();

    db::Conexao* FConexao;
    int FDB = -1;
    int64_t vNROSCRIPT = -1;
    bool FEstruturaDB = false;
    bool FAtualizado = false;
};

}  // namespace ensino::shell
