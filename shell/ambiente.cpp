/*
 * Answers lookups of environment variables and holds the executable's folder. A lookup tries the
 * values set with com first, then the fixed map if there is one, and otherwise the live
 * environment. Values set with com live in the copy, so the process's environment stays unchanged.
 */
#include "shell/ambiente.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ensino::shell {

namespace {
std::string comSeparador(std::string pasta, char sep) {
    // Either slash counts as an ending; an empty folder becomes the separator alone.
    if (pasta.empty() || (pasta.back() != '/' && pasta.back() != '\\')) pasta += sep;
    return pasta;
}
}  // namespace

Ambiente Ambiente::doProcesso() {
    Ambiente a;
    std::error_code ec;
#ifdef _WIN32
    std::filesystem::path exe;  // filled by the desktop program's platform unit on Windows
#else
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
#endif
    // When the link cannot be read, the current folder takes its place.
    std::string pasta =
        ec || exe.empty() ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
    a.pasta_ = comSeparador(pasta, a.separador());
    return a;
}

Ambiente::Ambiente(std::string pastaExecutavel, std::map<std::string, std::string> variaveis,
                   bool windows)
    : fixas_(std::move(variaveis)), windows_(windows) {
    pasta_ = comSeparador(std::move(pastaExecutavel), separador());
}

bool Ambiente::definida(const std::string& nome) const {
    if (sobrepostas_.count(nome)) return true;
    if (fixas_) return fixas_->count(nome) > 0;
    return std::getenv(nome.c_str()) != nullptr;
}

std::string Ambiente::variavel(const std::string& nome) const {
    if (auto it = sobrepostas_.find(nome); it != sobrepostas_.end()) return it->second;
    // A fixed map hides the live environment: a name it lacks is unset, even if the process has
    // it.
    if (fixas_) {
        auto it = fixas_->find(nome);
        return it == fixas_->end() ? std::string() : it->second;
    }
    const char* v = std::getenv(nome.c_str());
    return v ? std::string(v) : std::string();
}

Ambiente Ambiente::com(const std::string& nome, std::string valor) const {
    Ambiente a = *this;
    a.sobrepostas_[nome] = std::move(valor);
    return a;
}

}  // namespace ensino::shell
