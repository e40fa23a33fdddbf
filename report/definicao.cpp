/*
 * Builds and searches the tree that describes a report: bands hold elements, and an element may
 * hold a whole sub-report with bands of its own. The free functions each return a filled element
 * by value, ready to be added to a band. Lookups by name walk the tree in a fixed order, go down
 * into sub-reports and return a pointer into the definition itself, so a caller can adjust a
 * layout after it is built.
 */
#include "report/definicao.h"

#include <stdexcept>

namespace ensino::report {

SubRelatorioPtr::SubRelatorioPtr(SubRelatorio s)
    : p_(std::make_unique<SubRelatorio>(std::move(s))) {}
// Copies are deep: a copied element gets its own sub-report, and changing one leaves the other
// alone. An empty pointer copies as empty.
SubRelatorioPtr::SubRelatorioPtr(const SubRelatorioPtr& o)
    : p_(o.p_ ? std::make_unique<SubRelatorio>(*o.p_) : nullptr) {}
SubRelatorioPtr& SubRelatorioPtr::operator=(const SubRelatorioPtr& o) {
    // The new copy is complete before the old sub-report is released, so if copying throws, the
    // target keeps what it had.
    if (this != &o) p_ = o.p_ ? std::make_unique<SubRelatorio>(*o.p_) : nullptr;
    return *this;
}
SubRelatorioPtr::~SubRelatorioPtr() = default;

Elemento rotulo(std::string texto, Retangulo caixa, Fonte fonte, Alinhamento alinhamento) {
    Elemento e;
    e.tipo = TipoElemento::Rotulo;
    e.texto = std::move(texto);
    e.caixa = caixa;
    e.fonte = std::move(fonte);
    e.alinhamento = alinhamento;
    return e;
}

Elemento campo(std::string nomeCampo, Retangulo caixa, Fonte fonte, Alinhamento alinhamento,
               std::string formato) {
    Elemento e;
    e.tipo = TipoElemento::Campo;
    e.campo = std::move(nomeCampo);
    e.caixa = caixa;
    e.fonte = std::move(fonte);
    e.alinhamento = alinhamento;
    e.formato = std::move(formato);
    return e;
}

Elemento soma(std::string nomeCampo, Retangulo caixa, Fonte fonte, std::string formato,
              Alinhamento alinhamento) {
    // Starts as a plain field and changes only the type. Note that this function takes the format
    // before the alignment, while campo takes them the other way round.
    Elemento e =
        campo(std::move(nomeCampo), caixa, std::move(fonte), alinhamento, std::move(formato));
    e.tipo = TipoElemento::Soma;
    return e;
}

Elemento linhaHorizontal(double x1, double x2, double y, double espessura) {
    Elemento e;
    e.tipo = TipoElemento::Linha;
    // A rule is stored as a box of height 0, with the end point turned into a width: from 18.8 to
    // 274.4 gives 255.6.
    e.caixa = {x1, y, x2 - x1, 0};
    e.espessura = espessura;
    return e;
}

Elemento linhaVertical(double x, double y1, double y2, double espessura) {
    Elemento e;
    e.tipo = TipoElemento::Linha;
    e.caixa = {x, y1, 0, y2 - y1};
    e.espessura = espessura;
    return e;
}

Elemento caixaSombreada(Retangulo caixa, Cor preenchimento) {
    Elemento e;
    e.tipo = TipoElemento::Caixa;
    e.caixa = caixa;
    e.preenchimento = preenchimento;
    return e;
}

Elemento imagem(Retangulo caixa, std::shared_ptr<const std::vector<unsigned char>> bytes) {
    Elemento e;
    e.tipo = TipoElemento::Imagem;
    e.caixa = caixa;
    e.imagem = std::move(bytes);
    return e;
}

Elemento numeroPagina(Retangulo caixa, Fonte fonte, Alinhamento alinhamento, std::string modelo) {
    // The page-number pattern travels in the text field, as a label's caption does.
    Elemento e = rotulo(std::move(modelo), caixa, std::move(fonte), alinhamento);
    e.tipo = TipoElemento::NumeroPagina;
    return e;
}

Elemento subRelatorio(double x, double y, double largura, SubRelatorio sub) {
    Elemento e;
    e.tipo = TipoElemento::SubRelatorio;
    // The height starts at 0; a caller that needs another sets it on the returned element.
    e.caixa = {x, y, largura, 0};
    e.sub = SubRelatorioPtr(std::move(sub));
    return e;
}

Elemento* Banda::elemento(std::string_view nomeElemento) {
    // The band's own elements are all checked before any sub-report, so a name at this level wins
    // over the same name deeper down. Unnamed elements are skipped, and searching for an empty
    // name finds nothing.
    for (auto& e : elementos)
        if (!e.nome.empty() && e.nome == nomeElemento) return &e;
    for (auto& e : elementos)
        if (e.sub)
            if (auto* r = e.sub->corpo.elemento(nomeElemento)) return r;
    return nullptr;
}

namespace {
// Calls f on the title, each group's header and footer, the detail and the summary, stopping at
// the first non-null result. That order decides which of two equal names is found.
template <class F>
auto* percorrer(Corpo& c, F&& f) {
    using R = decltype(f(c.titulo));
    if (R r = f(c.titulo)) return r;
    for (auto& g : c.grupos) {
        if (R r = f(g.cabecalho)) return r;
        if (R r = f(g.rodape)) return r;
    }
    if (R r = f(c.detalhe)) return r;
    return f(c.resumo);
}

// Declared ahead because the two searches call each other: a body asks its bands, and a band asks
// the bodies of its sub-reports.
Banda* bandaEm(Banda& b, std::string_view nome);

Banda* bandaEmCorpo(Corpo& c, std::string_view nome) {
    return percorrer(c, [nome](Banda& b) { return bandaEm(b, nome); });
}

Banda* bandaEm(Banda& b, std::string_view nome) {
    if (!b.nome.empty() && b.nome == nome) return &b;
    for (auto& e : b.elementos)
        if (e.sub)
            if (auto* r = bandaEmCorpo(e.sub->corpo, nome)) return r;
    return nullptr;
}
}  // namespace

Elemento* Corpo::elemento(std::string_view nome) {
    return percorrer(*this, [nome](Banda& b) { return b.elemento(nome); });
}

Banda* Corpo::banda(std::string_view nome) {
    return bandaEmCorpo(*this, nome);
}

Elemento* Relatorio::elemento(std::string_view nome) {
    // Page header and footer come before the body, so a name used in both is found in the page
    // bands.
    if (auto* e = cabecalhoPagina.elemento(nome)) return e;
    if (auto* e = rodapePagina.elemento(nome)) return e;
    return corpo.elemento(nome);
}

Banda* Relatorio::banda(std::string_view nome) {
    if (auto* b = bandaEm(cabecalhoPagina, nome)) return b;
    if (auto* b = bandaEm(rodapePagina, nome)) return b;
    return corpo.banda(nome);
}

void Relatorio::definirTexto(std::string_view nomeElemento, std::string texto) {
    Elemento* e = elemento(nomeElemento);
    // An unknown name throws instead of being ignored, so a renamed element shows up at the first
    // call.
    if (!e) throw std::out_of_range("o relatório não tem o elemento " + std::string(nomeElemento));
    e->texto = std::move(texto);
}

ConfigPagina ConfigPagina::a4(Orientacao o, double margem) {
    ConfigPagina p;
    // The swap relies on the default dimensions being those of an upright page.
    if (o == Orientacao::Paisagem) std::swap(p.largura, p.altura);
    p.margemEsquerda = p.margemDireita = p.margemTopo = p.margemBase = margem;
    return p;
}

}  // namespace ensino::report
