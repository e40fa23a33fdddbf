// The database audit log. A database with the trigger TLOG_CADCLI logs its own changes: the
// program only tells each connection who works on it and from where (context variables set by
// the procedure SET_CONTEXTO). Otherwise the program writes one LOG_DB row per record it
// inserts, changes or deletes, in the transaction of that change; a connection of its own
// (`BDLog`) only looks up the user's CPF.
// No credential ever reaches a context value, an audit row or a message.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/erros.h"
#include "db/banco.h"
#include "diagnostics/log_texto.h"
#include "shell/cadcli.h"
#include "shell/configuracao.h"

namespace ensino::shell {
class DadosCompartilhados;
}

namespace ensino::diagnostics {

// `TAcaoLogDB`: sent to the database by its name.
enum class TAcaoLogDB {
    INCLUIU,
    ALTEROU,
    EXCLUIU,
    EXECUTOU,
    ENTROU,
    SAIU,
    SQL,
    ERRO,
    MSG,
    BACKUP,
    IMPLANTA,
    REIMPL,
    ACESSO,
    TERMO,
    AUTORIZA,
    LAYOUT,
    INCORPDE,
    DESINCDE,
    DESINCLE,
    TABDEF
};
std::string nomeAcao(TAcaoLogDB acao);

// The running program as the audit trail names it.
struct ProcessoLog {
    std::string caminho;  // full path of the executable
    std::string nome;     // its file name
    std::string versao;   // "major.minor.release.build"
    static ProcessoLog atual();
};

// The eight context values `iniciaLog` sends, in their order.
struct ContextoLog {
    std::string SESSION_WEB;
    std::string SESSION_PROCESSO_CAM;
    std::string SESSION_PROCESSO_NOME;
    std::string SESSION_PROCESSO_VRS;
    std::string SESSION_COMPUTADOR;
    std::string SESSION_TIPOCNX;
    std::string SESSION_USER_SO;
    std::string SESSION_CONECTADO_FB;
};

// "S" for a program run as a library or from a network path ("\\" in the path), else "N".
std::string sessaoWeb(const ProcessoLog& processo);
// Computer name + " (" + address + ")", whichever is known, or "".
std::string textoComputador(const std::string& nome, const std::string& ip);
// The operating-system user; "Unknown" when longer than 19 characters or unknown.
std::string usuarioSistema(std::optional<std::string> nome);

// Computes the values: platform names, VORA.INI key `Tipo` (default "TERMINAL"), and the
// version of the server that holds `banco` through its services interface.
ContextoLog calcularContextoLog(const shell::Configuracao* configuracao,
                                const db::ParametrosConexao& banco, const ProcessoLog& processo);

// `ILogDB`: each operation runs one statement and returns the same object, to chain calls.
class ILogDB {
  public:
    virtual ~ILogDB() = default;
    virtual ILogDB& iniciaLog() = 0;
    virtual ILogDB& logLigado() = 0;
    virtual ILogDB& logDesligado() = 0;
    virtual ILogDB& logNomeUsuarioVORA(std::string_view nome) = 0;
    virtual ILogDB& logCpfUsuarioVORA(std::string_view cpf) = 0;
    virtual ILogDB& addTabelaIgnoraLog(std::string_view tabela) = 0;
    // A blank text runs nothing.
    virtual ILogDB& addTextoLog(std::string_view texto, int db) = 0;
    virtual ILogDB& addTextoLog(std::string_view texto, TAcaoLogDB acao, int db) = 0;
    virtual ILogDB& addTextoLog(std::string_view texto, TAcaoLogDB acao, std::string_view tabela,
                                int db) = 0;
};

// `TLogDB`: the session context of one connection. Made only by its factory.
class TLogDB : public ILogDB {
  public:
    // A missing connection is refused ("Obrigado informar a conexão!!!"). A closed connection
    // is opened and gets `iniciaLog`; an open one is left as it is.
    static std::shared_ptr<ILogDB> GetInstance(db::Conexao* conexao, const ContextoLog& contexto);

    ILogDB& iniciaLog() override;
    ILogDB& logLigado() override;
    ILogDB& logDesligado() override;
    ILogDB& logNomeUsuarioVORA(std::string_view nome) override;
    ILogDB& logCpfUsuarioVORA(std::string_view cpf) override;
    ILogDB& addTabelaIgnoraLog(std::string_view tabela) override;
    ILogDB& addTextoLog(std::string_view texto, int db) override;
    ILogDB& addTextoLog(std::string_view texto, TAcaoLogDB acao, int db) override;
    ILogDB& addTextoLog(std::string_view texto, TAcaoLogDB acao, std::string_view tabela,
                        int db) override;

    const std::string& F_SESSION_EXCEPT_TABLES() const { return excecoes_; }

  private:
    TLogDB(db::Conexao& conexao, ContextoLog contexto);
    void contexto(std::string_view nome, std::string_view valor);
    void addLog(std::string_view texto, std::string_view acao, std::optional<std::string> tabela,
                int db);

    db::Conexao* conexao_;
    ContextoLog contexto_;
    std::string excecoes_;
};

// The log database cannot be opened.
class BaseLogNaoEncontrada : public base::ErroUsuario {
  public:
    static constexpr const char* kTitulo = "Erro na Base de Dados";
    explicit BaseLogNaoEncontrada(const std::string& arquivo)
        : base::ErroUsuario("Base de Dados do sistema não encontrada " + arquivo +
                            "!!! Verifique...") {}
};

// What `TdmLog` works with: the shared data of the program.
struct DependenciasLog {
    db::Conexao* conexao = nullptr;  // `Tdm.Conexao`: the database whose rows change
    shell::TCadCli* cadcli = nullptr;
    const shell::Configuracao* configuracao = nullptr;  // VORA.INI (key `Tipo`); may be null
    std::string usuario;                                // `getVORA_Usuario`
    ProcessoLog processo = ProcessoLog::atual();
};

// `TdmLog`: writes the program's audit rows; its own connection `BDLog` looks up CPFs.
class TdmLog {
  public:
    explicit TdmLog(DependenciasLog dependencias);
    explicit TdmLog(shell::DadosCompartilhados& dm);
    ~TdmLog();  // closes BDLog
    TdmLog(const TdmLog&) = delete;
    TdmLog& operator=(const TdmLog&) = delete;

    // True on a database that logs by trigger (TLOG_CADCLI): tested once per database path;
    // when true, the main connection's context (with the session's user) is sent again.
    bool logPorTriggers();

    // The user's CPF: the given one when it has digits; otherwise the one found in SENHA for the
    // user's name (only once BDLog is open), remembered for the next calls; nullopt when unknown.
    std::optional<std::string> getUsuarioCPF(std::string_view usuario, std::string_view cpf);

    // Writes one audit row for an applied record (nothing on a trigger database) inside the
    // transaction that applies it: the row and the change it records commit or vanish together.
    void logRegistro(db::Transacao& transacao, std::string_view usuario, std::string_view cpf,
                     std::string_view tabela, TipoAtualizacao tipo, const RegistroLog& registro);

    std::string FiltraDB(std::string_view alias, std::string_view tipoFiltro);

    bool logAberto() const;  // BDLog is connected
    const std::string& usuario() const { return dep_.usuario; }

  private:
    struct Insercao {
        std::string sql;
        bool estruturaDB = false;
    };
    Insercao logEstruturaDB();
    void abrirLog();
    std::vector<std::string> colunasChave(const std::string& tabela, bool unicas);
    ContextoLog contexto();

    DependenciasLog dep_;
    std::unique_ptr<db::Conexao> BDLog_;
    std::string vUsuarioAtivo_;
    std::string vUsuarioCPF_;
    std::string vCamCnxDataBase_;
    bool vLogPorTriggers_ = false;
};

}  // namespace ensino::diagnostics
