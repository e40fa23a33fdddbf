// Firebird classic API behind RAII types. Every call's status vector is checked; failures become
// ErroBanco with the full interpreted message, the isc codes and the SQLSTATE.
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#ifndef _WIN32
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#endif

#include "base/texto.h"
#include "db/banco.h"
#include "db/paralelo.h"
#include "db/soquetes.h"

namespace ensino::db {

// The operation of this thread (OperacaoServidor), as the guards of server calls see it.
struct AcessoOperacao {
    // The outermost OperacaoServidor alive on this thread, null outside one. Being thread_local,
    // it starts null in each new thread: a worker does not see the operation of the thread that
    // started it unless one is created there too.
    static thread_local OperacaoServidor* atual;
    // The bound (seconds) of the call the server left unanswered in the operation; 0: none.
    static int semResposta() { return atual ? atual->semRespostaSegundos_ : 0; }
    // The first bound recorded in an operation stays; later cut-offs do not overwrite it. Outside
    // an operation nothing is recorded, so the next call on this thread waits its full bound
    // again.
    static void marcar(int segundos) {
        if (atual && atual->semRespostaSegundos_ == 0) atual->semRespostaSegundos_ = segundos;
    }
};

thread_local OperacaoServidor* AcessoOperacao::atual = nullptr;

namespace {

// Used in three places that must agree: the connection parameters, the prepare and describe calls,
// and each execute or fetch.
constexpr unsigned short kDialeto = 3;
// Firebird keeps a text column's character set number in the low byte of sqlsubtype, which is why
// the code masks with 0xFF before comparing with these constants.
constexpr short kCharsetOctets = 1;
constexpr short kCharsetWin1252 = 53;

// The watchdog of server calls. A call to a server blocks in the client library until the server
// answers; a server that stops answering (frozen, not gone: its machine still acknowledges the
// packets) would hold it forever. Each call on a server connection is registered with its
// deadline; past it, the watchdog closes the client side of that connection, which makes the
// call return with a network error. A connection being made has no handle yet: past its
// deadline, the sockets to the server's port that appeared since it began are shut down.
class Vigia {
  public:
    // The static is built on first use, so the watchdog thread starts with the first bounded call,
    // and a process that makes none runs without it.
    static Vigia& instancia() {
        static Vigia v;
        return v;
    }

    // A call on the connection `handle`; `segundos` 0 cuts it off at once.
    uint64_t registrar(isc_db_handle* handle, int segundos) {
        Chamada c;
        // The address is stored, not the handle's value: the variable must stay alive until
        // encerrar() removes this entry.
        c.handle = handle;
        return registrar(std::move(c), segundos);
    }

    // A connection being made to a server on `porta` (0: unknown).
    uint64_t registrarConexao(int porta, int segundos) {
        Chamada c;
        c.porta = porta;
        // Taken before the connection attempt starts. vigiar() later passes this list to
        // interromperNovos(), so that sockets the process already had to the same port are told
        // apart from the one being opened.
        c.antes = soquetes::conectados(porta);
        return registrar(std::move(c), segundos);
    }

    // True when the watchdog cut the call off.
    bool encerrar(uint64_t id) {
        // vigiar() holds the same mutex while it cuts calls off. Once this returns, the watchdog
        // can no longer use the handle's address, and the result tells for certain whether the cut
        // happened.
        std::lock_guard g(m_);
        auto it = chamadas_.find(id);
        if (it == chamadas_.end()) return false;
        const bool cortada = it->second.cortada;
        chamadas_.erase(it);
        return cortada;
    }

    // Asks without removing the entry, for an error that is being built while its guard is still
    // alive; encerrar() gives the same answer later, when the guard ends.
    bool cortada(uint64_t id) {
        std::lock_guard g(m_);
        auto it = chamadas_.find(id);
        return it != chamadas_.end() && it->second.cortada;
    }

  private:
    struct Chamada {
        isc_db_handle* handle = nullptr;   // null: a connection being made
        int porta = 0;                     // of a connection being made
        std::vector<unsigned long> antes;  // its process's sockets to that port before it began
        // On the steady clock, so a change of the machine's date neither cuts calls off early nor
        // prolongs them.
        std::chrono::steady_clock::time_point limite;
        // Set once by vigiar(). The entry stays in the map until encerrar() collects it, and this
        // flag keeps the loop from cutting the same call off at each turn.
        bool cortada = false;
    };

    // Ids come from a pre-incremented counter, so the first is 1 and 0 is free to mean "not
    // watched" in GuardaEspera. The watchdog is woken because the new deadline may come before the
    // one it is sleeping towards. With 0 seconds the deadline is already reached when the loop
    // looks.
    uint64_t registrar(Chamada c, int segundos) {
        c.limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
        std::lock_guard g(m_);
        const uint64_t id = ++ultimo_;
        chamadas_[id] = std::move(c);
        cv_.notify_all();
        return id;
    }

    Vigia() : linha_([this] { vigiar(); }) {}
    ~Vigia() {
        {
            // Set under the mutex, so the change cannot fall between the loop's test of fim_ and
            // its sleep, which would lose the wake-up and leave join() waiting.
            std::lock_guard g(m_);
            fim_ = true;
        }
        cv_.notify_all();
        linha_.join();
    }

    // Each turn cuts off what is overdue and finds the nearest deadline left. With calls due in 5
    // s and 30 s it sleeps 5 s, cuts the first, marks it, and then sleeps towards the second. A
    // notification restarts the scan early. The mutex is released only while waiting, so entries
    // cannot vanish during a cut.
    void vigiar() {
        std::unique_lock l(m_);
        while (!fim_) {
            const auto agora = std::chrono::steady_clock::now();
            auto proximo = std::chrono::steady_clock::time_point::max();
            for (auto& [id, c] : chamadas_) {
                if (c.cortada) continue;
                if (c.limite <= agora) {
                    if (c.handle) {
                        // The outcome of the cancel is not looked at: the call counts as cut off
                        // either way, and the blocked thread reports its own error.
                        ISC_STATUS_ARRAY st{};
                        fb_cancel_operation(st, c.handle, fb_cancel_abort);
                    } else {
                        soquetes::interromperNovos(c.porta, c.antes);
                    }
                    c.cortada = true;
                } else {
                    proximo = std::min(proximo, c.limite);
                }
            }
            // No pending deadline: sleep until registrar() or the destructor notifies.
            if (proximo == std::chrono::steady_clock::time_point::max())
                cv_.wait(l);
            else
                cv_.wait_until(l, proximo);
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::map<uint64_t, Chamada> chamadas_;
    uint64_t ultimo_ = 0;
    bool fim_ = false;
    // Declared last on purpose: members are initialised in declaration order, and the thread
    // starts using the mutex, the map and fim_ as soon as it exists.
    std::thread linha_;
};

// The calls into the database under way in this process. The embedded engine keeps some of its
// locks in memory shared by every Firebird process of the machine (/tmp/firebird): a process
// that ends inside a call (on a signal) can leave one held, and every other program waits on it
// for ever. The signal path closes this gate, so that no call starts any more, and waits for the
// local calls to return first; a server's may never return.
class PortaoMotor {
  public:
    static PortaoMotor& instancia() {
        static PortaoMotor p;
        return p;
    }
    // Counted with atomics: the threads of one print, each fetching its own rows, do not take
    // turns on a lock for every row.
    void entrar(bool local) {
        // Only the outermost call of a thread is counted and tested against the gate. A statement
        // already running can therefore still make the inner calls it needs to finish after the
        // gate closes; stopping it there would leave its count held and make fecharEEsperar() run
        // out of time.
        if (profundidade_++ > 0) return;  // a call inside a call (a blob inside a statement)
        std::atomic<int>& n = local ? emCurso_ : emCursoServidor_;
        // Counted before fechado_ is read, while fecharEEsperar() sets fechado_ before it reads
        // the count. Whichever comes first, one of the two sees the other; with the test first, a
        // call could slip in after the closing thread had seen zero.
        ++n;
        if (fechado_) {
            // Closed: no new call starts; the thread waits for ever.
            if (--n == 0) avisar();
            std::unique_lock l(m_);
            cv_.wait(l, [this] { return !fechado_; });
        }
        // Goes from false to true once and stays so. Reading first spares a write to memory shared
        // between threads on each later call.
        if (local && !usado_) usado_ = true;
    }
    // The mirror of entrar(): inner calls just lower the depth, and the outermost gives back the
    // count. The lock in avisar() is reached only when the gate is closed, so ordinary calls pay
    // for atomics alone.
    void sair(bool local) {
        if (--profundidade_ > 0) return;
        std::atomic<int>& n = local ? emCurso_ : emCursoServidor_;
        if (--n == 0 && fechado_) avisar();
    }
    // Closes the gate for good and waits for local calls only. False means some were still running
    // after `segundos`; the gate stays closed in that case too.
    bool fecharEEsperar(int segundos) {
        std::unique_lock l(m_);
        fechado_ = true;
        return cv_.wait_for(l, std::chrono::seconds(segundos), [this] { return emCurso_ == 0; });
    }
    // The embedded engine was called, and no server call is under way that its shut-down would
    // wait for.
    bool podeDesligarMotor() { return usado_ && emCursoServidor_ == 0; }

  private:
    // The counters change outside the mutex. Taking it here keeps the notification from falling
    // between the waiting thread's check of the count and its sleep, where it would be lost.
    void avisar() {
        std::lock_guard l(m_);
        cv_.notify_all();
    }
    // How many guards this thread has open, one inside another; 0 means that its next call has to
    // pass the gate.
    static thread_local int profundidade_;
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<int> emCurso_{0};  // local calls
    std::atomic<int> emCursoServidor_{0};
    std::atomic<bool> usado_{false};  // some call went to the embedded engine
    std::atomic<bool> fechado_{false};
};

thread_local int PortaoMotor::profundidade_ = 0;

[[noreturn]] void lancarSemResposta(int segundos);

// Every call into the database goes under one. On a server connection it bounds the wait for
// the answer: an error raised inside it after the watchdog cut the call off says so
// (ErroBanco::semResposta), and the operation of the thread learns that the server stopped
// answering. On an embedded one it passes the engine gate.
class GuardaEspera {
  public:
    // A call on the connection `handle` (null: a closed one, nothing to bound).
    GuardaEspera(isc_db_handle* handle, const ParametrosConexao& p)
        : GuardaEspera(p, handle && *handle ? handle : nullptr, handle && *handle) {}
    // Making a connection (attaching, creating, reaching the services).
    explicit GuardaEspera(const ParametrosConexao& p) : GuardaEspera(p, nullptr, true) {}
    // The watchdog entry goes first, so the connection's handle is no longer watched once the
    // guard ends. If the call was cut off, the thread's operation is told, and later calls in it
    // do not wait again. Guards end in reverse order of creation, so putting back anterior_
    // restores the enclosing one.
    ~GuardaEspera() {
        if (id_ && Vigia::instancia().encerrar(id_)) AcessoOperacao::marcar(segundos_);
        PortaoMotor::instancia().sair(local_);
        atual_ = anterior_;
    }
    // A copy would deregister the same id and leave the gate twice. Comando::Impl::guarda() can
    // still return one by value, since the object is built directly in the caller's variable.
    GuardaEspera(const GuardaEspera&) = delete;
    GuardaEspera& operator=(const GuardaEspera&) = delete;

    // The seconds of the bound when the innermost guard of this thread had its call cut off.
    static int cortadaAgora() {
        // Walks from the inner guard outwards. Guards with id_ 0 (embedded engine, closed
        // connection, no bound set) are passed over, so a cut in an enclosing guard is still found
        // from inside a nested call.
        for (GuardaEspera* g = atual_; g; g = g->anterior_)
            if (g->id_ && Vigia::instancia().cortada(g->id_)) return g->segundos_;
        return 0;
    }

  private:
    GuardaEspera(const ParametrosConexao& p, isc_db_handle* handle, bool vigiar)
        : anterior_(atual_), local_(!ehRemoto(p.banco)) {
        // An embedded database has no server to wait for, and a bound of 0 or less turns the watch
        // off; such guards just pass through the gate.
        vigiar = vigiar && !local_ && p.esperaServidorSegundos > 0;
        // The operation already waited for this server once: no new wait.
        const int perdida = vigiar ? AcessoOperacao::semResposta() : 0;
        // A new connection is refused at once. It is thrown before entrar() because the destructor
        // does not run for a guard whose constructor threw, and nothing would call sair() to
        // balance the count.
        if (perdida && !handle) lancarSemResposta(perdida);
        PortaoMotor::instancia().entrar(local_);
        if (vigiar) {
            // When the operation has already lost its server, the call is registered with limit 0
            // and cut off immediately, while segundos_ keeps the bound really waited for the error
            // message. After a lost wait of 30 s, for example, the limit is 0 and segundos_ is 30.
            segundos_ = perdida ? perdida : p.esperaServidorSegundos;
            const int limite = perdida ? 0 : p.esperaServidorSegundos;
            id_ = handle ? Vigia::instancia().registrar(handle, limite)
                         : Vigia::instancia().registrarConexao(soquetes::portaDoServidor(p.banco),
                                                               limite);
        }
        atual_ = this;
    }

    static thread_local GuardaEspera* atual_;
    // The guard that was innermost when this one began: together they form a stack per thread,
    // threaded through the guards themselves without allocation.
    GuardaEspera* anterior_;
    bool local_;
    uint64_t id_ = 0;
    int segundos_ = 0;
};

thread_local GuardaEspera* GuardaEspera::atual_ = nullptr;

// The status vector of one or more classic API calls, each of which overwrites it. Code that must
// make a clean-up call before throwing uses a second Status for it, so that the first error
// survives.
class Status {
  public:
    ISC_STATUS* v() { return vetor_; }
    // A vector begins with the tag 1 (isc_arg_gds) followed by the error code; code 0 is success,
    // even when warnings come after it.
    bool falhou() const { return vetor_[0] == 1 && vetor_[1] != 0; }

    [[noreturn]] void lancar() const {
        std::vector<long> codigos;
        // The vector is a list of tags with their arguments. Most tags have one argument,
        // isc_arg_cstring has two (length and pointer). For {gds, A, string, text, gds, B, end}
        // the loop collects A and B and steps over the text.
        for (const ISC_STATUS* p = vetor_; *p != isc_arg_end;) {
            ISC_STATUS tipo = *p++;
            if (tipo == isc_arg_gds) {
                codigos.push_back(static_cast<long>(*p++));
            } else if (tipo == isc_arg_cstring) {
                p += 2;
            } else {
                ++p;
            }
        }
        std::string mensagem;
        char buf[1024];
        // A separate cursor, because fb_interpret moves it forward: each call yields one line of
        // the message, and 0 when the vector is exhausted.
        const ISC_STATUS* cursor = vetor_;
        while (fb_interpret(buf, sizeof buf, &cursor) > 0) {
            if (!mensagem.empty()) mensagem += '\n';
            mensagem += buf;
        }
        // Five characters of SQLSTATE and the terminator.
        char estado[6] = {};
        fb_sqlstate(estado, vetor_);
        int sqlcode = static_cast<int>(isc_sqlcode(vetor_));
        // Server messages come in the connection's character set, except the file names they
        // quote, which come in UTF-8 as they were given: a text that is well-formed UTF-8 is
        // taken as it is (WIN1252 accented text never is).
        ErroBanco erro(utf8Valido(mensagem) ? mensagem : win1252ParaUtf8(mensagem),
                       std::move(codigos), sqlcode, std::string(estado, strnlen(estado, 5)));
        // Asked here, before the throw unwinds the stack: the guard's destructor removes the entry
        // that tells whether the watchdog cut the call off.
        if (const int segundos = GuardaEspera::cortadaAgora()) erro.marcarSemResposta(segundos);
        throw erro;
    }

    void verificar() const {
        if (falhou()) lancar();
    }

    // The object API's errors, whole arguments only while they fit.
    void copiar(const intptr_t* v) {
        // The limit keeps one slot for the terminator. With a vector of 20 slots, at n = 18 a
        // two-slot argument gives 20 and is left out, and isc_arg_end goes into slot 18; at n = 16
        // a three-slot one gives 19, fits, and the terminator takes slot 19.
        std::size_t n = 0;
        while (v[n] != isc_arg_end) {
            const std::size_t arg = v[n] == isc_arg_cstring ? 3 : 2;
            if (n + arg >= ISC_STATUS_LENGTH) break;
            // Text arguments are copied as pointers. The source status must stay alive, and not be
            // reused, until lancar() has read them.
            for (std::size_t i = 0; i < arg; ++i) vetor_[n + i] = static_cast<ISC_STATUS>(v[n + i]);
            n += arg;
        }
        vetor_[n] = isc_arg_end;
    }

  private:
    ISC_STATUS vetor_[ISC_STATUS_LENGTH] = {};
};

Firebird::IMaster* mestre() {
    static Firebird::IMaster* const m = Firebird::fb_get_master_interface();
    return m;
}

// A status of the object API, whose failures become the same ErroBanco as the classic calls'.
class StatusObjeto {
  public:
    StatusObjeto() : s_(mestre()->getStatus()), w_(s_) {}
    ~StatusObjeto() { s_->dispose(); }
    StatusObjeto(const StatusObjeto&) = delete;
    StatusObjeto& operator=(const StatusObjeto&) = delete;

    Firebird::CheckStatusWrapper* w() { return &w_; }
    bool falhou() const { return (s_->getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    // Goes through a classic Status so that codes, message, SQLCODE and SQLSTATE are extracted by
    // the same code. The texts still belong to s_, which outlives this call.
    [[noreturn]] void lancar() const {
        Status st;
        st.copiar(s_->getErrors());
        st.lancar();
    }
    void verificar() const {
        if (falhou()) lancar();
    }
    // Forgets an earlier failure, so that the next falhou() speaks of the next call alone.
    void limpar() { w_.init(); }

  private:
    Firebird::IStatus* s_;
    Firebird::CheckStatusWrapper w_;
};

// For mistakes found on this side, without the engine: no isc codes, SQLCODE 0 and an empty
// SQLSTATE distinguish them from errors it reported.
[[noreturn]] void erroLocal(const std::string& mensagem) {
    throw ErroBanco(mensagem, {}, 0, "");
}

// Nothing was sent for this one. It carries the codes of a broken connection, so code that tests
// them treats it like a call that lost its server.
void lancarSemResposta(int segundos) {
    ErroBanco erro("Conexão não tentada: o servidor deixou de responder durante esta operação.",
                   {isc_network_error}, -902, "08006");
    erro.marcarSemResposta(segundos);
    throw erro;
}

// A text clause is the tag, one length byte and the bytes, hence the limit of 255. "WIN1252"
// becomes the tag, 7 and seven bytes. The length counts bytes, so accented UTF-8 letters take two.
void anexarTexto(std::string& dpb, char tag, std::string_view valor) {
    if (valor.size() > 255) erroLocal("Parâmetro de conexão longo demais");
    dpb += tag;
    dpb += static_cast<char>(valor.size());
    dpb.append(valor);
}

// The client library converts a file name between UTF-8 and the process's character set
// (LC_CTYPE). A program starts under the "C" locale, whose character set is ASCII: there a name
// with "ã" cannot be converted and no database under such a folder opens or is created. Our
// names are UTF-8, so the process takes a UTF-8 character set (the user's own, else C.UTF-8)
// once, before its first database call; numbers and messages keep their locale.
void nomesDeArquivoEmUtf8() {
#ifndef _WIN32
    // setlocale changes the whole process and is not meant to run in several threads at once;
    // call_once makes concurrent first connections wait until one thread has finished.
    static std::once_flag uma;
    std::call_once(uma, [] {
        auto utf8 = [] {
            const char* c = nl_langinfo(CODESET);
            return c && (strcasecmp(c, "UTF-8") == 0 || strcasecmp(c, "UTF8") == 0);
        };
        if (utf8()) return;
        const char* atual = std::setlocale(LC_CTYPE, nullptr);
        // Copied, because the string setlocale returns may be overwritten by the next call to it.
        const std::string anterior = atual ? atual : "C";
        // The environment's locale may exist and still use another character set, such as
        // ISO-8859-1; the second test then sends the code on to C.UTF-8.
        if (std::setlocale(LC_CTYPE, "") && utf8()) return;
        if (std::setlocale(LC_CTYPE, "C.UTF-8") && utf8()) return;
        // Neither attempt gave UTF-8, yet one may have changed LC_CTYPE on the way: put back what
        // was there.
        std::setlocale(LC_CTYPE, anterior.c_str());
    });
#endif
}

// Builds the parameter block for both attaching and creating: a version byte, then clauses of tag,
// length and value. The two preparations come first because the client library is called right
// after this.
std::string montarDpb(const ParametrosConexao& p, bool criar) {
    prepararMotorEmbutido();
    nomesDeArquivoEmUtf8();
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    // The file name travels as the UTF-8 it is, whatever the connection's character set: a
    // folder named "Prefeitura de São …" is found as the file system spells it.
    dpb += static_cast<char>(isc_dpb_utf8_filename);
    // Length 0: for this clause its presence is the whole message.
    dpb += static_cast<char>(0);
    // Empty user, password and role are left out rather than sent as empty clauses.
    if (!p.usuario.empty()) anexarTexto(dpb, isc_dpb_user_name, p.usuario);
    if (!p.senha.empty()) anexarTexto(dpb, isc_dpb_password, p.senha);
    if (!p.papel.empty()) anexarTexto(dpb, isc_dpb_sql_role_name, p.papel);
    anexarTexto(dpb, isc_dpb_lc_ctype, p.charset);
    dpb += static_cast<char>(isc_dpb_sql_dialect);
    dpb += static_cast<char>(4);
    uint32_t d = kDialeto;
    // Numbers go in as four bytes straight from memory: on a little-endian machine dialect 3 is 03
    // 00 00 00, the order in which the block is read.
    dpb.append(reinterpret_cast<const char*>(&d), 4);
    if (ehRemoto(p.banco) && p.esperaServidorSegundos > 0) {
        // Connecting to a server that accepts the connection and never answers.
        dpb += static_cast<char>(isc_dpb_connect_timeout);
        dpb += static_cast<char>(4);
        const uint32_t espera = static_cast<uint32_t>(p.esperaServidorSegundos);
        dpb.append(reinterpret_cast<const char*>(&espera), 4);
    }
    // 0 or a negative number sends no clause and leaves the cache size to the database and the
    // engine.
    if (p.paginasCache > 0) {
        dpb += static_cast<char>(isc_dpb_num_buffers);
        dpb += static_cast<char>(4);
        const uint32_t paginas = static_cast<uint32_t>(p.paginasCache);
        dpb.append(reinterpret_cast<const char*>(&paginas), 4);
    }
    // Three states: unset keeps the setting stored in the database, while true and false change
    // it.
    if (p.escritaForcada) {
        dpb += static_cast<char>(isc_dpb_force_write);
        dpb += static_cast<char>(1);
        dpb += static_cast<char>(*p.escritaForcada ? 1 : 0);
    }
    // These clauses describe a new file: its default character set, pages of 8192 bytes (00 20 00
    // 00) and its SQL dialect.
    if (criar) {
        anexarTexto(dpb, isc_dpb_set_db_charset, "WIN1252");
        dpb += static_cast<char>(isc_dpb_page_size);
        dpb += static_cast<char>(4);
        uint32_t pagina = 8192;
        dpb.append(reinterpret_cast<const char*>(&pagina), 4);
        dpb += static_cast<char>(isc_dpb_set_db_sql_dialect);
        dpb += static_cast<char>(4);
        dpb.append(reinterpret_cast<const char*>(&d), 4);
    }
    return dpb;
}

// Reads the integers of information replies, least significant byte first whatever the machine: 2A
// 00 with length 2 is 42.
int64_t lerInteiroVax(const char* p, int tamanho) {
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(p), static_cast<short>(tamanho));
}

Data decodificarData(ISC_DATE d) {
    std::tm t{};
    isc_decode_sql_date(&d, &t);
    // std::tm counts years from 1900 and months from 0: 5 March 2024 arrives as 124, 2, 5.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

ISC_DATE codificarData(const Data& d) {
    // Checked before the conversion, so that an impossible date is reported with its own text
    // instead of being encoded.
    if (!d.valida()) erroLocal("Data inválida: " + d.ddmmaaaa());
    std::tm t{};
    t.tm_year = d.ano - 1900;
    t.tm_mon = d.mes - 1;
    t.tm_mday = d.dia;
    ISC_DATE r;
    isc_encode_sql_date(&t, &r);
    return r;
}

// XSQLDA ends in an array of column descriptors, so the block is sized for n of them and comes
// zeroed. sqln is that capacity; sqld, the number really needed, is filled in by a describe and
// may be larger. At least one is allocated even for n = 0.
std::unique_ptr<XSQLDA, void (*)(XSQLDA*)> novoSqlda(int n) {
    if (n < 1) n = 1;
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!p) throw std::bad_alloc();
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<ISC_SHORT>(n);
    return {p, [](XSQLDA* x) { std::free(x); }};
}

// The handle of an open connection, null for a closed one.
isc_db_handle* handleDe(const Conexao& c) {
    return c.aberta() ? static_cast<isc_db_handle*>(c.handleInterno()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Conexao

struct Conexao::Impl {
    // The classic handle, 0 when closed. It is set whichever API made the connection, so aberta(),
    // blob calls and the watchdog rely on it alone.
    isc_db_handle handle = 0;
    Firebird::IAttachment* att = nullptr;  // attached through the object API
};

Conexao::Conexao() = default;

Conexao::Conexao(ParametrosConexao p) : p_(std::move(p)) {
    abrir();
}

Conexao::~Conexao() {
    fechar();
}

// The source is left closed. Impl is on the heap, so the handle keeps its address, but a Transacao
// holds the address of its Conexao object: move a connection before starting transactions on it.
Conexao::Conexao(Conexao&& o) noexcept : p_(std::move(o.p_)), impl_(std::move(o.impl_)) {}

Conexao& Conexao::operator=(Conexao&& o) noexcept {
    if (this != &o) {
        fechar();
        p_ = std::move(o.p_);
        impl_ = std::move(o.impl_);
    }
    return *this;
}

// Creates the file and stays connected to it. The classic call is used whatever p.interfaces says,
// so interfaceInterna() is null here and the transactions and commands of this connection take the
// classic path.
Conexao Conexao::criar(ParametrosConexao p) {
    Conexao c;
    c.p_ = std::move(p);
    c.impl_ = std::make_unique<Impl>();
    std::string dpb = montarDpb(c.p_, true);
    const std::string& caminho = c.p_.banco;
    Status st;
    const GuardaEspera guarda(c.p_);
    isc_create_database(st.v(), 0, caminho.c_str(), &c.impl_->handle,
                        static_cast<short>(dpb.size()), dpb.data(), 0);
    motorCarregado();
    if (st.falhou()) {
        // Emptied before throwing, so that the destructor of c finds nothing to detach.
        c.impl_.reset();
        st.lancar();
    }
    return c;
}

void Conexao::abrir() {
    // The old connection goes first. The new one is built in a local Impl and stored only at the
    // end, so a failure at any step leaves the object closed.
    fechar();
    if (p_.banco.empty()) erroLocal("Banco de dados não informado");
    auto impl = std::make_unique<Impl>();
    std::string dpb = montarDpb(p_, false);
    const std::string& caminho = p_.banco;
    Status st;
    const GuardaEspera guarda(p_);
    const auto inicio = std::chrono::steady_clock::now();
    StatusObjeto so;  // outlives `st`'s use: its texts are the errors' own
    if (p_.interfaces) {
        // Attached through the object API, with a classic handle of the same attachment for
        // everything else.
        Firebird::IProvider* prov = mestre()->getDispatcher();
        impl->att = prov->attachDatabase(so.w(), caminho.c_str(), static_cast<unsigned>(dpb.size()),
                                         reinterpret_cast<const unsigned char*>(dpb.data()));
        // getDispatcher() handed over a reference; the attachment does not need it to remain.
        prov->release();
        // The errors move to the classic status, so both ways of attaching share the failure
        // handling below.
        if (so.falhou()) st.copiar(so.w()->getErrors());
        if (!st.falhou()) {
            fb_get_database_handle(st.v(), &impl->handle, impl->att);
            if (st.falhou()) {
                // Attached, but without a classic handle the connection is of no use here, so it
                // is undone. Its own status keeps st's error for the message.
                StatusObjeto d;
                impl->att->detach(d.w());
                // A successful detach also gives up the interface; after a failed one the
                // reference is still ours and has to be released by hand. The same rule holds for
                // rollback, cursor close and statement free below.
                if (d.falhou()) impl->att->release();
                impl->att = nullptr;
            }
        }
    } else {
        isc_attach_database(st.v(), 0, caminho.c_str(), &impl->handle,
                            static_cast<short>(dpb.size()), dpb.data());
    }
    motorCarregado();
    if (st.falhou()) {
        try {
            st.lancar();
        } catch (ErroBanco& e) {
            // The connect timeout ran out: the server took the connection and never answered
            // (the client library then reports a rejected connection).
            const auto espera = std::chrono::seconds(p_.esperaServidorSegundos);
            // One second of tolerance for a timeout counted in whole seconds: with a bound of 10
            // s, a failure after 9.2 s counts as no answer, while one after 8.5 s keeps its
            // ordinary meaning.
            if (ehRemoto(p_.banco) && p_.esperaServidorSegundos > 0 &&
                std::chrono::steady_clock::now() - inicio + std::chrono::seconds(1) >= espera) {
                e.marcarSemResposta(p_.esperaServidorSegundos);
                // The client library's own timeout ended this attempt, so the watchdog may have
                // nothing to report; the operation has to be told here.
                AcessoOperacao::marcar(p_.esperaServidorSegundos);
            }
            throw;
        }
    }
    impl_ = std::move(impl);
}

// Errors of the detach are not passed on, since the destructor and the move assignment call this.
// It does nothing on a closed connection and leaves a closed one behind.
void Conexao::fechar() {
    if (impl_ && impl_->att) {
        StatusObjeto so;
        GuardaEspera guarda(&impl_->handle, p_);
        impl_->att->detach(so.w());
        if (so.falhou()) {
            Status st2;
            fb_cancel_operation(st2.v(), &impl_->handle, fb_cancel_abort);
            impl_->att->release();
        }
        impl_->att = nullptr;
        impl_->handle = 0;
    } else if (impl_ && impl_->handle) {
        Status st;
        GuardaEspera guarda(&impl_->handle, p_);
        isc_detach_database(st.v(), &impl_->handle);
        if (st.falhou()) {
            // A dead connection cannot detach cleanly; drop the handle anyway.
            Status st2;
            fb_cancel_operation(st2.v(), &impl_->handle, fb_cancel_abort);
        }
    }
    // The guards above ended with their blocks, so the watchdog has let go of the handle's address
    // before Impl is freed.
    impl_.reset();
}

bool Conexao::aberta() const {
    return impl_ && impl_->handle != 0;
}

// Gives the address of the handle, which is what the classic calls take. It lasts while this
// connection stays open, even if the Conexao object is moved.
void* Conexao::handleInterno() const {
    if (!aberta()) erroLocal("Conexão com o banco de dados fechada");
    return &impl_->handle;
}

// Null for a closed connection or one made by the classic call; Transacao and Comando choose their
// path by this.
void* Conexao::interfaceInterna() const {
    return impl_ ? impl_->att : nullptr;
}

Transacao Conexao::iniciar(Isolamento iso) {
    return Transacao(*this, iso);
}

Transacao Conexao::iniciar(Isolamento iso, int esperaBloqueioSegundos) {
    return Transacao(*this, iso, esperaBloqueioSegundos);
}

// A read-only snapshot that also holds the table against writers until it ends. It does not wait:
// if someone is writing to the table, starting it fails at once. The name's length must fit one
// byte of the transaction parameters.
Transacao Conexao::reservarParaLeitura(std::string_view tabela) {
    if (tabela.empty() || tabela.size() > 63) erroLocal("Tabela a reservar inválida");
    return Transacao(*this, Isolamento::InstantaneoSomenteLeitura, 0, tabela);
}

// One statement in a transaction of its own. If it throws, the commit is skipped and the
// destructor of `t` rolls back.
void Conexao::executar(std::string_view sql, const std::vector<Parametro>& params) {
    Transacao t = iniciar(Isolamento::LeituraConfirmada);
    t.executar(sql, params);
    t.commit();
}

void Conexao::apagarBanco() {
    if (!aberta()) erroLocal("Conexão com o banco de dados fechada");
    Status st;
    const GuardaEspera guarda(&impl_->handle, p_);
    isc_drop_database(st.v(), &impl_->handle);
    // On failure this throws with impl_ still in place, so the connection remains usable and can
    // be closed normally.
    st.verificar();
    impl_.reset();
}

// ---------------------------------------------------------------- Transacao

struct Transacao::Impl {
    isc_tr_handle handle = 0;
    Firebird::ITransaction* tra = nullptr;  // started through the object API
};

Transacao::Transacao() = default;

// Starts the transaction from a parameter block. LeituraConfirmada may write, sees what others
// commit meanwhile, and reads the last committed version of a row being changed. The other
// isolation is a read-only snapshot. Both wait on locks, except when a table is reserved.
Transacao::Transacao(Conexao& c, Isolamento iso, int esperaBloqueioSegundos,
                     std::string_view reserva)
    : con_(&c), iso_(iso) {
    std::string tpb =
        iso == Isolamento::LeituraConfirmada
            ? std::string{isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                          isc_tpb_rec_version, isc_tpb_wait}
            : std::string{isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency,
                          static_cast<char>(reserva.empty() ? isc_tpb_wait : isc_tpb_nowait)};
    // Reservation clause: lock_read, one length byte, the name, then the sharing mode. "protected"
    // lets other transactions read the table but not write to it.
    if (!reserva.empty()) {
        tpb += static_cast<char>(isc_tpb_lock_read);
        tpb += static_cast<char>(reserva.size());
        tpb.append(reserva);
        tpb += static_cast<char>(isc_tpb_protected);
    }
    if (esperaBloqueioSegundos > 0) {
        const uint32_t segundos = static_cast<uint32_t>(esperaBloqueioSegundos);
        tpb += static_cast<char>(isc_tpb_lock_timeout);
        tpb += static_cast<char>(4);
        // Written out byte by byte, least significant first, independent of the machine: 300
        // seconds becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) tpb += static_cast<char>((segundos >> (8 * i)) & 0xFF);
    }
    auto impl = std::make_unique<Impl>();
    Status st;
    // On a closed connection the guard has no handle to watch; the error comes from
    // handleInterno() in the classic call below.
    GuardaEspera guarda(handleDe(c), c.parametros());
    if (auto* att = static_cast<Firebird::IAttachment*>(c.interfaceInterna())) {
        StatusObjeto so;
        impl->tra = att->startTransaction(so.w(), static_cast<unsigned>(tpb.size()),
                                          reinterpret_cast<const unsigned char*>(tpb.data()));
        so.verificar();
        // A classic handle for the same transaction, needed by the blob calls even when queries go
        // through the object API.
        fb_get_transaction_handle(st.v(), &impl->handle, impl->tra);
        if (st.falhou()) {
            StatusObjeto d;
            impl->tra->rollback(d.w());
            if (d.falhou()) impl->tra->release();
            st.lancar();
        }
        impl_ = std::move(impl);
        return;
    }
    isc_start_transaction(st.v(), &impl->handle, 1, static_cast<isc_db_handle*>(c.handleInterno()),
                          static_cast<short>(tpb.size()), tpb.data());
    st.verificar();
    impl_ = std::move(impl);
}

// A transaction that was not committed is rolled back. Errors stop here because the destructor may
// be running during another exception, when a second one would end the program.
Transacao::~Transacao() {
    try {
        rollback();
    } catch (...) {
    }
}

// The source becomes inactive, so its destructor does nothing. A Comando keeps the address of its
// Transacao: move the transaction before preparing commands on it.
Transacao::Transacao(Transacao&& o) noexcept
    : con_(o.con_), iso_(o.iso_), impl_(std::move(o.impl_)), paralela_(std::move(o.paralela_)) {}

Transacao& Transacao::operator=(Transacao&& o) noexcept {
    if (this != &o) {
        try {
            rollback();
        } catch (...) {
        }
        con_ = o.con_;
        iso_ = o.iso_;
        impl_ = std::move(o.impl_);
        paralela_ = std::move(o.paralela_);
    }
    return *this;
}

bool Transacao::ativa() const {
    return impl_ && impl_->handle != 0;
}

void* Transacao::handleInterno() const {
    if (!ativa()) erroLocal("Transação encerrada");
    return &impl_->handle;
}

void* Transacao::interfaceInterna() const {
    return ativa() ? impl_->tra : nullptr;
}

// If the commit fails, the exception leaves impl_ in place: the transaction is still active, and a
// rollback, at the latest the destructor's, ends it.
void Transacao::commit() {
    if (!ativa()) erroLocal("Transação encerrada");
    Status st;
    GuardaEspera guarda(handleDe(*con_), con_->parametros());
    if (impl_->tra) {
        StatusObjeto so;
        impl_->tra->commit(so.w());
        so.verificar();
        impl_.reset();
        return;
    }
    isc_commit_transaction(st.v(), &impl_->handle);
    st.verificar();
    impl_.reset();
}

// Does nothing on an ended transaction, which lets the destructor call it after a commit.
void Transacao::rollback() {
    if (!ativa()) return;
    Status st;
    GuardaEspera guarda(handleDe(*con_), con_->parametros());
    if (impl_->tra) {
        StatusObjeto so;
        impl_->tra->rollback(so.w());
        if (so.falhou()) impl_->tra->release();  // a dead connection: drop it anyway
        // Dropped before the check throws: unlike a failed commit, a failed rollback leaves the
        // transaction ended, and it is not tried a second time.
        impl_.reset();
        so.verificar();
        return;
    }
    isc_rollback_transaction(st.v(), &impl_->handle);
    impl_.reset();
    st.verificar();
}

// Prepares, binds and runs once. For many rows, keep one Comando and change its parameters instead
// of preparing the text each time.
void Transacao::executar(std::string_view sql, const std::vector<Parametro>& params) {
    Comando c(*this, sql);
    c.parametros(params);
    c.executar();
}

// ---------------------------------------------------------------- Comando

struct Comando::Impl {
    // Borrowed: the transaction, and the connection behind it, must outlive the command.
    Transacao* tr = nullptr;
    isc_stmt_handle stmt = 0;
    int tipo = 0;
    // An open cursor may still have rows; proxima() clears this at the end and executar() sets it
    // again.
    bool cursorAberto = false;
    // The output buffers hold a row. The value readers refuse to work without it.
    bool linhaAtual = false;
    // EXECUTE PROCEDURE has already delivered its row, and proxima() has not yet handed it out.
    bool execProcPendente = false;
    // Starts with a deleter that does nothing, since there is nothing to free; novoSqlda() brings
    // the real one along with the block.
    std::unique_ptr<XSQLDA, void (*)(XSQLDA*)> entrada{nullptr, [](XSQLDA*) {}};
    std::unique_ptr<XSQLDA, void (*)(XSQLDA*)> saida{nullptr, [](XSQLDA*) {}};
    // The memory that the input descriptors point into. It has to stay unmoved from
    // prepararEntrada() until the execute call has returned.
    std::vector<std::vector<char>> bufEntrada;
    std::vector<short> indEntrada;
    std::vector<Parametro> valores;
    std::vector<std::vector<char>> bufSaida;
    std::vector<short> indSaida;
    std::vector<std::string> nomes;
    // A query with no parameters on an attachment of the object API: rows fetched into one
    // message buffer, which the output descriptors point into.
    Firebird::IStatement* objeto = nullptr;
    Firebird::IMessageMetadata* metadados = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    std::vector<unsigned char> mensagem;

    isc_db_handle* db() const { return static_cast<isc_db_handle*>(tr->conexao().handleInterno()); }
    // The bound on the server calls of this statement.
    GuardaEspera guarda() const {
        return GuardaEspera(handleDe(tr->conexao()), tr->conexao().parametros());
    }
    isc_tr_handle* trh() const { return static_cast<isc_tr_handle*>(tr->handleInterno()); }

    // Cursor, metadata, then the statement they came from. A command uses either stmt or the three
    // interfaces, so one of the halves finds nothing to do. Errors are ignored: a destructor has
    // nowhere to report them.
    ~Impl() {
        if (stmt) {
            Status st;
            isc_dsql_free_statement(st.v(), &stmt, DSQL_drop);
        }
        fecharCursor();
        if (metadados) metadados->release();
        if (objeto) {
            StatusObjeto so;
            objeto->free(so.w());
            if (so.falhou()) objeto->release();
        }
    }

    void fecharCursor() {
        if (!cursor) return;
        StatusObjeto so;
        cursor->close(so.w());
        if (so.falhou()) cursor->release();
        cursor = nullptr;
    }

    // Prepares through the object API when the transaction was started through it; true when
    // the statement is a query with no parameters, which is then fetched so.
    bool prepararObjeto(const std::string& texto) {
        auto* att = static_cast<Firebird::IAttachment*>(tr->conexao().interfaceInterna());
        auto* tra = static_cast<Firebird::ITransaction*>(tr->interfaceInterna());
        // Both interfaces are needed; without one of them the constructor goes on with the classic
        // calls.
        if (!att || !tra) return false;
        StatusObjeto so;
        // Asking for the metadata in advance brings the column and parameter descriptions with the
        // prepare, instead of in further exchanges with the server.
        Firebird::IStatement* s = att->prepare(so.w(), tra, 0, texto.c_str(), kDialeto,
                                               Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        so.verificar();
        Firebird::IMessageMetadata* in = s->getInputMetadata(so.w());
        // If the parameters cannot be read, the count is taken as 1, which sends the statement to
        // the classic path below.
        const unsigned entradas = so.falhou() ? 1 : in->getCount(so.w());
        if (in) in->release();
        const unsigned tipoObj = s->getType(so.w());
        // Anything other than a plain SELECT without parameters is freed here and prepared again
        // by the constructor. The status is cleared first, so that falhou() then speaks of free()
        // alone.
        if (so.falhou() || entradas > 0 || tipoObj != isc_info_sql_stmt_select) {
            so.limpar();
            s->free(so.w());
            if (so.falhou()) s->release();
            return false;
        }
        // Stored before the calls that may throw, so that the destructor of Impl frees the
        // statement.
        objeto = s;
        tipo = static_cast<int>(tipoObj);
        metadados = s->getOutputMetadata(so.w());
        so.verificar();
        const unsigned n = metadados->getCount(so.w());
        mensagem.assign(metadados->getMessageLength(so.w()), 0);
        saida = novoSqlda(static_cast<int>(n));
        saida->sqld = static_cast<ISC_SHORT>(n);
        // An empty input descriptor: valores stays empty too, and quantidadeParametros() answers
        // 0.
        entrada = novoSqlda(1);
        nomes.clear();
        for (unsigned i = 0; i < n; ++i) {
            XSQLVAR& v = saida->sqlvar[i];
            const unsigned t = metadados->getType(so.w(), i);
            // The low bit of sqltype means "may be null". It is set for all columns, so nulo()
            // consults the flag in the message for each of them.
            v.sqltype = static_cast<ISC_SHORT>(t | 1);
            v.sqlscale = static_cast<ISC_SHORT>(metadados->getScale(so.w(), i));
            v.sqllen = static_cast<ISC_SHORT>(metadados->getLength(so.w(), i));
            // Classic descriptors keep a text column's character set in sqlsubtype, whereas the
            // object API reports it apart. Storing it there lets texto(), tipo() and the rest read
            // both kinds of row alike.
            v.sqlsubtype = static_cast<ISC_SHORT>(t == SQL_TEXT || t == SQL_VARYING
                                                      ? metadados->getCharSet(so.w(), i)
                                                      : metadados->getSubType(so.w(), i));
            // Set once: fetchNext() writes each row over the same buffer, so these pointers serve
            // for all rows as long as `mensagem` is not resized.
            v.sqldata = reinterpret_cast<char*>(mensagem.data() + metadados->getOffset(so.w(), i));
            v.sqlind =
                reinterpret_cast<short*>(mensagem.data() + metadados->getNullOffset(so.w(), i));
            const char* apelido = metadados->getAlias(so.w(), i);
            so.verificar();
            const std::string a = apelido ? apelido : "";
            nomes.push_back(utf8Valido(a) ? a : win1252ParaUtf8(a));
        }
        return true;
    }

    const XSQLVAR& coluna(int i) const {
        // The common entry of the value readers: it turns a wrong index, or reading before
        // proxima() and after the last row, into an error instead of a read of stale memory.
        if (!saida || i < 0 || i >= saida->sqld) erroLocal("Coluna inexistente");
        if (!linhaAtual) erroLocal("Nenhuma linha corrente");
        return saida->sqlvar[i];
    }

    bool nulo(int i) const {
        const XSQLVAR& v = coluna(i);
        // The object API's flag is any value but 0.
        return (v.sqltype & 1) && (objeto ? *v.sqlind != 0 : *v.sqlind == -1);
    }

    Bytes lerBlob(const XSQLVAR& v) const {
        const GuardaEspera g = guarda();
        ISC_QUAD id;
        // A blob column holds just an identifier; the contents are fetched apart. Copied with
        // memcpy because the row buffer does not promise alignment.
        std::memcpy(&id, v.sqldata, sizeof id);
        isc_blob_handle blob = 0;
        Status st;
        isc_open_blob2(st.v(), db(), trh(), &blob, &id, 0, nullptr);
        st.verificar();
        Bytes r;
        char seg[32768];
        for (;;) {
            unsigned short lido = 0;
            ISC_STATUS s = isc_get_segment(st.v(), &blob, &lido, sizeof seg, seg);
            // isc_segment means the segment is larger than the buffer and its rest comes with the
            // next call. A segment of 40000 bytes arrives as 32768 with isc_segment and then 7232
            // with 0.
            if (s == 0 || s == isc_segment) {
                r.insert(r.end(), seg, seg + lido);
                continue;
            }
            if (s == isc_segstr_eof) break;
            // Its own status, because closing would overwrite the read error about to be thrown.
            Status fechar;
            isc_close_blob(fechar.v(), &blob);
            st.lancar();
        }
        isc_close_blob(st.v(), &blob);
        st.verificar();
        return r;
    }

    // Writes the contents and returns the identifier to bind as the parameter's value. It belongs
    // to the current transaction, so it is made anew at each execution.
    ISC_QUAD criarBlob(const BlobParam& b) {
        const GuardaEspera g = guarda();
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        Status st;
        std::string bpb;
        if (b.texto) {
            // Text blob in the connection's character set.
            bpb = {static_cast<char>(isc_bpb_version1),
                   static_cast<char>(isc_bpb_source_type),
                   1,
                   1,
                   static_cast<char>(isc_bpb_target_type),
                   1,
                   1};
        }
        isc_create_blob2(st.v(), db(), trh(), &blob, &id, static_cast<short>(bpb.size()),
                         bpb.empty() ? nullptr : bpb.data());
        st.verificar();
        std::string conteudo;
        const char* dados = reinterpret_cast<const char*>(b.bytes.data());
        size_t total = b.bytes.size();
        // The text is converted here, into a string that lives until the last segment has been
        // sent.
        if (b.texto) {
            conteudo = utf8ParaWin1252(
                std::string_view(reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size()));
            dados = conteudo.data();
            total = conteudo.size();
        }
        // A segment's length is an unsigned short, so the contents go in pieces: 70000 bytes as
        // 32000, 32000 and 6000. Empty contents send no segment and give an empty blob, which is
        // not a null.
        for (size_t pos = 0; pos < total;) {
            unsigned short n = static_cast<unsigned short>(std::min<size_t>(32000, total - pos));
            isc_put_segment(st.v(), &blob, n, dados + pos);
            if (st.falhou()) {
                Status c;
                // Discards the half-written blob, with a second status that leaves the write error
                // intact.
                isc_cancel_blob(c.v(), &blob);
                st.lancar();
            }
            pos += n;
        }
        isc_close_blob(st.v(), &blob);
        st.verificar();
        return id;
    }

    // Describes each value by its own type and leaves it to the engine to convert to the column's.
    // It runs at each execution, since the values may have changed.
    void prepararEntrada() {
        XSQLDA* in = entrada.get();
        // Both vectors get their final size before the loop: the descriptors keep addresses inside
        // them, which a later growth would invalidate.
        bufEntrada.assign(in->sqld, {});
        indEntrada.assign(in->sqld, 0);
        for (int i = 0; i < in->sqld; ++i) {
            XSQLVAR& v = in->sqlvar[i];
            const Parametro& p = valores[i];
            auto& buf = bufEntrada[i];
            v.sqlind = &indEntrada[i];
            // The low bit is nullability, not type: a nullable VARCHAR comes as 449, and clearing
            // the bit gives 448, SQL_VARYING.
            short tipoBase = v.sqltype & ~1;
            if (std::holds_alternative<Nulo>(p)) {
                // The indicator -1 carries the null, but the descriptor still gets a zeroed buffer
                // as large as its type expects, including two bytes for a VARCHAR's length.
                buf.assign(std::max<int>(v.sqllen, 8) + 2, 0);
                v.sqltype = static_cast<ISC_SHORT>(tipoBase | 1);
                v.sqldata = buf.data();
                indEntrada[i] = -1;
                continue;
            }
            indEntrada[i] = 0;
            if (auto* n = std::get_if<int64_t>(&p)) {
                buf.resize(8);
                std::memcpy(buf.data(), n, 8);
                v.sqltype = SQL_INT64 | 1;
                v.sqlscale = 0;
                v.sqllen = 8;
            } else if (auto* d = std::get_if<double>(&p)) {
                buf.resize(8);
                std::memcpy(buf.data(), d, 8);
                v.sqltype = SQL_DOUBLE | 1;
                v.sqlscale = 0;
                v.sqllen = 8;
            } else if (auto* dec = std::get_if<Decimal>(&p)) {
                buf.resize(8);
                std::memcpy(buf.data(), &dec->valor, 8);
                v.sqltype = SQL_INT64 | 1;
                // Sent as a scaled integer, exact to the last digit: valor 12345 with escala 2
                // goes with sqlscale -2 and means 123.45.
                v.sqlscale = static_cast<ISC_SHORT>(-dec->escala);
                v.sqllen = 8;
            } else if (auto* dt = std::get_if<Data>(&p)) {
                ISC_DATE x = codificarData(*dt);
                buf.resize(sizeof x);
                std::memcpy(buf.data(), &x, sizeof x);
                v.sqltype = SQL_TYPE_DATE | 1;
                v.sqllen = sizeof x;
            } else if (auto* dh = std::get_if<DataHora>(&p)) {
                ISC_TIMESTAMP x;
                x.timestamp_date = codificarData(dh->data);
                // The time of day in ten-thousandths of a second: 01:02:03.5 is 3723 s, giving
                // 37230000 + 5000 = 37235000.
                x.timestamp_time = static_cast<ISC_TIME>(
                    ((dh->hora * 60 + dh->minuto) * 60 + dh->segundo) * ISC_TIME_SECONDS_PRECISION +
                    dh->decimilesimos);
                buf.resize(sizeof x);
                std::memcpy(buf.data(), &x, sizeof x);
                v.sqltype = SQL_TIMESTAMP | 1;
                v.sqllen = sizeof x;
            } else if (auto* s = std::get_if<std::string>(&p)) {
                // A string for a blob column is first written as a blob; subtype 1 is text and is
                // converted, other subtypes keep the bytes as given.
                if (tipoBase == SQL_BLOB) {
                    BlobParam b{Bytes(s->begin(), s->end()), v.sqlsubtype == 1};
                    ISC_QUAD id = criarBlob(b);
                    buf.resize(sizeof id);
                    std::memcpy(buf.data(), &id, sizeof id);
                    v.sqltype = SQL_BLOB | 1;
                    v.sqllen = sizeof id;
                } else {
                    // OCTETS columns hold raw bytes, which a character conversion would alter;
                    // other text goes from UTF-8 to WIN1252.
                    bool octets = (tipoBase == SQL_TEXT || tipoBase == SQL_VARYING) &&
                                  (v.sqlsubtype & 0xFF) == kCharsetOctets;
                    std::string conv = octets ? *s : utf8ParaWin1252(*s);
                    // Measured after the conversion, where "ã" is one byte instead of two. sqllen
                    // is a signed 16-bit number and could not hold much more.
                    if (conv.size() > 32765) erroLocal("Texto longo demais para um parâmetro");
                    buf.assign(conv.begin(), conv.end());
                    // An empty vector may have a null data(). One spare byte gives a valid
                    // address, while sqllen stays 0.
                    if (buf.empty()) buf.push_back(0);
                    v.sqltype = SQL_TEXT | 1;
                    if (!octets) v.sqlsubtype = kCharsetWin1252;
                    v.sqllen = static_cast<ISC_SHORT>(conv.size());
                }
            } else if (auto* b = std::get_if<BlobParam>(&p)) {
                ISC_QUAD id = criarBlob(*b);
                buf.resize(sizeof id);
                std::memcpy(buf.data(), &id, sizeof id);
                v.sqltype = SQL_BLOB | 1;
                v.sqllen = sizeof id;
            }
            // Taken last, once the buffer has its final size: resize() and assign() may move it.
            v.sqldata = buf.data();
        }
    }

    void prepararSaida() {
        XSQLDA* out = saida.get();
        bufSaida.assign(out->sqld, {});
        indSaida.assign(out->sqld, 0);
        nomes.clear();
        for (int i = 0; i < out->sqld; ++i) {
            XSQLVAR& v = out->sqlvar[i];
            size_t tam = static_cast<size_t>(v.sqllen);
            // A VARCHAR value starts with a two-byte length that sqllen leaves out: for sqllen 10
            // the buffer is 10 + 2, plus one spare byte, 13.
            if ((v.sqltype & ~1) == SQL_VARYING) tam += 2;
            bufSaida[i].assign(std::max<size_t>(tam, 1) + 1, 0);
            v.sqldata = bufSaida[i].data();
            v.sqlind = &indSaida[i];
            // The alias is not terminated by a zero; its length is kept apart.
            nomes.emplace_back(win1252ParaUtf8(std::string(v.aliasname, v.aliasname_length)));
        }
    }
};

Comando::Comando(Transacao& t, std::string_view sql) : impl_(std::make_unique<Impl>()) {
    impl_->tr = &t;
    Status st;
    const GuardaEspera g = impl_->guarda();
    std::string texto = utf8ParaWin1252(sql);
    // When the object API took the statement, stmt stays 0 and the descriptors are ready. A false
    // answer means that nothing was kept and the classic prepare starts afresh.
    if (impl_->prepararObjeto(texto)) return;
    isc_dsql_allocate_statement(st.v(), impl_->db(), &impl_->stmt);
    st.verificar();
    impl_->saida = novoSqlda(20);
    isc_dsql_prepare(st.v(), impl_->trh(), &impl_->stmt, 0, texto.c_str(), kDialeto,
                     impl_->saida.get());
    st.verificar();
    // The first try has room for 20 columns. A query with 35 comes back with sqld 35 and sqln 20,
    // so a descriptor of the right size is described again. The parameters below do the same,
    // starting from 10.
    if (impl_->saida->sqld > impl_->saida->sqln) {
        impl_->saida = novoSqlda(impl_->saida->sqld);
        isc_dsql_describe(st.v(), &impl_->stmt, kDialeto, impl_->saida.get());
        st.verificar();
    }
    impl_->entrada = novoSqlda(10);
    isc_dsql_describe_bind(st.v(), &impl_->stmt, kDialeto, impl_->entrada.get());
    st.verificar();
    if (impl_->entrada->sqld > impl_->entrada->sqln) {
        impl_->entrada = novoSqlda(impl_->entrada->sqld);
        isc_dsql_describe_bind(st.v(), &impl_->stmt, kDialeto, impl_->entrada.get());
        st.verificar();
    }
    // Parameters that are not set before executar() go as null.
    impl_->valores.assign(impl_->entrada->sqld, Nulo{});

    char item = isc_info_sql_stmt_type;
    char resp[16] = {};
    isc_dsql_sql_info(st.v(), &impl_->stmt, 1, &item, sizeof resp, resp);
    st.verificar();
    // The reply is the item, a two-byte length and the value, least significant byte first: 04 00
    // then 01 00 00 00 gives 1, a SELECT. Without that item, tipo stays 0.
    if (resp[0] == isc_info_sql_stmt_type) {
        int len = static_cast<int>(lerInteiroVax(resp + 1, 2));
        impl_->tipo = static_cast<int>(lerInteiroVax(resp + 3, len));
    }
    impl_->prepararSaida();
}

// Defined here, where Impl is complete: unique_ptr needs the full type to destroy it.
Comando::~Comando() = default;
Comando::Comando(Comando&&) noexcept = default;
Comando& Comando::operator=(Comando&&) noexcept = default;

Comando& Comando::parametro(int indice, Parametro valor) {
    // Indices start at 0, in the order of the question marks.
    if (indice < 0 || indice >= static_cast<int>(impl_->valores.size()))
        erroLocal("Parâmetro inexistente: " + std::to_string(indice));
    impl_->valores[indice] = std::move(valor);
    return *this;
}

Comando& Comando::parametros(const std::vector<Parametro>& valores) {
    // The count must match exactly, so a forgotten value is an error here and not a silent null.
    if (valores.size() != impl_->valores.size())
        erroLocal("O comando espera " + std::to_string(impl_->valores.size()) +
                  " parâmetro(s) e recebeu " + std::to_string(valores.size()));
    impl_->valores = valores;
    return *this;
}

int Comando::quantidadeParametros() const {
    return static_cast<int>(impl_->valores.size());
}

void Comando::executar() {
    Status st;
    const GuardaEspera g = impl_->guarda();
    if (impl_->objeto) {
        // Running the command again drops the previous cursor and starts from the first row.
        impl_->fecharCursor();
        impl_->linhaAtual = false;
        impl_->cursorAberto = false;
        StatusObjeto so;
        impl_->cursor = impl_->objeto->openCursor(
            so.w(), static_cast<Firebird::ITransaction*>(impl_->tr->interfaceInterna()), nullptr,
            nullptr, impl_->metadados, 0);
        so.verificar();
        impl_->cursorAberto = true;
        return;
    }
    if (impl_->cursorAberto) {
        // DSQL_close ends the cursor and keeps the prepared statement; executing again with the
        // cursor open would be refused.
        isc_dsql_free_statement(st.v(), &impl_->stmt, DSQL_close);
        impl_->cursorAberto = false;
    }
    impl_->linhaAtual = false;
    impl_->prepararEntrada();
    XSQLDA* in = impl_->entrada->sqld > 0 ? impl_->entrada.get() : nullptr;
    // A procedure with outputs has no cursor: execute2 writes its single row straight into the
    // output buffers. linhaAtual is set at once, so the columns can be read even without calling
    // proxima().
    if (impl_->tipo == isc_info_sql_stmt_exec_procedure && impl_->saida->sqld > 0) {
        isc_dsql_execute2(st.v(), impl_->trh(), &impl_->stmt, kDialeto, in, impl_->saida.get());
        st.verificar();
        impl_->linhaAtual = true;
        impl_->execProcPendente = true;
        return;
    }
    isc_dsql_execute(st.v(), impl_->trh(), &impl_->stmt, kDialeto, in);
    st.verificar();
    if (impl_->tipo == isc_info_sql_stmt_select || impl_->tipo == isc_info_sql_stmt_select_for_upd)
        impl_->cursorAberto = true;
}

bool Comando::proxima() {
    if (impl_->execProcPendente) {
        // The single output row of EXECUTE PROCEDURE is already current.
        impl_->execProcPendente = false;
        return true;
    }
    if (!impl_->cursorAberto) {
        // Past the end, or for a statement without rows, the answer is false without a call to the
        // server, however often it is asked.
        impl_->linhaAtual = false;
        return false;
    }
    const GuardaEspera g = impl_->guarda();
    if (impl_->objeto) {
        StatusObjeto so;
        const int r = impl_->cursor->fetchNext(so.w(), impl_->mensagem.data());
        // Tested before verificar(): the end of the rows is a normal outcome. The cursor is closed
        // at once, without waiting for the command to be destroyed.
        if (r == Firebird::IStatus::RESULT_NO_DATA) {
            impl_->fecharCursor();
            impl_->cursorAberto = false;
            impl_->linhaAtual = false;
            return false;
        }
        so.verificar();
        impl_->linhaAtual = true;
        return true;
    }
    Status st;
    ISC_STATUS r = isc_dsql_fetch(st.v(), &impl_->stmt, kDialeto, impl_->saida.get());
    // isc_dsql_fetch answers 100 after the last row. Closing the cursor here lets executar() run
    // the statement again.
    if (r == 100) {
        isc_dsql_free_statement(st.v(), &impl_->stmt, DSQL_close);
        impl_->cursorAberto = false;
        impl_->linhaAtual = false;
        return false;
    }
    st.verificar();
    impl_->linhaAtual = true;
    return true;
}

long Comando::linhasAfetadas() const {
    if (impl_->objeto) return 0;  // a query changes no row
    char itens[] = {isc_info_sql_records};
    char resp[64] = {};
    Status st;
    const GuardaEspera g = impl_->guarda();
    isc_dsql_sql_info(st.v(), &impl_->stmt, 1, itens, sizeof resp, resp);
    st.verificar();
    if (resp[0] != isc_info_sql_records) return 0;
    long total = 0;
    // After the item and its two-byte length comes a list of tag, two-byte length and count, up to
    // isc_info_end. An insert count with length 4 and 03 00 00 00 adds 3; the count of rows merely
    // read is stepped over.
    const char* p = resp + 3;
    while (*p != isc_info_end) {
        char tipo = *p++;
        int len = static_cast<int>(lerInteiroVax(p, 2));
        p += 2;
        long n = static_cast<long>(lerInteiroVax(p, len));
        p += len;
        if (tipo == isc_info_req_insert_count || tipo == isc_info_req_update_count ||
            tipo == isc_info_req_delete_count)
            total += n;
    }
    return total;
}

int Comando::colunas() const {
    return impl_->saida ? impl_->saida->sqld : 0;
}

std::string Comando::nomeColuna(int i) const {
    // Names come from the prepare, so they can be asked for before any row is fetched.
    if (i < 0 || i >= colunas()) erroLocal("Coluna inexistente");
    return impl_->nomes[i];
}

int Comando::indice(std::string_view nome) const {
    // Compares without regard to case and gives the first match when names repeat. It scans the
    // columns at each call, so a loop over many rows does better to look the index up once
    // beforehand.
    for (int i = 0; i < colunas(); ++i) {
        const std::string& n = impl_->nomes[i];
        if (n.size() == nome.size() &&
            std::equal(n.begin(), n.end(), nome.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            }))
            return i;
    }
    erroLocal("Column unknown: " + std::string(nome));
}

bool Comando::nulo(int i) const {
    return impl_->nulo(i);
}

std::optional<Decimal> Comando::decimal(int i) const {
    if (impl_->nulo(i)) return std::nullopt;
    const XSQLVAR& v = impl_->coluna(i);
    // Firebird stores decimals as integers with a negative scale: 123.45 in a column with two
    // decimals is 12345 and sqlscale -2, giving Decimal{12345, 2}.
    int escala = -v.sqlscale;
    switch (v.sqltype & ~1) {
        case SQL_SHORT: {
            int16_t x;
            std::memcpy(&x, v.sqldata, 2);
            return Decimal{x, escala};
        }
        case SQL_LONG: {
            int32_t x;
            std::memcpy(&x, v.sqldata, 4);
            return Decimal{x, escala};
        }
        case SQL_INT64: {
            int64_t x;
            std::memcpy(&x, v.sqldata, 8);
            return Decimal{x, escala};
        }
        case SQL_BOOLEAN:
            return Decimal{v.sqldata[0] ? 1 : 0, 0};
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            char buf[64];
            // Fifteen significant digits are what a double keeps reliably, so 0.1 reads "0.1" and
            // not its binary neighbour.
            std::snprintf(buf, sizeof buf, "%.15g", *real(i));
            // An exponent, "nan" or "inf" has no plain decimal form here: 1e+20, for instance, is
            // refused by its "e".
            if (std::strpbrk(buf, "eEn")) erroLocal("Valor fora da faixa decimal");
            return Decimal::deTexto(buf);
        }
        default: {
            auto t = texto(i);
            try {
                return Decimal::deTexto(*t);
            } catch (const std::exception&) {
                // Text that is not a number gets the same codes as a conversion that failed in the
                // engine.
                throw ErroBanco("Conversion error from string \"" + *t + "\"", {isc_convert_error},
                                -413, "22018");
            }
        }
    }
}

std::optional<int64_t> Comando::inteiro(int i) const {
    auto d = decimal(i);
    if (!d) return std::nullopt;
    // A negative scale stands for trailing zeros: valor 5 with escala -2 is 500.
    if (d->escala <= 0) {
        int64_t v = d->valor;
        for (int k = d->escala; k < 0; ++k) v *= 10;
        return v;
    }
    int64_t p = 1;
    for (int k = 0; k < d->escala; ++k) p *= 10;
    // Fractions are refused, not rounded. With escala 2, 1200 gives 12, while 1250 leaves 50 over
    // and is an error.
    if (d->valor % p != 0)
        throw ErroBanco("Conversion error: " + d->texto() + " is not an integer",
                        {isc_convert_error}, -413, "22018");
    return d->valor / p;
}

std::optional<double> Comando::real(int i) const {
    if (impl_->nulo(i)) return std::nullopt;
    const XSQLVAR& v = impl_->coluna(i);
    switch (v.sqltype & ~1) {
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, v.sqldata, 4);
            return f;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, v.sqldata, 8);
            return d;
        }
        default:
            // Nulls returned above, so the optional holds a value here.
            return decimal(i)->paraDouble();
    }
}

std::optional<std::string> Comando::texto(int i) const {
    if (impl_->nulo(i)) return std::nullopt;
    const XSQLVAR& v = impl_->coluna(i);
    // Just the low byte is the character set; the high one is the collation.
    short charset = v.sqlsubtype & 0xFF;
    switch (v.sqltype & ~1) {
        case SQL_TEXT: {
            std::string s(v.sqldata, static_cast<size_t>(v.sqllen));
            // OCTETS keep their padding and their bytes, since a blank may be part of the value.
            if (charset == kCharsetOctets) return s;
            // CHAR values come padded with blanks; the program always wants them trimmed.
            return win1252ParaUtf8(std::string(base::vistaSemBrancosFinais(s)));
        }
        case SQL_VARYING: {
            uint16_t len;
            std::memcpy(&len, v.sqldata, 2);
            std::string s(v.sqldata + 2, len);
            if (charset == kCharsetOctets) return s;
            return win1252ParaUtf8(s);
        }
        case SQL_BLOB: {
            Bytes b = impl_->lerBlob(v);
            std::string s(b.begin(), b.end());
            // Only text blobs (subtype 1) are converted; other subtypes come back as raw bytes in
            // the string.
            return v.sqlsubtype == 1 ? win1252ParaUtf8(s) : s;
        }
        case SQL_TYPE_DATE:
            return data(i)->ddmmaaaa();
        case SQL_TIMESTAMP: {
            auto dh = dataHora(i);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", dh->data.ddmmaaaa().c_str(),
                          dh->hora, dh->minuto, dh->segundo);
            return std::string(buf);
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", *real(i));
            return std::string(buf);
        }
        default:
            return decimal(i)->texto();
    }
}

TipoColuna Comando::tipo(int i) const {
    if (i < 0 || i >= colunas()) erroLocal("Coluna inexistente");
    // Goes by the descriptor alone, so it needs no current row. Date with time, boolean and blob
    // columns fall under Outro.
    const XSQLVAR& v = impl_->saida->sqlvar[i];
    switch (v.sqltype & ~1) {
        case SQL_TEXT:
        case SQL_VARYING:
            return (v.sqlsubtype & 0xFF) == kCharsetOctets ? TipoColuna::Outro : TipoColuna::Texto;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return TipoColuna::Numero;
        case SQL_TYPE_DATE:
            return TipoColuna::Data;
        default:
            return TipoColuna::Outro;
    }
}

std::optional<std::string_view> Comando::valorBruto(int i) const {
    if (impl_->nulo(i)) return std::nullopt;
    const XSQLVAR& v = impl_->coluna(i);
    switch (v.sqltype & ~1) {
        case SQL_TEXT: {
            // A view into the row buffer, in the database's character set and without a copy: the
            // next proxima() or executar() overwrites it. The trailing blanks of a CHAR are left
            // out.
            return base::vistaSemBrancosFinais(
                std::string_view(v.sqldata, static_cast<size_t>(v.sqllen)));
        }
        case SQL_VARYING: {
            uint16_t len;
            std::memcpy(&len, v.sqldata, 2);
            return std::string_view(v.sqldata + 2, len);
        }
        case SQL_BLOB:
        case SQL_ARRAY:
            // Throws without returning, so control does not fall into the default case.
            erroLocal("Coluna sem valor bruto");
        default:
            // Numbers and dates come as the bytes the engine stored in memory, good for comparing
            // values of one column but not for display.
            return std::string_view(v.sqldata, static_cast<size_t>(v.sqllen));
    }
}

std::optional<Data> Comando::data(int i) const {
    if (impl_->nulo(i)) return std::nullopt;
    const XSQLVAR& v = impl_->coluna(i);
    switch (v.sqltype & ~1) {
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, v.sqldata, sizeof d);
            return decodificarData(d);
        }
        case SQL_TIMESTAMP:
            return dataHora(i)->data;
        default:
            throw ErroBanco("Conversion error: column is not a date", {isc_convert_error}, -413,
                            "22018");
    }
}

std::optional<DataHora> Comando::dataHora(int i) const {
    if (impl_->nulo(i)) return std::nullopt;
    const XSQLVAR& v = impl_->coluna(i);
    switch (v.sqltype & ~1) {
        case SQL_TYPE_DATE:
            // A plain date counts as midnight.
            return DataHora{*data(i), 0, 0, 0, 0};
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP t;
            std::memcpy(&t, v.sqldata, sizeof t);
            DataHora r;
            r.data = decodificarData(t.timestamp_date);
            // Undoes the encoding of prepararEntrada(): 37235000 leaves 5000 ten-thousandths and
            // 3723 s, that is 1 h, 62 % 60 = 2 min and 3 s.
            unsigned long frac = t.timestamp_time;
            r.decimilesimos = static_cast<int>(frac % ISC_TIME_SECONDS_PRECISION);
            unsigned long seg = frac / ISC_TIME_SECONDS_PRECISION;
            r.hora = static_cast<int>(seg / 3600);
            r.minuto = static_cast<int>((seg / 60) % 60);
            r.segundo = static_cast<int>(seg % 60);
            return r;
        }
        default:
            throw ErroBanco("Conversion error: column is not a timestamp", {isc_convert_error},
                            -413, "22018");
    }
}

std::optional<Bytes> Comando::bytes(int i) const {
    if (impl_->nulo(i)) return std::nullopt;
    const XSQLVAR& v = impl_->coluna(i);
    switch (v.sqltype & ~1) {
        case SQL_BLOB:
            return impl_->lerBlob(v);
        case SQL_TEXT:
            // The full width of the CHAR, padding included, unlike texto().
            return Bytes(v.sqldata, v.sqldata + v.sqllen);
        case SQL_VARYING: {
            uint16_t len;
            std::memcpy(&len, v.sqldata, 2);
            return Bytes(v.sqldata + 2, v.sqldata + 2 + len);
        }
        default: {
            // Other types give the bytes of their text form, in UTF-8.
            auto t = texto(i);
            return Bytes(t->begin(), t->end());
        }
    }
}

// An operation inside another joins it: the outer one stays current and remembers the lost server
// for both.
OperacaoServidor::OperacaoServidor() : externa_(AcessoOperacao::atual) {
    if (!externa_) AcessoOperacao::atual = this;
}

OperacaoServidor::~OperacaoServidor() {
    // Only the one that became current clears the pointer. As this is per thread, an operation
    // must end on the thread where it began.
    if (AcessoOperacao::atual == this) AcessoOperacao::atual = nullptr;
}

bool encerrarChamadasLocais(int segundos) {
    // Called when the process is about to end: the gate is not opened again, so no new database
    // call gets through afterwards. False means that a local call was still running when the time
    // ran out, and the engine is then left as it is.
    PortaoMotor& portao = PortaoMotor::instancia();
    const bool livre = portao.fecharEEsperar(segundos);
    // Then the engine lets go of its attachments (their transactions roll back) and of the
    // memory it shares with other processes, as it does when a program ends normally. Its
    // shut-down first waits for every call under way, and a server's may never return.
    if (livre && portao.podeDesligarMotor())
        fb_shutdown(static_cast<unsigned>(segundos) * 1000u, fb_shutrsn_signal);
    return livre;
}

// ---------------------------------------------------------------- services

std::string versaoServidor(const ParametrosConexao& p) {
    prepararMotorEmbutido();
    std::string servico = "service_mgr";
    if (ehRemoto(p.banco)) {
        // Keeps the server part of the database name: "servidor:/dados/x.fdb" asks
        // "servidor:service_mgr". A local database uses the embedded engine's own service.
        auto dois = p.banco.find(':');
        servico = p.banco.substr(0, dois) + ":service_mgr";
    }
    std::string spb = {static_cast<char>(isc_spb_version),
                       static_cast<char>(isc_spb_current_version)};
    auto anexar = [&spb](char tag, const std::string& v) {
        spb += tag;
        // One length byte here too, as in the connection parameters.
        spb += static_cast<char>(v.size());
        spb += v;
    };
    if (!p.usuario.empty()) anexar(isc_spb_user_name, p.usuario);
    if (!p.senha.empty()) anexar(isc_spb_password, p.senha);
    if (ehRemoto(p.banco) && p.esperaServidorSegundos > 0) {
        spb += static_cast<char>(isc_spb_connect_timeout);
        spb += static_cast<char>(4);
        const uint32_t espera = static_cast<uint32_t>(p.esperaServidorSegundos);
        spb.append(reinterpret_cast<const char*>(&espera), 4);
    }
    isc_svc_handle svc = 0;
    Status st;
    // Attaching, asking and detaching: one bounded piece, cut through its socket if need be.
    const GuardaEspera guarda(p);
    isc_service_attach(st.v(), 0, servico.c_str(), &svc, static_cast<unsigned short>(spb.size()),
                       spb.data());
    motorCarregado();
    st.verificar();
    char pedido[] = {isc_info_svc_server_version};
    char resp[512] = {};
    isc_service_query(st.v(), &svc, nullptr, 0, nullptr, sizeof pedido, pedido, sizeof resp, resp);
    // The detach gets its own status, so that a failed query can still be reported after the
    // service has been let go.
    Status fim;
    if (st.falhou()) {
        isc_service_detach(fim.v(), &svc);
        st.lancar();
    }
    isc_service_detach(fim.v(), &svc);
    if (resp[0] != isc_info_svc_server_version) erroLocal("Versão do servidor indisponível");
    // The reply is the item byte, a two-byte length and the version text from the fourth byte on.
    int len = static_cast<int>(lerInteiroVax(resp + 1, 2));
    return std::string(resp + 3, static_cast<size_t>(len));
}

}  // namespace ensino::db
