/*
 * Two modal dialogs built in code: one picks the period and unit of a Quadro and prints it, the
 * other sets the forecast option of Quadro 2. The first is tied to a catalogue index; when shown,
 * it reads the exercise year and the option again and has the services' factory build the report
 * module that its print button later uses. Choosing a trimester fills the two date fields, and the
 * dates printed are read from those fields. The second loads the option when shown and writes it
 * on the way out, so the first picks up a change at its next show.
 */
#include "gui/quadro_geral.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "framework/calculo/periodo.h"
#include "gui/campo_data.h"
#include "gui/estilo.h"
#include "gui/mensagens.h"
#include "gui/tratador_erros.h"
#include "quadros/catalogo.h"

namespace ensino::gui {

namespace {

// The label belongs to `pai`, so callers never delete it. Its size is in pixels, like the fixed
// heights of the title panels it sits in, so the text keeps its proportion to them.
QLabel* tituloBranco(QWidget* pai, int tamanhoPixels) {
    auto* l = new QLabel(pai);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(tamanhoPixels);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

}  // namespace

// Only widgets are built here and no service is called. Whatever depends on the client or on the
// catalogue entry waits for FormShow, where a failure can be reported.
TFrmQuadroGeral::TFrmQuadroGeral(const Servicos& servicos, int indiceCatalogo, QWidget* pai)
    : QDialog(pai), servicos_(servicos), tag_(indiceCatalogo) {
    setObjectName(QStringLiteral("FrmQuadroGeral"));
    // CustomizeWindowHint with only the title hint drops the default title bar buttons, so the
    // normal ways out are "Sair" and Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(499, 314);
    setModal(true);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(6);

    auto* painelTitulo = painelColorido(kTealTitulo, this);
    painelTitulo->setFixedHeight(45);
    auto* colunaTitulo = new QVBoxLayout(painelTitulo);
    colunaTitulo->setContentsMargins(4, 0, 4, 0);
    lbTitulo_ = tituloBranco(painelTitulo, 12);
    lbTitulo_->setObjectName(QStringLiteral("lbTitulo"));
    colunaTitulo->addWidget(lbTitulo_);
    coluna->addWidget(painelTitulo);

    auto* miolo = new QVBoxLayout;
    miolo->setContentsMargins(10, 0, 10, 0);
    QWidget* corpoTrimestre = nullptr;
    // grupoComFaixa returns the whole group for the outer layout and hands back, through its last
    // argument, the inner widget. The inner layout can only be created after this call, because
    // the pointer is null until then.
    miolo->addWidget(
        grupoComFaixa(QStringLiteral("Trimestre de Referência"), this, &corpoTrimestre));
    auto* linhaTrimestre = new QHBoxLayout(corpoTrimestre);
    cbMesRef_ = new QComboBox(corpoTrimestre);
    cbMesRef_->setObjectName(QStringLiteral("cbMesRef"));
    for (const char* t : framework::kTrimestres) cbMesRef_->addItem(QString::fromUtf8(t));
    // A combo box selects its first item as soon as it gets one; -1 undoes that, so the window
    // opens with no trimester chosen.
    cbMesRef_->setCurrentIndex(-1);
    linhaTrimestre->addWidget(cbMesRef_);

    QWidget* corpoPeriodo = nullptr;
    miolo->addWidget(grupoComFaixa(QStringLiteral("Por Período"), this, &corpoPeriodo));
    auto* linhaPeriodo = new QHBoxLayout(corpoPeriodo);
    evDataIni_ = new CampoData(corpoPeriodo);
    evDataIni_->setObjectName(QStringLiteral("evDataIni"));
    evDataFim_ = new CampoData(corpoPeriodo);
    evDataFim_->setObjectName(QStringLiteral("evDataFim"));
    linhaPeriodo->addWidget(evDataIni_);
    linhaPeriodo->addWidget(new QLabel(QStringLiteral("até"), corpoPeriodo));
    linhaPeriodo->addWidget(evDataFim_);

    auto* caixaUnid = new QGroupBox(this);
    caixaUnid->setObjectName(QStringLiteral("grUnid"));
    auto* gradeUnid = new QGridLayout(caixaUnid);
    grUnid_ = new QButtonGroup(this);
    auto* r1 = new QRadioButton(QStringLiteral("R$1"), caixaUnid);
    auto* r1000 = new QRadioButton(QStringLiteral("R$1000"), caixaUnid);
    r1->setChecked(true);
    // The ids matter beyond this window's layout: 0 and 1 are what checkedId returns at print time
    // and what unidade() takes.
    grUnid_->addButton(r1, 0);
    grUnid_->addButton(r1000, 1);
    gradeUnid->addWidget(r1, 0, 0);
    gradeUnid->addWidget(r1000, 0, 1);
    miolo->addWidget(caixaUnid);
    coluna->addLayout(miolo);
    coluna->addStretch();

    auto* painelBotoes = new QFrame(this);
    painelBotoes->setFrameShape(QFrame::StyledPanel);
    auto* linhaBotoes = new QHBoxLayout(painelBotoes);
    btnImprimir_ = new QPushButton(QStringLiteral("&Imprimir"), painelBotoes);
    btnImprimir_->setObjectName(QStringLiteral("BtnImprimir"));
    btnImprimir_->setDefault(true);
    btnImprimir_->setAutoDefault(true);
    btnSair_ = new QPushButton(QStringLiteral("Sair"), painelBotoes);
    btnSair_->setObjectName(QStringLiteral("btncancel"));
    // An auto-default button becomes the default when it gets the focus. With that off here, Enter
    // keeps meaning "Imprimir" even while the focus is on "Sair".
    btnSair_->setAutoDefault(false);
    linhaBotoes->addStretch();
    linhaBotoes->addWidget(btnImprimir_);
    linhaBotoes->addWidget(btnSair_);
    coluna->addWidget(painelBotoes);

    // Connected after the combo was filled and reset, so those index changes do not run the
    // handler before the exercise year is known. The signal comes only when the index changes:
    // picking the same trimester again leaves dates edited by hand as they are.
    connect(cbMesRef_, &QComboBox::currentIndexChanged, this,
            [this] { executarProtegido(this, [this] { cbMesRefChange(); }); });
    connect(btnImprimir_, &QPushButton::clicked, this,
            [this] { executarProtegido(this, [this] { BtnImprimirClick(); }); });
    // "Sair" is the cancel button: Esc closes the dialog too.
    connect(btnSair_, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmQuadroGeral::~TFrmQuadroGeral() = default;

// Returns null for an id that is not in the group (anything but 0 or 1).
QRadioButton* TFrmQuadroGeral::unidade(int i) const {
    return qobject_cast<QRadioButton*>(grUnid_->button(i));
}

void TFrmQuadroGeral::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps the module from being rebuilt in the middle of use.
    if (e->spontaneous()) return;
    executarProtegido(this, [this] { FormShow(); });
}

// Prepares the window for its catalogue entry on each show made by the program. The year comes
// first because the date fields, the trimester handler and the version suffix depend on it.
void TFrmQuadroGeral::FormShow() {
    exercicio_ = servicos_.exercicioCliente();
    evDataIni_->definirExercicio(exercicio_);
    evDataFim_->definirExercicio(exercicio_);
    const std::string q2 = servicos_.lerQuadro2();
    // An absent option counts as "O" (por Orçamento), the same reading the parameter dialog gives
    // it. It is set before the factory runs, so the new module starts with the current option.
    servicos_.definirTipoQ2(q2.empty() ? "O" : q2);
    // The old module goes before the steps that may fail. If the catalogue lookup or the factory
    // throws, the pointer stays null and a print raises an error instead of using a module from an
    // earlier show.
    modulo_.reset();
    // at() throws for an index outside the catalogue; a negative tag becomes a huge unsigned value
    // and throws as well.
    const auto& d = quadros::catalogoQuadros().at(static_cast<std::size_t>(tag_));
    lbTitulo_->setText(QString::fromStdString(d.demonstrativo)
                           .replace(QLatin1String("\r\n"), QLatin1String("\n")));
    setWindowTitle(QString::fromStdString(d.caption));
    modulo_ = servicos_.fabrica(tag_, this);
    // For exercise 2024 the suffix is " - Planilha Ensino - Versão 2024".
    modulo_->sufixoVersao =
        QStringLiteral(" - Planilha Ensino - Versão ") + QString::number(exercicio_);
}

void TFrmQuadroGeral::cbMesRefChange() {
    // The item's first character is the trimester's number.
    const QString texto = cbMesRef_->currentText();
    // Empty text gives 0 and a first character that is not a digit gives -1; both fall outside 1
    // to 4, so the dates already in the fields stay untouched.
    const int n = texto.isEmpty() ? 0 : texto.at(0).digitValue();
    if (n < 1 || n > 4) return;
    const framework::Periodo p = framework::Periodo::trimestre(exercicio_, n);
    evDataIni_->definirTexto(QString::fromStdString(p.dataInicial.ddmmaaaa()));
    evDataFim_->definirTexto(QString::fromStdString(p.dataFinal.ddmmaaaa()));
}

// Checks that both fields are filled, then the module, then converts the dates, and calls the
// print only when all of that has passed. Exceptions from here reach the user through the
// executarProtegido around the slot.
void TFrmQuadroGeral::BtnImprimirClick() {
    if (evDataIni_->vazio() || evDataFim_->vazio()) {
        MostraMensagem(this, QStringLiteral("É Necessário Informar um intervalo Válido!"));
        evDataIni_->setFocus();
        return;
    }
    if (!modulo_) throw std::logic_error("Data Module do quadro não instanciado! (UQuadroGeral)");
    // checkedId gives -1 when no button is checked; that, too, counts as 0, the R$1 unit.
    modulo_->grUnidIndex = grUnid_->checkedId() == 1 ? 1 : 0;
    // A date that is not a calendar date is a conversion error, reported as such.
    evDataIni_->setFocus();
    const db::Data ini = framework::lerData(evDataIni_->texto().toStdString());
    // The focus moves to each field before its text is converted. When lerData throws, the cursor
    // is already on the date that must be corrected.
    evDataFim_->setFocus();
    const db::Data fim = framework::lerData(evDataFim_->texto().toStdString());
    btnImprimir_->setFocus();
    // The module gets the dates both as typed and as converted values. The trimester text is empty
    // when none was chosen, as happens when the user only types a period.
    modulo_->imprime(evDataIni_->texto(), evDataFim_->texto(), ini, fim, true,
                     cbMesRef_->currentIndex() < 0 ? QString() : cbMesRef_->currentText());
}

// ---------------------------------------------------------------------------------------------

TfrmParamentros::TfrmParamentros(const Servicos& servicos, QWidget* pai)
    : QDialog(pai), servicos_(servicos) {
    setObjectName(QStringLiteral("frmParamentros"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(365, 173);
    setModal(true);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 6);
    auto* cabecalho = painelColorido(kTealTitulo, this);
    cabecalho->setFixedHeight(30);
    auto* linhaCab = new QVBoxLayout(cabecalho);
    linhaCab->setContentsMargins(4, 0, 4, 0);
    auto* titulo = tituloBranco(cabecalho, 13);
    titulo->setText(QStringLiteral("Parâmetro para o Quadro 2"));
    linhaCab->addWidget(titulo);
    coluna->addWidget(cabecalho);

    auto* grupo = new QGroupBox(QStringLiteral(" Valores da Previsão "), this);
    auto* colunaGrupo = new QVBoxLayout(grupo);
    porOrcamento_ = new QRadioButton(QStringLiteral("por Orçamento"), grupo);
    porCronograma_ = new QRadioButton(QStringLiteral("por Cronograma de Arrecadação"), grupo);
    colunaGrupo->addWidget(porOrcamento_);
    colunaGrupo->addWidget(porCronograma_);
    // What the choice touches, so nobody expects the collected figures to move.
    auto* alcance = new QLabel(
        QStringLiteral("Muda só as colunas de previsão do Quadro 2 (Previsão Inicial e Previsão "
                       "Atualizada); a arrecadação e os demais Quadros não mudam."),
        grupo);
    alcance->setObjectName(QStringLiteral("lbAlcanceQuadro2"));
    alcance->setWordWrap(true);
    colunaGrupo->addWidget(alcance);
    auto* margem = new QHBoxLayout;
    margem->setContentsMargins(10, 0, 10, 0);
    margem->addWidget(grupo);
    coluna->addLayout(margem);

    btnSair_ = new QPushButton(QStringLiteral("Sair"), this);
    btnSair_->setObjectName(QStringLiteral("Button1"));
    auto* linhaBotao = new QHBoxLayout;
    linhaBotao->addStretch();
    linhaBotao->addWidget(btnSair_);
    linhaBotao->addSpacing(10);
    coluna->addLayout(linhaBotao);
    // Connected to the override, so the button takes the same saving path as Esc, which QDialog
    // also turns into a call to reject().
    connect(btnSair_, &QPushButton::clicked, this, &TfrmParamentros::reject);
}

void TfrmParamentros::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    executarProtegido(this, [this] {
        // Read at each show, since the dialog may be opened again after the option changed. Empty
        // or "O" selects por Orçamento and any other value, such as "C", selects por Cronograma.
        const std::string v = servicos_.lerQuadro2();
        (v.empty() || v == "O" ? porOrcamento_ : porCronograma_)->setChecked(true);
    });
}

// Every way out saves the option: "Sair", Esc and the window's close.
void TfrmParamentros::reject() {
    // A failed write is reported and the dialog still closes: the user is not held captive.
    executarProtegido(this, [this] { Button1Click(); });
    // The qualified call closes the dialog with the base behaviour; an unqualified one would call
    // this override again without end.
    QDialog::reject();
}

void TfrmParamentros::closeEvent(QCloseEvent* e) {
    // The event is refused so that the window is not closed by Qt directly; reject() then saves
    // the option and hides the dialog itself.
    e->ignore();
    reject();
}

void TfrmParamentros::Button1Click() {
    servicos_.gravarQuadro2(porCronograma_->isChecked() ? "C" : "O");
}

}  // namespace ensino::gui
