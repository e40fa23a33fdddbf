/*
 * Exercises the helpers of the db layer that need no database: conversion between UTF-8 and
 * WIN1252, UTF-8 validation, cutting text by characters, Decimal, remote addresses and calendar
 * dates. The tests are independent of each other, but one of them changes the numeric locale of
 * the whole process and has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "db/banco.h"

using namespace ensino::db;

TEST(Win1252, IdaEVoltaDeTextosPortugueses) {
    for (std::string s : {"DEDUÇÕES", "Exercício", "€ – “aspas” ™", "plain ascii", ""}) {
        std::string w = utf8ParaWin1252(s);
        EXPECT_EQ(win1252ParaUtf8(w), s);
    }
    EXPECT_EQ(utf8ParaWin1252("Ç"), "\xC7");
    // Every byte value comes back, the unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D included.
    std::string todos;
    for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
    EXPECT_EQ(utf8ParaWin1252(win1252ParaUtf8(todos)), todos);
    EXPECT_EQ(utf8ParaWin1252("€"), "\x80");
    // One "?" stands for each character, not for each byte: the two characters take six bytes in
    // UTF-8.
    EXPECT_EQ(utf8ParaWin1252("日本"), "??");  // outside WIN1252
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // "\xFFb" would be read as a single escape.
    EXPECT_EQ(utf8ParaWin1252("a\xFF"
                              "b"),
              "a?b");  // invalid UTF-8 never leaks through
}

TEST(Utf8, SoTextoBemFormado) {
    // The last two samples are four-byte sequences, the final one being U+10FFFF, the highest code
    // point there is.
    for (std::string_view s : {"", "plain", "DEDUÇÕES €", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(utf8Valido(s)) << s;
    // Latin-1, a stray continuation, a cut sequence, overlong forms, a surrogate, past U+10FFFF.
    for (std::string_view s : {"\xE9.xlsx", "a\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF",
                               "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80"})
        EXPECT_FALSE(utf8Valido(s)) << s;
}

TEST(Win1252, LimiteEmCaracteres) {
    // "AÇÃO" has 4 characters in 6 bytes; a limit of 2 keeps "AÇ", which is 3 bytes.
    EXPECT_EQ(limitarCaracteres("AÇÃO", 2), "AÇ");  // never cuts a character in half
    EXPECT_EQ(limitarCaracteres("AÇÃO", 10), "AÇÃO");
    EXPECT_EQ(limitarCaracteres("", 3), "");
    EXPECT_EQ(limitarCaracteres("abc", 0), "");
}

TEST(Decimal, TextoEConversao) {
    struct Caso {
        Decimal d;
        std::string texto;
    } casos[] = {{{123450, 2}, "1234.50"},
                 {{-5, 2}, "-0.05"},
                 {{7, 0}, "7"},
                 {{INT64_MIN, 2}, "-92233720368547758.08"}};
    // -0.05 checks that the sign survives a whole part of zero. INT64_MIN has no positive
    // counterpart in 64 bits, so its text cannot come from simply negating the value.
    for (auto& c : casos) EXPECT_EQ(c.d.texto(), c.texto);
    EXPECT_EQ(Decimal::deTexto("1234.5"), (Decimal{123450, 2}));
    // A decimal comma is accepted as well as a point.
    EXPECT_EQ(Decimal::deTexto("-0,05").valor, -5);
    EXPECT_THROW(Decimal::deTexto("12a"), std::invalid_argument);
    EXPECT_DOUBLE_EQ((Decimal{123456789, 2}).paraDouble(), 1234567.89);
}

TEST(Decimal, ConversaoIgnoraALocalidadeBrasileira) {
    // The desktop program runs under the user's locale, where the decimal mark is a comma.
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
        GTEST_SKIP() << "localidade pt_BR.UTF-8 ausente (scripts/dependencias.sh test a gera)";
    // A conversion that obeyed the locale would stop at the point and read 123.45 as 123.
    EXPECT_DOUBLE_EQ((Decimal{12345, 2}).paraDouble(), 123.45);
    std::setlocale(LC_NUMERIC, "C");
}

TEST(Endereco, RemotoOuLocal) {
    // A colon after a host name marks a remote address, even when a drive path follows it; a
    // single letter before the colon is a Windows drive and stays local.
    EXPECT_TRUE(ehRemoto("localhost:/dados/VORA2024.FDB"));
    EXPECT_TRUE(ehRemoto("servidor/3051:/dados/x.fdb"));
    EXPECT_TRUE(ehRemoto("srv:C:\\dados\\x.fdb"));
    EXPECT_FALSE(ehRemoto("/tmp/x.fdb"));
    EXPECT_FALSE(ehRemoto("C:\\dados\\x.fdb"));
    EXPECT_FALSE(ehRemoto("relativo/x.fdb"));
}

TEST(Data, DiasNoMes) {
    EXPECT_EQ(Data::diasNoMes(2024, 2), 29);
    EXPECT_EQ(Data::diasNoMes(2023, 2), 28);
    // Century years are leap only when divisible by 400: 1900 is not, 2000 is.
    EXPECT_EQ(Data::diasNoMes(1900, 2), 28);
    EXPECT_EQ(Data::diasNoMes(2000, 2), 29);
    EXPECT_FALSE((Data{2023, 2, 29}.valida()));
    EXPECT_EQ((Data{2024, 3, 5}.ddmmaaaa()), "05/03/2024");
}
