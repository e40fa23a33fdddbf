// ensino-cli verificar: the verification of a trimester before it is published
// (quadros/verificacao): the findings as JSON, as a PDF page, or listed on standard output.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/comum.h"
#include "cli/registro.h"
#include "db/banco.h"
#include "framework/saidas/exportacao.h"
#include "quadros/verificacao/verificacao.h"
#include "report/formato.h"
#include "report/render.h"
#include "shell/minimos.h"

namespace ensino::cli {
namespace {

// This text is the command's entire help. The options are registered without descriptions, so a
// new or changed option must be described here too. Of the exit codes listed, `executar` sets 0, 2
// and 5; a failure leaves it as an exception.
constexpr const char* kAjuda =
    R"(Verifica o trimestre antes da publicação: o que no diário ou nos Quadros faria um valor
sair errado, e qual mínimo está em risco.

Uso:
  ensino-cli verificar (--banco <banco> | --ini <VORA.INI>) --trimestre <1-4>
                       [--unidade 1|1000] [--json <arquivo>|-] [--pdf <arquivo>]

Os Quadros do pacote são calculados numa mesma leitura do banco, como "ensino-cli pacote" os
calcula, e cada verificação roda sobre os mesmos dados. Cada achado tem um código estável, uma
gravidade (impeditivo, alerta ou aviso), uma mensagem (o que está errado, por que importa, o
que fazer), os valores envolvidos e as referências: os valores dos Quadros a que se refere
(Quadro, tabela, linha, campo) e até 20 lançamentos de exemplo. Os achados saem ordenados por
gravidade e, dentro dela, pelo valor. Uma verificação que não pôde rodar (uma tabela que o
banco não tem) é ela mesma um achado (VERIFICACAO_NAO_EXECUTADA).

Verificações: LANCAMENTO_FORA_DO_EXERCICIO (impeditivo), LANCAMENTO_SEM_DADOS,
RECEITA_SEM_CADASTRO, CODIGO_SEM_CADASTRO, DESPESA_EDUCACAO_FORA_DOS_QUADROS,
ESTAGIOS_FORA_DE_ORDEM, SALDO_BANCARIO_NEGATIVO, MINIMO_NAO_ATINGIDO (alertas),
FUNDEB_NAO_APLICADO (4º trimestre; alerta acima de 10 %), PERCENTUAL_SEM_BASE e
TRIMESTRE_ANTERIOR_NAO_PUBLICADO (avisos).

Banco de dados (um dos dois):
  --banco <banco>     arquivo do banco (embutido) ou servidor:caminho / servidor/porta:caminho
  --ini <VORA.INI>    o banco do exercício indicado por este VORA.INI

Opções:
  --trimestre <1-4>   o trimestre do exercício do cliente (CADCLI.MEXER)
  --unidade 1|1000    valores em R$ 1 (padrão) ou em R$ 1000
  --json <arquivo>    grava os achados em JSON; "-" escreve na saída padrão
  --pdf <arquivo>     grava a página da verificação em PDF
  -h, --help          mostra esta ajuda

Sem --json nem --pdf, os achados são listados na saída padrão, um por linha.

Códigos de saída: 0 nenhum achado impeditivo; 5 há achado impeditivo; 1 falha (diário não
lançado até o fim do trimestre, erro do banco); 2 uso incorreto.
)";

// Replaces the help that CLI11 would generate from the registered options: the three arguments are
// ignored and the fixed text is returned.
class FormatoAjuda : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        return kAjuda;
    }
};

// Values stay as typed, so that `validar` can quote a wrong one back to the user. Of the inherited
// fields, this command registers just the database ones; the others keep their defaults, which
// means no publication. `sobras` receives the arguments the parser did not recognise.
struct OpcoesVerificar : OpcoesImpressao {
    std::string trimestre;
    std::string unidade = "1";
    std::string json;
    std::string pdf;
    std::vector<std::string> sobras;
};

// Thrown by `validar` and turned by `executar` into a message and status 2.
struct ErroUso {
    std::string mensagem;
};

// Checks the text of the options before any database is opened and throws at the first problem.
// Leftovers come first: with "--trimeste 2" the user is told about the unknown option, not that
// the trimester is missing.
void validar(const OpcoesVerificar& o) {
    if (!o.sobras.empty()) {
        const std::string& s = o.sobras.front();
        // rfind with position 0 can match only at the start, so this asks whether the argument
        // begins with a dash.
        throw ErroUso{s.rfind("-", 0) == 0 ? "Opção desconhecida: " + s
                                           : "Argumento inesperado: " + s};
    }
    // The two flags are equal when both options are given or when neither is, so exactly one of
    // them passes.
    if (o.banco.empty() == o.ini.empty())
        throw ErroUso{
            "Informe o banco de dados com --banco <banco> ou --ini <VORA.INI> (um dos dois)."};
    // The length is tested before the character is read, which covers the empty text and refuses
    // "12". An absent trimester gets its own message.
    if (o.trimestre.size() != 1 || o.trimestre[0] < '1' || o.trimestre[0] > '4')
        throw ErroUso{o.trimestre.empty()
                          ? std::string("Informe o trimestre com --trimestre <1-4>.")
                          : "--trimestre deve ser 1, 2, 3 ou 4 (recebido \"" + o.trimestre +
                                "\")."};
    if (o.unidade != "1" && o.unidade != "1000")
        throw ErroUso{"--unidade deve ser 1 ou 1000 (recebido \"" + o.unidade + "\")."};
    // For --json a dash means standard output; the PDF has no such form.
    if (o.pdf == "-") throw ErroUso{"--pdf pede o nome de um arquivo."};
    if (!o.pdf.empty() && o.pdf == o.json)
        throw ErroUso{"--pdf e --json não podem gravar no mesmo arquivo."};
}

// The verification page lands in one PDF file.
class DestinoPdf : public framework::Destino {
  public:
    explicit DestinoPdf(std::string arquivo) : arquivo_(std::move(arquivo)) {}
    // Every document delivered goes to the same path, so this destination suits a print that
    // delivers a single document.
    void entregar(const report::Documento& doc) override { report::salvarPdf(doc, arquivo_); }

  private:
    std::string arquivo_;
};

// The findings are computed once and then feed the JSON, the PDF and the listing, so the outputs
// of one run agree. Only usage errors are caught here; errors from the database or from writing a
// file go on to the caller.
void executar(const OpcoesVerificar& o, Execucao& execucao) {
    try {
        validar(o);
    } catch (const ErroUso& e) {
        std::cerr << "ensino-cli verificar: " << e.mensagem << "\n"
                  << "Use \"ensino-cli verificar --help\" para ver as opções.\n";
        execucao.status = 2;
        return;
    }
    // `validar` has left exactly one character from '1' to '4', so '3' - '0' gives 3.
    const int trimestre = o.trimestre[0] - '0';
    db::Conexao con = abrirBanco(o.banco, o.ini);
    shell::TCadCli cliente = lerCliente(con);
    // The empty dates are not used: periodoDoPedido ignores them when a trimester is given.
    const framework::Periodo periodo =
        periodoDoPedido(cliente, trimestre, {}, {}, o.unidade == "1000" ? 1000 : 1);
    quadros::OpcoesVerificacao opcoes;
    opcoes.filtroPortal = cliente.FiltraDB("T", "AND");
    opcoes.entidade = cliente.Empresa();
    // This minimum comes from the configuration, not from the database. With --banco, `o.ini` is
    // empty and the configuration is requested with an empty path.
    opcoes.minimoRecursosProprios = shell::minimoRecursosProprios(shell::configuracaoCli(o.ini));
    const quadros::ResultadoVerificacao r =
        quadros::verificarTrimestre(con, periodo, trimestre, opcoes);

    if (!o.json.empty()) {
        const std::string texto = quadros::verificacaoJson(r).dump(2) + "\n";
        if (o.json == "-")
            std::cout << texto;
        else
            framework::gravarArquivo(o.json, texto);
    }
    if (!o.pdf.empty()) {
        // Built here for the client data and the answers to questions. As `publicar` stays false,
        // it does not require a session.
        ImpressaoCli impressao(con, cliente, o);
        DestinoPdf destino(o.pdf);
        // The two null pointers take the places of the signatures and the publication, so the page
        // is printed without either.
        framework::ModuloRelatorio modulo(
            quadros::impressaoVerificacao(), con, impressao.cliente(),
            framework::AmbienteImpressao{impressao.interacao(), destino, nullptr, nullptr});
        // The module receives the table made from `r`, the same result the JSON was written from.
        modulo.imprime(
            periodo, std::nullopt,
            framework::QuadroCalculado{"Verificação", periodo, {quadros::tabelaVerificacao(r)}});
    }
    // The listing appears only when no output was requested. Its fields are separated by tabs:
    // severity, code, value, message.
    if (o.json.empty() && o.pdf.empty()) {
        for (const auto& a : r.achados)
            std::cout << quadros::textoGravidade(a.gravidade) << "\t" << a.codigo << "\t"
                      << report::formatarNumero(a.valor, "#,0.00;-#,0.00") << "\t" << a.mensagem
                      << "\n";
        if (r.achados.empty()) std::cout << "Nenhuma verificação encontrou problema.\n";
    }
    // With "--json -" standard output carries the JSON alone, so a program can parse it; even the
    // PDF confirmation is left out then.
    if (o.json != "-") {
        if (!o.json.empty()) std::cout << "Gravado: " << o.json << "\n";
        if (!o.pdf.empty()) std::cout << "Gravado: " << o.pdf << "\n";
    }
    // The summary goes to standard error for the same reason, and is written whatever outputs were
    // chosen.
    std::cerr << "Verificação do " << trimestre << "º trimestre de " << periodo.vExercicio << ": "
              << r.quantos(quadros::Gravidade::Impeditivo) << " impeditivo(s), "
              << r.quantos(quadros::Gravidade::Alerta) << " alerta(s), "
              << r.quantos(quadros::Gravidade::Aviso) << " aviso(s)\n";
    // Alerts and notices do not change the status: three alerts and no blocking finding still end
    // with 0.
    execucao.status = r.impeditivo() ? 5 : 0;
}

RegistroComando registro([](CLI::App& app, Execucao& execucao) {
    auto* cmd = app.add_subcommand(
        "verificar", "Verifica o trimestre antes da publicação: achados por gravidade");
    cmd->formatter(std::make_shared<FormatoAjuda>());
    // Without this CLI11 would reject unknown arguments with its own error, and `validar` could
    // not word the message.
    cmd->allow_extras();
    auto o = std::make_shared<OpcoesVerificar>();
    cmd->add_option("--banco", o->banco);
    cmd->add_option("--ini", o->ini);
    cmd->add_option("--trimestre", o->trimestre);
    cmd->add_option("--unidade", o->unidade);
    cmd->add_option("--json", o->json);
    cmd->add_option("--pdf", o->pdf);
    // The shared pointer keeps the bound options alive until parsing is over. `execucao` is held
    // by reference and must still exist when the callback runs.
    cmd->callback([o, cmd, &execucao] {
        // Must come before `executar`, whose validation reads the leftovers.
        o->sobras = cmd->remaining();
        executar(*o, execucao);
    });
});

}  // namespace
}  // namespace ensino::cli
