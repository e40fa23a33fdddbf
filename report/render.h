// Renderers: a laid-out document to PDF (vector text, author and title in the metadata) and
// to PNG (one image per page).
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/documento.h"

namespace ensino::report {

using Bytes = std::vector<unsigned char>;

// The whole document as a PDF file in memory (what publication stores).
Bytes pdfEmBytes(const Documento& doc);

// Writes the PDF to a file (replacing it). Throws base::ErroUsuario with the path and
// the reason when the file cannot be written.
void salvarPdf(const Documento& doc, const std::filesystem::path& arquivo);

// One page as a PNG image at `dpi` dots per inch, white background.
Bytes pngDaPagina(const Documento& doc, std::size_t pagina, double dpi = 150);

// Writes every page as <pasta>/<prefixo>-001.png, -002.png ... (the folder is created when
// missing) and returns the files in page order. Throws base::ErroUsuario on failure.
std::vector<std::filesystem::path> salvarPngs(const Documento& doc,
                                              const std::filesystem::path& pasta, double dpi = 150,
                                              const std::string& prefixo = "pagina");

// Draws one page on any cairo context whose user unit is the millimetre, origin at the
// page's top-left corner (for a preview that paints with cairo).
void desenharPagina(cairo_t* cr, const Documento& doc, std::size_t pagina);

}  // namespace ensino::report
