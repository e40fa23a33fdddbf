// ensino-cli demo: builds the demo database and the settings that point the program at it.
#include <fmt/core.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/registro.h"
#include "demo/construcao.h"
#include "demo/usuario.h"

namespace ensino::cli {

namespace {

// Targets of the command-line options, with the defaults that hold when an option is absent. The 0
// in exercicio is a mere placeholder: it is not handed to the builder unless --exercicio was
// given.
struct ArgumentosDemo {
    std::string banco;
    int exercicio = 0;
    int64_t lancamentos = 100'000;
    uint64_t semente = 1;
    bool multiEntidade = false;
    bool logPorTriggers = false;
    bool substituir = false;
    bool silencioso = false;
};

// Works on the decimal's text and not on a floating-point number, so no cent is lost to rounding.
std::string reais(const db::Decimal& d) {
    // "1234567.89" -> "1.234.567,89"
    std::string t = d.texto();
    std::string sinal;
    // The sign is set aside before grouping, or it would count as a digit: "-123456" would come
    // out as "-.123.456".
    if (!t.empty() && t[0] == '-') {
        sinal = "-";
        t.erase(0, 1);
    }
    auto ponto = t.find('.');
    std::string inteiros = t.substr(0, ponto);
    // Text without a point has no cents, so "1500" becomes "1.500,00".
    std::string decimais = ponto == std::string::npos ? "00" : t.substr(ponto + 1);
    std::string agrupado;
    for (size_t i = 0; i < inteiros.size(); ++i) {
        // Puts a dot before a digit when the digits left, itself included, are a multiple of
        // three: in "1234567" at i = 1 (6 left) and i = 4 (3 left). The test on i keeps "123456"
        // from starting with a dot.
        if (i > 0 && (inteiros.size() - i) % 3 == 0) agrupado += '.';
        agrupado += inteiros[i];
    }
    return sinal + agrupado + "," + decimais;
}

RegistroComando registro([](CLI::App& app, Execucao& execucao) {
    // CLI11 writes into these fields while parsing, after this lambda has returned, so they live
    // in a shared object that the callback also holds.
    auto args = std::make_shared<ArgumentosDemo>();
    auto* sub = app.add_subcommand(
        "demo", "Cria o banco de demonstração: o esquema do sistema e um razão sintético");
    sub->add_option("--banco", args->banco,
                    "Arquivo do banco a criar, de preferência <pasta>/ARQ2024/VORA2024.FDB")
        ->required();
    // The option handle is kept so the callback can tell a given year from an absent one.
    auto* optExercicio = sub->add_option("--exercicio", args->exercicio,
                                         "Exercício (padrão: o ano do caminho, ou 2024)")
                             ->check(CLI::Range(2000, 2099));
    sub->add_option("--lancamentos", args->lancamentos, "Quantidade de lançamentos do razão")
        ->capture_default_str();
    sub->add_option("--semente", args->semente, "Semente: a mesma semente gera o mesmo razão")
        ->capture_default_str();
    sub->add_flag("--multi-entidade", args->multiEntidade,
                  "Cria a estrutura multi-entidades (colunas DB)");
    sub->add_flag("--log-por-triggers", args->logPorTriggers,
                  "O próprio banco registra as alterações (trigger TLOG_CADCLI)");
    sub->add_flag("--substituir", args->substituir, "Recria o banco se o arquivo já existir");
    sub->add_flag("--silencioso", args->silencioso, "Não mostra o andamento");

    sub->callback([args, optExercicio, &execucao]() {
        demo::OpcoesBancoDemo o;
        o.banco = args->banco;
        // Left unset when the option is absent, which lets the builder choose the year as the help
        // text describes.
        if (optExercicio->count() > 0) o.exercicio = args->exercicio;
        o.lancamentos = args->lancamentos;
        o.semente = args->semente;
        o.multiEntidade = args->multiEntidade;
        o.logPorTriggers = args->logPorTriggers;
        o.substituir = args->substituir;
        if (!args->silencioso) {
            // Last stage and tenth reported. The tenth of -1 matches no real progress, and sharing
            // the pair lets copies of the progress function see the same state.
            auto ultimo = std::make_shared<std::pair<std::string, int>>("", -1);
            o.progresso = [ultimo](std::string_view etapa, double fracao) {
                // Cuts down to whole tenths: 0.37 gives 3 and prints 30%.
                int decimo = static_cast<int>(fracao * 10);
                // Other stages are announced once, when their name first appears; "Lançamentos"
                // prints again at each new tenth, so frequent calls do not flood stderr.
                if (etapa == ultimo->first && (etapa != "Lançamentos" || decimo == ultimo->second))
                    return;
                if (etapa == "Lançamentos")
                    fmt::print(stderr, "{}: {}%\n", etapa, decimo * 10);
                else
                    fmt::print(stderr, "{}...\n", etapa);
                *ultimo = {std::string(etapa), decimo};
            };
        }
        auto r = demo::construirBancoDemo(o);
        fmt::print("Banco de demonstração criado: {}\n", r.banco.string());
        fmt::print("  exercício {}, semente {}, {} lançamentos em {:.1f} s\n", r.exercicio,
                   args->semente, r.resumo.lancamentos, r.segundos);
        // Equal totals print as one amount; if debits and credits differ, both are shown so the
        // difference is visible.
        if (r.resumo.debitos == r.resumo.creditos)
            fmt::print("  débitos = créditos = R$ {}\n", reais(r.resumo.debitos));
        else
            fmt::print("  débitos R$ {}, créditos R$ {}\n", reais(r.resumo.debitos),
                       reais(r.resumo.creditos));
        fmt::print("  {} fichas de despesa, {} empenhos, {} contas bancárias\n", r.resumo.fichas,
                   r.resumo.empenhos, r.resumo.contas);
        fmt::print("  VORA.INI: {}\n", r.voraIni.string());
        fmt::print("  credenciais: {} (ENSINO_CREDENCIAIS={})\n", r.credenciais.string(),
                   r.credenciais.string());
        fmt::print("  usuário com direito ao portal: {}\n", demo::kUsuarioDemo);
        if (!r.aviso.empty()) fmt::print("Aviso: {}\n", r.aviso);
        // Set last, so an exception from the builder leaves before success is recorded.
        execucao.status = 0;
    });
});

}  // namespace

}  // namespace ensino::cli
