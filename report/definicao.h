// A report definition as plain data: page setup, bands, groups, elements at millimetre
// positions, and band rules (small functions run before a band prints).
// All measures are millimetres; x is taken from the left margin (inside a sub-report, from
// the sub-report's left edge), y from the top of the band.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/dados.h"

namespace ensino::report {

struct Cor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Cor&) const = default;
};
inline constexpr Cor kPreto{0, 0, 0};
inline constexpr Cor kBranco{255, 255, 255};

// A font as the layouts name it ("Roman 20cpi", "Draft 10cpi", "Arial"); the renderers map
// the name to an installed font (report/fontes.h). Size in points.
struct Fonte {
    std::string familia = "Roman 20cpi";
    double tamanho = 8;
    bool negrito = false;
    bool italico = false;
    bool operator==(const Fonte&) const = default;
};

enum class Alinhamento { Esquerda, Centro, Direita };

// What a one-line text does when it is wider than its box: it never prints past the box.
// Automatico: a number (a sum, a formatted field) shrinks, any other text ends in "…".
enum class Excesso { Automatico, Reticencias, Reduzir };

struct Retangulo {
    double x = 0, y = 0, largura = 0, altura = 0;
    double direita() const { return x + largura; }
    double base() const { return y + altura; }
    bool operator==(const Retangulo&) const = default;
};

enum class TipoElemento {
    Rotulo,        // fixed text (its text may be set by the module or a rule)
    Campo,         // a field of the current row, with a display format
    Soma,          // sum of a field over the group (or the whole data), known before the detail
    Linha,         // a rule from (x, y) to (x + largura, y + altura)
    Caixa,         // a box, filled and/or outlined
    Imagem,        // an image kept in proportion, centred in its box
    NumeroPagina,  // "Página {n} de {m}": page number and page count
    SubRelatorio,  // a report of its own data, placed in the band; grows and pushes down
    Grafico,       // a line chart of rows (report/grafico.h)
};

struct DefinicaoGrafico;

struct SubRelatorio;

// Keeps a sub-report inside an element with value semantics (copying a definition copies
// its sub-reports, so that a print can change its own copy).
class SubRelatorioPtr {
  public:
    SubRelatorioPtr() = default;
    explicit SubRelatorioPtr(SubRelatorio s);
    SubRelatorioPtr(const SubRelatorioPtr& o);
    SubRelatorioPtr& operator=(const SubRelatorioPtr& o);
    SubRelatorioPtr(SubRelatorioPtr&&) noexcept = default;
    SubRelatorioPtr& operator=(SubRelatorioPtr&&) noexcept = default;
    ~SubRelatorioPtr();
    SubRelatorio* get() const { return p_.get(); }
    SubRelatorio* operator->() const { return p_.get(); }
    SubRelatorio& operator*() const { return *p_; }
    explicit operator bool() const { return static_cast<bool>(p_); }

  private:
    std::unique_ptr<SubRelatorio> p_;
};

struct Elemento {
    TipoElemento tipo = TipoElemento::Rotulo;
    std::string nome;  // for rules and for the module to find it ("ppPeriodo", "ppShape2")
    Retangulo caixa;
    bool visivel = true;

    // Text elements (Rotulo, Campo, Soma, NumeroPagina).
    std::string texto;    // Rotulo: caption; NumeroPagina: model with {n} and {m}
    std::string campo;    // Campo, Soma: field name
    std::string dados;    // Campo: another data source (first row), e.g. "Cliente"
    std::string formato;  // display format of numbers (report/formato.h)
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    Cor cor = kPreto;
    bool quebraLinhas = false;     // wrap at word boundaries; the band grows to fit
    bool suprimeRepetido = false;  // blank when equal to what this element printed just before
    Excesso excesso = Excesso::Automatico;
    // Reduzir: the smallest size (pt) a text shrinks to; a text still too wide at it then ends
    // in "…", a number shrinks on (a figure is never cut).
    double tamanhoMinimo = 6;
    // Campo, Soma: what the print shows of the formatted text (a caption mended on paper while the
    // row tables keep it as stored); unset: the text as it is.
    std::function<std::string(const std::string&)> ajusteTexto;
    // Soma: the group it sums over, 0 = outermost. Unset: the group whose band holds the
    // element, or all rows when the element is in a title, summary or page band.
    std::optional<int> grupoSoma;

    // Linha and Caixa.
    double espessura = 0.2;            // mm
    std::optional<Cor> preenchimento;  // Caixa fill
    std::optional<Cor> borda;          // Caixa outline (Linha uses `cor`)

    // Imagem: the encoded image (PNG, JPEG, BMP, GIF); shared, never changed.
    std::shared_ptr<const std::vector<unsigned char>> imagem;

    // SubRelatorio.
    SubRelatorioPtr sub;

    // Grafico: shared, never changed.
    std::shared_ptr<const DefinicaoGrafico> grafico;

    Elemento& nomeado(std::string n) {
        nome = std::move(n);
        return *this;
    }
};

// Factories for the usual elements.
Elemento rotulo(std::string texto, Retangulo caixa, Fonte fonte = {},
                Alinhamento alinhamento = Alinhamento::Esquerda);
Elemento campo(std::string nomeCampo, Retangulo caixa, Fonte fonte = {},
               Alinhamento alinhamento = Alinhamento::Esquerda, std::string formato = {});
Elemento soma(std::string nomeCampo, Retangulo caixa, Fonte fonte, std::string formato,
              Alinhamento alinhamento = Alinhamento::Direita);
Elemento linhaHorizontal(double x1, double x2, double y, double espessura = 0.2);
Elemento linhaVertical(double x, double y1, double y2, double espessura = 0.2);
Elemento caixaSombreada(Retangulo caixa, Cor preenchimento);
Elemento imagem(Retangulo caixa, std::shared_ptr<const std::vector<unsigned char>> bytes);
Elemento numeroPagina(Retangulo caixa, Fonte fonte = {},
                      Alinhamento alinhamento = Alinhamento::Direita,
                      std::string modelo = "Página {n} de {m}");
Elemento subRelatorio(double x, double y, double largura, SubRelatorio sub);

struct Banda;

// What a band rule sees and may change. Changes persist for the rest of the print, as
// the original report components keep their properties (alternate shading relies on it).
class ContextoRegra {
  public:
    virtual ~ContextoRegra() = default;
    virtual Banda& banda() = 0;                             // the band about to print
    virtual Valor valor(std::string_view campo) const = 0;  // field of the current row
    std::string texto(std::string_view campo) const { return report::texto(valor(campo)); }
    // An element or band of the same report (or sub-report) by name; nullptr if none.
    virtual Elemento* elemento(std::string_view nome) = 0;
    virtual Banda* bandaNomeada(std::string_view nome) = 0;
};

using Regra = std::function<void(ContextoRegra&)>;

struct Banda {
    std::string nome;
    double altura = 0;
    std::vector<Elemento> elementos;
    bool visivel = true;
    // Grows with its content (wrapped texts, sub-reports); a band that holds a sub-report
    // always grows.
    bool estica = false;
    // Takes no room at all when none of its elements is visible (a summary that only holds
    // signature blocks that are switched off).
    bool encolheSemConteudo = false;
    // Keeps with what printed before it (a total, a group footer, the signatures): when it does
    // not fit on the page, the last `levaAnteriores` bands before it (detail lines; a
    // sub-report counts as one) go to the next page with it. A band split by its sub-reports
    // keeps each part after a sub-report with the sub-report too.
    int levaAnteriores = 0;
    Regra antesImprimir;

    Elemento* elemento(std::string_view nomeElemento);
    Banda& com(Elemento e) {
        elementos.push_back(std::move(e));
        return *this;
    }
    bool vazia() const { return elementos.empty() && altura <= 0; }
};

struct Grupo {
    std::string campo;  // a new group starts when this field's value changes
    Banda cabecalho;
    Banda rodape;
    bool novaPagina = false;       // each group after the first starts on a new page
    bool manterJunto = false;      // moved whole to the next page when it does not fit
    bool repeteCabecalho = false;  // header printed again at the top of the next page
    // With repeteCabecalho: what the top of a page the group continues on prints instead of
    // the header (its caption followed by "(continuação)", without its sums); empty: the header.
    Banda cabecalhoContinuacao;
};

// Bands shared by a report and a sub-report.
struct Corpo {
    std::string dados = "Dados";  // name of the data source in Conjuntos
    Banda titulo;                 // once, before the first row
    std::vector<Grupo> grupos;    // outermost first
    Banda detalhe;                // once per row
    Banda resumo;                 // once, after the last row; grows with its content

    // An element or band of these bands or of their sub-reports; nullptr if none.
    Elemento* elemento(std::string_view nome);
    Banda* banda(std::string_view nome);
};

struct SubRelatorio {
    Corpo corpo;
};

enum class Orientacao { Retrato, Paisagem };

struct ConfigPagina {
    double largura = 210, altura = 297;  // A4 portrait
    double margemEsquerda = 6.35, margemDireita = 6.35, margemTopo = 6.35, margemBase = 6.35;

    static ConfigPagina a4(Orientacao o, double margem = 6.35);
    Orientacao orientacao() const {
        return largura > altura ? Orientacao::Paisagem : Orientacao::Retrato;
    }
    double larguraUtil() const { return largura - margemEsquerda - margemDireita; }
    double alturaUtil() const { return altura - margemTopo - margemBase; }
};

struct Relatorio {
    ConfigPagina pagina = ConfigPagina::a4(Orientacao::Paisagem);
    std::string titulo;  // document metadata
    std::string autor;
    Banda cabecalhoPagina;  // every page
    Banda rodapePagina;     // every page, at the bottom
    Corpo corpo;
    std::string mensagemSemDados = "Não há dados para imprimir.";
    Fonte fonteSemDados{"Arial", 10, true, false};

    // An element or band anywhere in the report (page bands, body, groups, sub-reports).
    Elemento* elemento(std::string_view nome);
    Banda* banda(std::string_view nome);
    // Sets a label's text; throws std::out_of_range when the report has no such element.
    void definirTexto(std::string_view nomeElemento, std::string texto);
};

}  // namespace ensino::report
