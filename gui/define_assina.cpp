/*
 * Builds the signature settings dialog and moves one entity's record between the dataset and the
 * three panels. The first show runs abrir, which fills the entity list and shows the current
 * record; choosing an entity or a role goes through def_, which supplies the values put on screen.
 * mostrado_ is a snapshot of the panels, and podeDeixarRegistro compares them with it before an
 * entity change or a close, so the user decides whether unconfirmed edits are stored, dropped or
 * kept on screen. Both the confirm button and that question store through gravar, which checks the
 * CPFs first.
 */
#include "gui/define_assina.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "diagnostics/mensagens.h"
#include "gui/estilo.h"
#include "gui/mensagens.h"

namespace ensino::gui {

namespace {

// Indexed by block number, 0 to 2. The same index selects the entries of paineis_ and blocos and
// is cast to framework::Bloco in papelEscolhido, so the order here must follow that enumeration.
constexpr const char* kTitulosPaineis[3] = {"Assinatura da Esquerda", "Assinatura do Centro",
                                            "Assinatura da Direita"};
// Suffixes of the object names: block 0 gives pnEsquerda, chkEsquerda and edNomeEsquerda, so
// changing one renames the widgets of that block.
constexpr const char* kNomesBlocos[3] = {"Esquerda", "Centro", "Direita"};
// Widths in upper-case characters: a whole name, a position with its CRC, a masked CPF.
constexpr int kCaracteresNome = 34;
constexpr int kCaracteresCpf = 15;

// Measures a run of capital N in the field's own font, so the width follows the font size. It is
// only a minimum; how much can be typed is set apart from it, in campoMaiusculo.
void larguraEmCaracteres(QLineEdit* c, int caracteres) {
    c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QString(caracteres, QLatin1Char('N'))));
}

// Upper-case fields of a given width.
QLineEdit* campoMaiusculo(int largura, const QString& nome, QWidget* pai) {
    auto* c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setMaxLength(largura);
    // textEdited fires for typing but not for setText, so the handler does not call itself, and
    // text set by code is not upper-cased. setText leaves the cursor at the end; without saving
    // and restoring its position, a letter typed in the middle of a name would send the next one
    // to the end.
    QObject::connect(c, &QLineEdit::textEdited, c, [c](const QString& t) {
        const int pos = c->cursorPosition();
        c->setText(t.toUpper());
        c->setCursorPosition(pos);
    });
    return c;
}

// Outer spaces are dropped both for comparing and for storing, so a space added after a name does
// not count as an edit.
std::string texto(const QLineEdit* c) {
    return c->text().trimmed().toStdString();
}

// Removes the mask's separators. A CPF field left blank still returns its dots and dash as text;
// here that becomes an empty string, which gravar takes as no CPF.
QString digitos(const QString& t) {
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d;
}

// The CPF field's text: its 11 digits in the mask; anything else, as the user left it.
QString cpfMascarado(const QString& d) {
    // The slices below assume 11 digits: 12345678901 splits into 123, 456, 789 and 01 and returns
    // as 123.456.789-01.
    if (d.size() != 11) return d;
    return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.right(2);
}

}  // namespace

// Only builds and connects the widgets; the entity list and the panels are filled by abrir at the
// first show. The dataset is held by reference, and def_ is given the same one, so it must outlive
// the dialog.
TFDefineAssina::TFDefineAssina(framework::CdsAssinatura& cds, db::Conexao& conexao, QWidget* pai,
                               std::string entidade)
    : TForm<QDialog>(pai), cds_(cds), def_(cds, conexao), entidadeInicial_(std::move(entidade)) {
    setObjectName(QStringLiteral("TFDefineAssina"));
    // Named as the menu item that opens it.
    setWindowTitle(QStringLiteral("Configurar Assinaturas"));
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 6);
    // Fixed border, sized by the fields' widths.
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    auto* faixa = painelColorido(kTealTitulo, this);
    auto* faixaLayout = new QHBoxLayout(faixa);
    auto* titulo =
        new QLabel(QStringLiteral("   DEFINIÇÕES DE ASSINATURAS PARA RELATÓRIOS"), faixa);
    titulo->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    faixaLayout->addWidget(titulo);
    raiz->addWidget(faixa);

    auto* linhaEmp = new QHBoxLayout;
    linhaEmp->setContentsMargins(8, 0, 8, 0);
    linhaEmp->addWidget(new QLabel(QStringLiteral("Entidade:"), this));
    cboEmp_ = new QComboBox(this);
    cboEmp_->setObjectName(QStringLiteral("cboEmp"));
    cboEmp_->setMinimumWidth(420);
    linhaEmp->addWidget(cboEmp_);
    linhaEmp->addStretch();
    raiz->addLayout(linhaEmp);

    auto* linhaPaineis = new QHBoxLayout;
    linhaPaineis->setContentsMargins(8, 0, 8, 0);
    for (int b = 0; b < 3; ++b) {
        auto* grupo = new QGroupBox(QString::fromUtf8(kTitulosPaineis[b]), this);
        const QString sufixo = QString::fromUtf8(kNomesBlocos[b]);
        grupo->setObjectName(QStringLiteral("pn") + sufixo);
        auto* form = new QFormLayout(grupo);
        Painel& p = paineis_[b];
        p.mostrar = new QCheckBox(QStringLiteral("Mostrar Assinatura no Relatorio"), grupo);
        p.mostrar->setObjectName(QStringLiteral("chk") + sufixo);
        p.mostrar->setChecked(true);
        form->addRow(p.mostrar);
        p.papel = new QComboBox(grupo);
        p.papel->setObjectName(QStringLiteral("cboTipo") + sufixo);
        for (const char* papel : framework::kPapeis) p.papel->addItem(QString::fromUtf8(papel));
        // The role list takes the room its longest role needs and no more, so the captions of
        // the three panels keep their whole text in the fixed-size window.
        p.papel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        p.papel->setMinimumContentsLength(10);
        form->addRow(QStringLiteral("Redefinir para:"), p.papel);
        p.nome = campoMaiusculo(200, QStringLiteral("edNome") + sufixo, grupo);
        p.cargo = campoMaiusculo(200, QStringLiteral("edCargo") + sufixo, grupo);
        p.cpf = campoMaiusculo(20, QStringLiteral("edCpf") + sufixo, grupo);
        // A 0 in the mask accepts a digit without requiring it, so the field can be left blank or
        // half filled; gravar decides whether the result can be stored.
        p.cpf->setInputMask(QStringLiteral("000.000.000-00;_"));
        larguraEmCaracteres(p.nome, kCaracteresNome);
        larguraEmCaracteres(p.cargo, kCaracteresNome);
        larguraEmCaracteres(p.cpf, kCaracteresCpf);
        form->addRow(QStringLiteral("Nome:"), p.nome);
        form->addRow(QStringLiteral("Cargo:"), p.cargo);
        form->addRow(QStringLiteral("CPF:"), p.cpf);
        linhaPaineis->addWidget(grupo);
        // activated fires only for a choice made by the user, so the setCurrentIndex in
        // mostrarBloco does not replace a stored name with the role's official. b is captured by
        // value because the loop variable is gone when the signal arrives.
        connect(p.papel, &QComboBox::activated, this,
                [this, b](int indice) { papelEscolhido(b, indice); });
    }
    raiz->addLayout(linhaPaineis);

    auto* botoes = new QHBoxLayout;
    botoes->setContentsMargins(8, 0, 8, 0);
    botoes->addStretch();
    auto* btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    auto* btFechar = new QPushButton(QStringLiteral("Fecha&r"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    botoes->addWidget(btConfirmar);
    botoes->addWidget(btFechar);
    raiz->addLayout(botoes);

    connect(btConfirmar, &QPushButton::clicked, this, &TFDefineAssina::confirmar);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboEmp_, &QComboBox::currentIndexChanged, this, &TFDefineAssina::entidadeEscolhida);
}

TFDefineAssina::~TFDefineAssina() = default;

void TFDefineAssina::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window restored after being minimised can get another show event; loading again then would
    // overwrite edits on screen.
    if (!aberto_) abrir();
}

void TFDefineAssina::done(int r) {
    // Confirming the close is possible here because reject and the window's close button both end
    // in done; returning early leaves the dialog open with its edits and the dataset still open.
    if (aberto_ && !podeDeixarRegistro()) return;
    cds_.fechar();
    QDialog::done(r);
}

// Call it only inside a catch block, since it reads the exception being handled. An exception
// whose message is marked as not to be shown passes silently.
void TFDefineAssina::mostrarErro() {
    const auto m = diagnostics::mensagemDe(std::current_exception());
    if (m.mostrar)
        MostraMensagem(this, QString::fromStdString(m.texto), TipoMensagem::Erro, QMessageBox::Ok,
                       QString::fromStdString(m.titulo));
}

void TFDefineAssina::abrir() {
    // Set before loading, because the message boxes below run their own event loop and a show
    // event arriving meanwhile must not start a second load.
    aberto_ = true;
    std::vector<std::string> itens;
    try {
        itens = def_.abrir();
        for (const auto& a : cds_.avisos())
            MostraMensagem(this, QString::fromStdString(a), TipoMensagem::Aviso, QMessageBox::Ok,
                           QStringLiteral("Atenção"));
    } catch (const base::ErroConversao&) {
        // A document that cannot be read: say so and start empty; "&Confirmar" replaces it.
        mostrarErro();
        cds_.abrirVazio();
    } catch (...) {
        mostrarErro();
    }
    // Clearing and filling the combo box emit currentIndexChanged; the flag makes
    // entidadeEscolhida ignore those signals. If loading failed, the list stays empty and
    // indiceAtual_ becomes -1.
    preenchendo_ = true;
    cboEmp_->clear();
    for (const auto& i : itens) cboEmp_->addItem(QString::fromStdString(i));
    if (cboEmp_->count() > 0) cboEmp_->setCurrentIndex(0);
    indiceAtual_ = cboEmp_->currentIndex();
    preenchendo_ = false;
    mostrarRegistro();
    // Opened from a print's question: the entity it asked about, as if the user had chosen it.
    if (!entidadeInicial_.empty()) {
        // The separator is part of the match, so entity 1 finds "1 - ..." and not "10 - ...". The
        // search starts at 1 because item 0 is already selected and shown.
        const QString prefixo = QString::fromStdString(entidadeInicial_) + QStringLiteral(" - ");
        for (int i = 1; i < cboEmp_->count(); ++i)
            if (cboEmp_->itemText(i).startsWith(prefixo)) {
                cboEmp_->setCurrentIndex(i);  // runs entidadeEscolhida
                break;
            }
    }
}

void TFDefineAssina::entidadeEscolhida(int indice) {
    if (preenchendo_ || indice < 0) return;
    // Must come before escolherEntidade: the combo box already shows the new entity, but def_
    // still holds the previous one, so a save made here goes to the entity being left.
    if (!podeDeixarRegistro()) {
        // Back to the entity whose edits are kept on screen.
        preenchendo_ = true;
        cboEmp_->setCurrentIndex(indiceAtual_);
        preenchendo_ = false;
        return;
    }
    indiceAtual_ = indice;
    try {
        def_.escolherEntidade(cboEmp_->itemText(indice).toStdString());
    } catch (...) {
        mostrarErro();
    }
    mostrarRegistro();
}

void TFDefineAssina::mostrarBloco(int bloco, const framework::BlocoAssinatura& b, bool comPapel) {
    Painel& p = paineis_[bloco];
    p.mostrar->setChecked(b.faz);
    p.nome->setText(QString::fromStdString(b.nome));
    p.cargo->setText(QString::fromStdString(b.cargo));
    p.cpf->setText(cpfMascarado(digitos(QString::fromStdString(b.cpf))));
    // A stored role outside the list, negative or past its end, selects entry 0 instead of leaving
    // the combo box without a selection.
    if (comPapel)
        p.papel->setCurrentIndex(
            b.tipo >= 0 && b.tipo < static_cast<int>(framework::kPapeis.size()) ? b.tipo : 0);
}

void TFDefineAssina::mostrarRegistro() {
    const auto r = def_.registroAtual();
    for (int b = 0; b < 3; ++b) mostrarBloco(b, r.blocos[b], true);
    // The snapshot is read back from the widgets, not copied from r: trimming, the CPF mask or a
    // replaced role could make the two differ, and an untouched record would then look edited.
    mostrado_ = lerPaineis();
}

bool TFDefineAssina::podeDeixarRegistro() {
    if (lerPaineis() == mostrado_) return true;
    const int resposta = MostraMensagem(
        this,
        QStringLiteral("As assinaturas de \"%1\" foram alteradas e não confirmadas.\r"
                       "Salvar as alterações?")
            .arg(cboEmp_->itemText(indiceAtual_)),
        TipoMensagem::Confirmacao, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The edits stay in the panels and in mostrado_'s comparison; they are lost when the caller
    // loads another record or closes the window.
    if (resposta == QMessageBox::No) return true;
    // "Sim" stores them (a refused CPF keeps the window where it is); anything else cancels.
    return resposta == QMessageBox::Yes && gravar();
}

// mostrado_ is left alone, so a role that changes the fields counts as an unconfirmed edit until
// it is stored. The check box keeps its state.
void TFDefineAssina::papelEscolhido(int bloco, int papel) {
    try {
        const auto b = def_.escolherPapel(static_cast<framework::Bloco>(bloco), papel);
        Painel& p = paineis_[bloco];
        p.nome->setText(QString::fromStdString(b.nome));
        p.cargo->setText(QString::fromStdString(b.cargo));
        p.cpf->setText(cpfMascarado(digitos(QString::fromStdString(b.cpf))));
    } catch (...) {
        mostrarErro();
    }
}

void TFDefineAssina::confirmar() {
    if (gravar())
        MostraMensagem(this, QString::fromUtf8(framework::DefinicaoAssinaturas::kSalvo),
                       TipoMensagem::Informacao);
}

bool TFDefineAssina::gravar() {
    // A CPF is either left empty or a valid one: nothing is stored before every block's is.
    for (int b = 0; b < 3; ++b) {
        QLineEdit* cpf = paineis_[b].cpf;
        const QString d = digitos(cpf->text());
        // A partial CPF, say 5 digits, is not blank and goes on to problemaCpf.
        if (d.isEmpty()) continue;
        if (const auto problema = framework::problemaCpf(d.toStdString())) {
            MostraMensagem(
                this,
                QStringLiteral("CPF da %1 inválido: %2.\rNada foi gravado.")
                    .arg(QString::fromUtf8(kTitulosPaineis[b]), QString::fromStdString(*problema)),
                TipoMensagem::Aviso, QMessageBox::Ok, QStringLiteral("Atenção"));
            cpf->setFocus();
            return false;
        }
    }
    try {
        def_.confirmar(lerPaineis());
        // Refreshed only after confirmar returns, so if storing fails the edits still count as
        // unconfirmed and closing asks about them again.
        mostrado_ = lerPaineis();
    } catch (...) {
        // Nothing was stored: no success message.
        mostrarErro();
        return false;
    }
    return true;
}

framework::RegistroAssinatura TFDefineAssina::lerPaineis() const {
    framework::RegistroAssinatura r;
    r.codEmpresa = def_.VarCodEMP();
    for (int b = 0; b < 3; ++b) {
        const Painel& p = paineis_[b];
        // The CPF is rebuilt from its digits as mostrarBloco does, so an unchanged one compares
        // equal and a blank one gives an empty string, not bare separators. A role box with no
        // selection is read as 0.
        r.blocos[b] = {p.mostrar->isChecked(), texto(p.nome), texto(p.cargo),
                       cpfMascarado(digitos(p.cpf->text())).toStdString(),
                       p.papel->currentIndex() < 0 ? 0 : p.papel->currentIndex()};
    }
    return r;
}

}  // namespace ensino::gui
