// A computed Quadro as data files: JSON (one object) and CSV (one file per table) that a
// Brazilian spreadsheet opens directly.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/calculo/calculo_quadro.h"

namespace ensino::framework {

// {"quadro": "1", "periodo": {"inicio": "01/01/2024", "fim": "31/03/2024"}, "unidade": 1,
//  "tabelas": {"cdsQ1": [{"QUADRO": 1, ..., "ACUMULADO": 0.0}, ...]}}
// Every field of every table in definition order, rows in browse order; Null is null, integers
// are integers, doubles are numbers (the stored value), texts exactly as stored. A Quadro with
// figures printed outside its tables adds them by name: "valores": {"PP_VAAT_ARRECADADO": 12.5}.
nlohmann::ordered_json paraJson(const QuadroCalculado& q);
// One value as paraJson writes it: null, an integer, a number or a text.
nlohmann::ordered_json valorJson(const Valor& v);
// The JSON file's text: paraJson indented by two, with a final line end.
std::string textoJson(const QuadroCalculado& q);

// One table as CSV: UTF-8 with a byte-order mark, a header of field names, ";" between fields,
// CRLF line ends, texts in double quotes, decimal comma, Null as an empty field. A text that
// begins as a formula would (=, +, -, @, a tab or a carriage return) is written after an
// apostrophe, so that a spreadsheet shows it as text; numbers are never touched.
void escreverCsv(const TabelaLinhas& t, std::ostream& saida);

// Where the CSV files of a Quadro go: `base` itself for a single table; with several tables
// "<base stem>_<table name><extension>" beside it.
std::vector<std::filesystem::path> arquivosCsv(const std::filesystem::path& base,
                                               const QuadroCalculado& q);

// Writes the CSV files (see arquivosCsv) and returns their paths. A file that cannot be written
// raises base::ErroUsuario naming it.
std::vector<std::filesystem::path> gravarCsv(const std::filesystem::path& base,
                                             const QuadroCalculado& q);

// Writes `texto` to a file, raising base::ErroUsuario naming it when that fails.
void gravarArquivo(const std::filesystem::path& arquivo, const std::string& texto);

// The SHA-256 of a file's bytes as 64 lowercase hexadecimal digits. A file that cannot be read
// raises base::ErroUsuario naming it.
std::string sha256Arquivo(const std::filesystem::path& arquivo);

// A number with a decimal comma and no grouping: two decimals for a value that is already
// rounded to cents ("1234,50"), otherwise the shortest text that reads back the same double.
std::string numeroComVirgula(double v);

}  // namespace ensino::framework
