// A workbook (.xlsx) read back as the spreadsheet program would read it: its sheets by name, each
// cell's value (text or number), display format and weight, the frozen rows, the column widths,
// the merged cells and the page set-up. Read with unzip and pugixml. Header-only: the tests that
// include it link pugixml.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/apoio/apoio.h"

namespace ensino::teste {

struct CelulaLida {
    std::optional<std::string> texto;
    std::optional<double> numero;  // the stored value
    std::string formato;           // number format code; empty for General
    bool negrito = false;
};

// How a sheet prints.
struct PaginaLida {
    std::string orientacao;  // "landscape", "portrait" or empty
    int papel = 0;           // 9: A4
    bool ajustar = false;    // fit to pages
    int paginasLargura = 1, paginasAltura = 1;
    std::string linhasRepetidas;  // "$1:$7"
    std::string rodape;           // the footer's codes as written
};

struct FolhaLida {
    std::map<std::pair<int, int>, CelulaLida> celulas;  // (row, column), from 0
    int linhasCongeladas = 0;
    std::map<int, double> larguras;    // column (from 0) -> width
    std::vector<std::string> mesclas;  // merged ranges, "A5:G5"
    PaginaLida pagina;
    const CelulaLida* celula(int linha, int coluna) const {
        auto it = celulas.find({linha, coluna});
        return it == celulas.end() ? nullptr : &it->second;
    }
};

class PlanilhaLida {
  public:
    explicit PlanilhaLida(const std::filesystem::path& arquivo) : arquivo_(arquivo) {
        const auto compartilhados = xml("xl/sharedStrings.xml", true);
        for (auto si : compartilhados.child("sst").children("si")) {
            std::string t;
            for (auto n : si.select_nodes(".//t")) t += n.node().text().get();
            textos_.push_back(t);
        }
        const auto estilos = xml("xl/styles.xml");
        std::map<int, std::string> codigos{
            {0, ""}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
        for (auto f : estilos.child("styleSheet").child("numFmts").children("numFmt"))
            codigos[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        std::vector<bool> fontesNegritas;
        for (auto f : estilos.child("styleSheet").child("fonts").children("font"))
            fontesNegritas.push_back(static_cast<bool>(f.child("b")));
        for (auto xf : estilos.child("styleSheet").child("cellXfs").children("xf")) {
            formatos_.push_back(codigos[xf.attribute("numFmtId").as_int()]);
            negritos_.push_back(fontesNegritas.at(xf.attribute("fontId").as_uint()));
        }
        const auto livro = xml("xl/workbook.xml");
        int n = 0;
        for (auto s : livro.child("workbook").child("sheets").children("sheet")) {
            nomes.push_back(s.attribute("name").value());
            folhas[nomes.back()] = folha(++n);
        }
        for (auto d : livro.child("workbook").child("definedNames").children("definedName"))
            if (std::string(d.attribute("name").value()) == "_xlnm.Print_Titles") {
                const std::string v = d.text().get();
                auto& f = folhas.at(nomes.at(d.attribute("localSheetId").as_uint()));
                f.pagina.linhasRepetidas = v.substr(v.find('!') + 1);
            }
    }

    std::vector<std::string> nomes;  // in workbook order
    std::map<std::string, FolhaLida> folhas;

  private:
    pugi::xml_document xml(const std::string& parte, bool opcional = false) {
        // With -p, unzip writes just the part's contents to standard output, which executar
        // captures.
        auto s = executar({"/usr/bin/unzip", "-p", arquivo_.string(), parte});
        pugi::xml_document d;
        // Child lookups on an empty document give null nodes, so the caller's loop simply runs
        // zero times.
        if (s.status != 0 && opcional) return d;
        if (s.status != 0 || !d.load_string(s.out.c_str()))
            throw std::runtime_error("parte ilegível: " + parte);
        return d;
    }

    // Turns a reference such as "AB12" into zero-based (row, column). Letters are base 26 digits
    // from A = 1: A gives 1, B gives 1 * 26 + 2 = 28, so the result is (11, 27).
    static std::pair<int, int> posicao(const std::string& ref) {
        int coluna = 0;
        std::size_t i = 0;
        for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
            coluna = coluna * 26 + (ref[i] - 'A' + 1);
        return {std::stoi(ref.substr(i)) - 1, coluna - 1};
    }

    FolhaLida folha(int n) {
        const auto d = xml("xl/worksheets/sheet" + std::to_string(n) + ".xml");
        const auto ws = d.child("worksheet");
        FolhaLida f;
        auto pane = ws.child("sheetViews").child("sheetView").child("pane");
        if (std::string(pane.attribute("state").value()) == "frozen")
            f.linhasCongeladas = pane.attribute("ySplit").as_int();
        for (auto c : ws.child("cols").children("col"))
            for (int i = c.attribute("min").as_int(); i <= c.attribute("max").as_int(); ++i)
                f.larguras[i - 1] = c.attribute("width").as_double();
        for (auto row : ws.child("sheetData").children("row"))
            for (auto c : row.children("c")) {
                CelulaLida cel;
                const std::string tipo = c.attribute("t").value();
                const std::string v = c.child("v").text().get();
                // A blank cell (under a merged one) holds nothing but its format.
                if (tipo.empty() && !c.child("v")) continue;
                if (tipo == "s")
                    cel.texto = textos_.at(std::stoul(v));
                else if (tipo == "inlineStr")
                    cel.texto = c.child("is").child("t").text().get();
                else if (tipo == "str")
                    cel.texto = v;
                else
                    cel.numero = std::stod(v);
                cel.formato = formatos_.at(c.attribute("s").as_uint());
                cel.negrito = negritos_.at(c.attribute("s").as_uint());
                f.celulas[posicao(c.attribute("r").value())] = cel;
            }
        for (auto m : ws.child("mergeCells").children("mergeCell"))
            f.mesclas.push_back(m.attribute("ref").value());
        const auto setup = ws.child("pageSetup");
        f.pagina.orientacao = setup.attribute("orientation").value();
        f.pagina.papel = setup.attribute("paperSize").as_int();
        f.pagina.paginasLargura = setup.attribute("fitToWidth").as_int(1);
        f.pagina.paginasAltura = setup.attribute("fitToHeight").as_int(1);
        f.pagina.ajustar =
            ws.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
        f.pagina.rodape = ws.child("headerFooter").child("oddFooter").text().get();
        return f;
    }

    std::filesystem::path arquivo_;
    std::vector<std::string> textos_;
    std::vector<std::string> formatos_;
    std::vector<bool> negritos_;
};

}  // namespace ensino::teste

namespace ensino::teste {

// The UTF-8 text's length in characters.
inline std::size_t caracteres(const std::string& s) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so "ção" takes five bytes but
    // counts as 3.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A data sheet holds the tables of `j` (a Quadro's JSON) as the JSON has them: the title and the
// period on top, then each table's name, its field names and its rows, then the figures.
inline void compararComJson(const teste::FolhaLida& f, const nlohmann::ordered_json& j,
                            const std::string& titulo) {
    auto texto = [&](int l, int c) -> std::string {
        const auto* cel = f.celula(l, c);
        return cel && cel->texto ? *cel->texto : std::string("<sem texto>");
    };
    auto numero = [&](int l, int c, const nlohmann::ordered_json& v, const std::string& onde) {
        const auto* cel = f.celula(l, c);
        ASSERT_TRUE(cel && cel->numero) << onde;
        EXPECT_NEAR(*cel->numero, v.get<double>(), 1e-9) << onde;
        EXPECT_EQ(cel->formato, v.is_number_integer() ? "" : "#,##0.00") << onde;
    };
    EXPECT_EQ(texto(0, 0), titulo);
    EXPECT_EQ(texto(1, 0).rfind("Período: " + j["periodo"]["inicio"].get<std::string>(), 0), 0u);
    int l = 3;
    for (const auto& [nome, linhas] : j["tabelas"].items()) {
        EXPECT_EQ(texto(l++, 0), nome);
        if (linhas.empty()) {
            l += 2;
            continue;
        }
        if (l == 4) {
            EXPECT_EQ(f.linhasCongeladas, 5);
        }
        int c = 0;
        for (const auto& [campo, v] : linhas.front().items()) EXPECT_EQ(texto(l, c++), campo);
        ++l;
        for (const auto& linha : linhas) {
            c = 0;
            for (const auto& [campo, v] : linha.items()) {
                const std::string onde = nome + " linha " + std::to_string(l) + " " + campo;
                // An empty text is an empty cell, as Null is.
                if (v.is_null() || v == "")
                    EXPECT_EQ(f.celula(l, c), nullptr) << onde;
                else if (v.is_string())
                    EXPECT_EQ(texto(l, c), v.get<std::string>()) << onde;
                else
                    numero(l, c, v, onde);
                ++c;
            }
            ++l;
        }
        ++l;
    }
    if (j.contains("valores")) {
        EXPECT_EQ(texto(l++, 0), "valores");
        for (const auto& [nome, v] : j["valores"].items()) {
            EXPECT_EQ(texto(l, 0), nome);
            numero(l++, 1, v, nome);
        }
    }
    for (const auto& [pos, cel] : f.celulas)
        if (pos.first > 1 && cel.texto && pos.second > 0) {
            EXPECT_GE(f.larguras.at(pos.second), caracteres(*cel.texto)) << *cel.texto;
        }
}

// An amount as a Brazilian report prints it: "-1.234.567,89", "27,46 %".
inline std::string valorImpresso(double v, const std::string& formato) {
    const long long centavos = std::llround(std::fabs(v) * 100);
    std::string inteiro = std::to_string(centavos / 100), agrupado;
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0 && formato.rfind("#,##0", 0) == 0)
            agrupado += '.';
        agrupado += inteiro[i];
    }
    std::string cent = std::to_string(centavos % 100);
    if (cent.size() < 2) cent = "0" + cent;
    std::string r = (v < 0 && centavos != 0 ? "-" : "") + agrupado + "," + cent;
    if (formato.find('%') != std::string::npos)
        r += formato.find(" %") != std::string::npos ? " %" : "%";
    return r;
}

// A report's sheet reads as its printed report `textoPdf` (pdftotext, blanks collapsed): the
// client and the period in its first rows, every number one the report prints, in the format it
// prints it, bold lines, and the page set-up: A4 in the report's orientation, one page wide, the
// header rows repeated, the page number in the footer.
inline void conferirFolhaDoRelatorio(const FolhaLida& f, const std::string& cliente,
                                     const std::string& periodo, const std::string& textoPdf,
                                     std::optional<bool> paisagem = std::nullopt) {
    bool temCliente = false, temPeriodo = false, temNegrito = false;
    for (const auto& [pos, c] : f.celulas) {
        temNegrito = temNegrito || c.negrito;
        if (c.texto && pos.first < 6) {
            temCliente = temCliente || *c.texto == cliente;
            temPeriodo = temPeriodo || *c.texto == periodo;
        }
        if (!c.numero) continue;
        EXPECT_NE(c.formato, "") << "linha " << pos.first << " coluna " << pos.second;
        const std::string impresso = valorImpresso(*c.numero, c.formato);
        EXPECT_NE(textoPdf.find(" " + impresso + " "), std::string::npos)
            << impresso << " (linha " << pos.first << ", coluna " << pos.second << ")";
    }
    EXPECT_TRUE(temCliente);
    EXPECT_TRUE(temPeriodo);
    EXPECT_TRUE(temNegrito);
    EXPECT_EQ(f.pagina.papel, 9);
    if (paisagem) {
        EXPECT_EQ(f.pagina.orientacao, *paisagem ? "landscape" : "portrait");
    }
    EXPECT_TRUE(f.pagina.ajustar);
    EXPECT_EQ(f.pagina.paginasLargura, 1);
    EXPECT_EQ(f.pagina.paginasAltura, 0);
    EXPECT_EQ(f.pagina.linhasRepetidas.rfind("$1:$", 0), 0u) << f.pagina.linhasRepetidas;
    EXPECT_NE(f.pagina.rodape.find("Página &P de &N"), std::string::npos) << f.pagina.rodape;
}

}  // namespace ensino::teste
