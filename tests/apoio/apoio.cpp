#include "tests/apoio/apoio.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
    // mkdtemp replaces the X's inside modelo itself, so the real name exists only after this call.
    if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(caminho_, ec);
}

db::Conexao criarBanco(const fs::path& arquivo) {
    db::ParametrosConexao p;
    p.banco = arquivo.string();
    return db::Conexao::criar(p);
}

Processo::Processo(const std::vector<std::string>& argv, const Ambiente& ambiente,
                   bool entradaAberta) {
    // Output goes to files so a chatty child can never block on a full pipe.
    const std::string arqOut = (pasta_ / "out").string(), arqErr = (pasta_ / "err").string();
    int tubo[2] = {-1, -1};
    // Without O_CLOEXEC the program would inherit the write end of its own input and never see end
    // of file. The copy dup2 puts on descriptor 0 does not carry the flag.
    if (entradaAberta && pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error("pipe falhou");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork falhou");
    if (pid_ == 0) {
        int o = open(arqOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(arqErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = entradaAberta ? tubo[0] : open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(in, 0);
        for (auto& [k, v] : ambiente) {
            if (v.empty() && k.rfind("-", 0) == 0)
                unsetenv(k.c_str() + 1);
            else
                setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path; it returns only on failure.
        execv(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(127);
    }
    if (entradaAberta) {
        close(tubo[0]);
        entrada_ = tubo[1];
    }
}

Processo::~Processo() {
    // This body runs before pasta_ is destroyed, so the child is gone before its output folder is
    // removed.
    fecharEntrada();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Processo::escrever(const std::string& texto) {
    if (entrada_ < 0 ||
        write(entrada_, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size()))
        throw std::runtime_error("não foi possível escrever na entrada do processo");
}

void Processo::fecharEntrada() {
    if (entrada_ >= 0) close(entrada_);
    entrada_ = -1;
}

std::optional<Saida> Processo::esperarNoMaximo(int segundos) {
    int st = 0;
    // Twenty polls of 50 ms make one second: segundos = 2 gives up to 40 polls.
    for (int i = 0; i < segundos * 20 && pid_ > 0; ++i) {
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            // Forgetting the pid stops the destructor from signalling a number the system may have
            // given to another process.
            pid_ = -1;
            return concluir(st);
        }
        usleep(50'000);
    }
    if (pid_ > 0) return std::nullopt;
    return concluir(st);
}

Saida Processo::esperar() {
    int st = 0;
    if (pid_ > 0) waitpid(pid_, &st, 0);
    pid_ = -1;
    return concluir(st);
}

Saida Processo::concluir(int st) {
    Saida s;
    // A normal exit keeps its own code; a child killed by SIGKILL (9) gives 137.
    s.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    s.out = saidaAteAgora();
    s.err = errosAteAgora();
    return s;
}

std::string Processo::saidaAteAgora() const {
    return lerArquivo(pasta_ / "out");
}

std::string Processo::errosAteAgora() const {
    return lerArquivo(pasta_ / "err");
}

Saida executar(const std::vector<std::string>& argv, const Ambiente& ambiente) {
    return Processo(argv, ambiente).esperar();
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

std::vector<std::string> paginasPdf(const fs::path& pdf) {
    const auto s = executar({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    if (s.status != 0) throw std::runtime_error("pdftotext falhou: " + s.err);
    std::vector<std::string> paginas;
    std::string pagina;
    char anterior = 0;
    for (char c : s.out) {
        if (c == '\f') {
            paginas.push_back(std::move(pagina));
            pagina.clear();
        } else if (c != ' ' || anterior != ' ') {
            pagina += c;
        }
        anterior = c;
    }
    if (pagina.find_first_not_of(" \n") != std::string::npos) paginas.push_back(pagina);
    return paginas;
}

LeitorDePipe::LeitorDePipe(const fs::path& caminho) {
    if (::mkfifo(caminho.c_str(), 0600) != 0) throw std::runtime_error("mkfifo falhou");
    fd_ = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("não foi possível abrir o pipe para leitura");
}

LeitorDePipe::~LeitorDePipe() {
    if (fd_ >= 0) ::close(fd_);
}

std::string LeitorDePipe::recebido(const std::function<bool()>& terminou) {
    std::string r;
    char bloco[65536];
    for (bool fim = false;;) {
        fim = fim || terminou();
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 50);
        const ssize_t n = ::read(fd_, bloco, sizeof bloco);
        if (n > 0) {
            r.append(bloco, static_cast<std::size_t>(n));
            continue;
        }
        if (fim) return r;
        // No writer yet, or none at the moment: the pipe reads as ended until one comes.
        if (n == 0) ::usleep(20'000);
    }
}

bool criarDispositivoNulo(const fs::path& caminho) {
    return ::mknod(caminho.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

}  // namespace ensino::teste
