// Firebird access: connection, transaction, statement with bound parameters, typed rows, errors.
// The only place in the program that includes the Firebird client headers.
// Texts cross this boundary as UTF-8; the connection speaks WIN1252.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ensino::db {

// Exact NUMERIC/DECIMAL value: valor * 10^-escala.
struct Decimal {
    int64_t valor = 0;
    int escala = 0;  // number of decimals (0 = integer)

    double paraDouble() const;
    std::string texto() const;                   // "1234.50", "-0.05"
    static Decimal deTexto(std::string_view s);  // "1234.5" -> {12345, 1}; throws on bad text
    bool operator==(const Decimal& o) const;     // compares the amounts, whatever the scales
};

struct Data {
    int ano = 0, mes = 0, dia = 0;
    bool operator==(const Data&) const = default;
    auto operator<=>(const Data&) const = default;
    std::string ddmmaaaa(char sep = '/') const;  // "31/03/2024"
    bool valida() const;
    static int diasNoMes(int ano, int mes);
};

struct DataHora {
    Data data;
    int hora = 0, minuto = 0, segundo = 0, decimilesimos = 0;
    bool operator==(const DataHora&) const = default;
};

using Bytes = std::vector<unsigned char>;

// A blob parameter: bytes stored as-is (binary sub-type) or text converted to WIN1252.
struct BlobParam {
    Bytes bytes;
    bool texto = false;
};

struct Nulo {};

using Parametro =
    std::variant<Nulo, int64_t, double, std::string, Decimal, Data, DataHora, BlobParam>;

// Firebird's error: the ISC status vector, the SQL code, the SQLSTATE and the full message.
class ErroBanco : public std::runtime_error {
  public:
    ErroBanco(std::string mensagem, std::vector<long> codigos, int sqlcode, std::string sqlstate);

    const std::vector<long>& codigos() const { return codigos_; }  // every isc_ code, in order
    long gds() const;  // the first code (the main error)
    bool tem(long codigo) const;
    int sqlcode() const { return sqlcode_; }
    const std::string& sqlstate() const { return sqlstate_; }

    bool tabelaDesconhecida() const;  // Table unknown
    bool colunaDesconhecida() const;  // Column unknown
    bool falhaDeRede() const;         // Unable to complete network request / refused / lost
    bool conflitoDeBloqueio() const;  // lock conflict, update conflict, deadlock
    bool violacaoDeChaveUnica() const;
    bool violacaoDeChaveEstrangeira() const;
    bool erroDeConversao() const;
    // The server did not answer within the connection's bound (ParametrosConexao::
    // esperaServidorSegundos): the call was cut off. Counts as a network failure.
    bool semResposta() const { return semRespostaSegundos_ > 0; }
    void marcarSemResposta(int segundos) { semRespostaSegundos_ = segundos; }

    // What went wrong, in Portuguese, for the failures a user can act on (not a database, a
    // truncated file, a file another program holds, a server that refused or stopped answering,
    // credentials refused); empty when the program knows no more than the engine's text.
    std::string causa() const;

  private:
    std::vector<long> codigos_;
    int sqlcode_;
    std::string sqlstate_;
    int semRespostaSegundos_ = 0;
};

// How long a call to a database server may go without an answer before it is cut off and
// reported as a lost connection: a frozen server must not hang a print forever, and a slow one
// must not be cut off, so the bound is minutes. The installation's setting
// ENSINO_ESPERA_SERVIDOR (seconds) changes it (shell/conexao.h).
inline constexpr int kEsperaServidorPadrao = 300;

struct ParametrosConexao {
    std::string banco;  // file path (embedded) or host:path / host/port:path (server)
    std::string usuario;
    std::string senha;
    std::string papel;  // role; empty = none
    std::string charset = "WIN1252";
    // Changes the database's forced-writes setting on connecting (owner only; it stays in the
    // file). Off makes a bulk load many times faster; nullopt leaves the setting alone.
    std::optional<bool> escritaForcada;
    // Server connections only: the longest wait for an answer, in seconds (connecting included).
    int esperaServidorSegundos = kEsperaServidorPadrao;
    // Attach through the object API: a statement with no parameters then fetches its rows into
    // one message buffer, cheaper per row, and several threads fetch at once (the ledger pass).
    bool interfaces = false;
    // The attachment's own page cache, in pages (0: the engine's setting). Under the Classic
    // engine each attachment keeps its own: the partitions of a print keep theirs small.
    int paginasCache = 0;
};

// True when the database string names a server (host:path or host/port:path).
// "C:\..." and "/..." are local paths.
bool ehRemoto(std::string_view banco);

enum class Isolamento {
    LeituraConfirmada,          // read committed, wait on locks: per-statement work
    InstantaneoSomenteLeitura,  // read-only snapshot: one whole print
};

class Transacao;
class Comando;
struct LeituraParalela;  // db/paralelo.h

class Conexao {
  public:
    Conexao();
    explicit Conexao(ParametrosConexao p);  // connects; throws ErroBanco
    ~Conexao();
    Conexao(Conexao&&) noexcept;
    Conexao& operator=(Conexao&&) noexcept;
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Creates a new database (dialect 3, WIN1252, page size 8192) and connects to it.
    static Conexao criar(ParametrosConexao p);

    void abrir();   // (re)connects with the stored parameters
    void fechar();  // disconnects; never throws
    bool aberta() const;
    const ParametrosConexao& parametros() const { return p_; }
    void definirParametros(ParametrosConexao p) { p_ = std::move(p); }

    Transacao iniciar(Isolamento iso = Isolamento::LeituraConfirmada);
    // A writer that waits at most `esperaBloqueioSegundos` for a row another transaction holds,
    // then fails with a lock conflict (without it, a writer waits as long as the holder lives).
    Transacao iniciar(Isolamento iso, int esperaBloqueioSegundos);
    // A read-only transaction reserving `tabela` for protected read, with no wait: it fails at
    // once (a lock conflict) while another transaction has written the table, and until it ends
    // no other transaction writes it. `tabela` is the program's own name, never outside input.
    Transacao reservarParaLeitura(std::string_view tabela);

    // Runs one statement in its own read-committed transaction and commits it.
    void executar(std::string_view sql, const std::vector<Parametro>& params = {});

    // Drops the database file (connection must be open); the connection is closed afterwards.
    void apagarBanco();

    void* handleInterno() const;     // for the db layer's own use
    void* interfaceInterna() const;  // the object API's attachment, null when not attached so

  private:
    ParametrosConexao p_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Transacao {
  public:
    Transacao();
    ~Transacao();  // rolls back if still active; never throws
    Transacao(Transacao&&) noexcept;
    Transacao& operator=(Transacao&&) noexcept;
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void commit();
    void rollback();
    bool ativa() const;
    Conexao& conexao() const { return *con_; }
    Isolamento isolamento() const { return iso_; }

    // Convenience: prepare, bind and execute a statement that returns no rows.
    void executar(std::string_view sql, const std::vector<Parametro>& params = {});

    void* handleInterno() const;
    void* interfaceInterna() const;  // the object API's transaction, null when not started so

    // The snapshots started with this one that see the very same database, on attachments of
    // their own (db/paralelo.h); null when the print reads with this one alone.
    const std::shared_ptr<LeituraParalela>& paralela() const { return paralela_; }
    void definirParalela(std::shared_ptr<LeituraParalela> p) { paralela_ = std::move(p); }

  private:
    friend class Conexao;
    Transacao(Conexao& c, Isolamento iso, int esperaBloqueioSegundos = 0,
              std::string_view reserva = {});
    Conexao* con_ = nullptr;
    Isolamento iso_ = Isolamento::LeituraConfirmada;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<LeituraParalela> paralela_;
};

// The kind of a result column, as far as comparing and ordering its values goes.
enum class TipoColuna { Texto, Numero, Data, Outro };

// A prepared statement with positional parameters (?) and typed access to the current row.
class Comando {
  public:
    Comando(Transacao& t, std::string_view sql);
    ~Comando();
    Comando(Comando&&) noexcept;
    Comando& operator=(Comando&&) noexcept;

    Comando& parametro(int indice, Parametro valor);  // 0-based
    Comando& parametros(const std::vector<Parametro>& valores);
    int quantidadeParametros() const;

    // Executes. For a SELECT, opens the cursor (use proxima()); for EXECUTE PROCEDURE
    // with outputs, the single output row is current immediately.
    void executar();
    bool proxima();  // moves to the next row; false at the end
    long linhasAfetadas() const;

    int colunas() const;
    std::string nomeColuna(int i) const;            // alias as written in SQL
    int indice(std::string_view nomeColuna) const;  // case-insensitive; throws if missing

    TipoColuna tipo(int i) const;  // known once prepared

    bool nulo(int i) const;
    bool nulo(std::string_view c) const { return nulo(indice(c)); }

    std::optional<int64_t> inteiro(int i) const;    // integer kinds (scale 0)
    std::optional<Decimal> decimal(int i) const;    // NUMERIC/DECIMAL exact, integers too
    std::optional<double> real(int i) const;        // any number, converted to double
    std::optional<std::string> texto(int i) const;  // CHAR/VARCHAR/text blob; numbers as text
    // The value's bytes as the row holds them, without copying or converting: CHAR/VARCHAR in
    // the connection's WIN1252 (CHAR trimmed as texto() trims it), other kinds in their binary
    // form. Equal values give equal bytes within one column; valid until the next row. Blobs
    // throw.
    std::optional<std::string_view> valorBruto(int i) const;
    std::optional<Data> data(int i) const;
    std::optional<DataHora> dataHora(int i) const;
    std::optional<Bytes> bytes(int i) const;  // blob as bytes (any sub-type)

    std::optional<int64_t> inteiro(std::string_view c) const { return inteiro(indice(c)); }
    std::optional<Decimal> decimal(std::string_view c) const { return decimal(indice(c)); }
    std::optional<double> real(std::string_view c) const { return real(indice(c)); }
    std::optional<std::string> texto(std::string_view c) const { return texto(indice(c)); }
    std::optional<Data> data(std::string_view c) const { return data(indice(c)); }
    std::optional<DataHora> dataHora(std::string_view c) const { return dataHora(indice(c)); }
    std::optional<Bytes> bytes(std::string_view c) const { return bytes(indice(c)); }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One piece of work against the database on this thread (a print, a package, a command of
// ensino-cli): a server that stops answering is waited for once in it. Once a call of the
// operation was cut off for want of an answer (ParametrosConexao::esperaServidorSegundos), every
// later server call of the operation fails at once the same way — the rollbacks and the
// disconnections on the way out, the other connections, a new connection — instead of waiting
// the bound again. An operation started inside another is part of it. Without one, each call
// waits its own bound.
class OperacaoServidor {
  public:
    OperacaoServidor();
    ~OperacaoServidor();
    OperacaoServidor(const OperacaoServidor&) = delete;
    OperacaoServidor& operator=(const OperacaoServidor&) = delete;

  private:
    friend struct AcessoOperacao;
    OperacaoServidor* externa_;
    int semRespostaSegundos_ = 0;
};

// For ending the process on a signal: no new call into the database starts from now on (a
// thread that tries waits for ever), and this waits at most `segundos` for the calls into the
// embedded engine under way to return; then that engine is shut down (attachments closed, their
// transactions rolled back). The engine keeps some locks in memory that every Firebird process
// of the machine shares; a process that ended inside a call could leave one held and every other
// Firebird program waiting on it. A call to a server is not waited for (a frozen server may
// never answer it; the server rolls back what the connection leaves), and while one is under way
// the shut-down, which would wait for it, is left out. True when no local call was left under
// way.
bool encerrarChamadasLocais(int segundos);

// Server version through the services API ("LI-V3.0.11.33703 Firebird 3.0" and the like).
// For an embedded database, the version of the embedded engine.
std::string versaoServidor(const ParametrosConexao& p);

// The first `n` characters of UTF-8 text: column widths count characters, not bytes.
std::string limitarCaracteres(std::string_view utf8, size_t n);

// UTF-8 <-> WIN1252 (characters outside WIN1252 become '?').
std::string utf8ParaWin1252(std::string_view s);
std::string win1252ParaUtf8(std::string_view s);

// Whether `s` is well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate,
// nothing beyond U+10FFFF.
bool utf8Valido(std::string_view s);

}  // namespace ensino::db
