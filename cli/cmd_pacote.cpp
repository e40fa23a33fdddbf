// ensino-cli pacote: the trimester package (quadros/pacote.h) from the command line — the
// options resolved, the prints bound to the signatures and the portal as `ensino-cli quadro`
// binds them, a progress line per step on stderr.
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/comum.h"
#include "cli/registro.h"
#include "db/banco.h"
#include "framework/saidas/publicacao.h"
#include "quadros/pacote.h"
#include "shell/minimos.h"

namespace ensino::cli {
namespace {

namespace fs = std::filesystem;

// One progress line per step on stderr.
class ProgressoNoTerminal : public quadros::ProgressoPacote {
  public:
    // The two counters are not used, and the answer is true at every step. Writing to stderr keeps
    // the progress apart from the result lines that executar sends to standard output.
    bool avancou(const std::string& passo, std::size_t, std::size_t) override {
        std::cerr << passo << "\n";
        return true;
    }
};

// Handed as it is to AjudaFixa. The exit codes it promises are set in executar, so a new outcome
// there needs its line here as well.
constexpr const char* kAjuda =
    R"(Gera o pacote do trimestre: todos os Quadros disponíveis, calculados juntos.

Uso:
  ensino-cli pacote (--banco <banco> | --ini <VORA.INI>) --trimestre <1-4> --pasta <pasta>
                    [--unidade 1|1000] [--xlsx <arquivo>] [--origens] [--assinaturas sim|nao]
                    [--publicar --usuario <código>]

Todos os Quadros são calculados numa mesma leitura do banco (os valores que um Quadro toma
de outro coincidem) e o diário é lido uma só vez. A pasta recebe, para cada Quadro, o
relatório em PDF, as tabelas em JSON e em CSV (os mesmos arquivos de "ensino-cli quadro"),
e o manifesto pacote.json: cliente, exercício, período, unidade, data do último lançamento do
diário, versão do programa, de cada Quadro os arquivos com o seu SHA-256, e os indicadores
do período (também em indicadores.pdf): os mínimos constitucionais e do FUNDEB, cada um com
o valor aplicado, o mínimo, se foi atingido e quanto falta, comparando valores em centavos.
A verificação do trimestre (a de "ensino-cli verificar", nos mesmos dados) sai em
verificacao.pdf e no objeto "verificacao" do manifesto; com --publicar, um achado impeditivo
recusa a publicação (nada é gravado nem publicado).

Banco de dados (um dos dois):
  --banco <banco>     arquivo do banco (embutido) ou servidor:caminho / servidor/porta:caminho
  --ini <VORA.INI>    o banco do exercício indicado por este VORA.INI

Opções:
  --trimestre <1-4>   o trimestre do exercício do cliente (CADCLI.MEXER)
  --pasta <pasta>     a pasta do pacote; não pode existir (nada é sobrescrito)
  --unidade 1|1000    valores em R$ 1 (padrão) ou em R$ 1000
  --xlsx <arquivo>    grava também, na pasta do pacote e com este nome (ex.: pacote.xlsx),
                      uma planilha com uma folha por Quadro: as tabelas como no JSON, os
                      números como números no formato brasileiro, os cabeçalhos congelados
  --origens           grava também origens.json: para cada Quadro, de onde vem cada valor
                      (as parcelas do razão com as regras e os valores, os valores de que
                      ele é feito e as tabelas que o relatório não imprime), sem os
                      lançamentos; "ensino-cli origem" mostra os lançamentos de um valor
  --assinaturas sim|nao
                      como em "ensino-cli quadro": sem a opção, os relatórios saem com as
                      assinaturas definidas para a entidade, se houver
  --publicar          publica cada Quadro no Portal da Transparência (TAB_TRANSP_WEB) como a
                      sua impressão do trimestre o publicaria: todos ou nenhum; pede a
                      sessão do sistema (VORA_CODIGO, VORA_LOGIN e VORA_USUARIO)
  --usuario <código>  código do usuário que publica (direito de manter os relatórios do
                      portal e cliente habilitado)
  -h, --help          mostra esta ajuda

Uma linha de progresso por Quadro sai na saída de erros. Se algum Quadro falhar, nenhuma
pasta fica gravada e nada é publicado.

Códigos de saída: 0 sucesso; 1 falha (diário não lançado até o fim do trimestre, erro do
banco, pasta existente, publicação recusada pelo banco); 2 uso incorreto; 4 publicação não
permitida a este cliente ou usuário (nada é gravado nem publicado); 5 publicação recusada
por achado impeditivo da verificação (nada é gravado nem publicado).
)";

// Extends the print options, so the same object serves validar and, in executar, the ImpressaoCli
// that prepares signatures and portal. The database, signature and publication fields come from
// the base.
struct OpcoesPacote : OpcoesImpressao {
    std::string trimestre;
    std::string unidade = "1";
    std::string pasta;
    std::string xlsx;
    bool origens = false;
    std::vector<std::string> sobras;
};

// What validar converts: the trimester as a number from 1 to 4, the divisor 1 or 1000, and the
// folder as an absolute path without a trailing separator.
struct Pedido {
    int trimestre = 0;
    int divisor = 1;
    fs::path pasta;
};

// Runs before the database is opened and throws at the first mistake. The conversions at the end
// rely on the tests above them, so a new option should be tested before its value is used there.
Pedido validar(const OpcoesPacote& o) {
    recusarSobras(o.sobras);
    exigirBanco(o.banco, o.ini);
    validarTrimestre(o.trimestre, true);
    if (o.pasta.empty()) throw ErroUso{"Informe a pasta do pacote com --pasta <pasta>."};
    validarUnidade(o.unidade);
    if (!o.assinaturas.empty() && o.assinaturas != "sim" && o.assinaturas != "nao")
        throw ErroUso{"--assinaturas deve ser sim ou nao (recebido \"" + o.assinaturas + "\")."};
    // Together with the test of --usuario further down, this makes the two options go together:
    // neither is accepted without the other.
    if (o.publicar && o.usuario.empty())
        throw ErroUso{"--publicar pede o código do usuário em --usuario <código>."};
    // The encoding is tested before the name itself, so a name in another encoding gets the
    // message that explains the cause and not the general one about folders and reserved names.
    if (!o.xlsx.empty() && !db::utf8Valido(o.xlsx))
        throw ErroUso{
            "--xlsx: o nome da planilha não está em UTF-8 (ele é gravado no manifesto "
            "pacote.json); escreva-o em UTF-8, como o terminal escreve os acentos."};
    // The workbook lives inside the package folder, so only a plain file name is accepted. A path
    // could lead outside the folder, and a reserved name would collide with the manifest or a
    // Quadro's file.
    if (!o.xlsx.empty() && !quadros::nomeDePlanilhaValido(o.xlsx)) {
        throw ErroUso{
            "--xlsx pede só o nome da planilha dentro da pasta do pacote (ex.: "
            "pacote.xlsx), sem pastas (/ ou \\) nem \"..\", diferente de pacote.json e dos "
            "arquivos dos Quadros."};
    }
    if (!o.publicar && !o.usuario.empty()) throw ErroUso{"--usuario só vale com --publicar."};
    Pedido p;
    // Holds because validarTrimestre has already accepted the text: "3" gives '3' - '0' = 3. On an
    // empty string or a longer number this line would be wrong.
    p.trimestre = o.trimestre[0] - '0';
    p.divisor = o.unidade == "1000" ? 1000 : 1;
    // Made absolute so that the path no longer depends on the current directory, and reduced by
    // its text alone, without following links.
    p.pasta = fs::absolute(o.pasta).lexically_normal();
    // A path typed with a final slash has an empty last component: "/tmp/a/../pac/" becomes
    // "/tmp/pac/", and its parent is "/tmp/pac". After this step the last component is the name of
    // the folder.
    if (p.pasta.filename().empty()) p.pasta = p.pasta.parent_path();
    return p;
}

// Binds the command line to quadros::gerarPacote, which does the calculating, writing and
// publishing. This function prepares what it needs, then turns its result into messages and a
// status: 0 written, 1 not written, 2 usage, 4 publication not allowed, 5 stopped by the check.
void executar(const OpcoesPacote& opcoes, Execucao& execucao) {
    Pedido pedido;
    try {
        pedido = validar(opcoes);
    } catch (const ErroUso& e) {
        relatarErroUso("pacote", e);
        execucao.status = 2;
        return;
    }
    // The package publishes what --publicar asked for without a question per Quadro.
    OpcoesPacote o = opcoes;
    // This command has no --sim option; the answer is set on a copy because the options arrive as
    // const. The print support below must therefore be given the copy and not the original.
    o.sim = o.publicar;

    db::Conexao con = abrirBanco(o.banco, o.ini);
    shell::TCadCli cliente = lerCliente(con);
    // The dates are left empty because the trimester alone defines the period of a package.
    const framework::Periodo periodo =
        periodoDoPedido(cliente, pedido.trimestre, {}, {}, pedido.divisor);
    // Must live until gerarPacote returns: the environment below holds pointers to its interaction
    // and its portal, not copies.
    ImpressaoCli impressao(con, cliente, o);
    quadros::AmbientePacote ambiente;
    ambiente.cliente = impressao.cliente();
    ambiente.interacao = &impressao.interacao();
    ambiente.assinaturas = impressao.assinaturas();
    ambiente.publicacao = &impressao.portal();
    ambiente.minimoRecursosProprios = shell::minimoRecursosProprios(shell::configuracaoCli(o.ini));
    ProgressoNoTerminal progresso;
    // Also a pointer to a local object, valid because the package is generated before this
    // function ends.
    ambiente.progresso = &progresso;
    ambiente.filtroPortal = cliente.FiltraDB("T", "AND");
    quadros::PedidoPacote p;
    p.trimestre = pedido.trimestre;
    p.pasta = pedido.pasta;
    // Empty when --xlsx was not given, so the package is asked for without a workbook.
    p.planilha = o.xlsx;
    p.origens = o.origens;
    p.publicar = o.publicar;
    std::cerr << "Pacote do " << pedido.trimestre << "º trimestre de " << periodo.vExercicio << ": "
              << quadros::quadrosDoPacote().size() << " Quadros\n";
    quadros::ResultadoPacote r;
    // Only the refusal by the check is caught, because it has its own status. Other exceptions
    // pass through, and the status is not changed here.
    try {
        r = quadros::gerarPacote(con, periodo, p, ambiente);
    } catch (const quadros::VerificacaoImpeditiva& e) {
        std::cerr << e.what() << "\n";
        execucao.status = 5;
        return;
    }
    // The result can also report failure without an exception. The uncertain case needs its own
    // message, because saying that nothing was published could then be false. It still ends with
    // status 1, as other failures do; only a publication that is not permitted gives 4.
    if (!r.gravado) {
        std::cerr << (r.publicacao == framework::ResultadoPublicacao::Incerto
                          ? "Pacote não gravado; a publicação pode ter chegado ao portal (veja "
                            "acima).\n"
                          : "Pacote não gravado: nada foi publicado.\n");
        execucao.status = r.publicacao == framework::ResultadoPublicacao::NaoPermitido ? 4 : 1;
        return;
    }
    // Warnings accompany a package that was written, so they go to stderr and do not change the
    // status.
    for (const auto& aviso : r.avisos) std::cerr << aviso << "\n";
    // The names of the trimesters are indexed from zero, so trimester 2 reads position 1. The
    // message counts the Quadros in the result, not those announced at the start.
    if (r.publicacao)
        std::cout << "Publicados no Portal da Transparência: " << r.quadros.size() << " Quadros ("
                  << framework::kTrimestres[pedido.trimestre - 1] << ")\n";
    std::cout << "Gravado: " << pedido.pasta.string() << "\n";
    execucao.status = 0;
}

RegistroComando registro([](CLI::App& app, Execucao& execucao) {
    auto* cmd = app.add_subcommand(
        "pacote", "Gera o pacote do trimestre: todos os Quadros (PDF, JSON, CSV) numa pasta");
    // The text has no mark to fill in, so the shared fixed-help formatter is enough and this file
    // needs no formatter class.
    cmd->formatter(std::make_shared<AjudaFixa>(kAjuda));
    cmd->allow_extras();
    // The option fields must outlive this lambda, because parsing fills them later; the callback's
    // copy of the pointer sees to that.
    auto o = std::make_shared<OpcoesPacote>();
    // Adds the options shared with the other printing commands and binds them to the base part of
    // the structure. That is why --banco, --ini and the publication options are missing from the
    // list below.
    registrarOpcoesImpressao(*cmd, *o);
    cmd->add_option("--trimestre", o->trimestre);
    cmd->add_option("--unidade", o->unidade);
    cmd->add_option("--pasta", o->pasta);
    cmd->add_option("--xlsx", o->xlsx);
    cmd->add_flag("--origens", o->origens);
    cmd->callback([o, cmd, &execucao] {
        o->sobras = cmd->remaining();
        executar(*o, execucao);
    });
});

}  // namespace
}  // namespace ensino::cli
