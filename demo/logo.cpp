/*
 * Paints a shield, a band with stars and initials onto an in-memory cairo surface and returns it
 * as PNG bytes. Later shapes cover earlier ones, so the drawing order matters. Cairo delivers the
 * encoded image through a callback that fills one buffer, and a failed encoding throws.
 */
#include "demo/logo.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace ensino::demo {

namespace {

// Cairo may deliver one image in several chunks, so each is appended to the db::Bytes behind
// destino.
cairo_status_t escrever(void* destino, const unsigned char* dados, unsigned int tamanho) {
    auto* bytes = static_cast<db::Bytes*>(destino);
    bytes->insert(bytes->end(), dados, dados + tamanho);
    return CAIRO_STATUS_SUCCESS;
}

// Only sets the current path; the caller paints it. The straight sides end at 55 % of the height.
void escudo(cairo_t* cr, double x, double y, double l, double a) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + l, y);
    cairo_line_to(cr, x + l, y + a * 0.55);
    cairo_curve_to(cr, x + l, y + a * 0.85, x + l * 0.6, y + a * 0.95, x + l / 2, y + a);
    cairo_curve_to(cr, x + l * 0.4, y + a * 0.95, x, y + a * 0.85, x, y + a * 0.55);
    cairo_close_path(cr);
}

}  // namespace

db::Bytes brasaoPng() {
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> sup(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 240), cairo_surface_destroy);
    // Declared after sup, so the context is destroyed before its surface.
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> ctx(cairo_create(sup.get()), cairo_destroy);
    cairo_t* cr = ctx.get();

    // Shield: green field with a golden border.
    escudo(cr, 30, 20, 180, 200);
    cairo_set_source_rgb(cr, 0.0, 0.42, 0.32);
    // Keeps the path, which cairo_fill would clear, for the border stroke.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 8);
    cairo_set_source_rgb(cr, 0.85, 0.68, 0.13);
    cairo_stroke(cr);

    // A white band with three stars above it.
    cairo_rectangle(cr, 34, 110, 172, 34);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.68, 0.13);
    for (int s = 0; s < 3; ++s) {
        double cx = 80 + 40 * s, cy = 70, r1 = 14, r2 = 6;
        cairo_new_path(cr);
        for (int i = 0; i < 10; ++i) {
            double ang = -M_PI / 2 + i * M_PI / 5;
            // Alternating radii, 36 degrees apart, give five points.
            double r = i % 2 ? r2 : r1;
            cairo_line_to(cr, cx + r * std::cos(ang), cy + r * std::sin(ang));
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    }

    // The city's initials on the band.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 26);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "V S", &ext);
    // Subtracting the bearings centres the inked box, not the text origin, on (120, 127), the
    // band's middle.
    cairo_move_to(cr, 120 - ext.width / 2 - ext.x_bearing, 127 - ext.height / 2 - ext.y_bearing);
    cairo_set_source_rgb(cr, 0.0, 0.42, 0.32);
    cairo_show_text(cr, "V S");

    cairo_surface_flush(sup.get());
    db::Bytes png;
    if (cairo_surface_write_to_png_stream(sup.get(), escrever, &png) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Não foi possível gerar a imagem do brasão.");
    return png;
}

}  // namespace ensino::demo
