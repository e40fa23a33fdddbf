// What the windows ask of the engine, gathered in one value that main() fills from the shared
// start-up data and that travels to every window (no globals).
#pragma once

#include <QString>
#include <QUrl>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/mensagens.h"
#include "gui/interacao_qt.h"
#include "gui/modulo_quadro.h"
#include "gui/origem.h"
#include "quadros/evolucao/evolucao.h"
#include "quadros/pacote.h"
#include "shell/contas_bancarias.h"

namespace ensino::gui {

struct Servicos {
    // Reopens the client record and returns its exercise year (`MEXER`) as an integer.
    std::function<int()> exercicioCliente;
    // The client's name (`CLNT1`) for the status bar.
    std::function<QString()> nomeCliente;
    // `QUADRO2` of section `CORTIVO` in VORA.INI, read anew at each call ("" when absent).
    std::function<std::string()> lerQuadro2;
    std::function<void(const std::string&)> gravarQuadro2;
    // `Tdm.TIPOQ2`, handed to the Quadro 2 generator.
    std::function<void(const std::string&)> definirTipoQ2;
    // The bank-account check and reconciliation run before the catalogue opens; the
    // reconciliation is the one a print of the Quadros reading bank accounts prepares with (it
    // reads anew what is pending).
    std::function<std::vector<shell::ContaPendente>()> contasBancariasPendentes;
    std::function<void()> acertaContasBancarias;
    // Reconnects the shared connection after a lost connection; its parameters, masked, for the
    // message that shows them (one "name=value" per line).
    std::function<void()> reconectar;
    std::function<QString()> parametrosConexaoMascarados;
    // What the error messages must know: debugger attached, texts never to be shown.
    std::function<diagnostics::ContextoMensagem()> contextoMensagem;
    // Session and client texts of the main window.
    std::function<QString()> nomeUsuario;      // display name (third command-line argument)
    std::function<QString()> versaoPrograma;   // four numbers joined by "."
    std::function<QString()> pastaExecutavel;  // where the update file is looked for
    // Opens the signature settings window (modal); empty while that window is not in the program.
    AbrirAssinaturas configurarAssinaturas;
    // The address opened by the catalogue's link label, and the browser that opens it (false:
    // none could).
    std::function<QString()> enderecoAudesp;
    std::function<bool(const QUrl& endereco)> abrirNavegador;
    FabricaModulo fabrica;
    // The trimester package (quadros/pacote.h) on the shared database: the prints bound to the
    // signatures as the program's prints are, `progresso` told of each step (false cancels).
    std::function<quadros::ResultadoPacote(const quadros::PedidoPacote& pedido, int divisor,
                                           quadros::ProgressoPacote& progresso,
                                           framework::Interacao& interacao)>
        gerarPacote;
    // The verification of a trimester (quadros/verificacao.h) on the shared database: the
    // package's Quadros in one snapshot and every check, in the unit `divisor`.
    std::function<quadros::ResultadoVerificacao(int trimestre, int divisor)> verificarTrimestre;
    // Opens a folder in the platform's file manager; false when it could not.
    std::function<bool(const QString& pasta)> abrirPasta;
    // The signatures of the client's entity looked up once before a package: without them,
    // "Definir Assinaturas?" (Yes opens the settings). Empty: nothing asked.
    std::function<void(framework::Interacao& interacao)> verificarAssinaturas;
    // The exercise's evolution (quadros/evolucao): every indicator at every month end up to the
    // last month posted, with the installation's own-resources minimum.
    std::function<quadros::Evolucao()> calcularEvolucao;
    // The trimester (1-4) of the exercise's last posting; 1 when the ledger holds none.
    std::function<int()> ultimoTrimestre;
    // Opens "De onde vem este valor?" for a figure of the Quadros of `periodo`, computed on the
    // shared database (no print to compare with). Empty: figures lead nowhere.
    std::function<void(QWidget* janela, const framework::Periodo& periodo,
                       const EnderecoFigura& figura)>
        explicarFigura;
};

}  // namespace ensino::gui
