/*
 * Feeds the database audit trail in one of two ways, chosen by whether the database has its own
 * log trigger. With the trigger, logPorTriggers sends the values built by calcularContextoLog
 * through a TLogDB, and logRegistro stops there. Without it, logRegistro reads the table's key
 * columns from the system tables, joins key and field text into one string and inserts it through
 * the caller's transaction. TdmLog keeps a second connection, BDLog_, built from the main
 * connection's parameters, for the lookup in SENHA. The trigger answer is cached by database path
 * and the CPF by user name, so a call depends on what earlier ones left.
 */
#include "diagnostics/log_db.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/texto.h"
#include "shell/dados.h"

namespace ensino::diagnostics {

namespace {

// Indexed by the numeric value of TAcaoLogDB, so both lists must keep the same order: MSG is
// enumerator 8 and entry 8 here is "MSG". A new action needs an entry at the same place and a
// larger array size.
constexpr std::array<const char*, 20> kNomesAcao = {
    "INCLUIU",  "ALTEROU", "EXCLUIU",  "EXECUTOU", "ENTROU",   "SAIU",   "SQL",
    "ERRO",     "MSG",     "BACKUP",   "IMPLANTA", "REIMPL",   "ACESSO", "TERMO",
    "AUTORIZA", "LAYOUT",  "INCORPDE", "DESINCDE", "DESINCLE", "TABDEF"};

constexpr long kErroEntradaSaida = 335544344L;  // isc_io_error: the file cannot be opened

// Only the existence of a row matters to logPorTriggers; the name it returns is not read.
constexpr const char* kTriggerLog =
    "SELECT FIRST 1 RDB$TRIGGER_NAME AS TRIGGER_NAME FROM RDB$TRIGGERS "
    "WHERE RDB$TRIGGER_NAME = 'TLOG_CADCLI'";

// Key columns of a table: primary key, or the unique constraints named IXU_* (the common head,
// then the kind of constraint).
constexpr const char* kColunasDeRestricao =
    "SELECT RC.RDB$RELATION_NAME AS TABELA, S.RDB$FIELD_NAME AS CAMPO, "
    "S.RDB$FIELD_POSITION AS POSICAO, F.RDB$FIELD_TYPE AS TIPO, T.RDB$TYPE_NAME AS TIPO_NOME, "
    "F.RDB$FIELD_LENGTH AS TAMANHO "
    "FROM RDB$RELATION_CONSTRAINTS RC "
    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
    "LEFT JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = RC.RDB$RELATION_NAME "
    "AND RF.RDB$FIELD_NAME = S.RDB$FIELD_NAME "
    "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "LEFT JOIN RDB$TYPES T ON T.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' "
    "AND T.RDB$TYPE = F.RDB$FIELD_TYPE "
    "WHERE RC.RDB$RELATION_NAME = ? ";
// Appended to kColunasDeRestricao, whose final blank separates the two; the table name stays the
// single parameter. The order gives the columns as the key declares them.
constexpr const char* kChavePrimaria =
    "AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY S.RDB$FIELD_POSITION";
// The underscore is a LIKE wildcard, so it is escaped: IXU_NOME matches, IXUNOME does not. Sorting
// by index first keeps the columns of one constraint together.
constexpr const char* kChavesUnicas =
    "AND RC.RDB$CONSTRAINT_TYPE = 'UNIQUE' AND RC.RDB$CONSTRAINT_NAME LIKE 'IXU\\_%' ESCAPE '\\' "
    "ORDER BY RC.RDB$INDEX_NAME, S.RDB$FIELD_POSITION";

// The insert of one entry. The executable's path travels as a parameter like every other
// value: a folder named "D'Oeste" must not break the statement.
constexpr const char* kInsercaoMultiEntidade =
    "INSERT INTO LOG_DB (PK_LOG_DB, DB, USUARIO, CPF, ACAO, TABELA, LOG, SQL, CAMINHOARQ, "
    "NOMEARQ, VERSAOARQ) VALUES (?, ?, "
    "TRIM(SUBSTRING(TRIM(CAST(? AS VARCHAR(1000))) FROM 1 FOR 255)), "
    "TRIM(SUBSTRING(TRIM(CAST(? AS VARCHAR(1000))) FROM 1 FOR 18)), ?, ?, ?, ?, ?, ?, ?)";
// Takes nine parameters, against eleven for the multi-entity form, which puts PK_LOG_DB and DB in
// front; the other nine follow in the same order in both. The wide CAST lets a longer text reach
// SUBSTRING and be cut there.
constexpr const char* kInsercaoSimples =
    "INSERT INTO LOG_DB (USUARIO, CPF, ACAO, TABELA, LOG, SQL, CAMINHOARQ, NOMEARQ, VERSAOARQ) "
    "VALUES (TRIM(SUBSTRING(TRIM(CAST(? AS VARCHAR(1000))) FROM 1 FOR 255)), "
    "TRIM(SUBSTRING(TRIM(CAST(? AS VARCHAR(1000))) FROM 1 FOR 18)), ?, ?, ?, ?, ?, ?, ?)";

std::string maiusculas(std::string s) {
    // toupper is undefined for negative values, hence the unsigned cast. It works byte by byte, so
    // a letter encoded in several bytes is not converted as one letter.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A CPF's digits: the text without "." and "-", trimmed.
std::string digitosCpf(std::string_view cpf) {
    std::string s;
    // Nothing checks that the rest are digits; callers use the result to tell a filled CPF from a
    // bare mask. "123.456.789-09" gives "12345678909", while "...-" gives an empty text.
    for (char c : cpf)
        if (c != '.' && c != '-') s += c;
    return base::aparado(s);
}

std::string nomeComputador() {
    // The buffer starts zeroed and gethostname is offered one byte less, so the text stays
    // terminated even when the name is cut.
    std::array<char, 256> buf{};
    if (gethostname(buf.data(), buf.size() - 1) != 0) return {};
    return buf.data();
}

// The last IPv4 address the host name resolves to.
std::string enderecoIp(const std::string& host) {
    if (host.empty()) return {};
    addrinfo dica{};
    // Asking for one family and one socket type avoids the same address coming back once per
    // socket type.
    dica.ai_family = AF_INET;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &dica, &lista) != 0) return {};
    std::string ultimo;
    for (addrinfo* a = lista; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        std::array<char, INET_ADDRSTRLEN> txt{};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        // Each address that converts replaces the one before, which is why the last one is
        // returned.
        if (inet_ntop(AF_INET, &in->sin_addr, txt.data(), txt.size())) ultimo = txt.data();
    }
    // A successful getaddrinfo hands the list to the caller, who must release it.
    freeaddrinfo(lista);
    return ultimo;
}

std::optional<std::string> nomeUsuarioSistema() {
    std::array<char, 1024> buf{};
    passwd pw{};
    passwd* r = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving r null, so both tests are
    // needed. The name points into buf and is copied before the buffer goes away.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &r) == 0 && r != nullptr)
        return std::string(r->pw_name);
    return std::nullopt;
}

}  // namespace

std::string nomeAcao(TAcaoLogDB acao) {
    // There is no range check: the value must be one of the declared enumerators.
    return kNomesAcao[static_cast<size_t>(acao)];
}

ProcessoLog ProcessoLog::atual() {
    ProcessoLog p;
    std::error_code erro;
    // The error_code form does not throw when the link cannot be read; path and name then stay
    // empty, and the version is still filled in.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
    if (!erro) {
        p.caminho = exe.string();
        p.nome = exe.filename().string();
    }
    p.versao = shell::textoVersao();
    return p;
}

std::string sessaoWeb(const ProcessoLog& processo) {
    // Upper-casing first makes "modulo.dll" match as well; the extension may stand anywhere in the
    // name.
    const bool dll = maiusculas(processo.nome).find(".DLL") != std::string::npos;
    // The literal is two backslashes in a row, as at the head of a network path; a single one
    // between folders does not count.
    const bool rede = processo.caminho.find("\\\\") != std::string::npos;
    return dll || rede ? "S" : "N";
}

std::string textoComputador(const std::string& nome, const std::string& ip) {
    if (!nome.empty() && !ip.empty()) return nome + " (" + ip + ")";
    return nome.empty() ? ip : nome;
}

std::string usuarioSistema(std::optional<std::string> nome) {
    // The size is in bytes: 19 are accepted, 20 give "Unknown", and an accented letter in UTF-8
    // counts as two.
    if (!nome || nome->empty() || nome->size() > 19) return "Unknown";
    return *nome;
}

// Nothing is cached here: each call looks up the host again and asks the server for its version,
// so it can be slow or fail with the network.
ContextoLog calcularContextoLog(const shell::Configuracao* configuracao,
                                const db::ParametrosConexao& banco, const ProcessoLog& processo) {
    ContextoLog c;
    c.SESSION_WEB = sessaoWeb(processo);
    c.SESSION_PROCESSO_CAM = processo.caminho;
    c.SESSION_PROCESSO_NOME = processo.nome;
    c.SESSION_PROCESSO_VRS = processo.versao.empty() ? "0.0.0.0" : processo.versao;
    const std::string host = nomeComputador();
    c.SESSION_COMPUTADOR = textoComputador(host, enderecoIp(host));
    // A null configuration gives the same value as a missing key.
    c.SESSION_TIPOCNX =
        configuracao ? configuracao->ler("VORA", "Tipo", "TERMINAL") : std::string("TERMINAL");
    c.SESSION_USER_SO = usuarioSistema(nomeUsuarioSistema());
    c.SESSION_CONECTADO_FB = db::versaoServidor(banco);
    return c;
}

// --- TLogDB ------------------------------------------------------------------------------

TLogDB::TLogDB(db::Conexao& conexao, ContextoLog contexto)
    : conexao_(&conexao), contexto_(std::move(contexto)) {}

// The constructor is private, so make_shared could not reach it. The log keeps a plain pointer to
// the connection and does not own it: the connection must outlive the returned object.
std::shared_ptr<ILogDB> TLogDB::GetInstance(db::Conexao* conexao, const ContextoLog& contexto) {
    if (conexao == nullptr) throw base::ErroUsuario("Obrigado informar a conexão!!!");
    std::shared_ptr<TLogDB> log(new TLogDB(*conexao, contexto));
    if (!conexao->aberta()) {
        conexao->abrir();
        log->iniciaLog();
    }
    return log;
}

void TLogDB::contexto(std::string_view nome, std::string_view valor) {
    // The name is always one of our constants; the value travels as a parameter.
    conexao_->executar("EXECUTE PROCEDURE SET_CONTEXTO('" + std::string(nome) + "', ?)",
                       {base::aparado(valor)});
}

// Sends the values copied at construction, so calling it again repeats them without computing
// anything anew.
ILogDB& TLogDB::iniciaLog() {
    const ContextoLog& c = contexto_;
    contexto("SESSION_WEB", c.SESSION_WEB);
    contexto("SESSION_PROCESSO_CAM", c.SESSION_PROCESSO_CAM);
    contexto("SESSION_PROCESSO_NOME", c.SESSION_PROCESSO_NOME);
    contexto("SESSION_PROCESSO_VRS", c.SESSION_PROCESSO_VRS);
    contexto("SESSION_COMPUTADOR", c.SESSION_COMPUTADOR);
    contexto("SESSION_TIPOCNX", c.SESSION_TIPOCNX);
    contexto("SESSION_USER_SO", c.SESSION_USER_SO);
    contexto("SESSION_CONECTADO_FB", c.SESSION_CONECTADO_FB);
    return *this;
}

ILogDB& TLogDB::logLigado() {
    contexto("SESSION_LOG", "S");
    return *this;
}

ILogDB& TLogDB::logDesligado() {
    contexto("SESSION_LOG", "N");
    return *this;
}

ILogDB& TLogDB::logNomeUsuarioVORA(std::string_view nome) {
    contexto("SESSION_USER", nome);
    return *this;
}

ILogDB& TLogDB::logCpfUsuarioVORA(std::string_view cpf) {
    contexto("SESSION_CPF", cpf);
    return *this;
}

ILogDB& TLogDB::addTabelaIgnoraLog(std::string_view tabela) {
    // The whole list is sent after each addition: adding A and then B sends "A" and then "A;B". It
    // lives in this object, so a new TLogDB starts with an empty one, and repeated names are kept.
    if (!excecoes_.empty()) excecoes_ += ";";
    excecoes_ += base::aparado(tabela);
    contexto("SESSION_EXCEPT_TABLES", excecoes_);
    return *this;
}

void TLogDB::addLog(std::string_view texto, std::string_view acao,
                    std::optional<std::string> tabela, int db) {
    // The parameters below follow ADDLOG's order: text, action, table, entity. A missing or blank
    // table becomes null rather than an empty name.
    if (base::aparado(texto).empty()) return;
    std::vector<db::Parametro> p{base::aparado(texto), std::string(acao)};
    if (tabela && !base::aparado(*tabela).empty())
        p.emplace_back(maiusculas(base::aparado(*tabela)));
    else
        p.emplace_back(db::Nulo{});
    p.emplace_back(static_cast<int64_t>(db));
    conexao_->executar("EXECUTE PROCEDURE ADDLOG(?, ?, ?, ?)", p);
}

ILogDB& TLogDB::addTextoLog(std::string_view texto, int db) {
    addLog(texto, "MSG", std::nullopt, db);
    return *this;
}

ILogDB& TLogDB::addTextoLog(std::string_view texto, TAcaoLogDB acao, int db) {
    addLog(texto, nomeAcao(acao), std::nullopt, db);
    return *this;
}

ILogDB& TLogDB::addTextoLog(std::string_view texto, TAcaoLogDB acao, std::string_view tabela,
                            int db) {
    addLog(texto, nomeAcao(acao), std::string(tabela), db);
    return *this;
}

// --- TdmLog ------------------------------------------------------------------------------

TdmLog::TdmLog(DependenciasLog dependencias) : dep_(std::move(dependencias)) {}

TdmLog::TdmLog(shell::DadosCompartilhados& dm)
    : TdmLog(DependenciasLog{&dm.Conexao(), &dm.CADCLI(), &dm.configuracao(), dm.getVORA_Usuario(),
                             ProcessoLog::atual()}) {}

TdmLog::~TdmLog() {
    if (BDLog_) BDLog_->fechar();
}

bool TdmLog::logAberto() const {
    // BDLog_ is null until abrirLog first runs, and may later exist but be closed, as
    // logPorTriggers leaves it.
    return BDLog_ && BDLog_->aberta();
}

std::string TdmLog::FiltraDB(std::string_view alias, std::string_view tipoFiltro) {
    return dep_.cadcli ? dep_.cadcli->FiltraDB(alias, tipoFiltro) : std::string();
}

// Dereferences the main connection, so callers must have checked it first, as logPorTriggers does.
ContextoLog TdmLog::contexto() {
    return calcularContextoLog(dep_.configuracao, dep_.conexao->parametros(), dep_.processo);
}

bool TdmLog::logPorTriggers() {
    if (dep_.conexao == nullptr || !dep_.conexao->aberta()) return false;
    const std::string caminho = base::aparado(dep_.conexao->parametros().banco);
    // The system table is queried again only when the path differs from the last one answered.
    if (caminho != vCamCnxDataBase_) {
        auto t = dep_.conexao->iniciar();
        db::Comando c(t, kTriggerLog);
        c.executar();
        vLogPorTriggers_ = c.proxima();
        t.commit();
        vCamCnxDataBase_ = caminho;  // only once the answer is known
    }
    if (vLogPorTriggers_) {
        // The connection is already open here, so GetInstance sends no context by itself and
        // iniciaLog must be called explicitly.
        auto log = TLogDB::GetInstance(dep_.conexao, contexto());
        log->iniciaLog().logNomeUsuarioVORA(dep_.usuario);
        if (BDLog_) BDLog_->fechar();
    }
    return vLogPorTriggers_;
}

void TdmLog::abrirLog() {
    if (logAberto()) return;
    // The log goes to the database whose rows changed: the main connection's.
    const db::ParametrosConexao p = dep_.conexao->parametros();
    try {
        if (!BDLog_)
            BDLog_ = std::make_unique<db::Conexao>(p);
        else {
            // The main connection may have moved to another database since BDLog_ was closed, so
            // its parameters are renewed before reopening.
            BDLog_->definirParametros(p);
            BDLog_->abrir();
        }
    } catch (const db::ErroBanco& e) {
        // Only the I/O error becomes the "not found" message, which shows the file name without
        // its folder; other database errors pass unchanged.
        if (e.tem(kErroEntradaSaida))
            throw BaseLogNaoEncontrada(std::filesystem::path(p.banco).filename().string());
        throw;
    }
    // Reached only when the connection was not already open, since an open one returns at the top.
    if (dep_.cadcli) dep_.cadcli->setContextoDB(*BDLog_);
}

std::optional<std::string> TdmLog::getUsuarioCPF(std::string_view usuario, std::string_view cpf) {
    const std::string u = maiusculas(base::aparado(usuario));
    // A given CPF with digits wins over the remembered one and replaces it, together with the user
    // name. It is stored with its punctuation.
    if (!digitosCpf(cpf).empty()) {
        vUsuarioAtivo_ = u;
        vUsuarioCPF_ = base::aparado(cpf);
        return vUsuarioCPF_;
    }
    if (u != vUsuarioAtivo_) {
        // Leaves before touching the remembered name, so the same user is looked up once the
        // connection is open.
        if (!logAberto()) return std::nullopt;
        // Remembered before the query, so a user without a CPF is also cached: the next call with
        // that name skips the query and returns nullopt at the end.
        vUsuarioAtivo_ = u;
        vUsuarioCPF_.clear();
        std::string sql = "SELECT FIRST 1 CPF FROM SENHA WHERE (TRIM(UPPER(NOME)) LIKE ?) ";
        if (dep_.cadcli && dep_.cadcli->EstruturaDB()) sql += FiltraDB("", "AND") + " ";
        // With FIRST 1, the descending order prefers a filled CPF to a blank one when several rows
        // share the name.
        sql += "ORDER BY CPF DESC";
        auto t = BDLog_->iniciar();
        db::Comando c(t, sql);
        c.parametro(0, u);
        c.executar();
        std::optional<std::string> achado;
        if (c.proxima()) achado = c.texto(0);
        t.commit();
        if (achado && !digitosCpf(*achado).empty()) {
            vUsuarioCPF_ = base::aparado(*achado);
            return vUsuarioCPF_;
        }
        return std::nullopt;
    }
    if (base::aparado(vUsuarioCPF_).empty()) return std::nullopt;
    return vUsuarioCPF_;
}

// The flag travels with the statement because logRegistro must put two more parameters in front
// for the multi-entity form.
TdmLog::Insercao TdmLog::logEstruturaDB() {
    Insercao i;
    i.estruturaDB = dep_.cadcli && dep_.cadcli->EstruturaDB();
    i.sql = i.estruturaDB ? kInsercaoMultiEntidade : kInsercaoSimples;
    return i;
}

// The table name must come in upper case, as the system tables store ordinary names; logRegistro
// converts it. Names read back are trimmed of their padding. Columns of several IXU_ constraints
// end up in one flat list, and an empty list means no such key was found.
std::vector<std::string> TdmLog::colunasChave(const std::string& tabela, bool unicas) {
    std::vector<std::string> colunas;
    auto t = dep_.conexao->iniciar();
    db::Comando c(t, std::string(kColunasDeRestricao) + (unicas ? kChavesUnicas : kChavePrimaria));
    c.parametro(0, tabela);
    c.executar();
    while (c.proxima()) colunas.push_back(base::aparado(c.texto("CAMPO").value_or("")));
    t.commit();
    return colunas;
}

void TdmLog::logRegistro(db::Transacao& transacao, std::string_view usuario, std::string_view cpf,
                         std::string_view tabela, TipoAtualizacao tipo,
                         const RegistroLog& registro) {
    const std::string nomeTabela = maiusculas(std::string(tabela));
    // The trigger writes the entry on such a database; going on would record the change twice.
    if (logPorTriggers()) return;

    const Insercao ins = logEstruturaDB();
    // Cut by characters to the 255 that the insert also keeps.
    const std::string nomeUsuario = db::limitarCaracteres(base::aparado(usuario), 255);
    const auto cpfUsuario = getUsuarioCPF(usuario, cpf);

    std::vector<std::string> linhas;
    if (tipo != TipoAtualizacao::Outra) {
        const auto pk = colunasChave(nomeTabela, false);
        linhas.push_back(pk.empty() ? "Tabela não existe... Erro no processo de LOG"
                                    : textoChaveLog("PK", pk, tipo, registro));
        const auto unq = colunasChave(nomeTabela, true);
        if (!unq.empty()) linhas.push_back(textoChaveLog("UNQ_IXU", unq, tipo, registro));
    }
    // These values stand for TipoAtualizacao::Outra: with no title, the field section is skipped
    // and the row carries an empty log text.
    std::string acao = "EXECUTOU";
    const char* titulo = nullptr;
    switch (tipo) {
        case TipoAtualizacao::Insercao:
            acao = "INCLUIU";
            titulo = "---[ Registro Incluído ]---";
            break;
        case TipoAtualizacao::Modificacao:
            acao = "ALTEROU";
            titulo = "---[ Campo(s) Alterado(s) ]---";
            break;
        case TipoAtualizacao::Exclusao:
            acao = "EXCLUIU";
            titulo = "---[ Registro Excluído ]---";
            break;
        case TipoAtualizacao::Outra:
            linhas.clear();
            break;
    }
    if (titulo) {
        linhas.emplace_back();
        linhas.emplace_back(titulo);
        linhas.emplace_back();
        for (auto& l : textoCamposLog(tipo, registro)) linhas.push_back(std::move(l));
    }
    std::string log;
    // Each line ends in CR LF, the last one too; the empty entries around the title become blank
    // lines.
    for (const auto& l : linhas) log += l + "\r\n";

    std::vector<db::Parametro> p;
    // estruturaDB is true only when cadcli is not null, so the dereference below depends on
    // logEstruturaDB's test.
    if (ins.estruturaDB) {
        p.emplace_back(int64_t{-1});
        p.emplace_back(static_cast<int64_t>(dep_.cadcli->DB()));
    }
    // From here on the order must match the shared columns of both inserts, from USUARIO to
    // VERSAOARQ.
    p.emplace_back(nomeUsuario);
    if (cpfUsuario)
        p.emplace_back(*cpfUsuario);
    else
        p.emplace_back(db::Nulo{});
    p.emplace_back(acao);
    p.emplace_back(nomeTabela);
    p.emplace_back(log);
    // The SQL column stays null for record entries.
    p.emplace_back(db::Nulo{});
    p.emplace_back(dep_.processo.caminho);
    p.emplace_back(dep_.processo.nome);
    p.emplace_back(dep_.processo.versao.empty() ? std::string("0.0.0.0") : dep_.processo.versao);
    // The log connection opens as before (a missing log database is still refused here and the
    // CPF of later entries comes through it), but the row goes with the change it records.
    abrirLog();
    // Nothing is committed here: the caller's commit or rollback decides for the row too.
    transacao.executar(ins.sql, p);
}

}  // namespace ensino::diagnostics
