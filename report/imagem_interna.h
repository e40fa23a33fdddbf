// Private to report/: image decoding for the renderers.
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

namespace ensino::report::interno {

// Decodes an encoded image; nullptr when it cannot be read. The caller unrefs it.
GdkPixbuf* decodificar(const std::vector<unsigned char>& bytes);

// The image as a cairo surface (JPEGs keep their original bytes for the PDF); nullptr when
// it cannot be read. The caller destroys it.
cairo_surface_t* superficie(const std::vector<unsigned char>& bytes);

}  // namespace ensino::report::interno
