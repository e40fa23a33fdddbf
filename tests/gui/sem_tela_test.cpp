// The desktop program started where no window system can be reached: it says so in Portuguese
// and ends with status 1 instead of aborting with the toolkit's English message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apoio/apoio.h"

namespace ensino::teste {
namespace {

TEST(SemTela, OProgramaDeMesaDizPorQueNaoAbreETerminaComStatus1) {
    struct Caso {
        Ambiente ambiente;
        std::string motivo;
    };
    const std::vector<Caso> casos = {
        {{{"-QT_QPA_PLATFORM", ""}, {"-DISPLAY", ""}, {"-WAYLAND_DISPLAY", ""}},
         "não há tela gráfica nesta sessão (DISPLAY e WAYLAND_DISPLAY não estão definidas)"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"-DISPLAY", ""}, {"-WAYLAND_DISPLAY", ""}},
         "não há tela gráfica nesta sessão"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", "tela.invalid:7"}, {"-WAYLAND_DISPLAY", ""}},
         "a tela gráfica \"tela.invalid:7\" (DISPLAY) não respondeu"},
    };
    for (const auto& c : casos) {
        Processo ensino({ENSINO_GUI_PATH, "ensino", "DEMO", "Usuário"}, c.ambiente);
        const auto fim = ensino.esperarNoMaximo(120);
        ASSERT_TRUE(fim) << "o programa continuou aberto sem tela";
        EXPECT_EQ(fim->status, 1) << fim->err;
        EXPECT_NE(
            fim->err.find("ensino: o programa de mesa não pôde abrir suas janelas: " + c.motivo),
            std::string::npos)
            << fim->err;
        EXPECT_EQ(fim->err.find("could not"), std::string::npos) << fim->err;
        EXPECT_EQ(fim->err.find("This application failed"), std::string::npos) << fim->err;
    }
}

}  // namespace
}  // namespace ensino::teste
