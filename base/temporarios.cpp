/*
 * Keeps one list, shared by the whole process and guarded by a mutex, of paths to delete if the
 * run ends early. A PastaDoProcesso enters its path there before creating the folder; on
 * destruction the folder goes first and the entry after it, as members outlive the destructor's
 * body. The process number in the folder's name is read back by removerPastasAbandonadas to find
 * folders whose process has ended.
 */
#include "base/temporarios.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

namespace ensino::base {

namespace fs = std::filesystem;

namespace {

std::mutex& trava() {
    static std::mutex m;
    return m;
}

// A multiset, so that a path registered twice stays listed until both registrations end.
std::multiset<fs::path>& registrados() {
    static std::multiset<fs::path> r;
    return r;
}

}  // namespace

TemporarioRegistrado::TemporarioRegistrado(fs::path caminho) : caminho_(std::move(caminho)) {
    std::lock_guard g(trava());
    registrados().insert(caminho_);
}

TemporarioRegistrado::~TemporarioRegistrado() {
    std::lock_guard g(trava());
    // Erasing by iterator drops one entry, not its equals; none is found once
    // removerTemporariosRegistrados has emptied the list.
    if (auto it = registrados().find(caminho_); it != registrados().end()) registrados().erase(it);
}

void removerTemporariosRegistrados() {
    std::lock_guard g(trava());
    for (const auto& c : registrados()) {
        std::error_code ec;
        fs::remove_all(c, ec);
    }
    registrados().clear();
}

namespace {

constexpr int kLetrasAleatorias = 6;

std::string letrasAleatorias() {
    static constexpr std::string_view kLetras =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 gerador{std::random_device{}()};
    std::uniform_int_distribution<size_t> d(0, kLetras.size() - 1);
    std::string r;
    for (int i = 0; i < kLetrasAleatorias; ++i) r += kLetras[d(gerador)];
    return r;
}

// The process number of a name made by PastaDoProcesso with `inicio` and `marca`; 0 if it is
// not such a name.
long processoDoNome(std::string_view nome, std::string_view inicio, std::string_view marca) {
    // The 2 stands for at least one digit and the dash. With `inicio` "x-" and no `marca`,
    // "x-12-AbCdEf" has its dash at 4 and its digits from 2, giving 12.
    if (nome.size() < inicio.size() + marca.size() + 2 + kLetrasAleatorias ||
        nome.substr(0, inicio.size()) != inicio)
        return 0;
    const size_t traco = nome.size() - kLetrasAleatorias - 1;
    if (nome[traco] != '-') return 0;
    size_t digitos = traco;
    while (digitos > inicio.size() && nome[digitos - 1] >= '0' && nome[digitos - 1] <= '9')
        --digitos;
    // Also keeps `inicio` and `marca` from overlapping, and the substr below from starting before
    // the text.
    if (digitos == traco || digitos < inicio.size() + marca.size()) return 0;
    const std::string_view antes = nome.substr(0, digitos);
    if (marca.empty() ? antes.size() != inicio.size()
                      : antes.substr(antes.size() - marca.size()) != marca)
        return 0;
    long pid = 0;
    // A number too large for long leaves pid at 0, read as no match.
    std::from_chars(nome.data() + digitos, nome.data() + traco, pid);
    return pid;
}

}  // namespace

PastaDoProcesso::PastaDoProcesso(const fs::path& pai, const std::string& nome) {
    for (;;) {
        caminho_ = pai / (nome + std::to_string(::getpid()) + "-" + letrasAleatorias());
        // On a retry this replaces the entry of the name that was taken.
        registro_.emplace(caminho_);
        if (::mkdir(caminho_.c_str(), 0700) == 0) return;
        // Taken: by our own process number, only a folder a killed process left, which goes.
        if (errno != EEXIST) {
            // Saved first, since dropping the registration may change errno.
            const int erro = errno;
            registro_.reset();
            throw std::system_error(erro, std::generic_category(), caminho_.string());
        }
    }
}

PastaDoProcesso::~PastaDoProcesso() {
    if (!registro_) return;
    std::error_code e;
    fs::remove_all(caminho_, e);
}

void PastaDoProcesso::soltar() {
    registro_.reset();
}

void removerPastasAbandonadas(const fs::path& pai, std::string_view inicio,
                              std::string_view marca) {
    std::error_code e;
    for (const auto& item : fs::directory_iterator(pai, e)) {
        const std::string nome = item.path().filename().string();
        const long pid = processoDoNome(nome, inicio, marca);
        if (pid <= 0 || pid == ::getpid()) continue;
        struct stat st {};
        if (::lstat(item.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // Signal 0 only tests for existence; a failure other than ESRCH, such as EPERM, may mean a
        // live process, so the folder stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(item.path(), e);
    }
}

}  // namespace ensino::base
