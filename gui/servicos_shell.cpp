/*
 * Fills the services value with lambdas over the program's shared data, so that windows reach the
 * engine through plain calls. The lambdas hold `dm` by reference, so it must outlive every copy of
 * the services and of the factory. The signature and portal resources are held through a shared
 * pointer and live as long as some lambda or factory keeps them. Client data and settings are read
 * when a service is called, not when it is bound.
 */
#include "gui/servicos_shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <stdexcept>
#include <string>

#include "base/erros.h"
#include "diagnostics/mensagens.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/layout_comum.h"
#include "gui/modulo_motor.h"
#include "quadros/catalogo.h"
#include "quadros/quadro4/quadro4.h"
#include "shell/contas_bancarias.h"
#include "shell/minimos.h"
#include "shell/sessao.h"

namespace ensino::gui {

namespace {

// The client record as it is now (other modules may change it while the program runs).
shell::TCadCli& clienteAtual(shell::DadosCompartilhados& dm) {
    // What is returned is the shared record itself, not a copy: a later reload changes the values
    // seen through a reference obtained earlier.
    dm.CADCLI().recarregar();
    return dm.CADCLI();
}

}  // namespace

Servicos servicosDoShell(shell::DadosCompartilhados& dm, const std::vector<std::string>& argv) {
    Servicos s;
    s.exercicioCliente = [&dm] {
        return framework::exercicioDoCliente(clienteAtual(dm).Exercicio);
    };
    s.nomeCliente = [&dm] { return QString::fromStdString(clienteAtual(dm).CLNT1); };
    s.lerQuadro2 = [&dm] { return dm.configuracao().ler("CORTIVO", "QUADRO2"); };
    s.gravarQuadro2 = [&dm](const std::string& v) {
        dm.configuracao().gravar("CORTIVO", "QUADRO2", v);
    };
    // The factory's modules read this shared value through a pointer, and explicarFigura reads it
    // at each call.
    s.definirTipoQ2 = [&dm](const std::string& v) { dm.TIPOQ2 = v; };
    s.contasBancariasPendentes = [&dm] { return shell::contasBancariasPendentes(dm.Conexao()); };
    s.acertaContasBancarias = [&dm] { quadros::acertarContasBancarias(dm.Conexao()); };
    s.reconectar = [&dm] { dm.reconectar(); };
    s.parametrosConexaoMascarados = [&dm] {
        return QString::fromStdString(diagnostics::textoParametros(dm.Conexao().parametros()));
    };
    s.contextoMensagem = [&dm] { return diagnostics::contextoPara(dm.credenciais()); };
    // The name is copied into the lambda, so `argv` need not live beyond this function.
    const std::string nome = shell::argumentosSuite(argv).nomeUsuario;
    s.nomeUsuario = [nome] { return QString::fromStdString(nome); };
    s.versaoPrograma = [] { return QString::fromStdString(shell::textoVersao()); };
    s.pastaExecutavel = [&dm] {
        return QString::fromStdString(dm.configuracao().ambiente().pastaExecutavel());
    };
    s.enderecoAudesp = [&dm] {
        return QString::fromStdString(
            dm.configuracao().ler(kSecaoEnsino, kChaveEnderecoAudesp, kEnderecoAudespPadrao));
    };
    // Signatures and portal publication, shared by every print of the run.
    auto portal = std::make_shared<RecursosPortal>(dm, argv);
    s.configurarAssinaturas = [portal](QWidget* pai, const std::string& entidade) {
        portal->configurarAssinaturas(pai, entidade);
    };
    // The signature service must be assigned before this line: the factory takes a copy, and an
    // earlier call would hand it an empty function.
    s.fabrica = fabricaDoPrograma(dm, s.configurarAssinaturas, portal);
    s.gerarPacote = [&dm, portal](const quadros::PedidoPacote& pedido, int divisor,
                                  quadros::ProgressoPacote& progresso,
                                  framework::Interacao& interacao) {
        // The package is one piece of work: a server that stops answering is waited for once.
        const db::OperacaoServidor operacao;
        quadros::AmbientePacote ambiente;
        // The record is reloaded first, and the exercise year below comes from the data read here,
        // so the package's year and client agree.
        ambiente.cliente = framework::lerDadosCliente(dm.Conexao(), clienteAtual(dm));
        const auto periodo = framework::Periodo::trimestre(
            framework::exercicioDoCliente(ambiente.cliente.MEXER), pedido.trimestre, divisor);
        // The environment only points to the caller's progress and interaction objects. That holds
        // because gerarPacote is called and finished within this lambda.
        ambiente.progresso = &progresso;
        ambiente.interacao = &interacao;
        ambiente.minimoRecursosProprios = shell::minimoRecursosProprios(dm.configuracao());
        // The desktop's package publishes nothing (PedidoPacote::publicar stays false).
        if (portal) ambiente.assinaturas = &portal->assinaturas();
        ambiente.filtroPortal = clienteAtual(dm).FiltraDB("T", "AND");
        return quadros::gerarPacote(dm.Conexao(), periodo, pedido, ambiente);
    };
    s.verificarTrimestre = [&dm](int trimestre, int divisor) {
        // Stays in scope until the return, so the whole verification counts as one server
        // operation, as the package does.
        const db::OperacaoServidor operacao;
        // Reloaded once and kept by reference, so the year, the filter and the entity come from
        // the same reading of the record.
        auto& cliente = clienteAtual(dm);
        const auto periodo = framework::Periodo::trimestre(
            framework::exercicioDoCliente(cliente.Exercicio), trimestre, divisor);
        quadros::OpcoesVerificacao opcoes;
        opcoes.filtroPortal = cliente.FiltraDB("T", "AND");
        opcoes.entidade = cliente.EMPRESA;
        opcoes.minimoRecursosProprios = shell::minimoRecursosProprios(dm.configuracao());
        return quadros::verificarTrimestre(dm.Conexao(), periodo, trimestre, opcoes);
    };
    s.explicarFigura = [&dm](QWidget* janela, const framework::Periodo& periodo,
                             const EnderecoFigura& figura) {
        // An option that is still empty counts as "O", as in the Quadro window. The dialog lives
        // on the stack, and exec() keeps `periodo` and the connection in use only while the caller
        // waits.
        TfrmOrigem origem(dm.Conexao(), periodo, dm.TIPOQ2.empty() ? "O" : dm.TIPOQ2, nullptr,
                          janela);
        origem.abrir(figura);
        // The dialog is run only when abrir left it with a current figure; otherwise the call
        // returns with no window shown.
        if (origem.atual()) origem.exec();
    };
    s.abrirPasta = [](const QString& pasta) {
        // fromLocalFile builds a file URL from the path; a plain QUrl would take a drive letter
        // such as "C:" for a scheme.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
    };
    s.abrirNavegador = [](const QUrl& endereco) { return QDesktopServices::openUrl(endereco); };
    s.verificarAssinaturas = [&dm, portal](framework::Interacao& interacao) {
        framework::VerificaAssinatura(portal->assinaturas(), clienteAtual(dm).EMPRESA, interacao);
    };
    s.calcularEvolucao = [&dm] {
        const db::OperacaoServidor operacao;
        quadros::PedidoEvolucao p;
        p.exercicio = framework::exercicioDoCliente(clienteAtual(dm).Exercicio);
        p.minimoRecursosProprios = shell::minimoRecursosProprios(dm.configuracao());
        return quadros::calcularEvolucao(dm.Conexao(), p);
    };
    s.ultimoTrimestre = [&dm] {
        const int exercicio = framework::exercicioDoCliente(clienteAtual(dm).Exercicio);
        const auto ultimo = framework::ultimoLancamentoDoExercicio(dm.Conexao(), exercicio);
        // Integer division groups the months by three: March gives (3 - 1) / 3 + 1 = 1, April
        // gives 3 / 3 + 1 = 2 and December gives 11 / 3 + 1 = 4.
        return ultimo ? (ultimo->mes - 1) / 3 + 1 : 1;
    };
    return s;
}

// The signature function and the portal pointer are copied into the factory, and both may be
// empty: without a portal, the modules get null for signatures and publication.
FabricaModulo fabricaDoPrograma(shell::DadosCompartilhados& dm, AbrirAssinaturas assinaturas,
                                std::shared_ptr<RecursosPortal> portal) {
    // Each call builds a new module owned by the caller, and an index outside the catalogue
    // throws. The client record is not reloaded here; the Quadro window has just done that through
    // exercicioCliente. The module receives the address of TIPOQ2, so it sees changes made after
    // it was built.
    return [&dm, assinaturas, portal](int indice,
                                      QWidget* janela) -> std::unique_ptr<ModuloQuadro> {
        // The engine's print of a Quadro, with the run's signatures and portal and the shared
        // Quadro 2 option.
        return std::make_unique<ModuloMotor>(
            quadros::catalogoQuadros().at(static_cast<std::size_t>(indice)), janela, assinaturas,
            dm.parametrosConexao(), framework::lerDadosCliente(dm.Conexao(), dm.CADCLI()),
            portal ? &portal->assinaturas() : nullptr, portal ? &portal->publicacao() : nullptr,
            &dm.TIPOQ2);
    };
}

}  // namespace ensino::gui
