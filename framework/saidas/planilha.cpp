#include "framework/saidas/planilha.h"

#include <xlsxwriter.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

#include "base/arquivos.h"
#include "base/erros.h"
#include "base/temporarios.h"
#include "base/texto.h"
#include "framework/saidas/exportacao.h"
#include "report/formato.h"

namespace ensino::framework {

namespace fs = std::filesystem;

namespace {

constexpr double kLarguraMinima = 6;
constexpr double kLarguraMaxima = 255;  // the widest column a sheet allows
constexpr double kAlturaLinha = 12.75;  // points: a row of the sheet's 8-10 pt texts
constexpr uint8_t kPapelA4 = 9;
constexpr std::size_t kMaximoRodape = 255;  // characters a page footer holds

// --- The report's sheet -------------------------------------------------------------------

constexpr double kMesmaLinha = 2.0;      // mm: texts whose tops differ less share a printed line
constexpr double kMesmaBorda = 2.5;      // mm: edges closer than this line texts up in one column
constexpr double kFaixaLarga = 50.0;     // mm: a centred text wider than this spans columns
constexpr double kMmPorCaractere = 1.9;  // a column's width unit at the sheet's default font

// A printed text, in mm from the top of the continuous page.
struct Texto {
    const report::ItemTexto* item;
    double y;
};

// The number a report printed with `sep` ("1.234,56", "-0,50", "27,46 %") and the format that
// shows it so; nullopt for any other text (codes, dates and years stay texts).
std::optional<std::pair<double, std::string>> numeroImpresso(const std::string& texto,
                                                             const report::Separadores& sep) {
    std::string t = texto.substr(texto.find_first_not_of(' '));
    std::string sufixo;
    if (t.size() > 1 && t.back() == '%') {
        t.pop_back();
        sufixo = t.back() == ' ' ? " %" : "%";
        if (t.back() == ' ') t.pop_back();
    }
    std::size_t i = t.size() > 1 && t[0] == '-' ? 1 : 0;
    const std::size_t virgula = t.find(sep.decimal, i);
    if (virgula == std::string::npos || virgula == i || virgula + 1 == t.size()) return {};
    std::string digitos = t.substr(0, i);
    int grupo = 0;  // digits since the last thousands separator; -1 before the first one
    bool agrupado = false;
    for (std::size_t k = i; k < virgula; ++k) {
        const char c = t[k];
        if (c == sep.milhar) {
            if (grupo == 0 || grupo > 3 || (agrupado && grupo != 3)) return {};
            agrupado = true;
            grupo = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digitos += c;
            ++grupo;
        } else {
            return {};
        }
    }
    if (agrupado && grupo != 3) return {};
    const std::string decimais = t.substr(virgula + 1);
    if (!std::all_of(decimais.begin(), decimais.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return {};
    const double v = std::strtod((digitos + "." + decimais).c_str(), nullptr);
    std::string formato =
        (agrupado || sufixo.empty() ? "#,##0." : "0.") + std::string(decimais.size(), '0');
    if (!sufixo.empty()) formato += "\"" + sufixo + "\"";
    return std::pair{v, formato};
}

// Edges the texts line up on, merged where closer than kMesmaBorda: the columns lie between
// consecutive edges.
class Bordas {
  public:
    void adicionar(double x) { valores_.push_back(x); }
    void fechar() {
        std::sort(valores_.begin(), valores_.end());
        for (double v : valores_) {
            if (faixas_.empty() || v - faixas_.back().second > kMesmaBorda)
                faixas_.push_back({v, v});
            else
                faixas_.back().second = v;
        }
    }
    // The edge holding `x` (or the last one left of it).
    int indice(double x) const {
        int r = 0;
        for (std::size_t k = 0; k < faixas_.size(); ++k)
            if (faixas_[k].first <= x + kMesmaBorda) r = static_cast<int>(k);
        return r;
    }
    double posicao(int k) const { return faixas_[static_cast<std::size_t>(k)].first; }
    int quantas() const { return static_cast<int>(faixas_.size()); }

  private:
    std::vector<double> valores_;
    std::vector<std::pair<double, double>> faixas_;
};

constexpr double kTextoDeColuna = 35;  // mm: a right-aligned text wider runs over its left

// The width a text takes printed: about half its size per character.
double larguraEstimada(const report::ItemTexto& i) {
    constexpr double kMmPorPonto = 25.4 / 72;
    return static_cast<double>(base::caracteresUtf8(base::vistaSemBrancosFinais(i.texto))) *
           i.fonte.tamanho * 0.55 * kMmPorPonto;
}

bool largo(const report::ItemTexto& i) {
    return i.alinhamento == report::Alinhamento::Centro && i.caixa.largura > kFaixaLarga;
}

// The workbook while it is being written; closed (and its file written) once.
class Pasta {
  public:
    explicit Pasta(const fs::path& arquivo) : arquivo_(arquivo) {
        wb_ = workbook_new(arquivo.string().c_str());
        if (wb_ == nullptr) falha("");
        moeda_ = workbook_add_format(wb_);
        format_set_num_format(moeda_, "#,##0.00");
        titulo_ = workbook_add_format(wb_);
        format_set_bold(titulo_);
    }
    ~Pasta() {
        if (wb_) workbook_close(wb_);
    }
    Pasta(const Pasta&) = delete;
    Pasta& operator=(const Pasta&) = delete;

    void folha(const FolhaPlanilha& f) {
        lxw_worksheet* ws = workbook_add_worksheet(wb_, f.nome.c_str());
        if (ws == nullptr) falha("folha \"" + f.nome + "\" inválida");
        if (f.relatorio) return grade(ws, *f.relatorio);
        std::vector<double> larguras;
        auto medir = [&](lxw_col_t c, std::size_t n) {
            if (larguras.size() <= c) larguras.resize(c + 1, kLarguraMinima);
            larguras[c] = std::max(larguras[c], static_cast<double>(n) + 2);
        };
        auto texto = [&](lxw_row_t l, lxw_col_t c, const std::string& s, lxw_format* fmt,
                         bool mede = true) {
            verificar(worksheet_write_string(ws, l, c, s.c_str(), fmt));
            if (mede) medir(c, base::caracteresUtf8(s));
        };
        auto numero = [&](lxw_row_t l, lxw_col_t c, double v, lxw_format* fmt) {
            verificar(worksheet_write_number(ws, l, c, v, fmt));
            const std::string mostrado =
                fmt ? report::formatarNumero(v, "#,0.00;-#,0.00") : report::formatarNumero(v, "0");
            medir(c, mostrado.size());
        };

        lxw_row_t linha = 0;
        // Captions run across the columns: they do not widen the first one.
        for (const auto& l : f.legendas) {
            texto(linha, 0, l, linha == 0 ? titulo_ : nullptr, false);
            ++linha;
        }
        if (!f.legendas.empty()) ++linha;
        std::optional<lxw_row_t> congelar;
        for (const auto& t : f.tabelas) {
            texto(linha++, 0, t.nome(), titulo_, false);
            const auto& campos = t.campos();
            for (std::size_t c = 0; c < campos.size(); ++c)
                texto(linha, static_cast<lxw_col_t>(c), campos[c].nome, titulo_);
            ++linha;
            if (!congelar) congelar = linha;
            if (&t == &f.tabelas.front()) graficos(ws, f, t, linha);
            for (std::size_t pos : t.ordem()) {
                for (std::size_t c = 0; c < campos.size(); ++c) {
                    const auto col = static_cast<lxw_col_t>(c);
                    const Valor& v = t.valor(pos, static_cast<int>(c));
                    if (auto* i = std::get_if<int>(&v)) numero(linha, col, *i, nullptr);
                    if (auto* d = std::get_if<double>(&v)) numero(linha, col, *d, moeda_);
                    if (auto* s = std::get_if<std::string>(&v)) texto(linha, col, *s, nullptr);
                }
                ++linha;
            }
            ++linha;
        }
        if (!f.valores.empty()) {
            texto(linha++, 0, "valores", titulo_, false);
            for (const auto& v : f.valores) {
                texto(linha, 0, v.nome, nullptr);
                numero(linha, 1, v.valor, moeda_);
                ++linha;
            }
        }
        for (std::size_t c = 0; c < larguras.size(); ++c)
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::min(larguras[c], kLarguraMaxima), nullptr);
        if (congelar) worksheet_freeze_panes(ws, *congelar, 0);
    }

    void fechar() {
        const lxw_error e = workbook_close(wb_);
        wb_ = nullptr;
        if (e != LXW_NO_ERROR) falha(lxw_strerror(e));
    }

  private:
    // The sheet's charts over the first table, whose rows start at `primeira`.
    void graficos(lxw_worksheet* ws, const FolhaPlanilha& f, const TabelaLinhas& t,
                  lxw_row_t primeira) {
        if (f.graficos.empty() || t.ordem().empty()) return;
        const auto ultima = static_cast<lxw_row_t>(primeira + t.ordem().size() - 1);
        auto coluna = [&](const std::string& nome) {
            const auto& campos = t.campos();
            for (std::size_t c = 0; c < campos.size(); ++c)
                if (campos[c].nome == nome) return static_cast<lxw_col_t>(c);
            throw std::logic_error("Gráfico com campo inexistente: " + nome);
        };
        const auto aDireita = static_cast<lxw_col_t>(t.campos().size() + 1);
        lxw_row_t topo = 0;
        for (const auto& g : f.graficos) {
            lxw_chart* chart = workbook_add_chart(wb_, LXW_CHART_LINE);
            if (chart == nullptr) falha("gráfico \"" + g.titulo + "\"");
            const lxw_col_t cat = coluna(g.categorias);
            for (const auto& serie : g.series) {
                const lxw_col_t c = coluna(serie.campo);
                lxw_chart_series* s = chart_add_series(chart, nullptr, nullptr);
                chart_series_set_categories(s, f.nome.c_str(), primeira, cat, ultima, cat);
                chart_series_set_values(s, f.nome.c_str(), primeira, c, ultima, c);
                chart_series_set_name(s, serie.nome.c_str());
            }
            chart_title_set_name(chart, g.titulo.c_str());
            chart_axis_set_name(chart->y_axis, g.eixoValores.c_str());
            chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
            verificar(worksheet_insert_chart(ws, topo, aDireita, chart));
            topo += 16;
        }
    }

    // The report's sheet: its cells, columns, and the page set-up of the printed report (A4, its
    // orientation, one page wide, the header rows on every page, the footer line and page n of m).
    void grade(lxw_worksheet* ws, const GradeRelatorio& g) {
        for (const auto& c : g.celulas) {
            lxw_format* fmt = formato(c);
            const auto l = static_cast<lxw_row_t>(c.linha);
            const auto col = static_cast<lxw_col_t>(c.coluna);
            if (c.ateColuna > c.coluna) {
                const auto* s = std::get_if<std::string>(&c.valor);
                verificar(worksheet_merge_range(ws, l, col, l, static_cast<lxw_col_t>(c.ateColuna),
                                                s ? s->c_str() : "", fmt));
                if (!s)
                    verificar(worksheet_write_number(ws, l, col, std::get<double>(c.valor), fmt));
            } else if (const auto* s = std::get_if<std::string>(&c.valor)) {
                verificar(worksheet_write_string(ws, l, col, s->c_str(), fmt));
            } else {
                verificar(worksheet_write_number(ws, l, col, std::get<double>(c.valor), fmt));
            }
        }
        for (std::size_t k = 0; k < g.larguras.size(); ++k)
            verificar(worksheet_set_column(ws, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k),
                                           g.larguras[k], nullptr));
        for (int l : g.linhasAltas)
            verificar(worksheet_set_row(ws, static_cast<lxw_row_t>(l), 2 * kAlturaLinha, nullptr));
        g.paisagem ? worksheet_set_landscape(ws) : worksheet_set_portrait(ws);
        worksheet_set_paper(ws, kPapelA4);
        worksheet_set_margins(ws, 0.25, 0.25, 0.4, 0.5);
        worksheet_fit_to_pages(ws, 1, 0);
        if (g.linhasRepetidas > 0)
            verificar(worksheet_repeat_rows(ws, 0, static_cast<lxw_row_t>(g.linhasRepetidas - 1)));
        // In a header or footer "&" starts a code; the text's own goes doubled. Its length is
        // limited; the layout line is cut before the page number would be.
        std::string rodape;
        for (char ch : g.rodape) {
            if (ch == '&') rodape += '&';
            rodape += ch;
        }
        const std::string pagina = "&RPágina &P de &N";
        const std::size_t cabe = kMaximoRodape - pagina.size() - 2;
        if (rodape.size() > cabe) {
            rodape.resize(cabe);
            while (!rodape.empty() && (static_cast<unsigned char>(rodape.back()) & 0xC0) == 0x80)
                rodape.pop_back();
            if (!rodape.empty() && (static_cast<unsigned char>(rodape.back()) & 0x80))
                rodape.pop_back();
            if (!rodape.empty() && rodape.back() == '&') rodape.pop_back();
        }
        const std::string texto = "&L" + rodape + pagina;
        verificar(worksheet_set_footer(ws, texto.c_str()));
    }

    // One format per look: weight, size, alignment, wrapping and number format.
    lxw_format* formato(const CelulaRelatorio& c) {
        const std::string chave = std::to_string(c.negrito) + "|" + std::to_string(c.tamanho) +
                                  "|" + std::to_string(static_cast<int>(c.alinhamento)) + "|" +
                                  std::to_string(c.quebra) + "|" + c.formato;
        auto& fmt = formatos_[chave];
        if (fmt) return fmt;
        fmt = workbook_add_format(wb_);
        format_set_font_name(fmt, "Arial");
        format_set_font_size(fmt, c.tamanho);
        if (c.negrito) format_set_bold(fmt);
        if (!c.formato.empty()) format_set_num_format(fmt, c.formato.c_str());
        using A = report::Alinhamento;
        format_set_align(fmt, c.alinhamento == A::Direita  ? LXW_ALIGN_RIGHT
                              : c.alinhamento == A::Centro ? LXW_ALIGN_CENTER
                                                           : LXW_ALIGN_LEFT);
        if (c.quebra) {
            format_set_text_wrap(fmt);
            format_set_align(fmt, LXW_ALIGN_VERTICAL_BOTTOM);
        }
        return fmt;
    }

    void verificar(lxw_error e) {
        if (e != LXW_NO_ERROR) falha(lxw_strerror(e));
    }
    [[noreturn]] void falha(const std::string& motivo) {
        throw base::ErroUsuario("Não foi possível gravar a planilha " + arquivo_.string() +
                                (motivo.empty() ? "" : ": " + motivo));
    }

    fs::path arquivo_;
    lxw_workbook* wb_ = nullptr;
    lxw_format* moeda_ = nullptr;
    lxw_format* titulo_ = nullptr;
    std::map<std::string, lxw_format*> formatos_;  // owned by the workbook
};

}  // namespace

std::string nomeFolhaDados(const std::string& nomeFolha) {
    return nomeFolha + " - dados";
}

FolhaPlanilha folhaDeDados(const QuadroCalculado& q, const std::string& titulo,
                           const std::string& nome) {
    FolhaPlanilha f;
    f.nome = nome;
    f.legendas = {titulo, "Período: " + q.periodo.dataInicial.ddmmaaaa() + " até " +
                              q.periodo.dataFinal.ddmmaaaa() + "    Unidade: R$ " +
                              std::to_string(q.periodo.vDivisor)};
    f.tabelas = q.tabelas;
    f.valores = q.valores;
    return f;
}

FolhaPlanilha folhaDoRelatorio(const RelatorioContinuo& relatorio, const std::string& nome,
                               const report::Separadores& separadores) {
    const report::Documento& doc = relatorio.documento;
    // Every text, pages one below the other; a page after the first repeats the page header,
    // which the sheet holds once.
    std::vector<Texto> textos;
    for (std::size_t p = 0; p < doc.paginas.size(); ++p)
        for (const auto& item : doc.paginas[p].itens)
            if (const auto* t = std::get_if<report::ItemTexto>(&item)) {
                if (base::vistaSemBrancosFinais(t->texto).empty()) continue;
                if (p > 0 && t->caixa.y < relatorio.fimCabecalho) continue;
                textos.push_back({t, static_cast<double>(p) * doc.altura + t->caixa.y});
            }
    std::stable_sort(textos.begin(), textos.end(), [](const Texto& a, const Texto& b) {
        return a.y != b.y ? a.y < b.y : a.item->caixa.x < b.item->caixa.x;
    });

    // Printed lines.
    struct Linha {
        double y, altura;
        std::vector<const report::ItemTexto*> itens;
    };
    std::vector<Linha> linhas;
    for (const auto& t : textos) {
        if (linhas.empty() || t.y >= linhas.back().y + kMesmaLinha) linhas.push_back({t.y, 0, {}});
        linhas.back().itens.push_back(t.item);
        linhas.back().altura = std::max(linhas.back().altura, t.item->caixa.altura);
    }

    // Columns: a left-aligned text starts on an edge; a narrow centred one fills the column
    // between its box's edges; right-aligned texts end on an edge, in a column as wide as the
    // widest of them (a long one, as the period, runs over the empty cells on its left).
    Bordas bordas, direitas;
    for (const auto& t : textos) {
        const auto& c = t.item->caixa;
        if (largo(*t.item)) continue;
        if (t.item->alinhamento == report::Alinhamento::Direita) {
            direitas.adicionar(c.direita());
            continue;
        }
        bordas.adicionar(c.x);
        if (t.item->alinhamento == report::Alinhamento::Centro) bordas.adicionar(c.direita());
    }
    direitas.fechar();
    std::vector<double> inicios(static_cast<std::size_t>(direitas.quantas()), kAlturaContinua);
    for (const auto& t : textos) {
        const auto& c = t.item->caixa;
        if (t.item->alinhamento != report::Alinhamento::Direita || largo(*t.item)) continue;
        bordas.adicionar(c.direita());
        const double largura = larguraEstimada(*t.item);
        if (largura > kTextoDeColuna) continue;
        auto& inicio = inicios[static_cast<std::size_t>(direitas.indice(c.direita()))];
        inicio = std::min(inicio, std::max(c.x, c.direita() - largura - 1));
    }
    for (double inicio : inicios)
        if (inicio < kAlturaContinua) bordas.adicionar(inicio);
    bordas.fechar();
    if (bordas.quantas() == 0) bordas.adicionar(0), bordas.fechar();

    struct Posto {
        int coluna, ateColuna;
    };
    auto posto = [&](const report::ItemTexto& i) -> Posto {
        const auto& c = i.caixa;
        if (largo(i)) {
            const int de = bordas.indice(c.x);
            return {de, std::max(de, bordas.indice(c.direita() - kMesmaBorda))};
        }
        if (i.alinhamento == report::Alinhamento::Esquerda) {
            const int k = bordas.indice(c.x);
            return {k, k};
        }
        // The column that ends on its right edge.
        int k = bordas.indice(c.direita());
        if (i.alinhamento == report::Alinhamento::Centro)
            k = std::max(bordas.indice(c.x), k - 1);
        else if (k > 0 && bordas.posicao(k) >= c.direita() - kMesmaBorda)
            --k;
        return {k, k};
    };

    // Cells, line by line; texts landing in one cell are joined.
    struct Celula {
        CelulaRelatorio c;
        std::string texto;
        double direita;
    };
    std::vector<std::vector<Celula>> grade;
    for (const auto& l : linhas) {
        std::vector<Celula> cels;
        for (const auto* i : l.itens) {
            const Posto p = posto(*i);
            const std::string texto = base::semBrancosFinais(i->texto);
            auto junto = std::find_if(cels.begin(), cels.end(),
                                      [&](const Celula& c) { return c.c.coluna == p.coluna; });
            if (junto != cels.end()) {
                junto->texto += " " + texto.substr(texto.find_first_not_of(' '));
                junto->c.negrito = junto->c.negrito || i->fonte.negrito;
                junto->direita = std::max(junto->direita, i->caixa.direita());
                continue;
            }
            Celula c;
            c.c.coluna = p.coluna;
            c.c.ateColuna = p.ateColuna;
            c.c.negrito = i->fonte.negrito;
            c.c.tamanho = i->fonte.tamanho;
            c.c.alinhamento = i->alinhamento;
            c.texto = texto;
            c.direita = i->caixa.direita();
            cels.push_back(std::move(c));
        }
        // A text spanning columns keeps only the columns no other text of its line takes.
        for (auto& c : cels)
            if (c.c.ateColuna > c.c.coluna)
                for (const auto& o : cels)
                    if (&o != &c && o.c.coluna > c.c.coluna && o.c.coluna <= c.c.ateColuna)
                        c.c.ateColuna = c.c.coluna;
        std::sort(cels.begin(), cels.end(),
                  [](const Celula& a, const Celula& b) { return a.c.coluna < b.c.coluna; });
        grade.push_back(std::move(cels));
    }

    // The page header's lines, then the column captions under it: lines of bold texts in two
    // columns or more; a caption printed on two lines (the second under the first's columns)
    // goes into one cell.
    const std::size_t cabecalho =
        static_cast<std::size_t>(std::count_if(linhas.begin(), linhas.end(), [&](const Linha& l) {
            return l.y < relatorio.fimCabecalho;
        }));
    auto deLegendas = [&](const std::vector<Celula>& cels, std::size_t minimo) {
        return cels.size() >= minimo && std::all_of(cels.begin(), cels.end(), [&](const Celula& c) {
                   return c.c.negrito && !numeroImpresso(c.texto, separadores);
               });
    };
    std::vector<bool> altas(grade.size(), false);
    for (std::size_t i = 0; i + 1 < grade.size(); ++i) {
        if (!deLegendas(grade[i], 2)) continue;
        // The next printed line right under the last one joined.
        double base = linhas[i].y + linhas[i].altura;
        while (i + 1 < grade.size() && deLegendas(grade[i + 1], 1) &&
               linhas[i + 1].y <= base + kMesmaLinha / 4 &&
               std::all_of(grade[i + 1].begin(), grade[i + 1].end(), [&](const Celula& b) {
                   return std::any_of(grade[i].begin(), grade[i].end(),
                                      [&](const Celula& a) { return a.c.coluna == b.c.coluna; });
               })) {
            for (const auto& b : grade[i + 1])
                for (auto& a : grade[i])
                    if (a.c.coluna == b.c.coluna) {
                        a.texto += " " + b.texto.substr(b.texto.find_first_not_of(' '));
                        a.c.quebra = true;
                    }
            altas[i] = true;
            base = linhas[i + 1].y + linhas[i + 1].altura;
            grade.erase(grade.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            altas.erase(altas.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }

    // Columns no text starts in are left out; their room goes to the column on their left.
    const int nBordas = bordas.quantas();
    std::vector<bool> usada(static_cast<std::size_t>(nBordas), false);
    double maisDireita = 0;
    for (const auto& cels : grade)
        for (const auto& c : cels) {
            usada[static_cast<std::size_t>(c.c.coluna)] = true;
            maisDireita = std::max(maisDireita, c.direita);
        }
    std::vector<int> nova(static_cast<std::size_t>(nBordas), 0);
    GradeRelatorio g;
    int n = -1;
    for (int k = 0; k < nBordas; ++k) {
        const double fim = k + 1 < nBordas ? bordas.posicao(k + 1) : maisDireita;
        const double mm = std::max(0.0, fim - bordas.posicao(k));
        if (usada[static_cast<std::size_t>(k)] || n < 0) {
            ++n;
            g.larguras.push_back(0);
        }
        nova[static_cast<std::size_t>(k)] = n;
        g.larguras.back() += mm / kMmPorCaractere;
    }
    for (auto& l : g.larguras) l = std::clamp(l, 2.0, kLarguraMaxima);

    for (std::size_t r = 0; r < grade.size(); ++r) {
        for (auto& c : grade[r]) {
            c.c.linha = static_cast<int>(r);
            c.c.coluna = nova[static_cast<std::size_t>(c.c.coluna)];
            c.c.ateColuna = nova[static_cast<std::size_t>(c.c.ateColuna)];
            if (auto num = numeroImpresso(c.texto, separadores)) {
                c.c.valor = num->first;
                c.c.formato = num->second;
            } else {
                c.c.valor = c.texto;
            }
            g.celulas.push_back(std::move(c.c));
        }
        if (altas[r]) g.linhasAltas.push_back(static_cast<int>(r));
    }
    const bool comLegendas = cabecalho < grade.size() && deLegendas(grade[cabecalho], 2);
    g.linhasRepetidas = static_cast<int>(cabecalho + (comLegendas ? 1 : 0));
    g.paisagem = relatorio.paisagem;
    g.rodape = relatorio.rodape;

    FolhaPlanilha f;
    f.nome = nome;
    f.relatorio = std::move(g);
    return f;
}

FolhasDoQuadro folhasDoQuadro(const QuadroCalculado& q, const DefinicaoImpressao& definicao,
                              const DadosCliente& cliente, const std::string& nome) {
    return {folhaDoRelatorio(montarContinuo(definicao, q, cliente), nome),
            folhaDeDados(q, definicao.quadro.titulo, nomeFolhaDados(nome))};
}

void gravarPlanilha(const fs::path& arquivo, const std::vector<FolhaPlanilha>& folhas) {
    // Written first in a private folder of its own, then like every output of the program:
    // missing folders are created, and the file appears whole or not at all.
    // Such folders that killed runs left go first.
    constexpr const char* kPrefixo = "ensino-xlsx-";
    const fs::path temporarios = base::pastaTemporaria();
    base::removerPastasAbandonadas(temporarios, kPrefixo);
    std::optional<base::PastaDoProcesso> temporaria;
    try {
        temporaria.emplace(temporarios, kPrefixo);
    } catch (const std::system_error&) {
        throw base::ErroUsuario("Não foi possível gravar a planilha " + arquivo.string() +
                                ": sem pasta temporária.");
    }
    const fs::path rascunho = temporaria->caminho() / "planilha.xlsx";
    {
        Pasta p(rascunho);
        for (const auto& f : folhas) p.folha(f);
        p.fechar();
    }
    std::ifstream entrada(rascunho, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(entrada)),
                            std::istreambuf_iterator<char>());
    if (!entrada && !entrada.eof())
        throw base::ErroUsuario("Não foi possível gravar a planilha " + arquivo.string());
    gravarArquivo(arquivo, bytes);
}

}  // namespace ensino::framework
