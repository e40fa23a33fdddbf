/*
 * Turns encoded image bytes into pixels for the reports and works out where a picture sits in its
 * box. One gdk-pixbuf decoder feeds both the size query and the cairo surface, so bytes it cannot
 * decode yield no result from either. Pixbuf references are released here, while the finished
 * surface passes to the caller.
 */
#include "report/imagem.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "report/imagem_interna.h"

namespace ensino::report {

namespace interno {

GdkPixbuf* decodificar(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* erro = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &erro);
    if (erro) {
        g_error_free(erro);
        erro = nullptr;
    }
    // Close runs even after a failed write, because a loader has to be closed before its last
    // unref; testing `ok` first would skip the call.
    ok = gdk_pixbuf_loader_close(loader, &erro) && ok;
    if (erro) g_error_free(erro);
    GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the pixbuf, so it needs a reference of its own to outlive the unref below.
    if (pb) g_object_ref(pb);
    g_object_unref(loader);
    return pb;
}

cairo_surface_t* superficie(const std::vector<unsigned char>& bytes) {
    GdkPixbuf* pb = decodificar(bytes);
    if (!pb) return nullptr;
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    const int canais = gdk_pixbuf_get_n_channels(pb);
    const bool alfa = gdk_pixbuf_get_has_alpha(pb);
    const int passo = gdk_pixbuf_get_rowstride(pb);
    const guchar* px = gdk_pixbuf_read_pixels(pb);
    cairo_surface_t* s =
        cairo_image_surface_create(alfa ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int passoDst = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Rows are found by stride, since either buffer may pad them.
        const guchar* o = px + static_cast<std::ptrdiff_t>(y) * passo;
        auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * passoDst);
        for (int x = 0; x < w; ++x, o += canais) {
            // Opaque images take 255, which leaves the colours unchanged; with alpha 128 a channel
            // of 200 becomes 200 * 128 / 255 = 100.
            uint32_t a = alfa ? o[3] : 255;
            // cairo keeps premultiplied alpha.
            uint32_t r = o[0] * a / 255, g = o[1] * a / 255, b = o[2] * a / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    g_object_unref(pb);
    if (bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        // The PDF keeps the JPEG as it came instead of re-encoding its pixels.
        auto copia = std::make_unique<std::vector<unsigned char>>(bytes);
        auto liberar = [](void* p) {
            std::unique_ptr<std::vector<unsigned char>>(
                static_cast<std::vector<unsigned char>*>(p));
        };
        // The copy is released only on success; if cairo refuses it, the unique_ptr still frees
        // it.
        if (cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_JPEG, copia->data(), copia->size(),
                                        liberar, copia.get()) == CAIRO_STATUS_SUCCESS)
            copia.release();  // cairo owns it now
    }
    return s;
}

}  // namespace interno

std::optional<DimensoesImagem> dimensoesImagem(const std::vector<unsigned char>& bytes) {
    GdkPixbuf* pb = interno::decodificar(bytes);
    if (!pb) return std::nullopt;
    DimensoesImagem d{gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb)};
    g_object_unref(pb);
    return d;
}

Retangulo ajustarProporcional(const Retangulo& caixa, double largura, double altura) {
    if (largura <= 0 || altura <= 0 || caixa.largura <= 0 || caixa.altura <= 0) return caixa;
    // The smaller ratio keeps both sides inside: a 400 x 100 image in a 100 x 50 box gets 0.25, so
    // 100 x 25 with 12.5 free above and below.
    double escala = std::min(caixa.largura / largura, caixa.altura / altura);
    double w = largura * escala, h = altura * escala;
    return {caixa.x + (caixa.largura - w) / 2, caixa.y + (caixa.altura - h) / 2, w, h};
}

}  // namespace ensino::report
