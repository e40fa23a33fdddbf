// Report rendering speed: a long Quadro 1 report (thousands of revenue lines, a few hundred
// pages) laid out and drawn to PDF and PNG. Prints pages per second of each step.
//
//   relatorio_bench [--linhas 12000] [--repeticoes 3] [--png-paginas 20]
//   relatorio_bench --banco <VORA2024.FDB> [--trimestre 4]   (also the real print pipeline)
//
// Without --banco the rows are synthetic (no database needed). With --banco the Quadro is also
// computed from that ledger by the print pipeline, so that computing and rendering are
// measured in the same run.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bench/medicao.h"
#include "framework/calculo/tabela_linhas.h"
#include "framework/impressao/fonte_relatorio.h"
#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "quadros/catalogo.h"
#include "quadros/quadro1/relatorio_quadro1.h"
#include "report/motor.h"
#include "report/render.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace {

using namespace ensino;
using bench::mediana;
using bench::Relogio;
using bench::segundosDesde;

// Quadro 1 rows with `n` revenue lines spread over the five detail rows of section A and the
// two of section B.
framework::TabelaLinhas linhasSinteticas(int n) {
    using framework::Campo;
    // The table carries the name cdsQ1, the same one main later asks the real print for, so both
    // go through the same medir.
    framework::TabelaLinhas t("cdsQ1");
    t.prepararCampos({Campo::inteiro("QUADRO"), Campo::inteiro("SEQ"), Campo::texto("RECEITA", 13),
                      Campo::texto("TITULO", 255), Campo::real("PREV_INICIAL"),
                      Campo::real("PREV_ATUAL"), Campo::real("ACUMULADO")});
    // Appends one row and returns its handle so the caller can add fields. With valores false the
    // three amounts are left unwritten; otherwise they derive from base: 1000 gives PREV_INICIAL
    // 1100, PREV_ATUAL 1200 and ACUMULADO 1000.
    auto linha = [&](int q, int seq, const std::string& titulo, bool valores, double base) {
        auto l = t.acrescentar();
        t.escrever(l, "QUADRO", q);
        t.escrever(l, "SEQ", seq);
        t.escrever(l, "TITULO", titulo);
        if (valores) {
            t.escrever(l, "PREV_INICIAL", base * 1.1);
            t.escrever(l, "PREV_ATUAL", base * 1.2);
            t.escrever(l, "ACUMULADO", base);
        }
        return l;
    };
    // SEQ also decides the section: below 60 the row goes to QUADRO 1, from 60 on to QUADRO 2. A
    // new number in either list must respect that split.
    const int detalhes[] = {4, 11, 21, 32, 41, 63, 71};
    const int cabecalhos[] = {1, 2, 3, 10, 20, 30, 31, 40, 50, 60, 61, 62, 70};
    // Heading rows get no RECEITA. SEQ 1 and 60, the first heading of each section, also go
    // without amounts. These 13 rows exist even when n is 0.
    for (int seq : cabecalhos)
        linha(seq < 60 ? 1 : 2, seq, "       TOTAL " + std::to_string(seq), seq != 1 && seq != 60,
              1e7);
    // Revenue lines are dealt out in turn: i = 0 goes to SEQ 4, i = 6 to SEQ 71, i = 7 to SEQ 4
    // again with code 11120007. Amounts repeat every 997 lines, from -80 at i = 0 up to 1229541.76
    // at i = 996, so widths vary and a negative number is drawn too.
    for (int i = 0; i < n; ++i) {
        const int seq = detalhes[i % 7];
        const std::string codigo = fmt::format("{:08d}", 11120000 + i);
        auto l = linha(seq < 60 ? 1 : 2, seq,
                       "           " + codigo + " - Receita sintética número " + std::to_string(i),
                       true, 1234.56 * (i % 997) - 80);
        t.escrever(l, "RECEITA", codigo);
    }
    // Rows were appended headings first and details in rotation, so the report depends on this
    // index to bring each heading together with its revenue lines.
    t.definirIndice("QUADRO;SEQ;RECEITA");
    return t;
}

// layout and pdf are seconds for the whole document, while png is seconds per page, with 0 meaning
// that no page was drawn.
struct Tempos {
    double layout = 0, pdf = 0, png = 0;
    std::size_t paginas = 0, bytesPdf = 0;
};

Tempos medir(const framework::TabelaLinhas& tabela, int repeticoes, int paginasPng) {
    framework::DadosCliente c{"PREFEITURA MUNICIPAL DE EXEMPLO",
                              "Rua Um, 100",
                              "12.345.678/0001-90",
                              "2024",
                              "1",
                              nullptr};
    // Definition, heading texts and data sources are prepared once, before the loop, so their cost
    // stays out of the measured times.
    report::Relatorio def = quadros::RelatorioQuadro1();
    def.definirTexto(framework::kPpPeriodo, framework::textoPeriodo("01/01/2024", "31/12/2024"));
    def.definirTexto(framework::kPpUnidade, "R$ 1");
    framework::FonteTabela dados(tabela);
    report::TabelaDados cliente = framework::tabelaCliente(c);
    // The map holds pointers to dados and cliente, which must therefore stay alive through every
    // montar below.
    report::Conjuntos conj{{"Dados", &dados}, {framework::kFonteCliente, &cliente}};
    report::MedidorPango medidor;

    std::vector<double> lay, pdf, png;
    Tempos t;
    // Each repetition lays out a new document and draws that same document to PDF and PNG, so the
    // three steps are timed apart. At least one repetition is needed for the medians; main
    // enforces it.
    for (int r = 0; r < repeticoes; ++r) {
        auto i0 = Relogio::now();
        report::Documento doc = report::montar(def, conj, medidor);
        lay.push_back(segundosDesde(i0));
        auto i1 = Relogio::now();
        auto bytes = report::pdfEmBytes(doc);
        pdf.push_back(segundosDesde(i1));
        auto i2 = Relogio::now();
        // A document shorter than the requested sample is drawn whole.
        const std::size_t n = std::min<std::size_t>(doc.paginas.size(), paginasPng);
        for (std::size_t p = 0; p < n; ++p) (void)report::pngDaPagina(doc, p, 150);
        // Dividing by the pages actually drawn keeps samples of different sizes comparable: 20
        // pages in 4 s give 0.2. With no pages, 0 is stored instead of dividing by zero.
        png.push_back(n ? segundosDesde(i2) / static_cast<double>(n) : 0);
        t.paginas = doc.paginas.size();
        t.bytesPdf = bytes.size();
    }
    t.layout = mediana(lay);
    t.pdf = mediana(pdf);
    t.png = mediana(png);
    return t;
}

void relatar(const char* titulo, const Tempos& t) {
    fmt::print("{}\n", titulo);
    fmt::print("  páginas: {}   PDF: {:.1f} KiB\n", t.paginas, t.bytesPdf / 1024.0);
    fmt::print("  layout:          {:8.3f} s  {:8.1f} páginas/s\n", t.layout, t.paginas / t.layout);
    fmt::print("  PDF:             {:8.3f} s  {:8.1f} páginas/s\n", t.pdf, t.paginas / t.pdf);
    fmt::print("  layout + PDF:    {:8.3f} s  {:8.1f} páginas/s\n", t.layout + t.pdf,
               t.paginas / (t.layout + t.pdf));
    // Skipped when no PNG was drawn, which also avoids dividing by zero.
    if (t.png > 0)
        fmt::print("  PNG 150 dpi:     {:8.3f} s por página  {:8.1f} páginas/s\n", t.png,
                   1 / t.png);
}

// Answers nothing and shows nothing: the benchmark prints.
class SemJanelas : public framework::Interacao {
  public:
    // Messages go to stderr, keeping the results on stdout free of them.
    void mensagem(const std::string& texto, const std::string&, framework::Icone) override {
        std::cerr << texto << "\n";
    }
    // Taking the default answer lets the run go on without waiting for anybody.
    bool pergunta(const std::string&, const std::string&, bool padraoSim) override {
        return padraoSim;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int linhas = 12000, repeticoes = 3, paginasPng = 20, trimestre = 4;
    std::string banco;
    // Arguments are consumed in pairs, so every option must take a value; a bare flag would shift
    // all the pairs after it.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--linhas")
            linhas = std::atoi(v.c_str());
        else if (a == "--repeticoes")
            repeticoes = std::max(1, std::atoi(v.c_str()));
        else if (a == "--png-paginas")
            paginasPng = std::atoi(v.c_str());
        else if (a == "--banco")
            banco = v;
        else if (a == "--trimestre")
            trimestre = std::atoi(v.c_str());
        else {
            std::cerr << "opção desconhecida: " << a << "\n";
            return 2;
        }
    }
    try {
        auto tabela = linhasSinteticas(linhas);
        // The temporary string behind c_str() lives until the whole call ends, so relatar can
        // still read it after medir has run.
        relatar(fmt::format("Quadro 1 sintético, {} receitas (mediana de {})", linhas, repeticoes)
                    .c_str(),
                medir(tabela, repeticoes, paginasPng));
        if (banco.empty()) return 0;

        db::Conexao con = shell::abrirConexao(banco);
        shell::TCadCli cadcli(con, -1);
        const int ano = std::atoi(cadcli.Exercicio.c_str());
        // Trimester 4 reads entry 3 of both arrays, months 10 and 12, giving 1 October to 31
        // December.
        static const int kInicio[] = {1, 4, 7, 10}, kFim[] = {3, 6, 9, 12};
        const db::Data ini{ano, kInicio[trimestre - 1], 1};
        const db::Data fim{ano, kFim[trimestre - 1], db::Data::diasNoMes(ano, kFim[trimestre - 1])};
        SemJanelas interacao;
        // Nothing is delivered: the print is computed only.
        struct Nenhum : framework::Destino {
            void entregar(const report::Documento&) override {}
        } destino;
        // interacao and destino are declared earlier, so they outlive the module that receives
        // them.
        framework::ModuloRelatorio m(quadros::localizarQuadro("1")->impressao, con.parametros(),
                                     framework::lerDadosCliente(con, cadcli), {interacao, destino});
        framework::Periodo periodo;
        periodo.vExercicio = cadcli.Exercicio;
        periodo.dataInicial = ini;
        periodo.dataFinal = fim;
        // Only calcula is timed; connecting, reading the client data and building the module come
        // before the clock starts.
        auto i0 = Relogio::now();
        m.calcula(periodo);
        const double calculo = segundosDesde(i0);
        Tempos t = medir(m.quadro()->tabela("cdsQ1"), repeticoes, paginasPng);
        relatar(
            fmt::format("Quadro 1 de {} ({} linhas)", banco, m.quadro()->tabela("cdsQ1").tamanho())
                .c_str(),
            t);
        // With 0.5 s of layout, 1 s of PDF and 10 s of computing this prints 15 %.
        fmt::print("  cálculo (imprime sem imprimir): {:.3f} s; layout + PDF = {:.1f} % dele\n",
                   calculo, 100 * (t.layout + t.pdf) / calculo);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        // Failures while measuring exit with 1, an unknown option with 2.
        return 1;
    }
    return 0;
}
