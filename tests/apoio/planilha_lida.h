// A workbook (.xlsx) read back as the spreadsheet program would read it: its sheets by name, each
// cell's value (text or number), display format, the frozen rows and the column widths. Read with
// unzip and pugixml. Header-only: the tests that include it link pugixml.
#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/apoio/apoio.h"

namespace ensino::teste {

// folha sets either texto or numero, never both, so a test can tell the text "10" from the number
// 10.
struct CelulaLida {
    std::optional<std::string> texto;
    std::optional<double> numero;  // the stored value
    std::string formato;           // number format code; empty for General
};

struct FolhaLida {
    std::map<std::pair<int, int>, CelulaLida> celulas;  // (row, column), from 0
    int linhasCongeladas = 0;
    std::map<int, double> larguras;  // column (from 0) -> width
    // Null means the sheet has no such cell. The pointer refers into celulas, so it must not
    // outlive this FolhaLida.
    const CelulaLida* celula(int linha, int coluna) const {
        auto it = celulas.find({linha, coluna});
        return it == celulas.end() ? nullptr : &it->second;
    }
};

// Everything is read in the constructor, and the order matters: shared strings and styles come
// first because folha looks each cell up in textos_ and formatos_ by index.
class PlanilhaLida {
  public:
    explicit PlanilhaLida(const std::filesystem::path& arquivo) : arquivo_(arquivo) {
        // A workbook may have no shared strings part, so its absence leaves textos_ empty instead
        // of failing.
        const auto compartilhados = xml("xl/sharedStrings.xml", true);
        for (auto si : compartilhados.child("sst").children("si")) {
            std::string t;
            // Rich text splits one string into several runs, each with its own t element; joining
            // them restores the whole text.
            for (auto n : si.select_nodes(".//t")) t += n.node().text().get();
            textos_.push_back(t);
        }
        const auto estilos = xml("xl/styles.xml");
        // Built-in formats are used by id without being declared in numFmts, so the common ones
        // are seeded here. An id found in neither place yields an empty code.
        std::map<int, std::string> codigos{
            {0, ""}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
        for (auto f : estilos.child("styleSheet").child("numFmts").children("numFmt"))
            codigos[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        // Order is kept because a cell's s attribute is a position in cellXfs, not a numFmtId.
        for (auto xf : estilos.child("styleSheet").child("cellXfs").children("xf"))
            formatos_.push_back(codigos[xf.attribute("numFmtId").as_int()]);
        const auto livro = xml("xl/workbook.xml");
        int n = 0;
        for (auto s : livro.child("workbook").child("sheets").children("sheet")) {
            nomes.push_back(s.attribute("name").value());
            // The nth sheet listed in the workbook is read from sheetN.xml, counting from 1.
            folhas[nomes.back()] = folha(++n);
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
        // A sheet without a pane yields an empty state here, and linhasCongeladas stays 0.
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
                // For type s the value is an index into the shared strings, and at() throws if it
                // is out of range.
                if (tipo == "s")
                    cel.texto = textos_.at(std::stoul(v));
                else if (tipo == "inlineStr")
                    cel.texto = c.child("is").child("t").text().get();
                else if (tipo == "str")
                    cel.texto = v;
                else
                    cel.numero = std::stod(v);
                // A cell without an s attribute reads as 0, the first entry of cellXfs.
                cel.formato = formatos_.at(c.attribute("s").as_uint());
                f.celulas[posicao(c.attribute("r").value())] = cel;
            }
        return f;
    }

    std::filesystem::path arquivo_;
    std::vector<std::string> textos_;
    std::vector<std::string> formatos_;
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

}  // namespace ensino::teste
