/*
 * Asks for the quarter, unit and destination folder of a package, then has it written while a
 * progress window shows the steps. The dialog only collects choices; gerarPacoteNaJanela reads
 * them after acceptance, runs the verification, fills the request and hands it to
 * servicos.gerarPacote on a background thread. That work reports back through two adapters: one
 * moves the progress bar and carries a cancel back, the other forwards messages and questions to
 * the window. Signatures are checked before the progress window opens, and the folder and the
 * indicators page are shown only after it has closed.
 */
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
#include <algorithm>

#include "base/erros.h"
#include "framework/saidas/assinaturas.h"
#include "framework/saidas/publicacao.h"
#include "gui/interacao_qt.h"
#include "gui/mensagens.h"
#include "gui/segundo_plano.h"
#include "gui/tratador_erros.h"
#include "gui/verificacao.h"
#include "gui/visualizador.h"

namespace ensino::gui {

TFrmPacote::TFrmPacote(int exercicio, QWidget* pai, int trimestre)
    : QDialog(pai), exercicio_(exercicio) {
    setObjectName(QStringLiteral("FrmPacote"));
    setWindowTitle(QStringLiteral("Gerar pacote do trimestre"));
    auto* coluna = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    trimestre_ = new QComboBox(this);
    trimestre_->setObjectName(QStringLiteral("cbTrimestre"));
    for (const char* t : framework::kTrimestres) trimestre_->addItem(QString::fromUtf8(t));
    // Clamped to 1..4 before becoming an index from zero: 0 selects the first quarter, 7 the
    // fourth.
    trimestre_->setCurrentIndex(std::clamp(trimestre, 1, 4) - 1);
    unidade_ = new QComboBox(this);
    unidade_->setObjectName(QStringLiteral("cbUnidade"));
    // The order matters: divisor() reads the unit by its position in this list.
    unidade_->addItems({QStringLiteral("R$ 1"), QStringLiteral("R$ 1000")});
    pasta_ = new QLineEdit(this);
    pasta_->setObjectName(QStringLiteral("edPasta"));
    // Room for a whole path under the home folder.
    pasta_->setMinimumWidth(pasta_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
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
    // Called once both trimestre_ and pasta_ exist, since it reads one and writes the other.
    sugerirPasta();

    connect(trimestre_, &QComboBox::currentIndexChanged, this, [this] { sugerirPasta(); });
    // textEdited fires for typing but not for setText, so the suggestion itself does not count as
    // the user's edit.
    connect(pasta_, &QLineEdit::textEdited, this, [this] { pastaEditada_ = true; });
    connect(escolher, &QToolButton::clicked, this, [this] {
        const QString pai = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Onde gravar o pacote"), QFileInfo(pasta()).absolutePath());
        if (pai.isEmpty()) return;
        // The picker chooses only the parent; the package's own folder name is kept. Picking
        // /dados while the field ends in "Pacote 2024 - 2º trimestre" gives /dados/Pacote 2024 -
        // 2º trimestre.
        pasta_->setText(QDir(pai).filePath(QFileInfo(pasta()).fileName()));
        // setText raised no textEdited, so the flag is set by hand; otherwise changing the quarter
        // would replace the chosen place.
        pastaEditada_ = true;
    });
    // Accepts only a folder that is not blank; otherwise the dialog stays open with the focus on
    // the field.
    connect(gerar_, &QPushButton::clicked, this, [this] {
        if (!pasta().trimmed().isEmpty()) return accept();
        MostraMensagem(this, QStringLiteral("Informe a pasta onde o pacote será gravado."),
                       TipoMensagem::Aviso, QMessageBox::Ok, QStringLiteral("Atenção"));
        pasta_->setFocus();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Follows the quarter until the user types or picks a folder. Year 2024 and quarter 2 give "Pacote
// 2024 - 2º trimestre" under the home folder.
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

// The package's steps on its progress window, told from the package's thread (each waits for
// the window); Cancelar stops it at the next step.
class ProgressoNaJanela : public quadros::ProgressoPacote {
  public:
    explicit ProgressoNaJanela(QProgressDialog& janela) : janela_(janela) {}
    // Returns false to ask the package to stop. The lambda writes a local by reference, which
    // holds only because naInterface waits for it to run.
    bool avancou(const std::string& passo, std::size_t feitos, std::size_t total) override {
        bool cancelado = false;
        naInterface([&] {
            cancelado = janela_.wasCanceled();
            if (cancelado) return;
            // The maximum goes first: the window opens with a range of 0 to 1, so step 3 of 8
            // would fall outside it.
            janela_.setMaximum(static_cast<int>(total));
            janela_.setValue(static_cast<int>(feitos));
            janela_.setLabelText(QString::fromStdString(passo));
        });
        return !cancelado;
    }

  private:
    QProgressDialog& janela_;
};

// The package asked "Definir Assinaturas?" once before it began: the prints do not ask again
// (without signatures still defined, they go without them).
class SemPerguntarAssinaturas : public framework::Interacao {
  public:
    explicit SemPerguntarAssinaturas(framework::Interacao& base) : base_(base) {}
    void mensagem(const std::string& texto, const std::string& titulo,
                  framework::Icone icone) override {
        base_.mensagem(texto, titulo, icone);
    }
    bool pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) override {
        // Recognised by the title alone, so this constant must stay the one the question is asked
        // with; other questions reach the user as usual.
        if (titulo == framework::kTituloDefinirAssinaturas) return false;
        return base_.pergunta(texto, titulo, padraoSim);
    }

  private:
    framework::Interacao& base_;
};

}  // namespace

// Returns the folder written, or an empty string when the user cancels, declines after the
// verification, or no package was recorded.
QString gerarPacoteNaJanela(QWidget* janela, const Servicos& servicos,
                            const std::vector<std::string>& numeros) {
    TFrmPacote dialogo(servicos.exercicioCliente(), janela,
                       servicos.ultimoTrimestre ? servicos.ultimoTrimestre() : 1);
    if (dialogo.exec() != QDialog::Accepted) return {};
    // The findings first: the package goes on only when the user says so.
    if (!verificarAntesDoPacote(janela, servicos, dialogo.trimestre(), dialogo.divisor()))
        return {};
    quadros::PedidoPacote pedido;
    pedido.trimestre = dialogo.trimestre();
    pedido.pasta = dialogo.pasta().toStdString();
    pedido.quadros = numeros;
    pedido.planilha = "pacote.xlsx";  // the accountant's spreadsheet, always

    InteracaoQt interacao(janela, servicos.configurarAssinaturas);
    // These three outlive the protected block, which fills them only on success; gravada still
    // empty afterwards means there is nothing to announce.
    QString gravada;
    QString avisos;  // what the package says of a folder written all the same
    std::shared_ptr<const report::Documento> indicadores;
    executarProtegido(janela, [&] {
        // Asked before the progress window opens, which would keep its answer out of reach.
        if (servicos.verificarAssinaturas) servicos.verificarAssinaturas(interacao);
        // The progress window is this block's: an error closes it before its message shows.
        QProgressDialog progresso(QStringLiteral("Gerando o pacote…"), QStringLiteral("Cancelar"),
                                  0, 1, janela);
        progresso.setObjectName(QStringLiteral("progressoPacote"));
        progresso.setWindowTitle(QStringLiteral("Pacote do trimestre"));
        progresso.setWindowModality(Qt::WindowModal);
        progresso.setMinimumDuration(0);
        // Reaching the last step would otherwise hide the window while the package is still
        // working.
        progresso.setAutoClose(false);
        progresso.setValue(0);
        // What the package says while it works shows over its progress window.
        interacao.mostrarSobre(&progresso);
        SemPerguntarAssinaturas semPerguntar(interacao);
        ProgressoNaJanela andamento(progresso);
        try {
            quadros::ResultadoPacote r;
            // r is filled by reference and read right after, so this call has to return only when
            // the work has ended.
            emSegundoPlano([&] {
                r = servicos.gerarPacote(pedido, dialogo.divisor(), andamento, semPerguntar);
            });
            if (!r.gravado) return;
            gravada = QString::fromStdString(pedido.pasta.string());
            indicadores = r.paginaIndicadores;
            // Each notice brings its own leading space, so it can follow the closing sentence
            // directly.
            for (const auto& a : r.avisos)
                avisos += QStringLiteral(" ") + QString::fromStdString(a);
        } catch (const base::AbortoSilencioso&) {
            // Cancelled: nothing was left behind.
        }
    });
    if (gravada.isEmpty()) return {};
    const QString onde = QDir::toNativeSeparators(gravada);
    // With no abrirPasta, or one that reports failure, the message tells the user where the folder
    // is instead.
    if (servicos.abrirPasta && servicos.abrirPasta(gravada))
        informarNaJanela(janela, QStringLiteral("Pacote gravado em %1.").arg(onde) + avisos);
    else
        MostraMensagem(janela,
                       QStringLiteral("O pacote foi gravado na pasta %1, mas ela não pôde ser "
                                      "aberta no gerenciador de arquivos.")
                           .arg(onde),
                       TipoMensagem::Informacao);
    // Null when the package brought no indicators page. The shared pointer keeps the document
    // alive while the modal preview is open.
    if (indicadores) {
        TfrmVisualizador preview(
            *indicadores, QStringLiteral("Indicadores do Período - Aplicações Mínimas"), janela);
        preview.setObjectName(QStringLiteral("previewIndicadores"));
        preview.exec();
    }
    return gravada;
}

}  // namespace ensino::gui
