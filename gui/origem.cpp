/*
 * Explains where a printed figure comes from, computing it again and showing its formula, its
 * terms, the ledger parts it sums and their postings. Free functions turn a report link or a
 * source reference into an EnderecoFigura; abrir passes it to calcular, records it in the history
 * and calls mostrar. Double-clicking a term opens its own origin through the same path, and
 * choosing a part reads its postings. The Quadros come from explicacao_, created at the first need
 * and kept, so the figures followed share one snapshot. atual_, posicao_ and lidos_ must change
 * together, since the tables refer to parts and terms by row index.
 */
#include "gui/origem.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/erros.h"
#include "base/texto.h"
#include "framework/saidas/exportacao.h"
#include "framework/saidas/origens.h"
#include "framework/saidas/planilha.h"
#include "gui/aguarde.h"
#include "gui/mensagens.h"
#include "gui/segundo_plano.h"
#include "gui/tratador_erros.h"
#include "quadros/catalogo.h"
#include "report/formato.h"

namespace ensino::gui {

namespace {

using framework::OrigemDeValor;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString dinheiro(double v) {
    return qs(report::formatarNumero(v, "#,0.00;-#,0.00"));
}

// Nothing comes back for null and for text. Callers that compare amounts turn that into 0 with
// value_or, while enderecoDoVinculo uses it to tell figures from captions.
std::optional<double> numeroDe(const framework::Valor& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int>(&v)) return *i;
    return std::nullopt;
}

// A null is spelled out, so that it can be told from an empty text and from zero. The last line
// expects a double, the case left after the three tests.
QString textoDoValor(const framework::Valor& v) {
    if (std::holds_alternative<std::monostate>(v)) return QStringLiteral("(nulo)");
    if (const auto* s = std::get_if<std::string>(&v)) return qs(*s);
    if (const auto* i = std::get_if<int>(&v)) return QString::number(*i);
    return dinheiro(std::get<double>(v));
}

QString textoDoDecimal(const std::optional<db::Decimal>& d) {
    return d ? dinheiro(d->paraDouble()) : QStringLiteral("(nulo)");
}

// Pairs each group value with the grouping column at the same position and stops at the shorter of
// the two lists. The result reads like "CONTA = 123, ANO = (nulo)".
QString grupoEmTexto(const framework::Parcela& p) {
    QStringList partes;
    for (std::size_t i = 0; i < p.grupo.size() && i < p.pedido.cabeca.grupos.size(); ++i) {
        QString coluna = qs(p.pedido.cabeca.grupos[i].sql());
        // Drops the table prefix up to the first dot, so "T.CONTA" shows as "CONTA".
        if (const auto ponto = coluna.indexOf(QLatin1Char('.')); ponto >= 0)
            coluna = coluna.mid(ponto + 1);
        partes << coluna + QStringLiteral(" = ") +
                      (p.grupo[i] ? qs(*p.grupo[i]) : QStringLiteral("(nulo)"));
    }
    return partes.join(QStringLiteral(", "));
}

// Starts with no rows and belongs to pai. Selection is by single whole rows because the handlers
// of both tables use only the row number.
QTableWidget* novaTabela(const QStringList& titulos, const char* nome, QWidget* pai) {
    auto* t = new QTableWidget(0, static_cast<int>(titulos.size()), pai);
    t->setObjectName(QString::fromLatin1(nome));
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// The caller must hand the item to a table with setItem, which takes ownership of it.
QTableWidgetItem* celula(const QString& texto, bool numero = false) {
    auto* i = new QTableWidgetItem(texto);
    if (numero) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// Reads the three ways a reference names rows by one field: "30" gives one key, "30 + 31" gives
// two, and "3 a 5" gives the keys for 3, 4 and 5. An empty text still gives one key, with an empty
// value.
std::vector<std::string> chavesDasLinhas(const std::string& campo, const std::string& valores) {
    std::vector<std::string> r;
    const auto a = valores.find(" a ");
    int de = 0, ate = 0;
    // Both ends must be numbers in rising order, with at most 1000 keys in the range. Anything
    // else that contains " a ", such as words or "5 a 3", is treated as ordinary text by the split
    // below.
    if (a != std::string::npos && std::sscanf(valores.c_str(), "%d a %d", &de, &ate) == 2 &&
        de <= ate && ate - de < 1000) {
        for (int v = de; v <= ate; ++v) r.push_back(campo + "=" + std::to_string(v));
        return r;
    }
    std::size_t inicio = 0;
    // For "30 + 31" the first pass ends at 2 and resumes at 5, past the three characters of the
    // separator. The second finds no separator, ends at 7 and moves to 10, beyond the size, which
    // stops the loop.
    while (inicio <= valores.size()) {
        auto fim = valores.find(" + ", inicio);
        if (fim == std::string::npos) fim = valores.size();
        r.push_back(campo + "=" + framework::valorDeChave(valores.substr(inicio, fim - inicio)));
        inicio = fim + 3;
    }
    return r;
}

// Fills either linha, for one row, or linhas, for several rows to be summed. calcular chooses its
// way of computing by which of them is filled.
EnderecoFigura enderecoDaFigura(const quadros::ReferenciaFigura& f) {
    EnderecoFigura e{f.quadro, f.tabela, {}, f.campo};
    // One key field may name several rows ("ORDEM 30 + 31 + 32"): their sum.
    if (f.linha.size() == 1) {
        e.linhas = chavesDasLinhas(f.linha[0].first, f.linha[0].second);
        // A single key moves to linha, because a non-empty linhas makes calcular explain a sum of
        // rows instead of the row's own origin.
        if (e.linhas.size() == 1) {
            e.linha = e.linhas.front();
            e.linhas.clear();
        }
        return e;
    }
    // Several fields together identify one row: their pairs are joined by commas in the order
    // given, as in "A=1,B=2".
    for (const auto& [campo, valor] : f.linha) {
        if (!e.linha.empty()) e.linha += ',';
        e.linha += campo + '=' + framework::valorDeChave(valor);
    }
    return e;
}

// Accepts two shapes of reference: a Quadro and a field with neither table nor row, which is a
// value printed outside the tables, or a Quadro and a table with exactly one key field that has a
// value. The rest gives nullopt, meaning there is no figure to open.
std::optional<EnderecoFigura> enderecoDaFonte(const std::string& fonte) {
    const quadros::ReferenciaFigura f = quadros::figuraDaFonte(fonte);
    // A figure printed outside the tables: its name alone.
    if (!f.quadro.empty() && f.tabela.empty() && f.linha.empty() && !f.campo.empty())
        return EnderecoFigura{f.quadro, std::string(framework::kTabelaDosValores), {}, f.campo};
    if (f.quadro.empty() || f.tabela.empty() || f.linha.size() != 1 || f.linha[0].second.empty())
        return std::nullopt;
    return enderecoDaFigura(f);
}

// The preview calls this both to decide whether a figure can be followed and to open it, so it
// works from the printed data alone and computes nothing. A nullopt means the printed item has no
// origin to show.
std::optional<EnderecoFigura> enderecoDoVinculo(const framework::QuadroCalculado& impresso,
                                                const report::Vinculo& v) {
    if (v.tipo == report::Vinculo::Tipo::Rotulo) {
        // A label is a figure when it shows one the Quadro prints outside its tables.
        for (const auto& valor : impresso.valores)
            if (valor.nome == v.campo)
                return EnderecoFigura{
                    impresso.numero, std::string(framework::kTabelaDosValores), {}, valor.nome};
        return std::nullopt;
    }
    if (impresso.tabelas.empty()) return std::nullopt;
    // "Dados" is the report's name for the Quadro's first table.
    const framework::TabelaLinhas* t = nullptr;
    // Table names are compared without their trailing blanks, here and in calcular, because the
    // address carries the trimmed name.
    for (const auto& tabela : impresso.tabelas)
        if (base::semBrancosFinais(tabela.nome()) == v.dados) t = &tabela;
    // The general name is tried only after the search by name, so a table really called "Dados" is
    // preferred.
    if (!t && v.dados == "Dados") t = &impresso.tabelas.front();
    // The link covers the half-open range from inicio to fim, so equal ends mean no row.
    if (!t || !t->temCampo(v.campo) || v.inicio >= v.fim) return std::nullopt;
    // The link counts rows in printed order, and ordem translates each position into the table's
    // row index. The end is exclusive, so it may equal the size but not pass it.
    const auto ordem = t->ordem();
    if (v.fim > ordem.size()) return std::nullopt;
    // Only figures: a caption printed from a text field has no origin.
    bool algumNumero = false;
    // A null counts as a figure, since an amount left empty still has an origin to explain. The
    // search stops at the first row that qualifies.
    for (std::size_t i = v.inicio; i < v.fim && !algumNumero; ++i)
        algumNumero = numeroDe(t->valor(ordem[i], v.campo)).has_value() ||
                      std::holds_alternative<std::monostate>(t->valor(ordem[i], v.campo));
    const auto& campo = t->campos()[static_cast<std::size_t>(t->campo(v.campo))];
    // The fields of figures, as the origin takes them: amounts (an integer field is a key).
    if (!algumNumero || (campo.tipo != framework::TipoCampo::Real && campo.nome != "VALOR"))
        return std::nullopt;
    EnderecoFigura e{impresso.numero, base::semBrancosFinais(t->nome()), {}, campo.nome, {}};
    // A sum keeps its printed positions, which calcular later turns into row keys. A single figure
    // is named by the key of its row at once.
    if (v.tipo == report::Vinculo::Tipo::Soma)
        e.soma = std::pair{v.inicio, v.fim};
    else
        e.linha = framework::chaveDaLinha(*t, ordem[v.inicio]);
    return e;
}

// Only builds the window; nothing is computed until abrir is called. impresso is kept as a
// pointer, so it must outlive the window. It may be null: then there is no printed value to
// compare with, and a sum over printed rows cannot be explained.
TfrmOrigem::TfrmOrigem(db::Conexao& conexao, const framework::Periodo& periodo, std::string tipoQ2,
                       const framework::QuadroCalculado* impresso, QWidget* pai)
    : QDialog(pai),
      conexao_(conexao),
      periodo_(periodo),
      tipoQ2_(std::move(tipoQ2)),
      impresso_(impresso) {
    setObjectName(QStringLiteral("frmOrigem"));
    setWindowTitle(QStringLiteral("De onde vem este valor?"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(1100, 700);

    auto* coluna = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    // Each call also appends the button to the bar, so the order of the calls is the order on
    // screen.
    auto botao = [&](const char* nome, const QString& texto, QStyle::StandardPixmap icone) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setIcon(style()->standardIcon(icone));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        barra->addWidget(b);
        return b;
    };
    voltar_ = botao("btnVoltar", QStringLiteral("&Voltar"), QStyle::SP_ArrowBack);
    avancar_ = botao("btnAvancar", QStringLiteral("A&vançar"), QStyle::SP_ArrowForward);
    barra->addSpacing(12);
    auto* xlsx = botao("btnXlsx", QStringLiteral("Exportar &XLSX…"), QStyle::SP_DialogSaveButton);
    auto* csv = botao("btnCsv", QStringLiteral("Exportar &CSV…"), QStyle::SP_DialogSaveButton);
    situacao_ = new QLabel(this);
    situacao_->setObjectName(QStringLiteral("lbSituacao"));
    barra->addWidget(situacao_, 1);
    auto* fechar = botao("btnFechar", QStringLiteral("&Fechar"), QStyle::SP_DialogCloseButton);
    coluna->addLayout(barra);

    titulo_ = new QLabel(this);
    titulo_->setObjectName(QStringLiteral("lbFigura"));
    titulo_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    titulo_->setWordWrap(true);
    titulo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valor_ = new QLabel(this);
    valor_->setObjectName(QStringLiteral("lbValor"));
    valor_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    valor_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    calculo_ = new QLabel(this);
    calculo_->setObjectName(QStringLiteral("lbCalculo"));
    calculo_->setWordWrap(true);
    calculo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("lbAviso"));
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(
        QStringLiteral("background: #fff4ce; color: #5c4400; padding: 4px; border: 1px solid "
                       "#e0c060;"));
    // Hidden until mostrar finds a printed value that differs from the one computed now.
    aviso_->hide();
    coluna->addWidget(titulo_);
    coluna->addWidget(valor_);
    coluna->addWidget(calculo_);
    coluna->addWidget(aviso_);

    auto* divisor = new QSplitter(Qt::Vertical, this);
    // A widget created with the splitter as parent is added to it as a pane, so the order of
    // creation sets the order from top to bottom. The three panes are kept as members because
    // mostrar hides those the figure does not need.
    caixaTermos_ = new QWidget(divisor);
    auto* caixaTermos = caixaTermos_;
    auto* colTermos = new QVBoxLayout(caixaTermos);
    colTermos->setContentsMargins(0, 0, 0, 0);
    colTermos->addWidget(new QLabel(
        QStringLiteral("Termos (outros valores; clique duas vezes para ver a origem de cada um):"),
        caixaTermos));
    // mostrar fills this table by column number, so a change in the order of the headings must be
    // repeated there.
    termos_ =
        novaTabela({QStringLiteral("Operação"), QStringLiteral("Quadro"), QStringLiteral("Tabela"),
                    QStringLiteral("Linha"), QStringLiteral("Campo"), QStringLiteral("Valor")},
                   "tbTermos", caixaTermos);
    colTermos->addWidget(termos_);

    caixaParcelas_ = new QWidget(divisor);
    auto* caixaParcelas = caixaParcelas_;
    auto* colParcelas = new QVBoxLayout(caixaParcelas);
    colParcelas->setContentsMargins(0, 0, 0, 0);
    colParcelas->addWidget(
        new QLabel(QStringLiteral("Parcelas do razão (escolha uma para ver os seus lançamentos):"),
                   caixaParcelas));
    parcelas_ = novaTabela(
        {QStringLiteral("Sinal"), QStringLiteral("Valor"), QStringLiteral("Grupo"),
         QStringLiteral("Regra"), QStringLiteral("Condição"), QStringLiteral("Lançamentos")},
        "tbParcelas", caixaParcelas);
    colParcelas->addWidget(parcelas_);

    // The rule in words reads in full: wrapped in its column; the statement's condition is in
    // its tooltip and in the exports.
    parcelas_->setWordWrap(true);
    // Column 4 is the condition and column 3 the rule in words; both numbers follow the headings
    // above.
    parcelas_->setColumnHidden(4, true);
    parcelas_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // novaTabela made the last column stretch; that is undone here so that the rule's column gets
    // the free width.
    parcelas_->horizontalHeader()->setStretchLastSection(false);
    caixaLanc_ = new QWidget(divisor);
    auto* caixaLanc = caixaLanc_;
    auto* colLanc = new QVBoxLayout(caixaLanc);
    colLanc->setContentsMargins(0, 0, 0, 0);
    colLanc->addWidget(new QLabel(QStringLiteral("Lançamentos da parcela escolhida:"), caixaLanc));
    modeloLancamentos_ = new QStandardItemModel(this);
    auto* ordenado = new QSortFilterProxyModel(this);
    ordenado->setSourceModel(modeloLancamentos_);
    // Sorting uses the raw value stored in this role, not the text shown. As text, an amount of 10
    // would come before 9.
    ordenado->setSortRole(Qt::UserRole);
    lancamentos_ = new QTableView(caixaLanc);
    lancamentos_->setObjectName(QStringLiteral("tbLancamentos"));
    lancamentos_->setModel(ordenado);
    lancamentos_->setSortingEnabled(true);
    lancamentos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lancamentos_->verticalHeader()->setVisible(false);
    colLanc->addWidget(lancamentos_);
    totalLancamentos_ = new QLabel(caixaLanc);
    totalLancamentos_->setObjectName(QStringLiteral("lbTotalLancamentos"));
    colLanc->addWidget(totalLancamentos_);
    coluna->addWidget(divisor, 1);

    connect(voltar_, &QToolButton::clicked, this, [this] { voltar(); });
    connect(avancar_, &QToolButton::clicked, this, [this] { avancar(); });
    connect(xlsx, &QToolButton::clicked, this, [this] { escolherArquivo(true); });
    connect(csv, &QToolButton::clicked, this, [this] { escolherArquivo(false); });
    connect(fechar, &QToolButton::clicked, this, &QDialog::accept);
    // The row number is the index of the term, which holds because mostrar inserts the terms in
    // order and the table is not sortable.
    connect(termos_, &QTableWidget::cellActivated, this, [this](int l, int) { abrirTermo(l); });
    // Also fires when mostrar selects the first part, which is how its postings get loaded, and
    // with row -1 when the table is emptied, which mostrarLancamentos turns away.
    connect(parcelas_, &QTableWidget::currentCellChanged, this,
            [this](int l, int, int, int) { mostrarLancamentos(l); });
}

TfrmOrigem::~TfrmOrigem() = default;

// Null before the first figure opens and after a step in the history that failed; the preview
// checks it before showing the window. The pointer is good only until the next navigation, which
// replaces the value.
const OrigemDeValor* TfrmOrigem::atual() const {
    return atual_ ? &*atual_ : nullptr;
}

// Gives the computed Quadro, creating explicacao_ on the first call. The reference points into
// explicacao_ and is usable as long as that lives. It throws when the number is not in the
// catalogue, so callers run it inside executarProtegido.
const framework::QuadroCalculado& TfrmOrigem::quadro(const std::string& numero) {
    // The Quadro the explanation started from is already computed and needs neither the wait
    // window nor another thread.
    if (explicacao_ && explicacao_->calculado().numero == numero) return explicacao_->calculado();
    const auto* q = quadros::localizarQuadro(numero);
    if (!q) throw base::ErroUsuario("O Quadro " + numero + " não está no catálogo.");
    const framework::QuadroCalculado* r = nullptr;
    // The computation reads the ledger: off the interface thread, under the wait window.
    Aguarde aguarde;
    aguarde.janela()->texto()->setText(
        QStringLiteral("Calculando a origem dos valores do Quadro %1…").arg(qs(numero)));
    // Paints the new text at once instead of leaving it for the event loop.
    aguarde.janela()->repaint();
    emSegundoPlano(
        [&] {
            // One snapshot for every Quadro the window reaches: the catalogue is prepared with
            // the first, and the others are computed in its snapshot as their terms are followed.
            if (!explicacao_)
                explicacao_ = std::make_unique<framework::QuadroExplicado>(
                    conexao_, q->calculo(), periodo_, framework::ContextoImpressao::FabricaRazao{},
                    tipoQ2_, quadros::calculosDoCatalogo());
            r = &explicacao_->quadro(numero);
        },
        QEventLoop::ExcludeUserInputEvents);
    return *r;
}

// Handles three kinds of address: rows named by keys and summed, a single row, and a range of
// printed rows. Besides returning the origin, it sets valorImpresso_ when the printed value
// differs from the new one, which is what makes mostrar display the notice.
OrigemDeValor TfrmOrigem::calcular(const EnderecoFigura& e) {
    const framework::QuadroCalculado& x = quadro(e.quadro);
    valorImpresso_.reset();
    // Only the printed Quadro can be compared. A term followed into another Quadro has no printed
    // value here.
    const bool doImpresso = impresso_ && e.quadro == impresso_->numero;
    const framework::TabelaLinhas* impressa = nullptr;
    if (doImpresso)
        for (const auto& t : impresso_->tabelas)
            if (base::semBrancosFinais(t.nome()) == e.tabela) impressa = &t;
    // This case returns with valorImpresso_ empty, so no comparison with the print is made.
    if (!e.linhas.empty()) {
        // Rows named by their keys, summed (an indicator's figure): each row a term.
        const framework::TabelaLinhas& t = framework::tabelaDoQuadro(x, e.tabela);
        std::vector<std::size_t> posicoes;
        std::string nomes;
        for (const auto& chave : e.linhas) {
            posicoes.push_back(framework::localizarLinha(t, chave));
            nomes += (nomes.empty() ? "" : " + ") + chave;
        }
        OrigemDeValor o = framework::origemDaSoma(x, e.tabela, posicoes, e.campo);
        // The joined keys, such as "ORDEM=30 + ORDEM=31", take the place of the row in the title
        // and in the explanation.
        o.linha = nomes;
        o.origem.calculo = "Soma do campo " + o.campo + " das linhas " + nomes + ".";
        return o;
    }
    if (!e.soma) {
        OrigemDeValor o = framework::origemNoQuadro(x, e.tabela, e.linha, e.campo);
        // Empty means that nothing printed was found to compare with, which is different from a
        // printed zero.
        std::optional<double> antes;
        if (impressa)
            antes =
                numeroDe(impressa->valor(framework::localizarLinha(*impressa, e.linha), e.campo))
                    .value_or(0);
        // Values printed outside the tables are kept in a list of their own and are looked up by
        // field name.
        if (doImpresso && e.tabela == framework::kTabelaDosValores)
            for (const auto& v : impresso_->valores)
                if (v.nome == e.campo) antes = v.valor;
        if (antes && *antes != numeroDe(o.valor).value_or(0)) valorImpresso_ = *antes;
        return o;
    }
    // A report's sum: the printed rows, each a term, found again by their keys.
    if (!impressa) throw base::ErroUsuario("A soma pedida não é de uma tabela impressa.");
    const auto ordem = impressa->ordem();
    const framework::TabelaLinhas& t = framework::tabelaDoQuadro(x, e.tabela);
    std::vector<std::size_t> posicoes;
    double totalImpresso = 0;
    // Positions may have shifted in the table computed now, so each printed row is turned into its
    // key and looked up by that. The printed amounts are added along the way for the comparison
    // below.
    for (std::size_t i = e.soma->first; i < e.soma->second && i < ordem.size(); ++i) {
        totalImpresso += numeroDe(impressa->valor(ordem[i], e.campo)).value_or(0);
        posicoes.push_back(
            framework::localizarLinha(t, framework::chaveDaLinha(*impressa, ordem[i])));
    }
    OrigemDeValor o = framework::origemDaSoma(x, e.tabela, posicoes, e.campo);
    // The printed rows by their positions in the table, as "#n" names a row.
    o.linha = "#" + std::to_string(e.soma->first + 1) + " a #" + std::to_string(e.soma->second);
    o.origem.calculo = "Soma do campo " + o.campo + " nas " + std::to_string(posicoes.size()) +
                       " linhas que o relatório imprime neste grupo (cada uma como o Quadro a "
                       "arredonda).";
    // Both totals are compared in whole cents, because adding doubles leaves tiny remainders: 0.1
    // + 0.2 is not exactly 0.3, yet both round to 30 cents.
    if (std::round(numeroDe(o.valor).value_or(0) * 100) != std::round(totalImpresso * 100))
        valorImpresso_ = totalImpresso;
    return o;
}

// Computes first and records afterwards: when calcular fails, the history, the position and the
// figure on screen stay as they were.
void TfrmOrigem::abrir(const EnderecoFigura& endereco) {
    std::optional<OrigemDeValor> o;
    // A figure no longer there (the ledger changed since the print) is said by the handler.
    executarProtegido(this, [&] { o = calcular(endereco); });
    if (!o) return;
    // Drops the entries ahead of the current one, as a browser does. At position 1 of four
    // entries, two are kept, the new address becomes the third and the position moves to 2.
    historico_.resize(static_cast<std::size_t>(posicao_ + 1));
    historico_.push_back(endereco);
    posicao_ = static_cast<int>(historico_.size()) - 1;
    atual_ = std::move(o);
    mostrar();
}

// At the first entry there is nothing to go back to; the position moves before reabrir, which
// reads the address from it.
void TfrmOrigem::voltar() {
    if (posicao_ <= 0) return;
    --posicao_;
    reabrir();
}

void TfrmOrigem::avancar() {
    if (posicao_ + 1 >= static_cast<int>(historico_.size())) return;
    ++posicao_;
    reabrir();
}

// Computes the figure at posicao_ again instead of keeping old results, which also restores the
// notice about its printed value. The position has already moved, so on failure atual_ becomes
// empty and mostrar clears the window; the arrows still work from there.
void TfrmOrigem::reabrir() {
    std::optional<OrigemDeValor> o;
    executarProtegido(this, [&] { o = calcular(historico_[static_cast<std::size_t>(posicao_)]); });
    atual_ = std::move(o);
    mostrar();
}

// Opens a term as a new figure, which adds it to the history. An empty Quadro or table in the term
// means the same one as the current figure.
void TfrmOrigem::abrirTermo(int indice) {
    if (!atual_ || indice < 0 || indice >= static_cast<int>(atual_->origem.termos.size())) return;
    const auto& t = atual_->origem.termos[static_cast<std::size_t>(indice)];
    // The address is built as a separate copy, which matters because t points into atual_ and
    // abrir replaces atual_.
    abrir({t.quadro.empty() ? atual_->quadro : t.quadro,
           t.tabela.empty() ? atual_->tabela : t.tabela,
           t.linha,
           t.campo,
           {}});
}

// Rebuilds the whole window from atual_ and the history. The arrows are set before the early
// return, so that the user can leave a figure that failed.
void TfrmOrigem::mostrar() {
    voltar_->setEnabled(posicao_ > 0);
    avancar_->setEnabled(posicao_ + 1 < static_cast<int>(historico_.size()));
    termos_->setRowCount(0);
    parcelas_->setRowCount(0);
    modeloLancamentos_->clear();
    totalLancamentos_->clear();
    // The postings already read are filed by part index, and the same index means another part in
    // the new figure. They must go before the first part is selected at the end.
    lidos_.clear();
    if (!atual_) {
        // Nothing to show (the figure could not be computed again): no stale figure either.
        for (QLabel* l : {titulo_, valor_, calculo_, aviso_}) l->clear();
        aviso_->hide();
        return;
    }
    const OrigemDeValor& o = *atual_;
    // A sum of several rows names them instead of a row.
    const EnderecoFigura& e = historico_[static_cast<std::size_t>(posicao_)];
    const bool variasLinhas = e.soma.has_value() || !e.linhas.empty();
    if (o.tabela == framework::kTabelaDosValores)
        titulo_->setText(QStringLiteral("Quadro %1 — valor impresso fora das tabelas, %2")
                             .arg(qs(o.quadro), qs(o.campo)));
    else
        titulo_->setText(QStringLiteral("Quadro %1 — tabela %2, %3 %4, campo %5")
                             .arg(qs(o.quadro), qs(o.tabela),
                                  variasLinhas ? QStringLiteral("linhas") : QStringLiteral("linha"),
                                  qs(o.linha), qs(o.campo)));
    situacao_->clear();
    valor_->setText(textoDoValor(o.valor));
    QString calculo = qs(o.origem.calculo);
    // Applies to an origin that is registered but has neither parts nor terms, so that empty
    // tables are not taken for a missing explanation.
    if (o.registrada && o.origem.parcelas.empty() && o.origem.termos.empty())
        calculo += (calculo.isEmpty() ? QString() : QStringLiteral("\n")) +
                   QStringLiteral(
                       "Nenhum lançamento do razão atendeu às regras procuradas: o "
                       "valor é zero ou nulo.");
    if (o.origem.arredondaCadaParcela)
        calculo += QStringLiteral(
            "\nCada parcela é arredondada na unidade do relatório antes da "
            "soma.");
    calculo_->setText(calculo);
    if (valorImpresso_) {
        aviso_->setText(QStringLiteral("O razão mudou desde a impressão: o valor impresso era %1 "
                                       "e, calculado agora, é %2. A origem abaixo é a de agora.")
                            .arg(dinheiro(*valorImpresso_), textoDoValor(o.valor)));
        aviso_->show();
    } else {
        aviso_->hide();
    }

    // Row n must remain term n, because abrirTermo receives just the row.
    for (const auto& t : o.origem.termos) {
        const int l = termos_->rowCount();
        termos_->insertRow(l);
        QString operacao = qs(t.operacao);
        if (t.semArredondar) operacao += QStringLiteral(" (sem arredondar)");
        termos_->setItem(l, 0, celula(operacao));
        termos_->setItem(l, 1, celula(qs(t.quadro.empty() ? o.quadro : t.quadro)));
        termos_->setItem(l, 2, celula(qs(t.tabela.empty() ? o.tabela : t.tabela)));
        termos_->setItem(l, 3, celula(qs(t.linha)));
        termos_->setItem(l, 4, celula(qs(t.campo)));
        termos_->setItem(l, 5, celula(textoDoValor(t.valor), true));
        // The link colour marks every cell of the row as something that can be followed.
        for (int c = 0; c < termos_->columnCount(); ++c)
            termos_->item(l, c)->setForeground(palette().link());
    }
    // The parts come first, so that row n is part n for mostrarLancamentos.
    for (const auto& p : o.origem.parcelas) {
        const int l = parcelas_->rowCount();
        parcelas_->insertRow(l);
        parcelas_->setItem(l, 0, celula(p.sinal < 0 ? QStringLiteral("−") : QStringLiteral("+")));
        parcelas_->setItem(l, 1, celula(textoDoDecimal(p.valor), true));
        parcelas_->setItem(l, 2, celula(grupoEmTexto(p)));
        parcelas_->setItem(l, 3, celula(qs(framework::regraEmPalavras(p.pedido))));
        parcelas_->setItem(l, 4, celula(qs(p.pedido.filtro.sql())));
        parcelas_->item(l, 3)->setToolTip(qs(p.pedido.filtro.sql()));
        // How many postings the part summed, known from its sum before any is read.
        parcelas_->setItem(l, 5, celula(QString::number(p.lancamentos), true));
    }
    // Searches that found nothing follow the parts. With two parts and one search, the search is
    // row 2, which is outside the parts' range, so choosing it clears the postings and reads
    // nothing.
    for (const auto& b : o.origem.buscas) {
        const int l = parcelas_->rowCount();
        parcelas_->insertRow(l);
        parcelas_->setItem(l, 0, celula(QString()));
        parcelas_->setItem(l, 1, celula(QStringLiteral("(nada encontrado)"), true));
        parcelas_->setItem(l, 2, celula(QString()));
        parcelas_->setItem(l, 3, celula(qs(framework::regraEmPalavras(b))));
        parcelas_->setItem(l, 4, celula(qs(b.filtro.sql())));
        parcelas_->item(l, 3)->setToolTip(qs(b.filtro.sql()));
        parcelas_->setItem(l, 5, celula(QStringLiteral("0"), true));
    }
    termos_->resizeColumnsToContents();
    // Column 3 takes the remaining width and column 4 is hidden, so neither is sized here. Row
    // heights come afterwards because the wrapped rule's height depends on the column's width.
    for (int c : {0, 1, 2, 5}) parcelas_->resizeColumnToContents(c);
    parcelas_->resizeRowsToContents();
    // Only the sections the figure has: a ledger sum has no terms, a total no parts.
    caixaTermos_->setVisible(termos_->rowCount() > 0);
    caixaParcelas_->setVisible(parcelas_->rowCount() > 0);
    caixaLanc_->setVisible(!o.origem.parcelas.empty());
    // Kept for last: the change of cell calls mostrarLancamentos, which needs the new atual_, the
    // emptied lidos_ and the filled table. The table was emptied above, so the selection counts as
    // a change even when row 0 was selected before.
    if (!o.origem.parcelas.empty()) parcelas_->setCurrentCell(0, 0);
}

// Fills the lower grid with the postings of one part, reading them at the first choice and taking
// them from lidos_ afterwards. An index outside the parts, such as -1 or the row of an empty
// search, only clears the grid.
void TfrmOrigem::mostrarLancamentos(int indice) {
    modeloLancamentos_->clear();
    totalLancamentos_->clear();
    if (!atual_ || indice < 0 || indice >= static_cast<int>(atual_->origem.parcelas.size())) return;
    const auto& p = atual_->origem.parcelas[static_cast<std::size_t>(indice)];
    auto it = lidos_.find(indice);
    if (it == lidos_.end()) {
        std::optional<std::vector<framework::LancamentoRazao>> lista;
        executarProtegido(this, [&] {
            // Called for its effect, so that explicacao_ is there before its postings are read.
            // Its own wait window closes before the next one opens.
            quadro(atual_->quadro);
            Aguarde aguarde;
            aguarde.janela()->texto()->setText(QStringLiteral("Lendo os lançamentos…"));
            aguarde.janela()->repaint();
            // The user's input is held back while this runs, so no navigation replaces atual_
            // while p still refers to it.
            emSegundoPlano([&] { lista = explicacao_->lancamentos(p); },
                           QEventLoop::ExcludeUserInputEvents);
        });
        // A failed reading is not stored, so choosing the part again tries once more.
        if (!lista) return;
        it = lidos_.emplace(indice, std::move(*lista)).first;
    }
    QStringList titulos;
    // The headings are the fixed columns, then one for each grouping column, then the amount. The
    // colunas of each posting must follow that same order.
    for (const auto& c : framework::LancamentoRazao::kColunas()) titulos << qs(c);
    for (const auto& g : p.pedido.cabeca.grupos) {
        QString coluna = qs(g.sql());
        if (const auto ponto = coluna.indexOf(QLatin1Char('.')); ponto >= 0)
            coluna = coluna.mid(ponto + 1);
        titulos << QStringLiteral("Grupo: ") + coluna;
    }
    titulos << QStringLiteral("Valor");
    // clear() removed the headings together with the rows, so they are set each time.
    modeloLancamentos_->setHorizontalHeaderLabels(titulos);
    double total = 0;
    for (const auto& l : it->second) {
        QList<QStandardItem*> linha;
        for (const auto& c : l.colunas) {
            auto* item = new QStandardItem(c ? qs(*c) : QString());
            // The sort role must be filled for text too, since the proxy sorts by it alone.
            item->setData(c ? qs(*c) : QString(), Qt::UserRole);
            linha << item;
        }
        auto* valor = new QStandardItem(dinheiro(l.valor.paraDouble()));
        // The number itself is stored for sorting, while the cell shows the formatted text.
        valor->setData(l.valor.paraDouble(), Qt::UserRole);
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        linha << valor;
        modeloLancamentos_->appendRow(linha);
        total += l.valor.paraDouble();
    }
    lancamentos_->resizeColumnsToContents();
    const auto n = it->second.size();
    QString texto = QStringLiteral("%1 %2, total %3")
                        .arg(n)
                        .arg(n == 1 ? QStringLiteral("lançamento") : QStringLiteral("lançamentos"))
                        .arg(dinheiro(total));
    // Compared in whole cents, so that the remainders of adding doubles raise no warning. A part
    // with a null value is not compared.
    if (p.valor && std::round(total * 100) != std::round(p.valor->paraDouble() * 100))
        texto += QStringLiteral(" — difere da parcela (%1): o razão mudou desde o cálculo")
                     .arg(textoDoDecimal(p.valor));
    totalLancamentos_->setText(texto);
}

// Reads the postings of every part for an export, whichever part is chosen on screen and without
// using lidos_. With no current figure it returns an empty result. It may throw, so it has to run
// under the caller's protection.
framework::LancamentosDasParcelas TfrmOrigem::lancamentosDoAtual() {
    framework::LancamentosDasParcelas l;
    if (!atual_) return l;
    l.modo = framework::LancamentosDasParcelas::Modo::Todos;
    quadro(atual_->quadro);
    Aguarde aguarde;
    aguarde.janela()->texto()->setText(QStringLiteral("Lendo os lançamentos…"));
    aguarde.janela()->repaint();
    // All the parts at once: those that join the same catalogues share one statement.
    emSegundoPlano([&] { l.porParcela = explicacao_->lancamentos(atual_->origem.parcelas); },
                   QEventLoop::ExcludeUserInputEvents);
    return l;
}

// Errors in reading or writing pass to the caller; escolherArquivo runs this inside
// executarProtegido. The confirmation is set last, so it appears only after the file is written.
void TfrmOrigem::exportarXlsx(const QString& arquivo) {
    if (!atual_) return;
    const auto l = lancamentosDoAtual();
    framework::gravarPlanilha(std::filesystem::path(arquivo.toStdString()),
                              {framework::folhaDaOrigem(*atual_, l)});
    situacao_->setText(QStringLiteral("Planilha gravada em %1").arg(arquivo));
}

void TfrmOrigem::exportarCsv(const QString& arquivo) {
    if (!atual_) return;
    const auto l = lancamentosDoAtual();
    const auto tabela = framework::tabelaDaOrigem(*atual_, l);
    // The text is completed in memory before the file is touched, so an error while building it
    // leaves no half-written file.
    std::ostringstream saida;
    framework::escreverCsv(tabela, saida);
    framework::gravarArquivo(std::filesystem::path(arquivo.toStdString()), saida.str());
    situacao_->setText(QStringLiteral("CSV gravado em %1").arg(arquivo));
}

void TfrmOrigem::escolherArquivo(bool xlsx) {
    if (!atual_) return;
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString extensao = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    // The suggested name carries the Quadro, the table and the field, which keeps exports of
    // different figures apart.
    QString nome =
        qs("origem-quadro" + atual_->quadro + "-" + atual_->tabela + "-" + atual_->campo);
    const QString arquivo = QFileDialog::getSaveFileName(
        this,
        xlsx ? QStringLiteral("Exportar a origem em XLSX")
             : QStringLiteral("Exportar a origem em CSV"),
        pasta + QLatin1Char('/') + nome + extensao,
        xlsx ? QStringLiteral("Planilhas (*.xlsx)") : QStringLiteral("Arquivos CSV (*.csv)"));
    // An empty name means the user cancelled the dialog.
    if (arquivo.isEmpty()) return;
    // The extension is added unless the name already ends with it in any case: "a.XLSX" is kept,
    // while "a.csv" chosen for a spreadsheet becomes "a.csv.xlsx".
    const QString destino =
        arquivo.endsWith(extensao, Qt::CaseInsensitive) ? arquivo : arquivo + extensao;
    executarProtegido(this, [&] { xlsx ? exportarXlsx(destino) : exportarCsv(destino); });
}

}  // namespace ensino::gui
