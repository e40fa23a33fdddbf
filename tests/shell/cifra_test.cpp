#include "shell/cifra.h"

#include <gtest/gtest.h>

#include <string>

#include "base/erros.h"

using ensino::shell::TEvCriptografa;

namespace {

// Key bytes 'A' 'B' 0xFF 'Z'. "DEMO'" reversed is 27 4F 4D 45 44; the masks for p = 1..5 are
// ('B'+1), (0xFF+2)&255, ('Z'+3), ('A'+4), ('B'+5) = 43 01 5D 45 47, which gives 64 4E 10 00 03:
// the key wraps at p = 4, the sum overflows at p = 2, and a NUL byte appears at p = 4.
const std::string chaveFixa = std::string("AB") + '\xFF' + "Z";

TEST(Cifra, FixtureComChaveConhecidaDaBytesEsperados) {
    TEvCriptografa c(chaveFixa);
    c.definirTexto("DEMO'");
    EXPECT_EQ(c.binario(), std::string("\x64\x4E\x10\x00\x03", 5));
    EXPECT_EQ(c.hexa(), "644E100003");
}

TEST(Cifra, FormasBinariaEHexaVoltamAoTexto) {
    TEvCriptografa c(chaveFixa);
    c.definirBinario(std::string("\x64\x4E\x10\x00\x03", 5));
    EXPECT_EQ(c.texto(), "DEMO'");
    EXPECT_EQ(c.hexa(), "644E100003");

    c.definirHexa("644e100003");  // lower case digits are read too
    EXPECT_EQ(c.texto(), "DEMO'");
    EXPECT_EQ(c.binario(), std::string("\x64\x4E\x10\x00\x03", 5));
}

TEST(Cifra, IdaEVoltaDeTodosOsBytesComVariasChaves) {
    std::string tudo;
    for (int i = 0; i < 256; ++i) tudo.push_back(static_cast<char>(i));
    tudo += tudo;  // longer than 255 so that p + key byte wraps more than once
    for (const std::string& chave : {std::string("a"), chaveFixa, std::string("Chave longa 123")}) {
        TEvCriptografa c(chave);
        const std::string bin = c.cifrar(tudo);
        EXPECT_NE(bin, tudo);
        EXPECT_EQ(c.decifrar(bin), tudo) << chave;
        TEvCriptografa outra(chave);
        outra.definirHexa(c.hexa());
        EXPECT_EQ(outra.texto(), tudo) << chave;
    }
}

TEST(Cifra, PermissaoLidaPelaPosicao20) {
    TEvCriptografa c(chaveFixa);
    const std::string permissao = "NNNNNNNNNNNNNNNNNNNSNN";  // position 20 is 'S'
    const std::string guardada = c.cifrar(permissao);
    TEvCriptografa leitura(chaveFixa);
    leitura.definirBinario(guardada);
    ASSERT_GE(leitura.texto().size(), 20u);
    EXPECT_EQ(leitura.texto()[19], 'S');
}

TEST(Cifra, EntradasInvalidas) {
    EXPECT_THROW(TEvCriptografa(""), ensino::base::ErroUsuario);
    TEvCriptografa c(chaveFixa);
    EXPECT_THROW(c.definirHexa("ABC"), ensino::base::ErroConversao);
    EXPECT_THROW(c.definirHexa("GG"), ensino::base::ErroConversao);
    c.definirTexto("");
    EXPECT_EQ(c.binario(), "");
    EXPECT_EQ(c.hexa(), "");
}

}  // namespace
