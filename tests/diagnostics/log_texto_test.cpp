/*
 * Fixes the exact text that the log stores for a record: single values by field type, then the key
 * line, then the lines for the fields. The last two join column names to values formatted by the
 * same rules as the first. Everything runs on records made in memory, without a database. One test
 * switches the locale of the whole process and so has to put it back for the tests after it.
 */
#include "diagnostics/log_texto.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/apoio/apoio.h"

namespace ensino::diagnostics {
namespace {

using T = TipoCampoLog;

struct CasoValor {
    T tipo;
    // An absent value differs from NuloLog, which is a null that was supplied. Both print "Em
    // branco" here, but in a modification an absent new value drops the field line, whereas a null
    // one prints "Apagou".
    std::optional<ValorLog> valor;
    std::string esperado;
};

std::vector<CasoValor> casosValor() {
    // 1.005 is held in binary slightly below that number, and a plain %.2f would print 1.00;
    // rounding through 15 digits restores the tie and gives 1.01. The decimal {123456, 3} means
    // 123.456, hence 123.46. A negative that rounds to zero loses its sign, and type Outro gives
    // empty text even when a value is present.
    return {
        {T::Texto, std::nullopt, "Em branco"},
        {T::Texto, ValorLog{NuloLog{}}, "Em branco"},
        {T::Texto, ValorLog{std::string()}, "Em branco"},
        {T::Texto, ValorLog{std::string("QUADRO 1_ENSINO")}, "QUADRO 1_ENSINO"},
        {T::Memo, ValorLog{std::string("linha")}, "linha"},
        {T::Inteiro, ValorLog{int64_t{15}}, "15"},
        {T::InteiroGrande, ValorLog{int64_t{-9000000000}}, "-9000000000"},
        {T::Logico, ValorLog{true}, "True"},
        {T::Logico, ValorLog{false}, "False"},
        {T::Real, ValorLog{1234.5}, "1234.50"},
        {T::Real, ValorLog{1.005}, "1.01"},  // 15 significant digits, half away from zero
        {T::Real, ValorLog{-2.675}, "-2.68"},
        {T::Real, ValorLog{-0.001}, "0.00"},
        {T::Moeda, ValorLog{0.1 + 0.2}, "0.30"},
        {T::Bcd, ValorLog{db::Decimal{123456, 3}}, "123.46"},
        {T::Bcd, ValorLog{db::Decimal{-5, 0}}, "-5.00"},
        {T::Data, ValorLog{db::Data{2024, 3, 5}}, "05/03/2024"},
        {T::Hora, ValorLog{HoraLog{7, 5, 9}}, "07:05:09"},
        {T::DataHora, ValorLog{db::DataHora{db::Data{2024, 12, 31}, 23, 59, 1, 0}},
         "31/12/2024 23:59:01"},
        {T::Outro, ValorLog{std::string("x")}, ""},
    };
}

TEST(LogTexto, ValoresPorTipoDeCampo) {
    for (const auto& c : casosValor())
        EXPECT_EQ(textoValorLog(c.tipo, c.valor), c.esperado) << c.esperado;
}

// A workstation whose numbers use a decimal comma still logs a full stop.
TEST(LogTexto, RealComPontoEmQualquerLocalidade) {
    const char* nome = std::setlocale(LC_ALL, "pt_BR.UTF-8");
    teste::PastaTemporaria pasta;
    // setlocale returns null when the locale is not installed. It is then compiled into the
    // temporary folder, and LOCPATH makes the C library search there on the second attempt.
    if (nome == nullptr) {
        const auto destino = (pasta / "pt_BR.utf8").string();
        teste::executar({"/usr/bin/localedef", "-i", "pt_BR", "-f", "UTF-8", destino});
        ::setenv("LOCPATH", pasta.caminho().c_str(), 1);
        nome = std::setlocale(LC_ALL, "pt_BR.UTF-8");
    }
    if (nome == nullptr) GTEST_SKIP() << "localidade pt_BR indisponível";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1234.5);
    EXPECT_STREQ(buf, "1234,50");  // the locale is really in force
    EXPECT_EQ(textoValorLog(T::Real, ValorLog{1234.5}), "1234.50");
    // 0.125 is exact in binary, so this is a true tie: away from zero gives 0.13, where rounding
    // to even would give 0.12.
    EXPECT_EQ(formatarDuasCasas(0.125), "0.13");
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
}

RegistroLog registroPortal() {
    // The fields cover the cases the line builders tell apart: keys with no new value, a text set
    // to null, a plain change, a null that gains a value, and a changed blob, which appears in
    // none of the expected lines.
    return {
        {"PK_TAB_TRANSP_WEB", T::Inteiro, ValorLog{int64_t{15}}, std::nullopt},
        {"CODIGO", T::Inteiro, ValorLog{int64_t{7}}, std::nullopt},
        {"PERIODO", T::Texto, ValorLog{std::string("1 - Janeiro - Fevereiro - Março")},
         ValorLog{NuloLog{}}},
        {"RELATORIO", T::Texto, ValorLog{std::string("A")}, ValorLog{std::string("B")}},
        {"VALOR", T::Real, ValorLog{NuloLog{}}, ValorLog{1234.5}},
        {"PDF", T::Blob, ValorLog{db::Bytes{'%', 'P'}}, ValorLog{db::Bytes{'%', 'Q'}}},
    };
}

TEST(LogTexto, LinhasDeChave) {
    RegistroLog ins = {
        {"PK_TAB_TRANSP_WEB", T::Inteiro, std::nullopt, ValorLog{int64_t{15}}},
        {"CODIGO", T::Inteiro, std::nullopt, ValorLog{int64_t{3}}},
    };
    // An insertion has no old part, yet the arrow stays at the front of the text.
    EXPECT_EQ(textoChaveLog("PK", {"PK_TAB_TRANSP_WEB"}, TipoAtualizacao::Insercao, ins),
              " -> New PK: PK_TAB_TRANSP_WEB=15");
    EXPECT_EQ(textoChaveLog("UNQ_IXU", {"CODIGO"}, TipoAtualizacao::Insercao, ins),
              " -> New UNQ_IXU: CODIGO=3");

    // A change that keeps the key gives only the old part.
    const auto alt = registroPortal();
    EXPECT_EQ(textoChaveLog("PK", {"PK_TAB_TRANSP_WEB"}, TipoAtualizacao::Modificacao, alt),
              "Old PK: PK_TAB_TRANSP_WEB=15");
    EXPECT_EQ(textoChaveLog("PK", {"PK_TAB_TRANSP_WEB"}, TipoAtualizacao::Exclusao, alt),
              "Old PK: PK_TAB_TRANSP_WEB=15");

    // A changed key shows both parts; a key column the record lacks reads -1.
    RegistroLog troca = {{"ID", T::Inteiro, ValorLog{int64_t{1}}, ValorLog{int64_t{2}}}};
    EXPECT_EQ(textoChaveLog("PK", {"ID"}, TipoAtualizacao::Modificacao, troca),
              "Old PK: ID=1 -> New PK: ID=2");
    EXPECT_EQ(textoChaveLog("PK", {"NAO_HA"}, TipoAtualizacao::Modificacao, troca),
              "Old PK: NAO_HA=-1 -> New PK: NAO_HA=-1");
}

TEST(LogTexto, LinhasDeCampos) {
    const auto r = registroPortal();
    EXPECT_EQ(textoCamposLog(TipoAtualizacao::Modificacao, r),
              (std::vector<std::string>{
                  "PERIODO -> Old=1 - Janeiro - Fevereiro - Março -> New=Apagou",
                  "RELATORIO -> Old=A -> New=B",
                  "VALOR -> Old=Em branco -> New=1234.50",
              }));
    // Nulls are left out on the side being printed: an insertion skips PERIODO, whose new value is
    // null, and an exclusion skips VALOR, whose old value is null.
    EXPECT_EQ(textoCamposLog(TipoAtualizacao::Insercao, r),
              (std::vector<std::string>{"RELATORIO=B", "VALOR=1234.50"}));
    EXPECT_EQ(textoCamposLog(TipoAtualizacao::Exclusao, r),
              (std::vector<std::string>{"PK_TAB_TRANSP_WEB=15", "CODIGO=7",
                                        "PERIODO=1 - Janeiro - Fevereiro - Março", "RELATORIO=A"}));
    EXPECT_TRUE(textoCamposLog(TipoAtualizacao::Outra, r).empty());
}

}  // namespace
}  // namespace ensino::diagnostics
