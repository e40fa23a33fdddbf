#include "gui/servicos_shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <stdexcept>
#include <string>

#include "base/erros.h"
#include "diagnostics/mensagens.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/layout_comum.h"
#include "gui/modulo_motor.h"
#include "quadros/quadro1/relatorio_quadro1.h"
#include "quadros/quadro2/relatorio_quadro2.h"
#include "quadros/quadro3/relatorio_quadro3.h"
#include "quadros/quadro4/quadro4.h"
#include "quadros/quadro4/relatorio_quadro4.h"
#include "quadros/quadro5/relatorio_quadro5.h"
#include "quadros/quadro51/relatorio_quadro51.h"
#include "quadros/quadro6/relatorio_quadro6.h"
#include "quadros/quadro7/relatorio_quadro7.h"
#include "quadros/quadro8/relatorio_quadro8.h"
#include "shell/contas_bancarias.h"
#include "shell/sessao.h"

namespace ensino::gui {

namespace {

struct Cliente {
    std::string mexer;
    std::string nome;
};

// The client record as it is now (other modules may change it while the program runs).
Cliente lerCliente(shell::DadosCompartilhados& dm) {
    auto t = dm.Conexao().iniciar();
    db::Comando q(t, "SELECT FIRST 1 CC.MEXER, CC.CLNT1 FROM CADCLI CC" +
                         dm.CADCLI().FiltraDB("CC", "WHERE"));
    q.executar();
    Cliente c;
    if (q.proxima()) c = {q.texto(0).value_or(""), q.texto(1).value_or("")};
    t.commit();
    return c;
}

}  // namespace

Servicos servicosDoShell(shell::DadosCompartilhados& dm, const std::vector<std::string>& argv) {
    Servicos s;
    s.exercicioCliente = [&dm] { return framework::exercicioDoCliente(lerCliente(dm).mexer); };
    s.nomeCliente = [&dm] { return QString::fromStdString(lerCliente(dm).nome); };
    s.caminhoBanco = [&dm] { return dm.caminhoBanco(); };
    s.lerQuadro2 = [&dm] { return dm.configuracao().ler("CORTIVO", "QUADRO2"); };
    s.gravarQuadro2 = [&dm](const std::string& v) {
        dm.configuracao().gravar("CORTIVO", "QUADRO2", v);
    };
    s.definirTipoQ2 = [&dm](const std::string& v) { dm.TIPOQ2 = v; };
    s.contasBancariasPendentes = [&dm] { return shell::contasBancariasPendentes(dm.Conexao()); };
    s.acertaContasBancarias = [&dm] { quadros::acertarContasBancarias(dm.Conexao()); };
    s.reconectar = [&dm] { dm.reconectar(); };
    s.parametrosConexaoMascarados = [&dm] {
        return QString::fromStdString(diagnostics::textoParametros(dm.Conexao().parametros()));
    };
    s.contextoMensagem = [&dm] { return diagnostics::contextoPara(dm.credenciais()); };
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
    s.fabrica = fabricaDoPrograma(dm, s.configurarAssinaturas, portal);
    s.gerarPacote = [&dm, portal](const quadros::PedidoPacote& pedido, int divisor,
                                  const auto& progresso, framework::Interacao& interacao) {
        // The package is one piece of work: a server that stops answering is waited for once.
        const db::OperacaoServidor operacao;
        const auto periodo = framework::Periodo::trimestre(
            framework::exercicioDoCliente(lerCliente(dm).mexer), pedido.trimestre, divisor);
        quadros::AmbientePacote ambiente;
        ambiente.cliente = framework::lerDadosCliente(dm.Conexao(), dm.CADCLI());
        ambiente.progresso = progresso;
        ambiente.modulo = [&](const framework::DescricaoModulo& d, db::Conexao& conexao) {
            auto m = std::make_unique<framework::ModuloRelatorio>(d, conexao, ambiente.cliente,
                                                                  interacao);
            m->grUnidIndex = divisor == 1000 ? 1 : 0;
            m->TIPOQ2 = [&dm] { return dm.TIPOQ2.empty() ? std::string("O") : dm.TIPOQ2; };
            if (portal) portal->ligar(*m, interacao);
            return m;
        };
        return quadros::gerarPacote(dm.Conexao(), periodo, pedido, ambiente);
    };
    s.abrirPasta = [](const QString& pasta) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
    };
    return s;
}

FabricaModulo fabricaDoPrograma(shell::DadosCompartilhados& dm, AbrirAssinaturas assinaturas,
                                std::shared_ptr<RecursosPortal> portal) {
    return [&dm, assinaturas, portal](int indice, const std::string&, int,
                                      QWidget* janela) -> std::unique_ptr<ModuloQuadro> {
        // The engine's module of a Quadro, bound to the portal and to the shared settings.
        auto motor = [&](auto criar) -> std::unique_ptr<ModuloQuadro> {
            return std::make_unique<ModuloMotor>(
                descricaoQuadro(indice).modulo, janela, assinaturas,
                [&dm, portal, criar](framework::Interacao& interacao) {
                    std::unique_ptr<framework::ModuloRelatorio> m =
                        criar(dm.parametrosConexao(),
                              framework::lerDadosCliente(dm.Conexao(), dm.CADCLI()), interacao);
                    m->TIPOQ2 = [&dm] { return dm.TIPOQ2.empty() ? std::string("O") : dm.TIPOQ2; };
                    if (portal) portal->ligar(*m, interacao);
                    return m;
                });
        };
        switch (indice) {
            case 0:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino1>(a...); });
            case 1:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino2>(a...); });
            case 2:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino3>(a...); });
            case 3:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino4>(a...); });
            case 4:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino5>(a...); });
            case 5:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino51>(a...); });
            case 6:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino6>(a...); });
            case 7:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino8>(a...); });
            case 8:
                return motor(
                    [](auto&&... a) { return std::make_unique<quadros::TdmQuadroEnsino9>(a...); });
            default:
                throw std::out_of_range("Quadro fora do catálogo: " + std::to_string(indice));
        }
    };
}

}  // namespace ensino::gui
