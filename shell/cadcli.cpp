/*
 * Loads the client record (CADCLI) of one entity into the fields of TCadCli, first trying to add
 * columns that an old database lacks. refreshConnection drives this: it stores the entity number,
 * opens the connection when needed, sets the database context and loads the fields unless they are
 * already current. Queries append the text from FiltraDB, which is empty when the script number in
 * VERSAO shows a database without several entities.
 */
#include "shell/cadcli.h"

#include <set>

#include "base/erros.h"
#include "base/texto.h"

namespace ensino::shell {

namespace {

// The strings go into the ALTER TABLE text as they stand, so they must be constants.
struct ColunaCliente {
    const char* tabela;
    const char* coluna;
    const char* tipo;
};

// Columns newer versions of the suite added to CADCLI and TABEMPRESA; old databases lack them.
constexpr ColunaCliente kColunas[] = {
    {"CADCLI", "EST", "VARCHAR(2)"},
    {"CADCLI", "MEXER", "VARCHAR(4)"},
    {"CADCLI", "CGC", "VARCHAR(18)"},
    {"CADCLI", "CLNT1", "VARCHAR(80)"},
    {"CADCLI", "CONTROLE_RESERVA", "VARCHAR(1)"},
    {"CADCLI", "CID", "VARCHAR(30)"},
    {"CADCLI", "SEMXML", "VARCHAR(1)"},
    {"CADCLI", "CICLO_PPA", "INTEGER"},
    {"CADCLI", "PCASP", "VARCHAR(1)"},
    {"CADCLI", "CIDADE_IBGE", "VARCHAR(7)"},
    {"CADCLI", "CARREGA_XML", "VARCHAR(1)"},
    {"CADCLI", "EMPRESA", "INTEGER"},
    {"TABEMPRESA", "TIPO", "INTEGER"},
};

// NULL and anything but "S" count as no.
bool sim(const std::optional<std::string>& v) {
    return v && base::aparado(*v) == "S";
}

}  // namespace

// Keeps a pointer, so the connection must outlive this object. Construction may already open the
// database, alter tables and throw when the entity has no record.
TCadCli::TCadCli(db::Conexao& conexao, int db) : FConexao(&conexao), FDB(db) {
    refreshConnection(db);
}

bool TCadCli::EstruturaDB() {
    // A script number of 0 or more means the answer is known and VERSAO is not read again. With no
    // row or a NULL there, the number stays negative and the next call asks once more.
    if (!FConexao->aberta() || vNROSCRIPT >= 0) return FEstruturaDB;
    auto t = FConexao->iniciar();
    db::Comando q(t, "SELECT NROSCRIPT FROM VERSAO");
    q.executar();
    FEstruturaDB = false;
    if (q.proxima()) {
        if (auto n = q.inteiro(0)) {
            vNROSCRIPT = *n;
            FEstruturaDB = *n > kUltimoScriptSemMultiEntidade;
        }
    }
    t.commit();
    return FEstruturaDB;
}

// -1 stands for "do not filter by entity", whatever number was received.
int TCadCli::DB() {
    return EstruturaDB() ? FDB : -1;
}

// For entity 2, ("CC", "WHERE") gives "  WHERE CC.DB = 2 "; the spaces let callers append it
// directly. An empty TPFILTRO leaves just the condition.
std::string TCadCli::FiltraDB(std::string_view ALIAS, std::string_view TPFILTRO) {
    const int db = DB();
    if (db < 0) return {};
    std::string r = " ";
    if (!base::aparado(TPFILTRO).empty()) r += " " + base::aparado(TPFILTRO) + " ";
    if (!base::aparado(ALIAS).empty()) r += base::aparado(ALIAS) + ".";
    return r + "DB = " + std::to_string(db) + " ";
}

// Best effort: a failing call, such as on a database without this procedure, is swallowed and
// loading goes on.
void TCadCli::setContextoDB(db::Conexao& conexao) {
    if (!conexao.aberta()) return;
    try {
        conexao.executar("EXECUTE PROCEDURE SET_CONTEXTO(?, ?)",
                         {std::string("_DB"), std::to_string(FDB)});
    } catch (...) {
    }
}

void TCadCli::refreshConnection(int db) {
    // Another entity makes the loaded fields stale. Only a completed lerCampos sets the flag
    // again, so a failed load is retried at the next refresh.
    if (db != FDB) FAtualizado = false;
    FDB = db;
    if (db < 0) {
        // A negative number forgets the script number and does not open a closed connection,
        // though one already open is still used below.
        vNROSCRIPT = -1;
    } else if (!FConexao->aberta()) {
        FConexao->abrir();
    }
    if (FConexao->aberta()) {
        setContextoDB(*FConexao);
        if (!FAtualizado) carregarCampos();
    }
}

void TCadCli::adicionarColunasFaltantes() {
    try {
        std::set<std::string> existentes;
        {
            auto t = FConexao->iniciar();
            // Firebird pads catalogue names with blanks; untrimmed, they would not match keys such
            // as "CADCLI.EST".
            db::Comando q(t,
                          "SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) "
                          "FROM RDB$RELATION_FIELDS "
                          "WHERE RDB$RELATION_NAME IN ('CADCLI', 'TABEMPRESA')");
            q.executar();
            while (q.proxima())
                existentes.insert(q.texto(0).value_or("") + "." + q.texto(1).value_or(""));
            t.commit();
        }
        for (const auto& c : kColunas) {
            if (existentes.count(std::string(c.tabela) + "." + c.coluna)) continue;
            // Each column has its own try, so one refusal does not stop those after it.
            try {
                FConexao->executar(std::string("ALTER TABLE ") + c.tabela + " ADD " + c.coluna +
                                   " " + c.tipo);
            } catch (...) {
                // A column we cannot add (no rights, table missing) leaves the database as it is.
            }
        }
    } catch (...) {
    }
}

// The columns come first because lerCampos selects them by name, and a missing one would make the
// query fail.
void TCadCli::carregarCampos() {
    adicionarColunasFaltantes();
    lerCampos();
}

// Reads the record again even when the fields are current, without repeating the column check.
void TCadCli::recarregar() {
    lerCampos();
}

void TCadCli::lerCampos() {
    auto t = FConexao->iniciar();
    db::Comando q(t,
                  "SELECT CC.EST, CC.MEXER, CC.CGC, CC.CLNT1, CC.CONTROLE_RESERVA, CC.CID, "
                  "CC.SEMXML, CC.CICLO_PPA, CC.PCASP, CC.CIDADE_IBGE, CC.CARREGA_XML, "
                  "CC.EMPRESA, CC.ENDERE, CC.ORDCRE FROM CADCLI CC" +
                      FiltraDB("CC", "WHERE"));
    q.executar();
    // Nothing of another entity may stay behind when this one has no client row.
    Exercicio = Estado = CNPJ = CLNT1 = CIDADE = ENDERECO = Cidade_IBGE = ORDCRE = EMPRESA = {};
    CICLO_PPA = 0;
    SEMXML = CARREGAXML = CONTROLE_RESERVA = PCASP = false;
    // Only the first row is used. Without a row, a database that is not filtered by entity keeps
    // the cleared fields, while a filtered one ends in an exception.
    if (q.proxima()) {
        Estado = q.texto("EST").value_or("");
        Exercicio = q.texto("MEXER").value_or("");
        CNPJ = q.texto("CGC").value_or("");
        CLNT1 = q.texto("CLNT1").value_or("");
        CONTROLE_RESERVA = sim(q.texto("CONTROLE_RESERVA"));
        CIDADE = q.texto("CID").value_or("");
        SEMXML = sim(q.texto("SEMXML"));
        CICLO_PPA = static_cast<int>(q.inteiro("CICLO_PPA").value_or(0));
        PCASP = sim(q.texto("PCASP"));
        Cidade_IBGE = q.texto("CIDADE_IBGE").value_or("");
        CARREGAXML = sim(q.texto("CARREGA_XML"));
        ENDERECO = q.texto("ENDERE").value_or("");
        ORDCRE = q.texto("ORDCRE").value_or("");
        EMPRESA = q.texto("EMPRESA").value_or("");
    } else if (DB() >= 0) {
        // An entity number with no client record: whatever the program did next would be
        // another entity's exercise, header or publication, or none.
        throw base::ErroUsuario(
            "O banco de dados não tem o cadastro do cliente (CADCLI) da entidade de número " +
            std::to_string(DB()) +
            " recebido do Módulo Principal (VORA_DB): confira o número do banco da entidade. "
            "Nada foi feito.");
    }
    FAtualizado = true;
    t.commit();
}

// Asks the database each time instead of returning the EMPRESA field; a closed connection, no row
// or a NULL gives an empty text.
std::string TCadCli::Empresa() {
    if (!FConexao->aberta()) return {};
    auto t = FConexao->iniciar();
    db::Comando q(t, "select empresa from cadcli " + FiltraDB("CADCLI", "WHERE"));
    q.executar();
    std::string r;
    if (q.proxima()) r = q.texto(0).value_or("");
    t.commit();
    return r;
}

}  // namespace ensino::shell
