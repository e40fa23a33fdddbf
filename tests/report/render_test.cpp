// A small report drawn to PDF and PNG, read back with poppler's tools.
#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <regex>
#include <set>

#include "report/motor.h"
#include "report/render.h"
#include "tests/apoio/apoio.h"

namespace ensino::report {
namespace {

using teste::executar;
using teste::PastaTemporaria;

// The pair differs only in the third member, the bold flag. The last test measures widths with
// both.
const Fonte k8{"Roman 20cpi", 8, false, false};
const Fonte k8n{"Roman 20cpi", 8, true, false};

// Draws one flat colour at w by h pixels and encodes it in memory, so the logo needs no image file
// on disk. The pixel size matters: the PDF test looks for 200 by 100 again in the finished file.
std::shared_ptr<const std::vector<unsigned char>> pngDeTeste(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.1, 0.4, 0.1);
    cairo_paint(cr);
    // The drawing context can go as soon as the paint is done; s holds its own reference, and the
    // pixels must live until the PNG is written.
    cairo_destroy(cr);
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    // Cairo takes a plain C callback, so the lambda captures nothing and the vector travels
    // through the void pointer. The data may arrive in several pieces, which is why each call
    // appends.
    cairo_surface_write_to_png_stream(
        s,
        [](void* d, const unsigned char* p, unsigned int n) {
            auto* v = static_cast<std::vector<unsigned char>*>(d);
            v->insert(v->end(), p, p + n);
            return CAIRO_STATUS_SUCCESS;
        },
        bytes.get());
    cairo_surface_destroy(s);
    return bytes;
}

// Definition and rows travel together because montar receives the table by pointer: keep the
// Exemplo alive in a variable during that call.
struct Exemplo {
    Relatorio def;
    TabelaDados dados{{"QUADRO", "TITULO", "VALOR"}};
};

// Builds a landscape report with two QUADRO blocks of linhasPorQuadro rows each. The row count
// steers the page count: 3 rows give one page per block, while 60 rows of 4 mm need 240 mm, more
// than the 210 mm page height, so each block spills over.
Exemplo exemplo(int linhasPorQuadro) {
    Exemplo e;
    Relatorio& r = e.def;
    r.titulo = "VORA";
    r.autor = "Brevant";
    r.cabecalhoPagina.altura = 25;
    // The logo has to stay the first header element, since the portrait test keeps just that one
    // with resize(1).
    r.cabecalhoPagina.com(imagem({18.5, 0, 18, 17.5}, pngDeTeste(200, 100)).nomeado("LOGO"))
        .com(rotulo("PREFEITURA MUNICIPAL DE EXEMPLO", {40, 0, 150, 6}, {"Draft 10cpi", 12, true}))
        .com(rotulo("Anexo I", {200, 0, 84, 4}, k8, Alinhamento::Direita))
        .com(rotulo("Período: 01/01/2024  até  31/03/2024", {150, 5, 134, 5}, {"Roman 20cpi", 9},
                    Alinhamento::Direita))
        .com(linhaHorizontal(18.8, 260.4, 19))
        .com(rotulo("Receitas de Impostos", {18.8, 19.5, 241.6, 5}, {"Arial", 11, true},
                    Alinhamento::Centro));
    r.rodapePagina.altura = 6;
    r.rodapePagina.com(linhaHorizontal(0, 284.3, 0.5))
        .com(rotulo("Planilha Ensino", {0, 1, 150, 4}, k8))
        .com(numeroPagina({200, 1, 84, 4}, k8));
    Grupo g;
    g.campo = "QUADRO";
    // A change of QUADRO starts a new page, so even the shortest example with rows has two pages.
    g.novaPagina = true;
    g.cabecalho.altura = 5;
    g.cabecalho.com(rotulo("Discriminação", {19.1, 0, 137.8, 4}, k8n))
        .com(rotulo("Arrecadação", {230.2, 0, 31, 4}, k8n, Alinhamento::Direita));
    r.corpo.grupos.push_back(g);
    r.corpo.detalhe.altura = 4;
    r.corpo.detalhe.com(campo("TITULO", {19.1, 0, 137.8, 4}, k8))
        .com(campo("VALOR", {230.2, 0, 31, 4}, k8, Alinhamento::Direita, "#,0.00;-#,0.00"));
    // Rows go in block by block, so QUADRO changes once. The very first value is positive and the
    // others are negative, which exercises both halves of the number format: 1.234.567,80 and
    // -80,00.
    for (int q = 1; q <= 2; ++q)
        for (int i = 0; i < linhasPorQuadro; ++i)
            e.dados.adicionar({int64_t{q}, "Receita " + std::to_string(q) + "." + std::to_string(i),
                               q == 1 && i == 0 ? 1234567.8 : -80.0});
    return e;
}

// EXPECT and not ASSERT here: a fatal gtest assertion returns without a value and does not compile
// in a function that returns a string.
std::string pdfinfo(const std::filesystem::path& pdf) {
    auto s = executar({"/usr/bin/pdfinfo", pdf.string()});
    EXPECT_EQ(s.status, 0) << s.err;
    return s.out;
}

// The final "-" sends the text to standard output, and -layout keeps columns side by side as on
// the page.
std::string pdftotext(const std::filesystem::path& pdf) {
    auto s = executar({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_EQ(s.status, 0) << s.err;
    return s.out;
}

// Takes the value after "nome:" up to the end of its line, as the dot does not match a line break;
// "Pages:   2" gives "2". An absent field gives an empty string. The name enters the pattern
// unescaped, so it must hold no regex characters.
std::string campoInfo(const std::string& info, const std::string& nome) {
    std::smatch m;
    if (std::regex_search(info, m, std::regex(nome + ":\\s*(.*)"))) return m[1];
    return {};
}

TEST(RenderPdf, TextoMetadadosPaginasETamanhoA4Paisagem) {
    PastaTemporaria pasta;
    Exemplo e = exemplo(3);
    Documento d = montar(e.def, {{"Dados", &e.dados}});
    ASSERT_EQ(d.paginas.size(), 2u);
    auto pdf = pasta / "relatorio.pdf";
    salvarPdf(d, pdf);

    std::string info = pdfinfo(pdf);
    EXPECT_EQ(campoInfo(info, "Author"), "Brevant");
    EXPECT_EQ(campoInfo(info, "Title"), "VORA");
    EXPECT_EQ(campoInfo(info, "Pages"), "2");
    std::smatch m;
    std::string tamanho = campoInfo(info, "Page size");
    ASSERT_TRUE(std::regex_search(tamanho, m, std::regex(R"(([\d.]+) x ([\d.]+) pts \(A4\))")))
        << tamanho;
    // Points are mm / 25.4 * 72: 297 mm is 841.89 and 210 mm is 595.28. The larger number first
    // means landscape.
    EXPECT_NEAR(std::stod(m[1]), 842, 0.5);
    EXPECT_NEAR(std::stod(m[2]), 595, 0.5);

    // pdftotext turns any gap into blanks of its own: compare with single blanks.
    std::string texto = std::regex_replace(pdftotext(pdf), std::regex(" +"), " ");
    // The period label is defined with two blanks on each side of "até"; the single ones here
    // match only after the collapse above.
    for (const char* s : {"PREFEITURA MUNICIPAL DE EXEMPLO", "Anexo I", "Receitas de Impostos",
                          "Período: 01/01/2024 até 31/03/2024", "1.234.567,80", "-80,00",
                          "Discriminação", "Página 1 de 2", "Página 2 de 2", "Receita 2.2"})
        EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;

    // The printer fonts became the condensed sans, embedded; the logo is an image.
    auto fontes = executar({"/usr/bin/pdffonts", pdf.string()});
    EXPECT_NE(fontes.out.find("RobotoCondensed"), std::string::npos) << fontes.out;
    // pdffonts pads its yes/no columns to three characters, so a "no" is followed by at least two
    // blanks.
    EXPECT_EQ(fontes.out.find(" no  "), std::string::npos) << "fonte não embutida\n" << fontes.out;
    auto imagens = executar({"/usr/bin/pdfimages", "-list", pdf.string()});
    EXPECT_NE(imagens.out.find(" 200   100 "), std::string::npos) << imagens.out;
    EXPECT_TRUE(d.avisos.empty());

    // The same document in memory, as publication stores it.
    auto bytes = pdfEmBytes(d);
    // Must be fatal, because the next line reads four bytes from the start.
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
}

TEST(RenderPdf, RetratoQuandoAPaginaEhRetrato) {
    PastaTemporaria pasta;
    Exemplo e = exemplo(1);
    // Header and footer were laid out for landscape and reach 284 mm, beyond the 210 mm of a
    // portrait page, so all but the logo is dropped. The body keeps its columns; only the page
    // size is checked.
    e.def.pagina = ConfigPagina::a4(Orientacao::Retrato);
    e.def.rodapePagina.elementos.clear();
    e.def.cabecalhoPagina.elementos.resize(1);
    auto pdf = pasta / "retrato.pdf";
    salvarPdf(montar(e.def, {{"Dados", &e.dados}}), pdf);
    std::string tamanho = campoInfo(pdfinfo(pdf), "Page size");
    EXPECT_NE(tamanho.find("595.276 x 841.89"), std::string::npos) << tamanho;
}

TEST(RenderPng, UmaImagemPorPagina) {
    PastaTemporaria pasta;
    Exemplo e = exemplo(3);
    Documento d = montar(e.def, {{"Dados", &e.dados}});
    auto arquivos = salvarPngs(d, pasta / "paginas", 100);
    ASSERT_EQ(arquivos.size(), 2u);
    EXPECT_EQ(arquivos[1].filename(), "pagina-002.png");
    std::string png = teste::lerArquivo(arquivos[0]);
    // A PNG opens with an 8-byte signature, then the IHDR length and name, then width at byte 16
    // and height at byte 20. The reads below therefore need 24 bytes.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Big-endian read. The cast comes before the shift because char may be signed: 1169 is stored
    // as 00 00 04 91, and 0x91 would otherwise turn negative and spoil the sum 4 * 256 + 145.
    auto be32 = [&](std::size_t o) {
        return (static_cast<unsigned char>(png[o]) << 24) |
               (static_cast<unsigned char>(png[o + 1]) << 16) |
               (static_cast<unsigned char>(png[o + 2]) << 8) |
               static_cast<unsigned char>(png[o + 3]);
    };
    // 297 / 25.4 * 100 is 1169.3 and 210 / 25.4 * 100 is 826.8, so the size is rounded to the
    // nearest pixel, not cut.
    EXPECT_EQ(be32(16), 1169u);  // 297 mm at 100 dpi
    EXPECT_EQ(be32(20), 827u);   // 210 mm
}

// A shorter print into the folder of a longer one: the folder shows the new print alone, and
// what is not a page of that pattern stays.
TEST(RenderPng, ImpressaoMaisCurtaNaoDeixaPaginasDaAnterior) {
    PastaTemporaria pasta;
    Exemplo longo = exemplo(60);
    const auto antes = salvarPngs(montar(longo.def, {{"Dados", &longo.dados}}), pasta / "p", 30);
    // The first print must have more pages than the second, or there would be no leftover to
    // remove.
    ASSERT_GE(antes.size(), 3u);
    // Near misses of the page pattern: a word for the number, another prefix, one digit where
    // pages have three. They are created between the two prints so that the second one meets them.
    for (const char* outro : {"notas.txt", "pagina-final.png", "outra-009.png", "pagina-9.png"})
        std::ofstream(pasta / "p" / outro) << "x";
    Exemplo curto = exemplo(3);
    const auto depois = salvarPngs(montar(curto.def, {{"Dados", &curto.dados}}), pasta / "p", 30);
    ASSERT_EQ(depois.size(), 2u);
    // Directory order is unspecified; the sorted set makes the comparison exact, so a surviving
    // pagina-003.png fails as surely as a lost notas.txt.
    std::set<std::string> nomes;
    for (const auto& f : std::filesystem::directory_iterator(pasta / "p"))
        nomes.insert(f.path().filename().string());
    EXPECT_EQ(nomes, (std::set<std::string>{"notas.txt", "outra-009.png", "pagina-001.png",
                                            "pagina-002.png", "pagina-9.png", "pagina-final.png"}));
}

TEST(RenderArquivo, CaminhoImpossivelDaMensagemClara) {
    Exemplo e = exemplo(1);
    Documento d = montar(e.def, {{"Dados", &e.dados}});
    try {
        // /proc is a kernel file system where not even root can create folders, so the failure
        // does not depend on who runs the test.
        salvarPdf(d, "/proc/nao/pode/relatorio.pdf");
        FAIL() << "deveria recusar";
    } catch (const std::exception& ex) {
        EXPECT_NE(std::string(ex.what()).find("Não foi possível gravar o arquivo"),
                  std::string::npos)
            << ex.what();
    }
}

TEST(Fontes, ColunasDosLayoutsCabemNasLargurasComAsFontesInstaladas) {
    // Measures in millimetres with the fonts of the machine, so a missing font can fail these
    // limits without any change in the code.
    MedidorPango m;
    // The narrowest money column of the layouts (20.3 mm) holds a value of hundreds of
    // millions in bold.
    EXPECT_LT(m.largura("-999.999.999,99", k8n), 20.3);
    EXPECT_LT(m.largura("100,00 %", k8), 20.1 * 0.6);
    // The longest Quadro 1 heading, bold, in the 137.8 mm caption column.
    EXPECT_LT(m.largura("       JUROS E MULTAS DE IMPOSTOS E DE DÍVIDA ATIVA DE IMPOSTOS", k8n),
              137.8);
    // A detail caption of about 110 characters still fits.
    EXPECT_LT(
        m.largura("           1112.50.01.00 - Imposto sobre a Propriedade Predial e Territorial "
                  "Urbana - Principal - Exercício Corrente",
                  k8),
        137.8);
    EXPECT_GT(m.alturaLinha(k8), 2.5);
    EXPECT_LT(m.alturaLinha(k8), 4.0);  // a detail line of about 4 mm
    // rfind with position 0 tests for a prefix: the family must come first, and anything may
    // follow it.
    EXPECT_EQ(familiasInstaladas("Roman 20cpi").rfind("Roboto Condensed", 0), 0u);
    EXPECT_EQ(familiasInstaladas("Arial").rfind("Liberation Sans", 0), 0u);
}

}  // namespace
}  // namespace ensino::report
