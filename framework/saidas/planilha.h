// Computed Quadros as one spreadsheet workbook (.xlsx) an accountant opens directly. Two kinds of
// sheet: the report's sheet, laid out as the printed report reads (header, column captions, row
// captions, bold group lines and totals, amounts as numbers in the report's format, A4 page set-up
// at one page width), and the data sheet holding the tables as the JSON has them — numbers as
// numbers shown with "#,##0.00" (integers as plain numbers), texts as text, Null as an empty cell —
// with the columns fitted to their contents and the first header rows frozen, for scripts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/tabela_linhas.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/definicao.h"
#include "report/formato.h"

namespace ensino::framework {

// A cell of a report's sheet. Rows and columns from 0.
struct CelulaRelatorio {
    int linha = 0, coluna = 0;
    int ateColuna = 0;                        // beyond `coluna`: merged up to this column
    std::variant<std::string, double> valor;  // a number as the report printed it
    std::string formato;                      // number format of a number ("#,##0.00")
    bool negrito = false;
    double tamanho = 8;  // points
    report::Alinhamento alinhamento = report::Alinhamento::Esquerda;
    bool quebra = false;  // wraps: a column caption of several printed lines
};

// A sheet laid out as a report prints.
struct GradeRelatorio {
    std::vector<CelulaRelatorio> celulas;
    std::vector<double> larguras;  // column widths, in characters
    std::vector<int> linhasAltas;  // rows of captions that wrap (two lines high)
    int linhasRepetidas = 0;       // the first rows, printed again on every page
    bool paisagem = true;
    std::string rodape;  // printed at the foot of every page, left of the page number
};

// A native line chart of a data sheet, placed right of its tables: one series per field of the
// sheet's first table (by name), over its rows, the categories from field `categorias`.
struct GraficoPlanilha {
    std::string titulo;
    std::string categorias;
    struct Serie {
        std::string campo, nome;  // nome: the legend's
    };
    std::vector<Serie> series;
    std::string eixoValores;  // caption of the value axis
};

// One sheet: caption lines on top, then each table (its name, a header row of field names, its
// rows in browse order, a blank row), then the figures printed outside the tables.
struct FolhaPlanilha {
    std::string nome;                   // sheet name: at most 31 characters, none of []:*?/\ .
    std::vector<std::string> legendas;  // caption lines
    std::vector<TabelaLinhas> tabelas;
    std::vector<ValorNomeado> valores = {};
    // Set: the sheet is this report's layout instead of the tables.
    std::optional<GradeRelatorio> relatorio = {};
    std::vector<GraficoPlanilha> graficos = {};
};

// Sheet names: the report's "Quadro <numero>" (or "Indicadores"), its data "<that> - dados".
std::string nomeFolhaDados(const std::string& nomeFolha);

// The data sheet of a computed Quadro, named `nome`, captioned with its title, period and unit.
FolhaPlanilha folhaDeDados(const QuadroCalculado& q, const std::string& titulo,
                           const std::string& nome);

// The report's sheet: the texts of `relatorio` placed on a grid whose columns are the edges the
// texts line up on, rows as printed; texts written as numbers where the report printed a number
// with `separadores` (kept with the format it printed in), the page header and the column
// captions under it repeated on every printed page.
FolhaPlanilha folhaDoRelatorio(const RelatorioContinuo& relatorio, const std::string& nome,
                               const report::Separadores& separadores = {});

// The two sheets of a computed Quadro: its report named `nome` ("Quadro 5.1", "Indicadores") and
// its data; `definicao` must have a layout.
struct FolhasDoQuadro {
    FolhaPlanilha relatorio, dados;
};
FolhasDoQuadro folhasDoQuadro(const QuadroCalculado& q, const DefinicaoImpressao& definicao,
                              const DadosCliente& cliente, const std::string& nome);

// Writes the workbook, its sheets in the order given, as every output is written: missing folders
// created, `arquivo` replaced whole or left as it was. A file that cannot be written raises
// base::ErroUsuario naming it.
void gravarPlanilha(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas);

}  // namespace ensino::framework
