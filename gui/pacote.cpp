#include "gui/pacote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/erros.h"
#include "framework/saidas/publicacao.h"
#include "gui/interacao_qt.h"
#include "gui/mensagens.h"
#include "gui/tratador_erros.h"
#include "gui/visualizador.h"

namespace ensino::gui {

TFrmPacote::TFrmPacote(int exercicio, QWidget* pai) : QDialog(pai), exercicio_(exercicio) {
    setObjectName(QStringLiteral("FrmPacote"));
    setWindowTitle(QStringLiteral("Gerar pacote do trimestre"));
    auto* coluna = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    trimestre_ = new QComboBox(this);
    trimestre_->setObjectName(QStringLiteral("cbTrimestre"));
    for (const char* t : framework::kTrimestres) trimestre_->addItem(QString::fromUtf8(t));
    unidade_ = new QComboBox(this);
    unidade_->setObjectName(QStringLiteral("cbUnidade"));
    unidade_->addItems({QStringLiteral("R$ 1"), QStringLiteral("R$ 1000")});
    pasta_ = new QLineEdit(this);
    pasta_->setObjectName(QStringLiteral("edPasta"));
    auto* escolher = new QToolButton(this);
    escolher->setObjectName(QStringLiteral("btnEscolherPasta"));
    escolher->setText(QStringLiteral("…"));
    auto* linhaPasta = new QHBoxLayout;
    linhaPasta->addWidget(pasta_, 1);
    linhaPasta->addWidget(escolher);
    form->addRow(QStringLiteral("Trimestre:"), trimestre_);
    form->addRow(QStringLiteral("Unidade:"), unidade_);
    form->addRow(QStringLiteral("Pasta do pacote (nova):"), linhaPasta);
    coluna->addLayout(form);
    auto* botoes = new QHBoxLayout;
    gerar_ = new QPushButton(QStringLiteral("&Gerar"), this);
    gerar_->setObjectName(QStringLiteral("btnGerar"));
    gerar_->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(gerar_);
    botoes->addWidget(cancelar);
    coluna->addLayout(botoes);
    sugerirPasta();

    connect(trimestre_, &QComboBox::currentIndexChanged, this, [this] { sugerirPasta(); });
    connect(pasta_, &QLineEdit::textEdited, this, [this] { pastaEditada_ = true; });
    connect(escolher, &QToolButton::clicked, this, [this] {
        const QString pai = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Onde gravar o pacote"), QFileInfo(pasta()).absolutePath());
        if (pai.isEmpty()) return;
        pasta_->setText(QDir(pai).filePath(QFileInfo(pasta()).fileName()));
        pastaEditada_ = true;
    });
    connect(gerar_, &QPushButton::clicked, this, [this] {
        if (!pasta().trimmed().isEmpty()) return accept();
        MostraMensagem(this, QStringLiteral("Informe a pasta onde o pacote será gravado."),
                       TipoMensagem::Informacao, QMessageBox::Ok, QStringLiteral("Atenção"));
        pasta_->setFocus();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmPacote::sugerirPasta() {
    if (pastaEditada_) return;
    pasta_->setText(QDir::home().filePath(
        QStringLiteral("Pacote %1 - %2º trimestre").arg(exercicio_).arg(trimestre())));
}

int TFrmPacote::trimestre() const {
    return trimestre_->currentIndex() + 1;
}

int TFrmPacote::divisor() const {
    return unidade_->currentIndex() == 1 ? 1000 : 1;
}

QString TFrmPacote::pasta() const {
    return pasta_->text().trimmed();
}

namespace {

// The package's steps on its progress window; Cancelar stops it at the next step.
class ProgressoNaJanela : public quadros::ProgressoPacote {
  public:
    explicit ProgressoNaJanela(QProgressDialog& janela) : janela_(janela) {}
    bool avancou(const std::string& passo, std::size_t feitos, std::size_t total) override {
        janela_.setMaximum(static_cast<int>(total));
        janela_.setValue(static_cast<int>(feitos));
        janela_.setLabelText(QString::fromStdString(passo));
        QCoreApplication::processEvents();
        return !janela_.wasCanceled();
    }

  private:
    QProgressDialog& janela_;
};

}  // namespace

QString gerarPacoteNaJanela(QWidget* janela, const Servicos& servicos,
                            const std::vector<std::string>& numeros) {
    TFrmPacote dialogo(servicos.exercicioCliente(), janela);
    if (dialogo.exec() != QDialog::Accepted) return {};
    quadros::PedidoPacote pedido;
    pedido.trimestre = dialogo.trimestre();
    pedido.pasta = dialogo.pasta().toStdString();
    pedido.quadros = numeros;
    pedido.planilha = "pacote.xlsx";  // the accountant's spreadsheet, always

    QProgressDialog progresso(QStringLiteral("Gerando o pacote…"), QStringLiteral("Cancelar"), 0, 1,
                              janela);
    progresso.setObjectName(QStringLiteral("progressoPacote"));
    progresso.setWindowTitle(QStringLiteral("Pacote do trimestre"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(0);
    progresso.setValue(0);
    InteracaoQt interacao(janela);
    QString gravada;
    std::shared_ptr<const report::Documento> indicadores;
    executarProtegido(janela, [&] {
        try {
            ProgressoNaJanela andamento(progresso);
            const auto r = servicos.gerarPacote(pedido, dialogo.divisor(), andamento, interacao);
            if (!r.gravado) return;
            gravada = QString::fromStdString(pedido.pasta.string());
            indicadores = r.paginaIndicadores;
        } catch (const base::AbortoSilencioso&) {
            // Cancelled: nothing was left behind.
        }
    });
    progresso.close();
    if (gravada.isEmpty()) return {};
    if (servicos.abrirPasta) servicos.abrirPasta(gravada);
    if (indicadores) {
        TfrmVisualizador preview(
            *indicadores, QStringLiteral("Indicadores do Período - Aplicações Mínimas"), janela);
        preview.setObjectName(QStringLiteral("previewIndicadores"));
        preview.exec();
    }
    return gravada;
}

}  // namespace ensino::gui
