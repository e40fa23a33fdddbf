#include "tests/apoio/apoio.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ensino::teste {

namespace fs = std::filesystem;

PastaTemporaria::PastaTemporaria() {
    std::string modelo = (fs::temp_directory_path() / "ensino-teste-XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ec;
    fs::remove_all(caminho_, ec);
}

db::Conexao criarBanco(const fs::path& arquivo) {
    db::ParametrosConexao p;
    p.banco = arquivo.string();
    return db::Conexao::criar(p);
}

Saida executar(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& ambiente) {
    // Output goes to temporary files so a chatty child can never block on a full pipe.
    PastaTemporaria pasta;
    std::string arqOut = (pasta / "out").string(), arqErr = (pasta / "err").string();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork falhou");
    if (pid == 0) {
        int o = open(arqOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(arqErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int nulo = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(nulo, 0);
        for (auto& [k, v] : ambiente) {
            if (v.empty() && k.rfind("-", 0) == 0)
                unsetenv(k.c_str() + 1);
            else
                setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Saida s;
    s.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    s.out = lerArquivo(arqOut);
    s.err = lerArquivo(arqErr);
    return s;
}

Saida executarCli(const std::vector<std::string>& argumentos,
                  const std::vector<std::pair<std::string, std::string>>& ambiente) {
    std::vector<std::string> argv{ENSINO_CLI_PATH};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    return executar(argv, ambiente);
}

std::string lerArquivo(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace ensino::teste
