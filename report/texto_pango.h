// Private to report/: the Pango set-up that measuring and drawing share, so that a text
// measured for the layout is drawn at the same width.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>

#include "report/definicao.h"

namespace ensino::report::interno {

// Font descriptions, made once per font of a print.
class CacheFontes {
  public:
    CacheFontes() = default;
    ~CacheFontes();
    CacheFontes(const CacheFontes&) = delete;
    CacheFontes& operator=(const CacheFontes&) = delete;
    const PangoFontDescription* descricao(const Fonte& f);

  private:
    std::map<std::string, PangoFontDescription*> cache_;
};

// A layout on a cairo context whose user unit is the millimetre: font sizes stay in points
// (resolution 25.4 units per inch) and metrics are not hinted, so widths do not depend on
// the output's resolution.
PangoLayout* criarLayout(cairo_t* cr);

}  // namespace ensino::report::interno
