/*
 * Turns the font names of the layouts into Pango descriptions, measures text in millimetres and
 * prepares text as single printable lines. A Fonte passes through familiasInstaladas into
 * descricaoPango, whose string both creates the Pango font and serves as the cache key for fonts
 * and line heights. MedidorPango keeps one Cairo surface and one layout for its lifetime and
 * resets them for a measurement. quebrarLinhas works against the Medidor interface, so it breaks
 * by real fonts or by the fixed proportions of MedidorFixo.
 */
#include "report/fontes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "base/texto.h"
#include "report/texto_pango.h"

namespace ensino::report {

namespace {

std::string minusculas(std::string_view s) {
    std::string r(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of accented UTF-8 letters would be where char is signed.
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

// With a start position of 0, rfind can only match at the beginning, so the rest of the string is
// not scanned.
bool comeca(const std::string& s, std::string_view p) {
    return s.rfind(p, 0) == 0;
}

}  // namespace

std::string familiasInstaladas(std::string_view nomeNoLayout) {
    const std::string n = minusculas(nomeNoLayout);
    // Printer fonts: "Roman 20cpi" is the body of every table; a condensed sans keeps the
    // captions and the money columns inside the widths the layouts give them.
    const bool impressora = n.find("cpi") != std::string::npos;
    // The order of these tests matters: a Courier with "cpi" must be caught before the general
    // printer rule turns it into a condensed sans, and "arial narrow" must come before "arial",
    // which is also its prefix.
    if (impressora && comeca(n, "courier")) return "Liberation Mono,DejaVu Sans Mono,monospace";
    if (impressora || comeca(n, "roman") || comeca(n, "draft"))
        return "Roboto Condensed,DejaVu Sans Condensed,sans-serif";
    if (comeca(n, "arial narrow")) return "Liberation Sans Narrow,Roboto Condensed,sans-serif";
    if (comeca(n, "arial") || comeca(n, "helvetica") || comeca(n, "ms sans serif"))
        return "Liberation Sans,DejaVu Sans,sans-serif";
    if (comeca(n, "tahoma") || comeca(n, "verdana") || comeca(n, "segoe"))
        return "DejaVu Sans,Liberation Sans,sans-serif";
    if (comeca(n, "times")) return "Liberation Serif,DejaVu Serif,serif";
    if (comeca(n, "courier")) return "Liberation Mono,DejaVu Sans Mono,monospace";
    return std::string(nomeNoLayout);
}

// The string is also a cache key, so whatever changes the look of a font has to appear in it. The
// size is rounded to two decimals: 8.001 and 8.004 both become "8.00" and share one cached font.
std::string descricaoPango(const Fonte& f) {
    std::string d = familiasInstaladas(f.familia);
    if (f.negrito) d += " Bold";
    if (f.italico) d += " Italic";
    char tam[32];
    std::snprintf(tam, sizeof tam, " %.2f", f.tamanho);
    d += tam;
    return d;
}

namespace interno {

CacheFontes::~CacheFontes() {
    for (auto& [k, d] : cache_) pango_font_description_free(d);
}

// The cache owns the description: callers must not free it, and it stays valid until the cache is
// destroyed.
const PangoFontDescription* CacheFontes::descricao(const Fonte& f) {
    std::string chave = descricaoPango(f);
    auto it = cache_.find(chave);
    if (it != cache_.end()) return it->second;
    PangoFontDescription* d = pango_font_description_from_string(chave.c_str());
    cache_.emplace(chave, d);
    return d;
}

PangoLayout* criarLayout(cairo_t* cr) {
    PangoContext* ctx = pango_cairo_create_context(cr);
    // At 25.4 dots per inch one user unit is a millimetre, so a size in points comes out in
    // millimetres: 8 pt gives 8 * 25.4 / 72 = 2.82. This relies on the caller having scaled the
    // Cairo context to millimetres.
    pango_cairo_context_set_resolution(ctx, 25.4);
    cairo_font_options_t* op = cairo_font_options_create();
    // Hinting would fit glyphs and their advances to the pixel grid of the target, and widths
    // would then depend on the device resolution.
    cairo_font_options_set_hint_metrics(op, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(op, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, op);
    // Our user unit is the millimetre: rounding glyph positions to whole units would move
    // letters by up to half a millimetre.
    pango_context_set_round_glyph_positions(ctx, FALSE);
    cairo_font_options_destroy(op);
    PangoLayout* l = pango_layout_new(ctx);
    // The layout holds its own reference to the context, so the local one is dropped here. The
    // layout itself belongs to the caller, who releases it with g_object_unref.
    g_object_unref(ctx);
    return l;
}

}  // namespace interno

struct MedidorPango::Impl {
    cairo_surface_t* superficie = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* layout = nullptr;
    interno::CacheFontes fontes;
    std::map<std::string, double> alturas;

    Impl() {
        superficie = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr = cairo_create(superficie);
        // The scale must be set before criarLayout, because the Pango context takes over the
        // transformation of the Cairo context when it is created. The 1 x 1 surface is enough,
        // since text is only measured on it.
        cairo_scale(cr, 72.0 / 25.4, 72.0 / 25.4);
        layout = interno::criarLayout(cr);
    }
    ~Impl() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(superficie);
    }
    void preparar(std::string_view texto, const Fonte& f) {
        // Font and text stay on the shared layout until the next call, so extents must be read
        // right after this one. The byte length is passed because a string_view need not end in a
        // null character.
        pango_layout_set_font_description(layout, fontes.descricao(f));
        pango_layout_set_text(layout, texto.data(), static_cast<int>(texto.size()));
    }
};

MedidorPango::MedidorPango() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as the unique_ptr needs the full type to delete it.
MedidorPango::~MedidorPango() = default;

// Although const, this changes the shared layout, so one measurer must not be used by two threads
// at once. The logical width counts trailing blanks, which the ink width would leave out.
double MedidorPango::largura(std::string_view texto, const Fonte& f) const {
    impl_->preparar(texto, f);
    PangoRectangle logico;
    pango_layout_get_extents(impl_->layout, nullptr, &logico);
    return static_cast<double>(logico.width) / PANGO_SCALE;
}

double MedidorPango::alturaLinha(const Fonte& f) const {
    std::string chave = descricaoPango(f);
    if (auto it = impl_->alturas.find(chave); it != impl_->alturas.end()) return it->second;
    // The sample has an accented capital and a descender, and the height is kept per description,
    // so lines of one font are equally high whatever their text.
    impl_->preparar("Ág", f);
    PangoRectangle logico;
    pango_layout_get_extents(impl_->layout, nullptr, &logico);
    double h = static_cast<double>(logico.height) / PANGO_SCALE;
    impl_->alturas.emplace(chave, h);
    return h;
}

double MedidorFixo::largura(std::string_view texto, const Fonte& f) const {
    // Ten characters at 10 pt with the default fraction measure 10 * 10 * 0.3528 * 0.5 = 17.64 mm.
    return static_cast<double>(base::caracteresUtf8(texto)) * f.tamanho * kMmPorPonto * fracao_;
}

double MedidorFixo::alturaLinha(const Fonte& f) const {
    return f.tamanho * kMmPorPonto * 1.2;
}

std::string emUmaLinha(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        // Past the end this gives 0, so a multi-byte sequence cut short matches no break and its
        // bytes are copied unchanged.
        const auto proximo = [&](std::size_t k) {
            return i + k < texto.size() ? static_cast<unsigned char>(texto[i + k]) : 0;
        };
        if (c < 0x20 || c == 0x7F) {
            if (c == '\r' && proximo(1) == '\n') ++i;
            r += ' ';
        } else if (c == 0xC2 && proximo(1) == 0x85) {  // next line, U+0085
            ++i;
            r += ' ';
        } else if (c == 0xE2 && proximo(1) == 0x80 && (proximo(2) == 0xA8 || proximo(2) == 0xA9)) {
            i += 2;  // line and paragraph separators, U+2028 and U+2029
            r += ' ';
        } else {
            r += static_cast<char>(c);
        }
    }
    return r;
}

std::vector<std::string> quebrarLinhas(std::string_view texto, double largura, const Fonte& f,
                                       const Medidor& m) {
    std::vector<std::string> linhas;
    std::size_t inicioParagrafo = 0;
    while (true) {
        // Line feeds are split off before emUmaLinha runs, which would otherwise turn them into
        // blanks. A line feed at the end leaves an empty last paragraph, so "a\n" gives two lines
        // and an empty text gives one empty line.
        std::size_t nl = texto.find('\n', inicioParagrafo);
        std::string_view bruto =
            texto.substr(inicioParagrafo, nl == std::string_view::npos ? std::string_view::npos
                                                                       : nl - inicioParagrafo);
        if (!bruto.empty() && bruto.back() == '\r') bruto.remove_suffix(1);
        const std::string umaLinha = emUmaLinha(bruto);
        // A view into umaLinha, which therefore has to stay alive and unchanged while the words
        // are taken.
        const std::string_view par = umaLinha;
        std::string atual;
        std::size_t i = 0;
        bool algo = false;
        while (i < par.size()) {
            std::size_t fimPalavra = par.find(' ', i);
            if (fimPalavra == std::string_view::npos) fimPalavra = par.size();
            std::string palavra(par.substr(i, fimPalavra - i));
            std::string tentativa = atual.empty() ? palavra : atual + " " + palavra;
            // The tolerance lets a text exactly as wide as the line fit despite floating-point
            // error.
            if (m.largura(tentativa, f) <= largura + 1e-9 || atual.empty()) {
                if (atual.empty() && m.largura(palavra, f) > largura + 1e-9) {
                    // Cut a word longer than the line between characters.
                    std::string pedaco;
                    for (std::size_t k = 0; k < palavra.size();) {
                        std::size_t n = 1;
                        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken
                        // together with its first byte and no character is split.
                        while (k + n < palavra.size() &&
                               (static_cast<unsigned char>(palavra[k + n]) & 0xC0) == 0x80)
                            ++n;
                        std::string com = pedaco + palavra.substr(k, n);
                        if (!pedaco.empty() && m.largura(com, f) > largura + 1e-9) {
                            linhas.push_back(pedaco);
                            pedaco = palavra.substr(k, n);
                        } else {
                            pedaco = com;
                        }
                        k += n;
                    }
                    // The last piece stays open as the current line, so the following words can
                    // still join it.
                    atual = pedaco;
                } else {
                    atual = tentativa;
                }
            } else {
                linhas.push_back(atual);
                atual = palavra;
            }
            algo = true;
            // Steps over one blank. Further blanks yield empty words, which keep the spacing
            // inside a line ("a  b" grows as "a", "a ", "a  b"), while blanks at the start vanish
            // because the line is still empty.
            i = fimPalavra + 1;
        }
        if (algo || par.empty()) linhas.push_back(atual);
        if (nl == std::string_view::npos) break;
        inicioParagrafo = nl + 1;
    }
    return linhas;
}

}  // namespace ensino::report
