#include "gui/modulo_motor.h"

#include <QGuiApplication>
#include <QScreen>

#include "gui/mensagens.h"
#include "gui/origem.h"
#include "gui/segundo_plano.h"
#include "gui/visualizador.h"

namespace ensino::gui {

ModuloMotor::ModuloMotor(const quadros::QuadroDoCatalogo& quadro, QWidget* janela,
                         AbrirAssinaturas abrirAssinaturas, db::ParametrosConexao conexao,
                         framework::DadosCliente cliente, framework::Assinaturas* assinaturas,
                         framework::PublicacaoPortal* publicacao, const std::string* tipoQ2)
    : nome_(QString::fromStdString(quadro.modulo)),
      janela_(janela),
      tipoQ2_(tipoQ2),
      publicacao_(publicacao ? std::make_optional<PublicacaoAvisada>(*publicacao) : std::nullopt),
      interacao_(janela, std::move(abrirAssinaturas)),
      visualizacao_(QString::fromStdString(quadro.calculo().titulo), janela, interacao_, *this),
      modulo_(std::make_unique<framework::ModuloRelatorio>(
          quadro.impressao, std::move(conexao), std::move(cliente),
          framework::AmbienteImpressao{interacao_, visualizacao_, assinaturas,
                                       publicacao_ ? &*publicacao_ : nullptr})) {}

ModuloMotor::~ModuloMotor() = default;

void ModuloMotor::Visualizacao::entregar(const report::Documento& documento) {
    naInterface([&] { mostrar(documento); });
}

void ModuloMotor::Visualizacao::mostrar(const report::Documento& documento) {
    TfrmVisualizador preview(documento, titulo_, janela_);
    // A figure of the page leads to its origin, computed again in a snapshot of its own.
    framework::ModuloRelatorio& m = dono_.motor();
    if (const framework::QuadroCalculado* impresso = m.quadro(); impresso && m.periodo()) {
        preview.definirOrigens(
            [impresso](const report::Vinculo& v) {
                return enderecoDoVinculo(*impresso, v).has_value();
            },
            [&m, impresso, &preview](int, const report::Vinculo& v) {
                const auto endereco = enderecoDoVinculo(*impresso, v);
                if (!endereco) return;
                TfrmOrigem janela(m._Conn, *m.periodo(), m.TIPOQ2.empty() ? "O" : m.TIPOQ2,
                                  impresso, &preview);
                // Computed before it shows: the wait window stands over the preview meanwhile.
                janela.abrir(*endereco);
                if (janela.atual()) janela.exec();
            });
    }
    // Maximised; the whole work area also where no window manager maximises.
    if (QScreen* tela = janela_ ? janela_->screen() : QGuiApplication::primaryScreen())
        preview.setGeometry(tela->availableGeometry());
    preview.showMaximized();
    preview.exec();
}

bool ModuloMotor::imprime(const QString& dataIniText, const QString& dataFimText,
                          const db::Data& dataIniDate, const db::Data& dataFimDate, bool imprimir,
                          const QString& MesRef) {
    (void)dataIniText;
    (void)dataFimText;
    if (!sufixoVersao.isEmpty()) modulo_->versao = sufixoVersao.toStdString();
    if (tipoQ2_) modulo_->TIPOQ2 = *tipoQ2_;
    framework::Periodo periodo;
    periodo.vExercicio = modulo_->cliente().MEXER;
    periodo.dataInicial = dataIniDate;
    periodo.dataFinal = dataFimDate;
    periodo.vDivisor = grUnidIndex != 0 ? 1000 : 1;
    // A text that opens with no trimester digit fails the trimester check.
    std::optional<int> trimestre;
    if (!MesRef.isEmpty()) trimestre = MesRef.at(0).digitValue();
    // The engine works on a thread of its own, so that the wait window paints; the user's input
    // waits meanwhile (the engine's messages and the preview take it as they open).
    bool feito = false;
    if (publicacao_) publicacao_->publicado = false;
    emSegundoPlano(
        [&] {
            // The print is one piece of work: a server that stops answering is waited for once.
            const db::OperacaoServidor operacao;
            feito = imprimir ? modulo_->imprime(periodo, trimestre) : modulo_->calcula(periodo);
        },
        QEventLoop::ExcludeUserInputEvents);
    if (publicacao_ && publicacao_->publicado)
        informarNaJanela(janela_,
                         QStringLiteral("Relatório publicado no Portal da Transparência."));
    return feito;
}

}  // namespace ensino::gui
