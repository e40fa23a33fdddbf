// The embedded engine's own configuration root (db/paralelo.h).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "db/paralelo.h"

namespace ensino::db {

namespace {

namespace fs = std::filesystem;

std::string& modo() {
    static std::string m = "SuperServer";
    return m;
}

// The installation's root: the folder holding firebird.conf and the engine plug-in.
fs::path raizInstalada() {
    std::error_code ec;
    std::vector<fs::path> candidatas{"/usr/lib/firebird/3.0", "/opt/firebird",
                                     "/usr/lib64/firebird"};
    for (const auto& e : fs::directory_iterator("/usr/lib", ec))
        candidatas.push_back(e.path() / "firebird" / "3.0");
    for (const auto& r : candidatas)
        if (fs::exists(r / "firebird.conf", ec) && fs::exists(r / "plugins" / "libEngine12.so", ec))
            return r;
    return {};
}

fs::path& raizPropria() {
    static fs::path p;
    return p;
}

bool montarRaiz(const fs::path& instalada, const fs::path& r) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(instalada, ec)) {
        const std::string nome = e.path().filename().string();
        if (nome == "firebird.conf" || nome == "intl") continue;
        fs::create_symlink(fs::canonical(e.path(), ec), r / nome, ec);
        if (ec) return false;
    }
    // Character-set modules reached through a link are not found: copies of them.
    fs::create_directory(r / "intl", ec);
    for (const auto& e : fs::directory_iterator(instalada / "intl", ec)) {
        fs::copy_file(fs::canonical(e.path(), ec), r / "intl" / e.path().filename(), ec);
        if (ec) return false;
    }
    std::ifstream in(instalada / "firebird.conf");
    std::stringstream conf;
    conf << in.rdbuf();
    std::ofstream out(r / "firebird.conf");
    out << conf.str() << "\n# Each attachment its own page cache; several programs on one file.\n"
        << "ServerMode = Classic\n";
    out.close();
    return static_cast<bool>(out);
}

// The roots of processes of this user that ended without removing theirs (killed by a
// signal): named by their process, removed once no process has that number.
void varrerRaizesOrfas() {
    std::error_code ec;
    const std::string prefixo = "ensino-motor-";
    for (const auto& e : fs::directory_iterator("/tmp", ec)) {
        const std::string nome = e.path().filename().string();
        if (nome.rfind(prefixo, 0) != 0) continue;
        struct stat st {};
        if (lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        const std::size_t fim = nome.find('-', prefixo.size());
        if (fim == std::string::npos) continue;
        pid_t pid = 0;
        const auto [p, erro] =
            std::from_chars(nome.data() + prefixo.size(), nome.data() + fim, pid);
        if (erro != std::errc() || p != nome.data() + fim || pid <= 0) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(e.path(), ec);
    }
}

}  // namespace

void prepararMotorEmbutido() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        if (std::getenv("FIREBIRD")) return;  // the installation chose its root
        const fs::path instalada = raizInstalada();
        if (instalada.empty()) return;
        // Under /tmp itself, not TMPDIR: the engine loads modules from the folder as long as the
        // process lives, and a TMPDIR may be a folder someone removes before then.
        std::error_code ec;
        varrerRaizesOrfas();
        std::string modelo = "/tmp/ensino-motor-" + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(modelo.data())) return;
        const fs::path r = modelo;
        if (!montarRaiz(instalada, r)) {
            fs::remove_all(r, ec);
            return;
        }
        setenv("FIREBIRD", r.c_str(), 1);
        raizPropria() = r;
        modo() = "Classic";
        // The folder goes with the process (not with a child forked from it, whose engine is
        // this one's): the engine loads its modules from it as it needs them.
        static const pid_t dono = getpid();
        std::atexit([] {
            if (getpid() != dono) return;
            std::error_code e;
            fs::remove_all(raizPropria(), e);
        });
    });
}

void motorCarregado() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        if (!raizPropria().empty()) unsetenv("FIREBIRD");
    });
}

std::string modoDoMotorEmbutido() {
    prepararMotorEmbutido();
    return modo();
}

}  // namespace ensino::db
