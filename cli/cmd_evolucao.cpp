// ensino-cli evolucao: every indicator of the package at the end of every month of the
// exercise up to a date, computed in one snapshot with one read of the ledger, with its
// projection to 31 December; as JSON, as a report with charts (PDF, PNG) and as a workbook
// sheet with native charts.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/erros.h"
#include "cli/comum.h"
#include "cli/registro.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/exportacao.h"
#include "framework/saidas/planilha.h"
#include "quadros/evolucao/evolucao.h"
#include "report/render.h"
#include "shell/minimos.h"

namespace ensino::cli {
namespace {

// make_help returns this text unchanged, and nothing ties it to the add_option calls at the end,
// so an option added, renamed or given another default there has to be changed here by hand. Of
// the exit codes it lists, executar sets 0 and 2 itself; a failure after validation leaves
// executar as an exception, with the status untouched.
constexpr const char* kAjuda =
    R"(Mostra a evolução dos indicadores no exercício: mês a mês e a projeção para 31/12.

Uso:
  ensino-cli evolucao (--banco <banco> | --ini <VORA.INI>) [--ate dd/mm/aaaa]
                      [--unidade 1|1000] [--json <arquivo>|-] [--pdf <arquivo>]
                      [--png <pasta>] [--xlsx <arquivo>]

Para cada indicador do pacote do trimestre (recursos próprios, FUNDEB 70 % e 90 %, VAAT
educação infantil 50 % e capital 15 %, repasse decendial 25 %): o valor aplicado, a base, o
mínimo, o percentual, se foi atingido e quanto falta ao fim de cada mês, de janeiro até
--ate, acumulados como nos Quadros. Todos os meses saem de uma mesma leitura do banco e de
uma só leitura do diário; cada mês coincide com os indicadores do pacote de um período que
termine nele.

A projeção para 31/12 sai de dois modos: pelo ritmo (o aumento médio mensal do aplicado e da
base até agora, levado a dezembro) e pelo orçamento (a dotação atualizada contra a previsão
atualizada, onde os Quadros as imprimem). Cada uma traz o percentual projetado, se atinge o
mínimo e quanto ainda falta aplicar por mês restante. No FUNDEB, a parte que pode ir para o
exercício seguinte (até 10 %, aplicada até 30 de abril).

O mínimo dos recursos próprios é 25 % (CF, art. 212) ou o da chave minimo_recursos_proprios
da seção [ensino] do VORA.INI, quando a lei orgânica exige mais.

Banco de dados (um dos dois):
  --banco <banco>     arquivo do banco (embutido) ou servidor:caminho / servidor/porta:caminho
  --ini <VORA.INI>    o banco do exercício indicado por este VORA.INI

Opções:
  --ate dd/mm/aaaa    a última data (padrão: o fim do último mês com lançamentos no diário)
  --unidade 1|1000    valores em R$ 1 (padrão) ou em R$ 1000
  --json <arquivo>    grava a evolução em JSON; "-" escreve na saída padrão
  --pdf <arquivo>     grava o relatório: o cabeçalho do cliente, o gráfico-resumo (cada
                      indicador em relação ao seu mínimo) e, por indicador, uma página com o
                      gráfico do percentual por mês contra o mínimo, as projeções tracejadas
                      até dezembro e a tabela dos meses
  --png <pasta>       grava cada página do relatório como imagem PNG nesta pasta
  --xlsx <arquivo>    grava a planilha com a folha "Evolução": a tabela dos meses e os
                      gráficos (aplicado e mínimo por mês)
  -h, --help          mostra esta ajuda

Códigos de saída: 0 sucesso; 1 falha (diário não lançado até --ate, erro do banco, mínimo
inválido no VORA.INI); 2 uso incorreto.
)";

// Replaces CLI11's generated layout as a whole: the app, the name and the mode are ignored, so the
// descriptions that CLI11 would assemble do not appear in this command's help.
class FormatoAjuda : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        return kAjuda;
    }
};

// The options as typed. An empty string means "not given", which is what validar and executar
// test; only unidade starts with a value, so leaving it out means R$ 1.
struct OpcoesEvolucao {
    std::string banco, ini, ate, unidade = "1", json, pdf, png, xlsx;
    std::vector<std::string> sobras;
};

// Thrown by validar for a mistake in the command line and caught in executar, which prints the
// message and sets status 2.
struct ErroUso {
    std::string mensagem;
};

// The checked form of the options that need converting. An empty ate means that --ate was not
// given, and it is passed on empty to calcularEvolucao.
struct Pedido {
    std::optional<db::Data> ate;
    int divisor = 1;
};

// Checks the options alone, without touching the database, and stops at the first mistake, so the
// order of the tests decides which message the user sees.
Pedido validar(const OpcoesEvolucao& o) {
    // Unrecognised words come first because a mistyped option usually causes a second error: with
    // "--bancos x" the user reads that --bancos is unknown, not that the database is missing.
    if (!o.sobras.empty()) {
        const std::string& s = o.sobras.front();
        throw ErroUso{s.rfind("-", 0) == 0 ? "Opção desconhecida: " + s
                                           : "Argumento inesperado: " + s};
    }
    // Both empty or both filled make the two sides equal, so this one comparison refuses "none
    // given" as well as "both given".
    if (o.banco.empty() == o.ini.empty())
        throw ErroUso{
            "Informe o banco de dados com --banco <banco> ou --ini <VORA.INI> (um dos "
            "dois)."};
    if (o.unidade != "1" && o.unidade != "1000")
        throw ErroUso{"--unidade deve ser 1 ou 1000 (recebido \"" + o.unidade + "\")."};
    // This command has no readable listing to fall back on, so at least one output must be named.
    if (o.json.empty() && o.pdf.empty() && o.png.empty() && o.xlsx.empty())
        throw ErroUso{
            "Informe a saída: --json <arquivo> (\"-\": a saída padrão), --pdf <arquivo>, --png "
            "<pasta> ou --xlsx <arquivo>."};
    // Only --json has a standard-output form here; "-" is refused for the other outputs before any
    // work is done.
    if (o.pdf == "-") throw ErroUso{"--pdf pede o nome de um arquivo."};
    if (o.png == "-") throw ErroUso{"--png pede o nome de uma pasta."};
    if (o.xlsx == "-") throw ErroUso{"--xlsx pede o nome de um arquivo."};
    Pedido p;
    // An invalid date is turned into a usage error that names the option. Without this catch the
    // conversion error would pass executar's handler, which knows only ErroUso.
    if (!o.ate.empty()) try {
            p.ate = framework::lerData(o.ate);
        } catch (const base::ErroConversao& e) {
            throw ErroUso{std::string("--ate: ") + e.what()};
        }
    // The text is already known to be "1" or "1000", so anything other than "1000" can only be 1.
    p.divisor = o.unidade == "1000" ? 1000 : 1;
    return p;
}

// The report's files: the PDF, the pages as PNG.
class DestinoArquivos : public framework::Destino {
  public:
    DestinoArquivos(std::string pdf, std::string png)
        : pdf_(std::move(pdf)), png_(std::move(png)) {}
    // One finished document feeds both forms, so the PDF and the images show the same pages. An
    // empty path skips its form, and a path enters gravados only after the save call has returned.
    void entregar(const report::Documento& doc) override {
        if (!pdf_.empty()) {
            report::salvarPdf(doc, pdf_);
            gravados.push_back(pdf_);
        }
        if (!png_.empty())
            for (const auto& arq : report::salvarPngs(doc, png_)) gravados.push_back(arq.string());
    }
    // Left public because executar reads it after the print, to name the files in the order they
    // were written.
    std::vector<std::string> gravados;

  private:
    std::string pdf_, png_;
};

// Runs the command in a fixed order: options, configured minimum, database, client, one
// calculation, then the outputs. Every output is made from the same Evolucao, so the JSON, the
// report and the workbook cannot differ in their figures.
void executar(const OpcoesEvolucao& o, Execucao& execucao) {
    Pedido pedido;
    try {
        pedido = validar(o);
    } catch (const ErroUso& e) {
        std::cerr << "ensino-cli evolucao: " << e.mensagem << "\n"
                  << "Use \"ensino-cli evolucao --help\" para ver as opções.\n";
        execucao.status = 2;
        return;
    }
    // A bad setting is told before the database is opened.
    const shell::MinimoConfigurado minimo =
        shell::minimoRecursosProprios(shell::configuracaoCli(o.ini));
    db::Conexao con = abrirBanco(o.banco, o.ini);
    shell::TCadCli cliente = lerCliente(con);
    quadros::PedidoEvolucao p;
    // The exercise is the one in the client's record; no option of the command chooses it.
    p.exercicio = framework::exercicioDoCliente(cliente.Exercicio);
    p.ate = pedido.ate;
    p.divisor = pedido.divisor;
    p.minimoRecursosProprios = minimo;
    const quadros::Evolucao e = quadros::calcularEvolucao(con, p);
    if (!o.json.empty()) {
        const std::string texto = quadros::textoJsonEvolucao(e);
        if (o.json == "-") {
            std::cout << texto;
        } else {
            framework::gravarArquivo(o.json, texto);
            std::cout << "Gravado: " << o.json << "\n";
        }
    }
    // Asking for both PDF and PNG costs a single print, since the destination receives both paths.
    if (!o.pdf.empty() || !o.png.empty()) {
        // Only the database options are carried over; the signature and publication options keep
        // their defaults because this command does not offer them.
        OpcoesImpressao oi;
        oi.banco = o.banco;
        oi.ini = o.ini;
        ImpressaoCli impressao(con, cliente, oi);
        DestinoArquivos destino(o.pdf, o.png);
        framework::ModuloRelatorio modulo(quadros::impressaoEvolucao(), con, impressao.cliente(),
                                          impressao.ambiente(destino));
        // The table is built from the evolution already computed and handed to the module with the
        // print, so the report shows those figures. The empty trimester goes with a print that
        // publishes nothing.
        const framework::QuadroCalculado q = quadros::quadroEvolucao(e);
        modulo.imprime(q.periodo, std::nullopt, q);
        for (const auto& g : destino.gravados) std::cout << "Gravado: " << g << "\n";
    }
    if (!o.xlsx.empty()) {
        framework::gravarPlanilha(o.xlsx, {quadros::folhaEvolucao(e, cliente.CLNT1)});
        std::cout << "Gravado: " << o.xlsx << "\n";
    }
    // Reached only when every requested output has been written; an exception on the way leaves
    // the status as it was.
    execucao.status = 0;
}

// A namespace-scope object: constructing it is what makes the command known, so no other line of
// the file refers to it.
RegistroComando registro([](CLI::App& app, Execucao& execucao) {
    auto* cmd = app.add_subcommand(
        "evolucao", "Evolução mês a mês dos indicadores no exercício e a projeção para 31/12");
    cmd->formatter(std::make_shared<FormatoAjuda>());
    // Keeps CLI11 from rejecting unknown words with its own message; they are collected in sobras
    // and reported by validar.
    cmd->allow_extras();
    // CLI11 keeps references to these fields and fills them while parsing, after this lambda has
    // returned. The pointer copied into the callback keeps the structure alive until then.
    auto o = std::make_shared<OpcoesEvolucao>();
    cmd->add_option("--banco", o->banco);
    cmd->add_option("--ini", o->ini);
    cmd->add_option("--ate", o->ate);
    cmd->add_option("--unidade", o->unidade);
    cmd->add_option("--json", o->json);
    cmd->add_option("--pdf", o->pdf);
    cmd->add_option("--png", o->png);
    cmd->add_option("--xlsx", o->xlsx);
    cmd->callback([o, cmd, &execucao] {
        // The leftovers are complete only after parsing, so they are read in the callback and not
        // at registration.
        o->sobras = cmd->remaining();
        executar(*o, execucao);
    });
});

}  // namespace
}  // namespace ensino::cli
