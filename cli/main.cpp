// ensino-cli: the engine without windows. Sub-commands live in cmd_*.cpp.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <system_error>
#include <vector>

#include "base/arquivos.h"
#include "cli/registro.h"
#include "db/banco.h"
#include "diagnostics/mensagens.h"
#include "shell/credenciais.h"
#include "shell/sessao.h"
#include "shell/sinais.h"

namespace ensino::cli {
namespace {
std::vector<Registrador>& registradores() {
    static std::vector<Registrador> lista;
    return lista;
}
}  // namespace

RegistroComando::RegistroComando(Registrador r) {
    registradores().push_back(std::move(r));
}

namespace {
// Any error that reaches main: its Portuguese message on stderr, status 1.
int relatarErro(std::exception_ptr erro) {
    diagnostics::ContextoMensagem contexto;
    try {
        contexto = diagnostics::contextoPara(shell::credenciaisInstalacao());
    } catch (...) {
        // A credentials file we refuse holds nothing we could have shown.
        contexto.depuradorAnexado = diagnostics::depuradorAnexado();
    }
    auto m = diagnostics::mensagemDe(erro, contexto);
    if (m.mostrar) std::cerr << diagnostics::paraTerminal(m.texto) << "\n";
    return 1;
}

// Standard output as this process writes it: std::cout goes straight to the descriptor through
// a buffer of our own, so that the first write that fails is remembered with its reason; a full
// disk or a failing device under a redirection then makes the run fail, instead of leaving a
// truncated document behind a status 0. Restores std::cout when it ends.
class SaidaPadrao : public std::streambuf {
  public:
    SaidaPadrao() : anterior_(std::cout.rdbuf(this)) { setp(buf_, buf_ + sizeof buf_); }
    ~SaidaPadrao() override {
        sync();
        std::cout.rdbuf(anterior_);
    }
    SaidaPadrao(const SaidaPadrao&) = delete;
    SaidaPadrao& operator=(const SaidaPadrao&) = delete;

    // `status`, or 1 with the message on stderr when something written did not get there
    // (std::cout here, the C library's stdout for what is printed through it).
    int conferir(int status) {
        sync();
        errno = 0;
        if (std::fflush(stdout) != 0 && erro_ == 0) erro_ = errno != 0 ? errno : EIO;
        if (std::ferror(stdout) && erro_ == 0) erro_ = EIO;
        if (erro_ == 0) return status;
        std::cerr << "Não foi possível escrever na saída padrão: "
                  << base::descreverErro({erro_, std::generic_category()})
                  << "; o que saiu nela está incompleto.\n";
        return status == 0 ? 1 : status;
    }

  protected:
    int_type overflow(int_type c) override {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return erro_ == 0 ? traits_type::not_eof(c) : traits_type::eof();
    }
    int sync() override {
        for (const char* p = pbase(); p < pptr() && erro_ == 0;) {
            const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                erro_ = n < 0 ? errno : EIO;
            else
                p += n;
        }
        // After a failure the rest goes nowhere: the run already failed.
        setp(buf_, buf_ + sizeof buf_);
        return erro_ == 0 ? 0 : -1;
    }

  private:
    std::streambuf* anterior_;
    char buf_[1 << 16];
    int erro_ = 0;
};

// What the check of every option's value answers for an empty one ("--pdf ''").
constexpr const char* kValorVazio = "valor vazio";

// CLI11 speaks English; a usage mistake is told in Portuguese alone, naming the option
// concerned (CLI11 puts it before the first ':'), with a pointer to the help.
std::string erroDeUsoEmPortugues(const CLI::ParseError& e) {
    const std::string texto = e.what();
    auto tem = [&texto](const char* p) { return texto.find(p) != std::string::npos; };
    std::string opcao = texto.substr(0, texto.find(':'));
    if (opcao.size() == texto.size() || opcao.find(' ') != std::string::npos) opcao.clear();
    const std::string daOpcao = opcao.empty() ? "uma opção" : "a opção " + opcao;
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        if (tem("At Most"))
            return "Informe " + daOpcao + " uma só vez (ela foi repetida ou recebeu valores " +
                   "demais).";
        return "Uma opção ficou sem o seu valor: " + (opcao.empty() ? "veja a ajuda" : opcao) + ".";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const auto p = texto.find(": ");
        return "Argumento não reconhecido: " +
               (p == std::string::npos ? texto : texto.substr(p + 2)) + ".";
    }
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        if (tem("subcommand")) return "Informe um comando: quadro, pacote, resumo ou demo.";
        const auto p = texto.find(" is required");
        if (p != std::string::npos && texto.rfind("-", 0) == 0)
            return "Falta a opção obrigatória " + texto.substr(0, p) + ".";
        return "Falta uma opção obrigatória: veja a ajuda.";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e) && tem(kValorVazio))
        return "A opção " + (opcao.empty() ? std::string("informada") : opcao) +
               " recebeu um valor vazio: informe o valor ou deixe a opção de fora.";
    if (dynamic_cast<const CLI::ConversionError*>(&e) ||
        dynamic_cast<const CLI::ValidationError*>(&e))
        return "Valor inválido para " + daOpcao + ".";
    return "Linha de comando inválida: veja a ajuda.";
}

// The root help, in Portuguese, listing the sub-commands.
class AjudaRaiz : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string r =
            "ensino-cli: Demonstrativos do Ensino (AUDESP) sem janelas\n\n"
            "Uso: ensino-cli <comando> [opções]\n\nComandos:\n";
        for (const CLI::App* sub : app->get_subcommands({})) {
            std::string nome = sub->get_name();
            r += "  " + nome + std::string(nome.size() < 10 ? 10 - nome.size() : 1, ' ') +
                 sub->get_description() + "\n";
        }
        r += "\nAjuda de um comando: ensino-cli <comando> --help\n";
        return r;
    }
};

}  // namespace

}  // namespace ensino::cli

int main(int argc, char** argv) {
    using namespace ensino::cli;
    // Ctrl+C or a stop request: no engine error, no message; what was being written is removed
    // and the status says which signal ended the run.
    ensino::shell::tratarSinaisDeTermino();
    SaidaPadrao saida;
    // The command is one piece of work: a server that stops answering is waited for once.
    const ensino::db::OperacaoServidor operacao;
    CLI::App app{"ensino-cli: Demonstrativos do Ensino (AUDESP) sem janelas", "ensino-cli"};
    app.require_subcommand(1);
    // Sub-commands inherit this one unless they bring their own: CLI11's layout in Portuguese.
    auto emPortugues = std::make_shared<CLI::Formatter>();
    for (auto [de, para] : {std::pair{"Usage", "Uso"},
                            {"OPTIONS", "OPÇÕES"},
                            {"Options", "Opções"},
                            {"Positionals", "Argumentos"},
                            {"REQUIRED", "OBRIGATÓRIO"},
                            {"SUBCOMMAND", "COMANDO"},
                            {"Subcommands", "Comandos"},
                            {"TEXT", "TEXTO"},
                            {"INT", "INTEIRO"},
                            {"UINT", "INTEIRO"}})
        emPortugues->label(de, para);
    app.formatter(emPortugues);
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "Mostra esta ajuda");
    Execucao execucao;
    for (auto& r : registradores()) r(app, execucao);
    // An option given an empty value is a usage mistake, as one without its value is; taking it
    // as an option left out would quietly skip an output the command line asked for.
    const CLI::Validator naoVazio(
        [](std::string& v) { return v.empty() ? std::string(kValorVazio) : std::string(); }, "",
        "");
    for (CLI::App* sub : app.get_subcommands({})) {
        if (auto* ajuda = sub->get_help_ptr()) ajuda->group("Opções");
        for (CLI::Option* opcao : sub->get_options())
            if (opcao->nonpositional() && opcao->get_type_size_max() > 0) opcao->check(naoVazio);
    }
    app.formatter(std::make_shared<AjudaRaiz>());
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << erroDeUsoEmPortugues(e) << "\nUse 'ensino-cli --help' para ver as opções.\n";
        return 2;
    } catch (const ensino::shell::SessaoAusente&) {
        return ensino::shell::kStatusSemSessao;  // the main module did not start us: no message
    } catch (...) {
        return saida.conferir(relatarErro(std::current_exception()));
    }
    return saida.conferir(execucao.status);
}
