#include "gui/modulo_motor.h"

#include <QGuiApplication>
#include <QScreen>

#include "gui/visualizador.h"

namespace ensino::gui {

ModuloMotor::ModuloMotor(
    QString nome, QWidget* janela, AbrirAssinaturas assinaturas,
    const std::function<std::unique_ptr<framework::ModuloRelatorio>(framework::Interacao&)>& criar)
    : nome_(std::move(nome)), janela_(janela), interacao_(janela, std::move(assinaturas)) {
    modulo_ = criar(interacao_);
    modulo_->mostrarEspera = [this] { interacao_.mostrarEspera(); };
    modulo_->esconderEspera = [this] { interacao_.esconderEspera(); };
    // The print lands on screen: the preview, from which the user prints or saves a PDF.
    modulo_->aoImprimir = [this](const report::Documento& doc) {
        TfrmVisualizador preview(doc, QString::fromStdString(modulo_->descricao().quadro.titulo),
                                 janela_);
        // Maximised; the whole work area also where no window manager maximises.
        if (QScreen* tela = janela_ ? janela_->screen() : QGuiApplication::primaryScreen())
            preview.setGeometry(tela->availableGeometry());
        preview.showMaximized();
        preview.exec();
    };
}

ModuloMotor::~ModuloMotor() = default;

bool ModuloMotor::imprime(const QString& dataIniText, const QString& dataFimText,
                          const db::Data& dataIniDate, const db::Data& dataFimDate, bool imprimir,
                          const QString& MesRef) {
    // The print is one piece of work: a server that stops answering is waited for once.
    const db::OperacaoServidor operacao;
    modulo_->grUnidIndex = grUnidIndex;
    if (!sufixoVersao.isEmpty()) modulo_->versao = sufixoVersao.toStdString();
    return modulo_->imprime(dataIniText.toStdString(), dataFimText.toStdString(), dataIniDate,
                            dataFimDate, imprimir, MesRef.toStdString());
}

}  // namespace ensino::gui
