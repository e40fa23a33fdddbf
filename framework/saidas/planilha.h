// Computed Quadros as one spreadsheet workbook (.xlsx) an accountant opens directly: a sheet per
// Quadro holding its tables as the JSON has them — numbers as numbers shown with the Brazilian
// display format "#,##0.00" (integers as plain numbers), texts as text, Null as an empty cell —
// with the columns fitted to their contents and the first header rows frozen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::framework {

// One sheet: caption lines on top, then each table (its name, a header row of field names, its
// rows in browse order, a blank row), then the figures printed outside the tables.
struct FolhaPlanilha {
    std::string nome;                   // sheet name: at most 31 characters, none of []:*?/\ .
    std::vector<std::string> legendas;  // caption lines
    std::vector<TabelaLinhas> tabelas;
    std::vector<ValorNomeado> valores = {};
};

// The sheet of a computed Quadro: "Quadro <numero>", captioned with its title, period and unit.
FolhaPlanilha folhaDoQuadro(const QuadroCalculado& q, const std::string& titulo);

// Writes the workbook as every output is written: missing folders created, `arquivo` replaced
// whole or left as it was. A file that cannot be written raises base::ErroUsuario naming
// it.
void gravarPlanilha(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas);

}  // namespace ensino::framework
