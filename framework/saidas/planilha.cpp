#include "framework/saidas/planilha.h"

#include <xlsxwriter.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <variant>

#include "base/arquivos.h"
#include "base/erros.h"
#include "base/temporarios.h"
#include "framework/saidas/exportacao.h"
#include "report/formato.h"

namespace ensino::framework {

namespace fs = std::filesystem;

namespace {

constexpr double kLarguraMinima = 6;
constexpr double kLarguraMaxima = 255;  // the widest column a sheet allows

std::size_t caracteres(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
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
        std::vector<double> larguras;
        auto medir = [&](lxw_col_t c, std::size_t n) {
            if (larguras.size() <= c) larguras.resize(c + 1, kLarguraMinima);
            larguras[c] = std::max(larguras[c], static_cast<double>(n) + 2);
        };
        auto texto = [&](lxw_row_t l, lxw_col_t c, const std::string& s, lxw_format* fmt,
                         bool mede = true) {
            verificar(worksheet_write_string(ws, l, c, s.c_str(), fmt));
            if (mede) medir(c, caracteres(s));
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
};

}  // namespace

FolhaPlanilha folhaDoQuadro(const QuadroCalculado& q, const std::string& titulo) {
    FolhaPlanilha f;
    f.nome = "Quadro " + q.numero;
    f.legendas = {titulo, "Período: " + q.periodo.dataInicial.ddmmaaaa() + " até " +
                              q.periodo.dataFinal.ddmmaaaa() + "    Unidade: R$ " +
                              std::to_string(q.periodo.vDivisor)};
    f.tabelas = q.tabelas;
    f.valores = q.valores;
    return f;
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
