/*
 * Turns a report definition and its data rows into pages of positioned drawing items. Bands are
 * laid out first: each becomes blocks whose items have final x positions but y measured from the
 * block's top. The blocks' contents are kept in one list, and the flow given to the paginator
 * refers to them by index, with their heights and keep-together rules. Once the paginator has
 * chosen a page and height for each block, the items are copied there and shifted, and the
 * page-number texts are filled in. Band rules run during layout, on a private copy of the
 * definition, so the order in which bands are laid out matters.
 */
#include "report/motor.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

#include "report/grafico.h"
#include "report/imagem.h"
#include "report/paginacao.h"

namespace ensino::report {
namespace {

using paginacao::Bloco;
using paginacao::Fluxo;

// Slack for comparing coordinates and widths that come out of floating-point sums, so that edges
// meant to touch are not taken for overlapping.
constexpr double kFolga = 1e-6;

struct Faixa {
    std::size_t inicio = 0, fim = 0;  // rows [inicio, fim)
};

// What a band sees while it is laid out.
struct Escopo {
    // The pointers are borrowed: a scope is built for one band and must not outlive the body, data
    // and ranges it points to.
    Corpo* corpo = nullptr;
    const FonteDados* dados = nullptr;
    std::optional<std::size_t> linha;
    const std::vector<Faixa>* grupos = nullptr;  // current instance of each group level
    int grupoDaBanda = -1;                       // -1: title, summary, page bands, detail
    double origemX = 0;                          // page x of the band's x = 0
};

// Replaces each occurrence of marca. The search resumes after the inserted value, so a value that
// itself holds the mark is not expanded again.
std::string substituir(std::string modelo, std::string_view marca, const std::string& valor) {
    for (std::size_t p = modelo.find(marca); p != std::string::npos;
         p = modelo.find(marca, p + valor.size()))
        modelo.replace(p, marca.size(), valor);
    return modelo;
}

// Works on whichever item type the variant holds; a type without a `caixa` needs a branch of its
// own here.
void deslocar(Item& item, double dx, double dy) {
    std::visit(
        [dx, dy](auto& i) {
            using T = std::decay_t<decltype(i)>;
            // A line has two end points instead of a box; both move, which keeps its length and
            // slope.
            if constexpr (std::is_same_v<T, ItemLinha>) {
                i.x1 += dx;
                i.x2 += dx;
                i.y1 += dy;
                i.y2 += dy;
            } else {
                i.caixa.x += dx;
                i.caixa.y += dy;
            }
        },
        item);
}

// A figure as the reports print it (digits with separators, sign, percent): it may shrink but
// is never cut.
bool pareceNumero(std::string_view t) {
    // At least one digit is required, so "-" or an empty text does not count as a figure. "1.234,5
    // %" passes, "10a" does not.
    bool digito = false;
    for (char ch : t) {
        if (ch >= '0' && ch <= '9')
            digito = true;
        else if (std::string_view(".,-+% ()").find(ch) == std::string_view::npos)
            return false;
    }
    return digito;
}

// Removes the last UTF-8 character of a text.
void removerUltimoCaractere(std::string& t) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are dropped until the lead byte has gone
    // too. For "ç" (C3 A7), A7 is removed and the loop goes on, then C3 is removed and it stops.
    while (!t.empty()) {
        const auto c = static_cast<unsigned char>(t.back());
        t.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

// The text and font a one-line box prints so that nothing goes past its width.
void caberNaLargura(std::string& texto, Fonte& fonte, const Elemento& el, const Medidor& m) {
    // A box without width sets no limit, and a text that already fits keeps its font.
    const double largura = el.caixa.largura;
    if (texto.empty() || largura <= 0 || m.largura(texto, fonte) <= largura + kFolga) return;
    const bool numero = pareceNumero(texto);
    // In automatic mode figures and sums shrink, while other texts go straight to the ellipsis at
    // their full font size.
    const bool reduz =
        el.excesso == Excesso::Reduzir ||
        (el.excesso == Excesso::Automatico && (numero || el.tipo == TipoElemento::Soma));
    if (reduz) {
        // A figure may go down to size 1. Other texts stop at the element's minimum, or at their
        // current size when that is already smaller.
        const double piso = numero ? 1.0 : std::min(el.tamanhoMinimo, fonte.tamanho);
        // The next size is tested before it is taken, so the floor is never passed: from 8 with a
        // floor of 7 the sizes tried are 7.75, 7.5, 7.25 and 7.
        while (fonte.tamanho - 0.25 >= piso - kFolga && m.largura(texto, fonte) > largura + kFolga)
            fonte.tamanho -= 0.25;
        // A figure leaves here even when it is still too wide at the floor, because with digits
        // missing it would read as another value.
        if (numero || m.largura(texto, fonte) <= largura + kFolga) return;
    }
    // Reached with the size already reduced if shrinking was tried; the ellipsis is measured
    // together with the text so that both fit.
    static const std::string reticencias = "…";
    while (!texto.empty() && m.largura(texto + reticencias, fonte) > largura + kFolga)
        removerUltimoCaractere(texto);
    while (!texto.empty() && texto.back() == ' ') texto.pop_back();
    texto += reticencias;
}

class Montador;

// What a band's rule can see and change. It only holds references, so it is valid just for the
// duration of the antesImprimir call in gerarBanda.
class ContextoImpl : public ContextoRegra {
  public:
    ContextoImpl(Banda& b, Relatorio& rel, const Escopo& e) : banda_(b), rel_(rel), e_(e) {}

    Banda& banda() override { return banda_; }

    // The field is looked up before the row is checked, so a rule with a wrong field name fails
    // even when there are no rows; a valid field without a current row gives an empty Valor.
    Valor valor(std::string_view campo) const override {
        if (!e_.dados) return {};
        auto idx = e_.dados->indiceCampo(campo);
        if (!idx)
            throw std::invalid_argument("regra de impressão lê o campo inexistente \"" +
                                        std::string(campo) + "\"");
        if (!e_.linha) return {};
        return e_.dados->valor(*e_.linha, *idx);
    }

    // The body being laid out is searched before the whole report, so inside a sub-report its own
    // element wins over one of the same name elsewhere. Changes made through the pointer stay in
    // force for later bands until a rule undoes them.
    Elemento* elemento(std::string_view nome) override {
        if (e_.corpo)
            if (auto* el = e_.corpo->elemento(nome)) return el;
        return rel_.elemento(nome);
    }

    Banda* bandaNomeada(std::string_view nome) override {
        if (e_.corpo)
            if (auto* b = e_.corpo->banda(nome)) return b;
        return rel_.banda(nome);
    }

  private:
    Banda& banda_;
    Relatorio& rel_;
    const Escopo& e_;
};

// Items of one atomic block, relative to its top-left corner on the page's x axis.
struct Conteudo {
    std::vector<Item> itens;
    // These are positions in `itens`, so they must be rebased whenever contents are merged or
    // copied after other items.
    std::vector<std::size_t> numerados;  // items whose text is a page-number model
    double altura = 0;
};

// Meant for a single run: blocks, last texts and warnings pile up in the members, and executar
// moves the warnings out. The data and the measurer are held by reference and must outlive it.
class Montador {
  public:
    Montador(const Relatorio& def, const Conjuntos& dados, const Medidor& medidor,
             const OpcoesMontagem& opcoes)
        : rel_(def), conjuntos_(dados), medidor_(medidor), opcoes_(opcoes) {}

    Documento executar();

  private:
    Relatorio rel_;  // the print's own copy: rules change it
    const Conjuntos& conjuntos_;
    const Medidor& medidor_;
    OpcoesMontagem opcoes_;
    // Entries are appended and never removed, so ids stay valid. References into the vector do
    // not, since adding a block may reallocate it.
    std::vector<Conteudo> blocos_;  // by block id
    // The last text of each element with suprimeRepetido, keyed by the element's address in the
    // working definition. It is not reset between groups.
    std::map<const Elemento*, std::string> ultimoTexto_;
    // Keyed by the address of the image bytes, so a picture shared by several elements or repeated
    // by a band is measured once. A failed reading is remembered as nullopt and not tried again.
    std::map<const void*, std::optional<DimensoesImagem>> dimensoes_;
    std::vector<std::string> avisos_;

    // A name registered with a null pointer is refused just like a missing name.
    const FonteDados& fonte(const std::string& nome) const {
        auto it = conjuntos_.find(nome);
        if (it == conjuntos_.end() || !it->second)
            throw std::invalid_argument("relatório sem os dados \"" + nome + "\"");
        return *it->second;
    }

    static std::size_t indice(const FonteDados& d, const std::string& campo,
                              const std::string& fonteNome) {
        auto i = d.indiceCampo(campo);
        if (!i)
            throw std::invalid_argument("campo \"" + campo + "\" inexistente nos dados \"" +
                                        fonteNome + "\"");
        return *i;
    }

    // The returned id is the content's index in blocos_; callers that need its height must read it
    // before moving the content in.
    int novoBloco(Conteudo c) {
        blocos_.push_back(std::move(c));
        return static_cast<int>(blocos_.size() - 1);
    }

    std::string textoDe(const Elemento& el, const Escopo& e, std::optional<Vinculo>& vinculo);
    GraficoDesenhado graficoDe(const Elemento& el, const Escopo& e);
    double gerarElemento(const Elemento& el, double y, const Escopo& e, Conteudo& saida);
    Conteudo gerarElementos(const std::vector<Elemento*>& els, double y0, double alturaMinima,
                            const Escopo& e);
    std::vector<Bloco> gerarBanda(Banda& b, const Escopo& e);
    Fluxo gerarCorpo(Corpo& c, double origemX);
    std::optional<Conteudo> gerarBandaDePagina(Banda& b, const Escopo& e);
};

// Returns the formatted text and, through `vinculo`, where it came from. The link stays empty for
// unnamed labels, page numbers and values without a row.
std::string Montador::textoDe(const Elemento& el, const Escopo& e,
                              std::optional<Vinculo>& vinculo) {
    switch (el.tipo) {
        case TipoElemento::Rotulo:
            if (!el.nome.empty()) vinculo = Vinculo{Vinculo::Tipo::Rotulo, {}, el.nome};
            return el.texto;
        // The model goes out with its {n} and {m} marks; executar replaces them when the page
        // count is known.
        case TipoElemento::NumeroPagina:
            return el.texto;
        case TipoElemento::Campo: {
            const FonteDados* d = e.dados;
            std::optional<std::size_t> linha = e.linha;
            std::string nomeFonte = e.corpo ? e.corpo->dados : std::string();
            // A field with its own source ignores the band's row and reads the first row of that
            // source, or prints nothing when it has no rows.
            if (!el.dados.empty()) {
                d = &fonte(el.dados);
                nomeFonte = el.dados;
                linha = d->linhas() > 0 ? std::optional<std::size_t>(0) : std::nullopt;
            }
            if (!d) return {};
            // Resolved before the row check, so a misspelt field throws even when there is nothing
            // to print.
            std::size_t i = indice(*d, el.campo, nomeFonte);
            if (!linha) return {};
            vinculo = Vinculo{Vinculo::Tipo::Campo, nomeFonte, el.campo, *linha, *linha + 1};
            std::string t = formatarValor(d->valor(*linha, i), el.formato, opcoes_.separadores);
            return el.ajusteTexto ? el.ajusteTexto(t) : t;
        }
        case TipoElemento::Soma: {
            if (!e.dados) return {};
            std::size_t i = indice(*e.dados, el.campo, e.corpo ? e.corpo->dados : std::string());
            // Sums all rows unless a group level applies: the one the element asks for, else the
            // band's own. With ranges [0,3) and [3,5), a footer of the second group adds rows 3
            // and 4.
            Faixa f{0, e.dados->linhas()};
            int g = el.grupoSoma.value_or(e.grupoDaBanda);
            if (g >= 0 && e.grupos && static_cast<std::size_t>(g) < e.grupos->size())
                f = (*e.grupos)[static_cast<std::size_t>(g)];
            vinculo = Vinculo{Vinculo::Tipo::Soma, e.corpo ? e.corpo->dados : std::string(),
                              el.campo, f.inicio, f.fim};
            double total = 0;
            // Cells that do not give a number are skipped, so a range without figures totals 0.
            for (std::size_t r = f.inicio; r < f.fim; ++r)
                if (auto n = numero(e.dados->valor(r, i))) total += *n;
            std::string t = formatarNumero(total, el.formato, opcoes_.separadores);
            return el.ajusteTexto ? el.ajusteTexto(t) : t;
        }
        default:
            return {};
    }
}

// A chart's rows: its own data source, else the band's group (all rows outside a group).
GraficoDesenhado Montador::graficoDe(const Elemento& el, const Escopo& e) {
    // The caller has checked that el.grafico is set.
    const DefinicaoGrafico& d = *el.grafico;
    const FonteDados* dados = el.dados.empty() ? e.dados : &fonte(el.dados);
    const std::string nomeFonte = el.dados.empty() && e.corpo ? e.corpo->dados : el.dados;
    GraficoDesenhado g;
    g.eixoValores = d.eixoValores;
    g.formatoValores = d.formatoValores;
    g.minimoEixo = d.minimoEixo;
    if (!dados) return g;
    // A chart with its own source shows all of its rows, since the band's group ranges index the
    // rows of another source.
    Faixa f{0, dados->linhas()};
    if (el.dados.empty() && e.grupoDaBanda >= 0 && e.grupos &&
        static_cast<std::size_t>(e.grupoDaBanda) < e.grupos->size())
        f = (*e.grupos)[static_cast<std::size_t>(e.grupoDaBanda)];
    const std::size_t cat = indice(*dados, d.categorias, nomeFonte);
    for (std::size_t l = f.inicio; l < f.fim; ++l)
        g.categorias.push_back(texto(dados->valor(l, cat)));
    for (const auto& s : d.series) {
        SerieDesenhada sd{s.legenda, {}, s.cor, s.tracejada, s.espessura, s.barras};
        const std::size_t c = indice(*dados, s.campo, nomeFonte);
        // Cells without a number are stored as empty values rather than skipped, which keeps each
        // value at the same position as its category.
        for (std::size_t l = f.inicio; l < f.fim; ++l)
            sd.valores.push_back(numero(dados->valor(l, c)));
        // The legend taken from data comes from the first row of the range and replaces the fixed
        // one.
        if (!s.campoLegenda.empty() && f.fim > f.inicio)
            sd.legenda = texto(dados->valor(f.inicio, indice(*dados, s.campoLegenda, nomeFonte)));
        // A series is dropped only when it has neither values nor a legend; one with a legend but
        // no values is kept.
        const bool vazia = std::none_of(sd.valores.begin(), sd.valores.end(),
                                        [](const auto& v) { return v.has_value(); });
        if (vazia && sd.legenda.empty()) continue;
        g.series.push_back(std::move(sd));
    }
    return g;
}

// Lays one element at height y of its block; returns the height it takes (more than its
// box when its text wraps).
double Montador::gerarElemento(const Elemento& el, double y, const Escopo& e, Conteudo& saida) {
    // x is already the page's, while y stays relative to the block until pagination places it.
    const double x = e.origemX + el.caixa.x;
    switch (el.tipo) {
        case TipoElemento::Linha:
            saida.itens.push_back(
                ItemLinha{x, y, x + el.caixa.largura, y + el.caixa.altura, el.espessura, el.cor});
            return el.caixa.altura;
        case TipoElemento::Caixa:
            saida.itens.push_back(ItemCaixa{{x, y, el.caixa.largura, el.caixa.altura},
                                            el.preenchimento,
                                            el.borda,
                                            el.espessura});
            return el.caixa.altura;
        case TipoElemento::Imagem: {
            // A missing or unreadable image still takes up its box, so the layout around it does
            // not move.
            if (!el.imagem || el.imagem->empty()) return el.caixa.altura;
            auto it = dimensoes_.find(el.imagem.get());
            if (it == dimensoes_.end())
                it = dimensoes_.emplace(el.imagem.get(), dimensoesImagem(*el.imagem)).first;
            if (!it->second) {
                std::string aviso = "A imagem" + (el.nome.empty() ? "" : " \"" + el.nome + "\"") +
                                    " não pôde ser lida e foi omitida do relatório.";
                // The same warning is kept once, however many times the band prints; unnamed
                // images share a single message.
                if (std::find(avisos_.begin(), avisos_.end(), aviso) == avisos_.end())
                    avisos_.push_back(aviso);
                return el.caixa.altura;
            }
            Retangulo r = ajustarProporcional({x, y, el.caixa.largura, el.caixa.altura},
                                              it->second->largura, it->second->altura);
            saida.itens.push_back(ItemImagem{r, el.imagem});
            return el.caixa.altura;
        }
        // gerarBanda lays out sub-reports that have a body, so only an element without one gets
        // here and it draws nothing.
        case TipoElemento::SubRelatorio:
            return 0;
        case TipoElemento::Grafico:
            if (el.grafico) {
                auto itens =
                    desenharGrafico(graficoDe(el, e), {x, y, el.caixa.largura, el.caixa.altura},
                                    medidor_, opcoes_.separadores);
                std::move(itens.begin(), itens.end(), std::back_inserter(saida.itens));
            }
            return el.caixa.altura;
        default:
            break;
    }
    std::optional<Vinculo> vinculo;
    std::string t = textoDe(el, e, vinculo);
    // Compared with the text last printed by this element: "A", "A", "B" prints "A", an empty text
    // and "B". The comparison is made before fitting, so two long texts cut to the same ending
    // still count as different.
    if (el.suprimeRepetido) {
        auto [it, novo] = ultimoTexto_.try_emplace(&el, t);
        if (!novo && it->second == t)
            t.clear();
        else
            it->second = t;
    }
    // Noted before the item is added, so that the index is the one the item is about to receive.
    if (el.tipo == TipoElemento::NumeroPagina) saida.numerados.push_back(saida.itens.size());
    if (!el.quebraLinhas) {
        std::string linha = emUmaLinha(t);
        Fonte fonte = el.fonte;
        // Page numbers are not fitted, because their text still holds the marks and its final
        // width is unknown.
        if (el.tipo != TipoElemento::NumeroPagina) caberNaLargura(linha, fonte, el, medidor_);
        saida.itens.push_back(ItemTexto{{x, y, el.caixa.largura, el.caixa.altura},
                                        linha,
                                        fonte,
                                        el.alinhamento,
                                        el.cor,
                                        vinculo});
        return el.caixa.altura;
    }
    // Each wrapped line becomes its own item with the same link. Three lines of height 4 in a box
    // of height 5 take 12, and gerarElementos pushes the elements below by the extra 7.
    const double lh = medidor_.alturaLinha(el.fonte);
    auto linhas = quebrarLinhas(t, el.caixa.largura, el.fonte, medidor_);
    for (std::size_t k = 0; k < linhas.size(); ++k)
        saida.itens.push_back(ItemTexto{{x, y + static_cast<double>(k) * lh, el.caixa.largura, lh},
                                        linhas[k],
                                        el.fonte,
                                        el.alinhamento,
                                        el.cor,
                                        vinculo});
    return std::max(el.caixa.altura, static_cast<double>(linhas.size()) * lh);
}

// Lays elements whose design tops are measured from y0; an element that grows pushes down
// the elements that start below its design bottom.
Conteudo Montador::gerarElementos(const std::vector<Elemento*>& els, double y0, double alturaMinima,
                                  const Escopo& e) {
    // Elements are laid out from top to bottom, so the growth of those above is known in time. The
    // results are stored by original index, which keeps the drawing order of the definition.
    std::vector<std::size_t> ordem(els.size());
    for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
        return els[a]->caixa.y < els[b]->caixa.y;
    });
    std::vector<double> desloc(els.size(), 0), cresc(els.size(), 0);
    std::vector<Conteudo> partes(els.size());
    Conteudo r;
    r.altura = alturaMinima;
    for (std::size_t n = 0; n < ordem.size(); ++n) {
        const std::size_t i = ordem[n];
        const Elemento& el = *els[i];
        // Only elements that end above this one push it, and the largest push counts, not the sum,
        // so two that grow side by side are not added up. If A grows 7 and B, below it, grows 2,
        // an element under both moves max(7, 7 + 2) = 9.
        for (std::size_t m = 0; m < n; ++m) {
            const std::size_t j = ordem[m];
            if (cresc[j] > kFolga && els[j]->caixa.base() <= el.caixa.y + kFolga)
                desloc[i] = std::max(desloc[i], desloc[j] + cresc[j]);
        }
        const double y = el.caixa.y - y0 + desloc[i];
        const double h = gerarElemento(el, y, e, partes[i]);
        cresc[i] = std::max(0.0, h - el.caixa.altura);
        // The block is at least alturaMinima high and stretches to hold the lowest element after
        // the shifts.
        r.altura = std::max(r.altura, y + std::max(h, el.caixa.altura));
    }
    for (auto& p : partes) {
        // Must run before the part's items are appended: with 4 items already in the result, index
        // 1 of the part becomes 5.
        for (std::size_t k : p.numerados) r.numerados.push_back(r.itens.size() + k);
        for (auto& it : p.itens) r.itens.push_back(std::move(it));
    }
    return r;
}

// Lays out one instance of a band. The result is empty for a hidden band, a single block without
// sub-reports, and otherwise a sequence of plain blocks and blocks with columns.
std::vector<Bloco> Montador::gerarBanda(Banda& b, const Escopo& e) {
    // The rule runs before visibility is tested, so it can show or hide the band and its elements
    // for this instance.
    if (b.antesImprimir) {
        ContextoImpl ctx(b, rel_, e);
        b.antesImprimir(ctx);
    }
    if (!b.visivel || b.vazia()) return {};

    std::vector<Elemento*> simples, subs;
    for (auto& el : b.elementos) {
        if (!el.visivel) continue;
        (el.tipo == TipoElemento::SubRelatorio && el.sub ? subs : simples).push_back(&el);
    }
    // Without this option a band whose elements are all hidden keeps its design height as blank
    // space.
    if (b.encolheSemConteudo && simples.empty() && subs.empty()) return {};
    // The height is copied before the content is moved away. Discardable spacers do not take on
    // the band's levaAnteriores.
    auto atomico = [this, &b](Conteudo c, bool descartavel = false) {
        Bloco bl;
        bl.altura = c.altura;
        bl.descartavelNoTopo = descartavel;
        if (!descartavel) bl.levaAnteriores = b.levaAnteriores;
        bl.id = novoBloco(std::move(c));
        return bl;
    };
    if (subs.empty()) return {atomico(gerarElementos(simples, 0, b.altura, e))};

    // Sub-reports that start at the same height stand side by side in one layer; what lies
    // between layers keeps its distance and moves down as the layers above it grow.
    std::stable_sort(subs.begin(), subs.end(),
                     [](auto* a, auto* c) { return a->caixa.y < c->caixa.y; });
    struct Camada {
        double topo, base;
        std::vector<Elemento*> subs, aoLado;
    };
    std::vector<Camada> camadas;
    for (auto* s : subs) {
        // A new layer opens only at or below the base of the last one. Sub-reports at 10–30, 20–40
        // and 40–50 give two layers: the first two overlap and share 10–40, the third starts the
        // next.
        if (camadas.empty() || (s->caixa.y > camadas.back().topo + kFolga &&
                                s->caixa.y >= camadas.back().base - kFolga))
            camadas.push_back({s->caixa.y, s->caixa.base(), {}, {}});
        camadas.back().subs.push_back(s);
        camadas.back().base = std::max(camadas.back().base, s->caixa.base());
    }
    const double inf = std::numeric_limits<double>::infinity();
    // Segment k holds the simple elements above layer k, and the last segment those below all the
    // layers.
    std::vector<std::vector<Elemento*>> segmentos(camadas.size() + 1);
    for (auto* el : simples) {
        const double y = el->caixa.y;
        bool colocado = false;
        for (std::size_t k = 0; k < camadas.size() && !colocado; ++k) {
            const auto& c = camadas[k];
            // An element that starts within a layer's design height goes beside its sub-reports.
            // The second test catches elements level with the top of a layer that has almost no
            // height.
            if (y >= c.topo - kFolga && (y < c.base - kFolga || y <= c.topo + kFolga)) {
                camadas[k].aoLado.push_back(el);
                colocado = true;
            }
        }
        if (colocado) continue;
        std::size_t seg = 0;
        while (seg < camadas.size() && y >= camadas[seg].topo) ++seg;
        segmentos[seg].push_back(el);
    }

    std::vector<Bloco> saida;
    for (std::size_t k = 0; k <= camadas.size(); ++k) {
        // Each segment runs from the base of the layer above to the top of the layer below. With a
        // band of height 60 and a layer at 10–40, the output is a block of 10, the layer, and a
        // block of 20.
        const double ini = k == 0 ? 0.0 : camadas[k - 1].base;
        double fim = k < camadas.size() ? camadas[k].topo : inf;
        if (fim == inf) {
            fim = std::max(ini, b.altura);
            for (auto* el : segmentos[k]) fim = std::max(fim, el->caixa.base());
        }
        // A gap without elements still yields a block, to keep the design distance, but it is
        // marked as discardable at the top of a page.
        if (!segmentos[k].empty() || fim - ini > kFolga) {
            Conteudo c = gerarElementos(segmentos[k], ini, fim - ini, e);
            saida.push_back(atomico(std::move(c), segmentos[k].empty()));
        }
        if (k == camadas.size()) break;
        Bloco composto;
        // Each sub-report becomes a column that the paginator can break by itself, laid out at its
        // own x offset.
        for (auto* s : camadas[k].subs) {
            Fluxo col = gerarCorpo(s->sub->corpo, e.origemX + s->caixa.x);
            // A sub-report that starts lower than its layer gets a blank block in front. This
            // shifts the column's block indices by one, so the keep-together ranges move along;
            // the header repetitions are dropped, and headers in such a column do not repeat.
            if (s->caixa.y > camadas[k].topo + kFolga) {
                Bloco recuo;
                recuo.altura = s->caixa.y - camadas[k].topo;
                recuo.id = novoBloco(Conteudo{{}, {}, recuo.altura});
                col.blocos.insert(col.blocos.begin(), recuo);
                for (auto& j : col.juntos) ++j.inicio, ++j.fim;
                col.repeticoes.clear();
            }
            composto.colunas.push_back(std::move(col));
        }
        if (!camadas[k].aoLado.empty()) {
            Fluxo col;
            col.blocos.push_back(atomico(gerarElementos(camadas[k].aoLado, camadas[k].topo, 0, e)));
            composto.colunas.push_back(std::move(col));
        }
        saida.push_back(std::move(composto));
    }
    return saida;
}

// Lays out a whole body in row order: title, then for each row the group footers and headers it
// causes and the detail, then the summary. Groups are runs of consecutive equal values, so rows
// must come sorted by the group fields for a value to form a single group.
Fluxo Montador::gerarCorpo(Corpo& c, double origemX) {
    const FonteDados& d = fonte(c.dados);
    const std::size_t n = d.linhas();
    const std::size_t K = c.grupos.size();
    std::vector<std::size_t> campos(K);
    for (std::size_t k = 0; k < K; ++k) campos[k] = indice(d, c.grupos[k].campo, c.dados);
    // Until the groups open, each level covers all the rows; the title is laid out with these
    // ranges.
    std::vector<Faixa> faixas(K, Faixa{0, n});

    Fluxo f;
    // A requested page break waits for the next block really added, so it is not lost when the
    // group's header prints nothing.
    bool quebraPendente = false;
    auto anexar = [&](std::vector<Bloco> bs, bool cabecalho) {
        for (auto& b : bs) {
            if (quebraPendente) {
                b.quebraAntes = true;
                quebraPendente = false;
            }
            // A header must not be left at the foot of a page without what follows it.
            if (cabecalho) b.mantemComProximo = true;
            f.blocos.push_back(std::move(b));
        }
    };
    // Scopes point to `faixas` itself, so bands see the group ranges as they are when the band is
    // laid out.
    Escopo base{&c, &d, std::nullopt, &faixas, -1, origemX};
    auto escopo = [&](std::optional<std::size_t> linha, int grupo) {
        Escopo e = base;
        e.linha = linha;
        e.grupoDaBanda = grupo;
        return e;
    };

    anexar(gerarBanda(c.titulo, escopo(n > 0 ? std::optional<std::size_t>(0) : std::nullopt, -1)),
           false);

    // What has to be remembered from a group's opening until its footer: its first block, its
    // header's block and the band that stands in for the header on later pages.
    struct Aberto {
        std::size_t inicio = 0;
        std::optional<std::size_t> cabecalho;
        std::optional<Bloco> continuacao;
    };
    std::vector<Aberto> abertos(K);
    // The footer is added first, so the keep-together and repetition ranges include it. It reads
    // its fields from the group's last row.
    auto fechar = [&](std::size_t k, std::size_t ultima) {
        anexar(gerarBanda(c.grupos[k].rodape, escopo(ultima, static_cast<int>(k))), false);
        const std::size_t fim = f.blocos.size();
        if (c.grupos[k].manterJunto && fim > abertos[k].inicio)
            f.juntos.push_back({abertos[k].inicio, fim});
        if (c.grupos[k].repeteCabecalho && abertos[k].cabecalho) {
            paginacao::Repeticao r{*abertos[k].cabecalho, fim};
            if (abertos[k].continuacao) {
                r.idRepetido = abertos[k].continuacao->id;
                r.alturaRepetida = abertos[k].continuacao->altura;
            }
            f.repeticoes.push_back(r);
        }
    };
    // Compares the outer levels too: class A of one year and class A of the next are different
    // groups even when their rows are adjacent.
    auto mesmoGrupo = [&](std::size_t a, std::size_t b, std::size_t ate) {
        for (std::size_t j = 0; j <= ate; ++j)
            if (!mesmoValor(d.valor(a, campos[j]), d.valor(b, campos[j]))) return false;
        return true;
    };

    for (std::size_t r = 0; r < n; ++r) {
        // The outermost level whose value changed; K means none did. With three levels and a
        // change in level 1, levels 2 and 1 close, then 1 and 2 open again.
        std::size_t k0 = K;
        if (r == 0) {
            k0 = 0;
        } else {
            for (std::size_t k = 0; k < K; ++k)
                if (!mesmoValor(d.valor(r, campos[k]), d.valor(r - 1, campos[k]))) {
                    k0 = k;
                    break;
                }
            // Inner groups close before outer ones, and before `faixas` is updated, so the footers
            // still total the group that has ended.
            for (std::size_t k = K; k-- > k0;) fechar(k, r - 1);
        }
        for (std::size_t k = k0; k < K; ++k) {
            // The end of the group is found ahead of time, which lets the header print totals of
            // rows not yet laid out.
            std::size_t fim = r + 1;
            while (fim < n && mesmoGrupo(fim, r, k)) ++fim;
            faixas[k] = {r, fim};
            // The first group never asks for a break, so it can follow the title on the same page.
            if (c.grupos[k].novaPagina && r > 0) quebraPendente = true;
            abertos[k].inicio = f.blocos.size();
            auto bs = gerarBanda(c.grupos[k].cabecalho, escopo(r, static_cast<int>(k)));
            // Only a header made of a single plain block can be repeated. Its index is the current
            // size of the flow, so it has to be taken before the header is added.
            abertos[k].cabecalho = bs.size() == 1 && bs[0].colunas.empty()
                                       ? std::optional<std::size_t>(f.blocos.size())
                                       : std::nullopt;
            anexar(std::move(bs), true);
            abertos[k].continuacao.reset();
            if (c.grupos[k].repeteCabecalho && !c.grupos[k].cabecalhoContinuacao.vazia()) {
                // Laid out now, while the row and ranges are this group's. The block is stored but
                // not added to the flow; only its id and height go to the repetition.
                auto cont =
                    gerarBanda(c.grupos[k].cabecalhoContinuacao, escopo(r, static_cast<int>(k)));
                if (cont.size() > 1 || (cont.size() == 1 && !cont[0].colunas.empty()))
                    throw std::invalid_argument(
                        "sub-relatório em cabeçalho de continuação não é suportado");
                if (!cont.empty()) abertos[k].continuacao = cont[0];
            }
        }
        // Level -1 means that a sum in the detail covers all rows unless the element names a
        // group.
        anexar(gerarBanda(c.detalhe, escopo(r, -1)), false);
    }
    if (n > 0)
        for (std::size_t k = K; k-- > 0;) fechar(k, n - 1);
    anexar(
        gerarBanda(c.resumo, escopo(n > 0 ? std::optional<std::size_t>(n - 1) : std::nullopt, -1)),
        false);
    return f;
}

// Page bands are laid out once for the whole print, so their rule runs once too. The content is
// returned as a copy, which later growth of blocos_ cannot invalidate.
std::optional<Conteudo> Montador::gerarBandaDePagina(Banda& b, const Escopo& e) {
    auto bs = gerarBanda(b, e);
    if (bs.empty()) return std::nullopt;
    if (bs.size() != 1 || !bs[0].colunas.empty())
        throw std::invalid_argument("sub-relatório em banda de página não é suportado");
    return blocos_[static_cast<std::size_t>(bs[0].id)];
}

Documento Montador::executar() {
    const ConfigPagina& pg = rel_.pagina;
    const FonteDados& principal = fonte(rel_.corpo.dados);
    const std::size_t n = principal.linhas();
    // Page bands have no group ranges, so their sums cover all the rows.
    std::vector<Faixa> todas;
    Escopo ePagina{&rel_.corpo, &principal, n > 0 ? std::optional<std::size_t>(0) : std::nullopt,
                   &todas,      -1,         pg.margemEsquerda};

    // Laid out before the body because their heights decide how much of each page is left for it.
    auto cabecalho = gerarBandaDePagina(rel_.cabecalhoPagina, ePagina);
    auto rodape = gerarBandaDePagina(rel_.rodapePagina, ePagina);
    const double hCab = cabecalho ? cabecalho->altura : 0;
    const double hRod = rodape ? rodape->altura : 0;
    const double corpo = pg.alturaUtil() - hCab - hRod;
    if (corpo < 5)
        throw std::invalid_argument("cabeçalho e rodapé de página não deixam espaço para o corpo");

    Fluxo fluxo;
    // The body's title and summary are not laid out in this case; the message stands 10 below the
    // top of the body area.
    if (n == 0) {
        const double lh = medidor_.alturaLinha(rel_.fonteSemDados);
        Conteudo c;
        c.itens.push_back(ItemTexto{{pg.margemEsquerda, 10, pg.larguraUtil(), lh},
                                    rel_.mensagemSemDados,
                                    rel_.fonteSemDados,
                                    Alinhamento::Centro,
                                    kPreto});
        c.altura = 10 + lh;
        Bloco b;
        b.altura = c.altura;
        b.id = novoBloco(std::move(c));
        fluxo.blocos.push_back(b);
    } else {
        fluxo = gerarCorpo(rel_.corpo, pg.margemEsquerda);
    }

    auto resultado = paginacao::paginar(fluxo, corpo);
    Documento doc;
    doc.largura = pg.largura;
    doc.altura = pg.altura;
    doc.titulo = rel_.titulo;
    doc.autor = rel_.autor;
    doc.paginas.resize(static_cast<std::size_t>(resultado.paginas));
    // The page count exists only after pagination, which is why the marks are replaced while the
    // items are emitted.
    const std::string total = std::to_string(resultado.paginas);

    // Places a copy of a block on a page, so one content can serve many pages. The marks are
    // replaced in the copy only: "{n}/{m}" becomes "1/3" on the first of three pages and is still
    // a model for the next.
    auto emitir = [&](const Conteudo& c, std::size_t pagina, double dy) {
        const std::size_t primeiro = doc.paginas[pagina].itens.size();
        for (const auto& it : c.itens) {
            doc.paginas[pagina].itens.push_back(it);
            deslocar(doc.paginas[pagina].itens.back(), 0, dy);
        }
        for (std::size_t k : c.numerados) {
            auto& t = std::get<ItemTexto>(doc.paginas[pagina].itens[primeiro + k]);
            t.texto =
                substituir(substituir(t.texto, "{n}", std::to_string(pagina + 1)), "{m}", total);
        }
    };
    for (std::size_t p = 0; p < doc.paginas.size(); ++p)
        if (cabecalho) emitir(*cabecalho, p, pg.margemTopo);
    // The paginator measures y from the top of the body, so the margin and the page header are
    // added here.
    for (const auto& col : resultado.colocacoes)
        emitir(blocos_[static_cast<std::size_t>(col.id)], static_cast<std::size_t>(col.pagina),
               pg.margemTopo + hCab + col.y);
    // The footer is aligned to the bottom of the usable area, whatever the height of the body
    // above it.
    for (std::size_t p = 0; p < doc.paginas.size(); ++p)
        if (rodape) emitir(*rodape, p, pg.margemTopo + pg.alturaUtil() - hRod);
    doc.avisos = std::move(avisos_);
    return doc;
}

}  // namespace

Documento montar(const Relatorio& def, const Conjuntos& dados, const Medidor& medidor,
                 const OpcoesMontagem& opcoes) {
    return Montador(def, dados, medidor, opcoes).executar();
}

Documento montar(const Relatorio& def, const Conjuntos& dados, const OpcoesMontagem& opcoes) {
    // The measurer is needed only during layout, so a local one that ends with the call is enough.
    MedidorPango medidor;
    return montar(def, dados, medidor, opcoes);
}

}  // namespace ensino::report
