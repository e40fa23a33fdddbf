/*
 * Draws laid-out pages with cairo and Pango, and turns them into a PDF in memory or one PNG per
 * page. A Desenhista walks the items of a page and draws each by its type in millimetres; whoever
 * creates the cairo context sets the scale first, so the same drawing code serves both outputs.
 * Its font and image caches live as long as it does: a whole document for the PDF, a single page
 * for a PNG. Cairo keeps errors in its objects instead of throwing, so their status is checked
 * after drawing and turned into base::ErroUsuario.
 */
#include "report/render.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <png.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "base/arquivos.h"
#include "base/erros.h"
#include "report/imagem_interna.h"
#include "report/texto_pango.h"

namespace ensino::report {
namespace {

constexpr double kPontosPorMm = 72.0 / 25.4;

void cor(cairo_t* cr, const Cor& c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Decoded images of one rendering, by their shared bytes.
class CacheImagens {
  public:
    ~CacheImagens() {
        for (auto& [k, s] : cache_)
            if (s) cairo_surface_destroy(s);
    }
    // The cache keeps ownership of the surface it returns, so callers must not destroy it. Items
    // that share one byte vector are decoded once; equal bytes in two vectors are decoded twice.
    cairo_surface_t* obter(const std::shared_ptr<const std::vector<unsigned char>>& dados) {
        auto it = cache_.find(dados.get());
        if (it != cache_.end()) return it->second;
        cairo_surface_t* s = dados ? interno::superficie(*dados) : nullptr;
        // A null result is stored as well, so an image that gives no surface is not tried again
        // for each item that uses it.
        cache_.emplace(dados.get(), s);
        return s;
    }

  private:
    // The keys are bare addresses that keep nothing alive: the document must outlive the cache, or
    // new bytes at a reused address would get the old image.
    std::map<const void*, cairo_surface_t*> cache_;
};

// Borrows the cairo context, which must outlive it, and owns the Pango layout that every text item
// reuses.
class Desenhista {
  public:
    explicit Desenhista(cairo_t* cr) : cr_(cr), layout_(interno::criarLayout(cr)) {}
    ~Desenhista() { g_object_unref(layout_); }
    // A copy would release the same layout twice.
    Desenhista(const Desenhista&) = delete;
    Desenhista& operator=(const Desenhista&) = delete;

    void pagina(const Pagina& p) {
        // The layout must follow the transformation the context has now; the second call makes it
        // drop measurements taken under an earlier one.
        pango_cairo_update_context(cr_, pango_layout_get_context(layout_));
        pango_layout_context_changed(layout_);
        // Items are painted in list order, so a later one covers an earlier one.
        for (const auto& item : p.itens) std::visit([this](const auto& i) { desenhar(i); }, item);
    }

  private:
    cairo_t* cr_;
    PangoLayout* layout_;
    interno::CacheFontes fontes_;
    CacheImagens imagens_;

    // Places the text by its measured width and does not clip it to the box. With a box at x 10,
    // 50 wide, and a text 20 wide, x is 10 at the left, 40 at the right and 25 centred; a
    // right-aligned text wider than the box starts before its left edge.
    void desenhar(const ItemTexto& t) {
        if (t.texto.empty()) return;
        pango_layout_set_font_description(layout_, fontes_.descricao(t.fonte));
        pango_layout_set_text(layout_, t.texto.data(), static_cast<int>(t.texto.size()));
        PangoRectangle logico;
        pango_layout_get_extents(layout_, nullptr, &logico);
        const double w = static_cast<double>(logico.width) / PANGO_SCALE;
        double x = t.caixa.x;
        if (t.alinhamento == Alinhamento::Direita)
            x = t.caixa.direita() - w;
        else if (t.alinhamento == Alinhamento::Centro)
            x = t.caixa.x + (t.caixa.largura - w) / 2;
        cor(cr_, t.cor);
        // Subtracting the logical offset puts the left edge of the measured text on x, not the
        // layout's origin.
        cairo_move_to(cr_, x - static_cast<double>(logico.x) / PANGO_SCALE, t.caixa.y);
        pango_cairo_show_layout(cr_, layout_);
    }

    void desenhar(const ItemLinha& l) {
        cairo_save(cr_);
        cor(cr_, l.cor);
        cairo_set_line_width(cr_, l.espessura);
        // Butt caps end the line exactly at its end points, with no half thickness added.
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr_, l.x1, l.y1);
        cairo_line_to(cr_, l.x2, l.y2);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    // The fill comes before the border, which is centred on the edge: painted the other way round,
    // the fill would hide the inner half of the line.
    void desenhar(const ItemCaixa& c) {
        cairo_save(cr_);
        cairo_rectangle(cr_, c.caixa.x, c.caixa.y, c.caixa.largura, c.caixa.altura);
        if (c.preenchimento) {
            cor(cr_, *c.preenchimento);
            // A plain fill consumes the path, and the border below still needs it.
            if (c.borda)
                cairo_fill_preserve(cr_);
            else
                cairo_fill(cr_);
        }
        if (c.borda) {
            cor(cr_, *c.borda);
            cairo_set_line_width(cr_, c.espessura);
            cairo_stroke(cr_);
        }
        // The path is not part of what cairo_save keeps. A box with neither fill nor border would
        // leave its rectangle behind for the next item to paint.
        cairo_new_path(cr_);
        cairo_restore(cr_);
    }

    // Stretches the image to the box, each axis by itself: 200 x 100 pixels in a 50 x 50 mm box
    // are scaled by 0.25 and 0.5. After the scaling, coordinates are image pixels.
    void desenhar(const ItemImagem& i) {
        cairo_surface_t* s = imagens_.obter(i.dados);
        if (!s) return;
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        if (w <= 0 || h <= 0) return;
        cairo_save(cr_);
        cairo_translate(cr_, i.caixa.x, i.caixa.y);
        cairo_scale(cr_, i.caixa.largura / w, i.caixa.altura / h);
        cairo_set_source_surface(cr_, s, 0, 0);
        // The filter belongs to the source pattern, so it can only be set once the surface is the
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr_, 0, 0, w, h);
        cairo_fill(cr_);
        cairo_restore(cr_);
    }
};

// Receives the PDF in successive pieces; the vector behind destino must live until the surface is
// finished.
cairo_status_t escreverEmVetor(void* destino, const unsigned char* dados, unsigned int n) {
    auto* v = static_cast<Bytes*>(destino);
    v->insert(v->end(), dados, dados + n);
    return CAIRO_STATUS_SUCCESS;
}

struct Superficie {
    cairo_surface_t* s = nullptr;
    ~Superficie() {
        if (s) cairo_surface_destroy(s);
    }
};
struct Contexto {
    cairo_t* cr = nullptr;
    ~Contexto() {
        if (cr) cairo_destroy(cr);
    }
};

// `oque` goes into the middle of the sentence, so it carries its own article ("o PDF").
void falhaCairo(cairo_status_t st, const std::string& oque) {
    if (st != CAIRO_STATUS_SUCCESS)
        throw base::ErroUsuario("Não foi possível gerar " + oque + ": " +
                                cairo_status_to_string(st) + ".");
}

void gravar(const std::filesystem::path& arquivo, const Bytes& b) {
    base::OpcoesGravacao o;
    o.criarPastas = true;
    o.sincronizar = false;
    o.saida = true;
    const auto erro = base::gravarArquivoInteiro(
        arquivo, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), o);
    if (erro)
        throw base::ErroUsuario("Não foi possível gravar o arquivo \"" + arquivo.string() +
                                "\": " + base::descreverErro(erro) + ".");
}

// PNG of an RGB24 surface. Written here rather than by cairo so that the filter and the
// compression suit pages of text on white: over twice as fast, files about a third larger.
Bytes codificarPng(cairo_surface_t* s, double dpi) {
    // Drawing still pending must reach the pixels before they are read directly.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int passo = cairo_image_surface_get_stride(s);
    const unsigned char* dados = cairo_image_surface_get_data(s);
    Bytes saida;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also covers a failure of the second allocation only: the write struct is freed and a
        // null one is accepted.
        png_destroy_write_struct(&png, &info);
        throw base::ErroUsuario("Não foi possível gerar a imagem da página: sem memória.");
    }
    // Allocated before setjmp, so that a jump back from libpng never skips its construction or
    // destruction.
    std::vector<unsigned char> linha(static_cast<std::size_t>(w) * 3);
    // libpng reports errors by jumping back here with a nonzero value; the structs are freed
    // before the exception leaves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw base::ErroUsuario("Não foi possível gerar a imagem da página.");
    }
    png_set_write_fn(
        png, &saida,
        [](png_structp p, png_bytep b, png_size_t n) {
            auto* v = static_cast<Bytes*>(png_get_io_ptr(p));
            v->insert(v->end(), b, b + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // PNG stores the resolution in pixels per metre: 150 dpi gives 150 / 0.0254 = 5905.5, rounded
    // to 5906.
    const auto ppm = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    // Each byte is stored as its difference from the pixel to the left, so a run of white becomes
    // zeros that even a low compression level shrinks well.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        // Rows are found by the stride, which may exceed the pixel width. A pixel is a native
        // 32-bit word, so the shifts work in either byte order: 0x00FF8040 gives FF, 80, 40.
        const auto* px =
            reinterpret_cast<const uint32_t*>(dados + static_cast<std::ptrdiff_t>(y) * passo);
        for (int x = 0; x < w; ++x) {
            linha[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(px[x] >> 16);
            linha[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(px[x] >> 8);
            linha[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(px[x]);
        }
        png_write_row(png, linha.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return saida;
}

}  // namespace

// `pagina` counts from 0 and at() throws std::out_of_range past the end. The caches last for this
// call only.
void desenharPagina(cairo_t* cr, const Documento& doc, std::size_t pagina) {
    Desenhista d(cr);
    d.pagina(doc.paginas.at(pagina));
}

Bytes pdfEmBytes(const Documento& doc) {
    // Declared outside the inner scope because the surface writes into it until it is destroyed.
    Bytes saida;
    {
        Superficie sup{cairo_pdf_surface_create_for_stream(
            escreverEmVetor, &saida, doc.largura * kPontosPorMm, doc.altura * kPontosPorMm)};
        // On failure cairo returns a surface in an error state rather than null, hence the status
        // check.
        falhaCairo(cairo_surface_status(sup.s), "o PDF");
        cairo_pdf_surface_set_metadata(sup.s, CAIRO_PDF_METADATA_TITLE, doc.titulo.c_str());
        cairo_pdf_surface_set_metadata(sup.s, CAIRO_PDF_METADATA_AUTHOR, doc.autor.c_str());
        cairo_pdf_surface_set_metadata(sup.s, CAIRO_PDF_METADATA_CREATOR, "ensino");
        Contexto ctx{cairo_create(sup.s)};
        cairo_scale(ctx.cr, kPontosPorMm, kPontosPorMm);
        Desenhista d(ctx.cr);
        for (const auto& p : doc.paginas) {
            d.pagina(p);
            cairo_show_page(ctx.cr);
        }
        // An error sticks to the context, so one check after the loop covers every page.
        falhaCairo(cairo_status(ctx.cr), "o PDF");
        // Finishing writes the rest of the PDF into `saida`, which can fail too, so the status is
        // read again afterwards.
        cairo_surface_finish(sup.s);
        falhaCairo(cairo_surface_status(sup.s), "o PDF");
    }
    return saida;
}

// The PDF is complete in memory before the file is touched: a drawing error leaves an existing
// file alone.
void salvarPdf(const Documento& doc, const std::filesystem::path& arquivo) {
    gravar(arquivo, pdfEmBytes(doc));
}

Bytes pngDaPagina(const Documento& doc, std::size_t pagina, double dpi) {
    const Pagina& p = doc.paginas.at(pagina);
    const double escala = dpi / 25.4;
    // Rounded to whole pixels: 210 x 297 mm at 150 dpi gives 1240 x 1754.
    const int w = static_cast<int>(std::lround(doc.largura * escala));
    const int h = static_cast<int>(std::lround(doc.altura * escala));
    Superficie sup{cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)};
    falhaCairo(cairo_surface_status(sup.s), "a imagem da página");
    {
        Contexto ctx{cairo_create(sup.s)};
        // A new RGB24 surface is black, so the paper is painted first.
        cairo_set_source_rgb(ctx.cr, 1, 1, 1);
        cairo_paint(ctx.cr);
        cairo_scale(ctx.cr, escala, escala);
        Desenhista d(ctx.cr);
        d.pagina(p);
        falhaCairo(cairo_status(ctx.cr), "a imagem da página");
    }
    return codificarPng(sup.s, dpi);
}

namespace {

// "<prefixo>-001.png" for page 1.
std::string nomeDaPagina(const std::string& prefixo, std::size_t pagina) {
    char numero[32];
    // Three digits are a minimum: page 1000 becomes "-1000.png".
    std::snprintf(numero, sizeof numero, "-%03zu.png", pagina);
    return prefixo + numero;
}

// The page a file name of this print's pattern stands for; 0 for any other name.
std::size_t paginaDoNome(const std::string& nome, const std::string& prefixo) {
    const std::string inicio = prefixo + "-", fim = ".png";
    if (nome.size() <= inicio.size() + fim.size() || nome.rfind(inicio, 0) != 0 ||
        nome.compare(nome.size() - fim.size(), fim.size(), fim) != 0)
        return 0;
    const std::string digitos =
        nome.substr(inicio.size(), nome.size() - inicio.size() - fim.size());
    std::size_t pagina = 0;
    const auto [p, ec] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), pagina);
    if (ec != std::errc() || p != digitos.data() + digitos.size()) return 0;
    // Only the exact spelling counts: "pagina-1.png" parses as 1 but would be written
    // "pagina-001.png", so it is taken for a foreign file.
    return nomeDaPagina(prefixo, pagina) == nome ? pagina : 0;
}

}  // namespace

std::vector<std::filesystem::path> salvarPngs(const Documento& doc,
                                              const std::filesystem::path& pasta, double dpi,
                                              const std::string& prefixo) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(pasta, ec);
    // The folder itself decides; `ec` only supplies the reason for the message.
    if (!fs::is_directory(pasta))
        throw base::ErroUsuario("Não foi possível criar a pasta \"" + pasta.string() + "\"" +
                                (ec ? ": " + base::descreverErro(ec) : std::string()) + ".");
    std::vector<fs::path> arquivos;
    for (std::size_t i = 0; i < doc.paginas.size(); ++i) {
        auto arq = pasta / nomeDaPagina(prefixo, i + 1);
        gravar(arq, pngDaPagina(doc, i, dpi));
        arquivos.push_back(arq);
    }
    // The folder shows this print alone: the later pages of an earlier, longer print under the
    // same names go; any other file stays.
    for (const auto& item : fs::directory_iterator(pasta, ec)) {
        std::error_code e;
        // Foreign names give 0 and so stay by the same comparison as the current pages. After a
        // print of 3 pages, 004 and 005 go while 001 to 003 stay.
        if (paginaDoNome(item.path().filename().string(), prefixo) <= doc.paginas.size() ||
            item.is_directory(e))
            continue;
        // False without an error means the file was already gone, which is fine.
        if (!fs::remove(item.path(), e) && e)
            throw base::ErroUsuario("Não foi possível remover a página \"" + item.path().string() +
                                    "\" de uma impressão anterior: " + base::descreverErro(e) +
                                    ".");
    }
    // When the folder cannot be opened the loop runs zero times, so the error is looked at here.
    if (ec)
        throw base::ErroUsuario("Não foi possível ler a pasta \"" + pasta.string() +
                                "\": " + base::descreverErro(ec) + ".");
    return arquivos;
}

}  // namespace ensino::report
