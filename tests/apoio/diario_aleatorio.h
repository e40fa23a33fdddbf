// A ledger of the suite's schema with random postings and small registers around them, full of
// the cases where an answer could drift from SQL: Null columns, trailing blanks, near-miss
// prefixes, codes several catalogue rows share, dates on the period bounds, half cents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/banco.h"
#include "demo/esquema.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste::aleatorio {

using Texto = std::optional<std::string>;

// An empty optional becomes db::Nulo, so the column is bound as SQL NULL; an empty string would
// still be bound as text.
inline db::Parametro opcional(const Texto& t) {
    return t ? db::Parametro(*t) : db::Parametro(db::Nulo{});
}
// Same rule for the numbers that talvez draws: nullopt is stored as NULL, never as 0.
inline db::Parametro opcional(const std::optional<int64_t>& n) {
    return n ? db::Parametro(*n) : db::Parametro(db::Nulo{});
}

// Accounts and codes the Quadros read, their near misses and variants with trailing blanks.
const std::vector<Texto> kContas = {
    "52110101",  "521120101", "521210301", "522110100", "522120100", "52213101",  "62120101",
    "6212",      "6212 ",     "62120101 ", "6211",      "62130101",  "621310100", "6213101",
    "622130100", "622130300", "622130400", "62213",     "111110100", "111110600", "11120111",
    "11125001",  "11130311",  "1114511",   "899110201", "8991102",   "821110100", "853210000",
    "853230000", "853240000", "21125001",  "11"};
// Unlike kContas, this list and the text lists below hold nullopt, so their draws must go through
// opcional; dereferencing one directly would be undefined behaviour whenever the Null comes up.
const std::vector<Texto> kReceitas = {"171151",   "171151 ",   "17115",    "1711510",  "171152",
                                      "171155",   "17145001",  "17155001", "172150",   "175150",
                                      "17515001", "241250",    "17225201", "19225101", "1715",
                                      "24145101", std::nullopt};
// "05 " equals "05" under SQL's blank-padded comparison but not as a std::string, while "5"
// matches neither.
const std::vector<Texto> kFontes = {"01", "02", "05", "07", "05 ", "5", std::nullopt};
const std::vector<Texto> kGrupos = {"220", "262", "271", "212", "000", "2", "200", std::nullopt};
// Drawn independently of kGrupos, so many group and code pairs, such as 220 with 001, have no
// VINCODIGO row among those inserted below.
const std::vector<Texto> kCodigos = {"000", "001", "002", "000 ", std::nullopt};
// "12" is listed twice to weight the draw: it comes up two times in five, the other entries once
// in five.
const std::vector<Texto> kFuncoes = {"12", "12", "1", "X", std::nullopt};
const std::vector<Texto> kSubfuncoes = {"361", "365", "306", "122", "36", std::nullopt};
const std::vector<Texto> kCategorias = {"3.3.90.39.00", "4.4.90.52.00",  "3.1.90.11.00",
                                        "3.3.91.39.44", "3.3.90.39.00 ", std::nullopt};
const std::vector<Texto> kContasBancarias = {"C1", "C2", "C3", "C9", std::nullopt};
// First and last days of quarters sit beside neighbours such as 30 December and one mid-quarter
// date, so a period filter that is off by one day at either end changes the result.
const std::vector<db::Data> kDatas = {{2024, 1, 1},   {2024, 1, 31},  {2024, 2, 1},  {2024, 3, 31},
                                      {2024, 4, 1},   {2024, 6, 30},  {2024, 9, 30}, {2024, 10, 1},
                                      {2024, 12, 31}, {2024, 12, 30}, {2024, 5, 17}};

// The database file `arquivo` with `n` random postings of exercise 2024 drawn from `semente`.
inline db::Conexao criarDiarioAleatorio(const std::filesystem::path& arquivo, unsigned semente,
                                        int n) {
    db::Conexao con = teste::criarBanco(arquivo);
    demo::criarEsquema(con);
    // All random choices come from this one generator in program order. Adding, removing or
    // reordering a draw changes every later row for the same seed. The distributions are
    // implementation-defined, so another standard library may build a different ledger from that
    // seed.
    std::mt19937 g(semente);
    // Picks one element uniformly and returns a copy. The bounds are inclusive, hence size() - 1;
    // an empty list would wrap that to a huge index.
    auto um = [&](const auto& v) {
        return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(g)];
    };
    // Draws from `de` to `ate + nulos` and turns whatever exceeds `ate` into Null, so `nulos` is
    // the weight of Null. talvez(1, 6, 2) draws 1 to 8, and 7 and 8 become Null, one time in four.
    // With `nulos` 0 the result always has a value.
    auto talvez = [&](int de, int ate, int nulos) -> std::optional<int64_t> {
        int x = std::uniform_int_distribution<int>(de, ate + nulos)(g);
        return x > ate ? std::nullopt : std::optional<int64_t>(x);
    };
    con.executar("INSERT INTO CADCLI (CLNT1, MEXER, EMPRESA) VALUES ('Município', '2024', 1)");
    // These rows use no random draw, so they are the same for every seed. Some drawn values, such
    // as source 07 or bank account C9, get no row here, while others, such as source 02 and
    // subfunction 306, get a row whose name is Null.
    for (const char* sql :
         {"INSERT INTO TABEMPRESA (EMPRESA, NOME, ADM) VALUES (1, 'PREFEITURA', 'D')",
          "INSERT INTO TABEMPRESA (EMPRESA, NOME, ADM) VALUES (2, 'FUNDO', 'I')",
          // Two dotted codes of one numeric code: revenue names join twice.
          "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1711.51.00.00', 'FPM')",
          "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1711-51-00-00', 'FPM BIS')",
          "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1711.52.00.00', 'ITR')",
          "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1715.00.00.00', NULL)",
          "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1724.51.01.00', 'VAAF')",
          "INSERT INTO FONGRUPO VALUES ('01', 'TESOURO')",
          "INSERT INTO FONGRUPO VALUES ('05', 'FUNDEB')",
          "INSERT INTO FONGRUPO VALUES ('02', NULL)",
          "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('220', '000', "
          "'ENSINO')",
          "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('262', '001', "
          "'FUNDEB 70')",
          "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('000', '000', "
          "'GERAL')",
          "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, VINGRUPO, VINCODIGO, EMPRESA) "
          "VALUES ('C1', '001', '1234', 'FUNDEB', '262', '001', 1)",
          "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, VINGRUPO, VINCODIGO, EMPRESA) "
          "VALUES ('C2', '104', '0001', NULL, NULL, NULL, 1)",
          "INSERT INTO DESCON (CONTA, BANCO, AGENCIA, RECUR, VINGRUPO, VINCODIGO, EMPRESA) "
          "VALUES ('C3', '237', NULL, 'QESE', '220', '000', 2)",
          "INSERT INTO TABCATEC VALUES ('3.3.90.39.00', 'SERVIÇOS')",
          "INSERT INTO TABCATEC VALUES ('4.4.90.52.00', 'EQUIPAMENTOS')",
          "INSERT INTO TABCATEC VALUES ('3.1.90.11.00', 'VENCIMENTOS')",
          "INSERT INTO TABSUBFUNCAO VALUES ('361', 'ENSINO FUNDAMENTAL')",
          "INSERT INTO TABSUBFUNCAO VALUES ('365', 'EDUCAÇÃO INFANTIL')",
          "INSERT INTO TABSUBFUNCAO VALUES ('306', NULL)"})
        con.executar(sql);
    // FICHA stops at 5, but DESPES and the postings draw up to 6, so some references find no
    // DESDIS row.
    for (int64_t f = 1; f <= 5; ++f)
        con.executar(
            "INSERT INTO DESDIS (FICHA, EMPRESA, FUNCAO, SUBFUNCAO, CATEC, MODALIDADE) "
            "VALUES (?, 1, ?, ?, ?, ?)",
            {f, opcional(um(kFuncoes)), opcional(um(kSubfuncoes)), opcional(um(kCategorias)),
             opcional(talvez(90, 91, 1))});
    const std::vector<Texto> programas = {"12.361.0010.2001", "12", "12.365", "04.122.0001",
                                          std::nullopt};
    // PKEMP runs from 1 to 6 while the postings draw up to 7 or Null, which leaves some postings
    // without a DESPES row.
    for (int64_t e = 1; e <= 6; ++e)
        con.executar(
            "INSERT INTO DESPES (PKEMP, EMPRESA, FICHA, CATEC, CATEC_ANT, CFPRO_ANT) "
            "VALUES (?, 1, ?, ?, ?, ?)",
            {e, opcional(talvez(1, 6, 1)), opcional(um(kCategorias)), opcional(um(kCategorias)),
             opcional(um(programas))});
    for (int i = 0; i < n; ++i) {
        // Half cents once divided by 1000: amounts ending in 5 of the last digit.
        auto valor = [&] {
            int64_t centavos = std::uniform_int_distribution<int64_t>(0, 5'000'000)(g);
            // A multiple of 3 gets 5 as its last digit: 1236 becomes 1235, or 12.35. That result
            // is odd, so the test for multiples of 4 on the next line never zeroes it; 1000, which
            // is not a multiple of 3, does become 0.
            if (centavos % 3 == 0) centavos = centavos / 10 * 10 + 5;
            return db::Decimal{centavos % 4 == 0 ? 0 : centavos, 2};
        };
        // Braced initialisers are evaluated left to right, so the order of the values also fixes
        // the order of the draws. The direct dereferences hold because kContas has no Null and
        // those talvez calls pass `nulos` 0. Debit and credit are drawn separately, so a posting
        // may have both, one or neither.
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, CONTA, "
            "FONGRUPO, VINGRUPO, VINCODIGO, FICHA_DES, PKEMP, CDCATEC, CDFUNCAO, CDSUBFUNCAO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {*um(kContas), opcional(um(kReceitas)), valor(), valor(), um(kDatas), *talvez(1, 40, 0),
             *talvez(1, 2, 0), opcional(um(kContasBancarias)), opcional(um(kFontes)),
             opcional(um(kGrupos)), opcional(um(kCodigos)), opcional(talvez(1, 6, 2)),
             opcional(talvez(1, 7, 3)), opcional(um(kCategorias)), opcional(um(kFuncoes)),
             opcional(um(kSubfuncoes))});
    }
    return con;
}

}  // namespace ensino::teste::aleatorio
