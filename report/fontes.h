// Fonts: the layouts name printer fonts ("Roman 20cpi", "Draft 10cpi") and a few Windows
// fonts; here they become installed fonts, and texts are measured the way the renderers
// draw them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/definicao.h"

namespace ensino::report {

// The installed families (first choice first, as a fontconfig list) that stand in for a
// font name of the layouts. The printer fonts become condensed sans fonts, narrow enough
// for the money columns of the layouts (a 20.3 mm column holds "-999.999.999,99" at 8 pt).
// Unknown names are passed on as they are.
std::string familiasInstaladas(std::string_view nomeNoLayout);

// Pango description of a font: "Roboto Condensed,DejaVu Sans Condensed Bold Italic 8".
std::string descricaoPango(const Fonte& f);

// Measures single lines of text in millimetres.
class Medidor {
  public:
    virtual ~Medidor() = default;
    virtual double largura(std::string_view texto, const Fonte& f) const = 0;
    virtual double alturaLinha(const Fonte& f) const = 0;
};

// Measures with Pango and the installed fonts, exactly as the renderers draw.
class MedidorPango : public Medidor {
  public:
    MedidorPango();
    ~MedidorPango() override;
    MedidorPango(const MedidorPango&) = delete;
    MedidorPango& operator=(const MedidorPango&) = delete;
    double largura(std::string_view texto, const Fonte& f) const override;
    double alturaLinha(const Fonte& f) const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A stand-in for layout tests: every character is `fracao` of the font size wide and a
// line is 1.2 times the font size high (sizes converted from points to millimetres).
class MedidorFixo : public Medidor {
  public:
    explicit MedidorFixo(double fracao = 0.5) : fracao_(fracao) {}
    double largura(std::string_view texto, const Fonte& f) const override;
    double alturaLinha(const Fonte& f) const override;

  private:
    double fracao_;
};

// The text as the one line a text box prints: every line or paragraph break (CR LF counting as
// one), tab and other control character becomes a blank. A text drawn as it is would go on below
// its box, over whatever lies there.
std::string emUmaLinha(std::string_view texto);

// Breaks a text into lines no wider than `largura` at blanks (a word longer than a line is
// cut between characters); line feeds in the text are kept, any other break is a blank.
std::vector<std::string> quebrarLinhas(std::string_view texto, double largura, const Fonte& f,
                                       const Medidor& m);

inline constexpr double kMmPorPonto = 25.4 / 72.0;

}  // namespace ensino::report
