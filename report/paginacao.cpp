#include "report/paginacao.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ensino::report::paginacao {
namespace {

constexpr double kFolga = 1e-6;

struct Cursor {
    int pagina = 0;
    double y = 0;
    bool operator<(const Cursor& o) const {
        return pagina != o.pagina ? pagina < o.pagina : y < o.y;
    }
};

class Paginador {
  public:
    explicit Paginador(double capacidade) : cap_(capacidade) { topo_[0] = 0; }

    Resultado executar(const Fluxo& raiz) {
        fluxo(raiz, Cursor{}, true);
        Resultado r;
        r.colocacoes = std::move(saida_);
        r.paginas = ultimaPagina_ + 1;
        return r;
    }

  private:
    struct Ativa {
        int id;
        double altura;
        std::size_t fim;
    };

    double cap_;
    std::vector<Colocacao> saida_;
    std::map<int, double> topo_;  // where the content of a page starts (after repeats)
    std::vector<Ativa> ativas_;   // root-flow headers to repeat, outermost first
    int ultimaPagina_ = 0;

    bool noTopo(const Cursor& c) const {
        auto it = topo_.find(c.pagina);
        return c.y <= (it == topo_.end() ? 0.0 : it->second) + kFolga;
    }

    Cursor abrir(int pagina) {
        ultimaPagina_ = std::max(ultimaPagina_, pagina);
        if (auto it = topo_.find(pagina); it != topo_.end()) return {pagina, it->second};
        double y = 0;
        for (const auto& a : ativas_) {
            saida_.push_back({a.id, pagina, y, true});
            y += a.altura;
        }
        topo_[pagina] = y;
        return {pagina, y};
    }

    Cursor proxima(const Cursor& c) { return abrir(c.pagina + 1); }

    bool cabe(const Cursor& c, double h) const { return c.y + h <= cap_ + kFolga; }

    // What the pagination was before a block was laid, to lay it again from there. Pages open
    // one after the other: those opened after a mark are the ones past its last.
    struct Marca {
        std::size_t colocacoes;
        Cursor cursor;
        int ultimaPagina;
        std::vector<Ativa> ativas;
    };

    Marca marcar(const Cursor& c) const { return {saida_.size(), c, ultimaPagina_, ativas_}; }

    Cursor voltar(Marca m) {
        saida_.resize(m.colocacoes);
        ultimaPagina_ = m.ultimaPagina;
        topo_.erase(topo_.upper_bound(m.ultimaPagina), topo_.end());
        ativas_ = std::move(m.ativas);
        return m.cursor;
    }

    // The block from which a block that keeps with its predecessors is laid again on the next
    // page, or nullopt when carrying them would not help (they open their page already).
    std::optional<std::size_t> inicioLevado(const Fluxo& f, std::size_t i,
                                            const std::vector<Marca>& marcas) const {
        const int n = f.blocos[i].levaAnteriores;
        std::size_t k = i;
        for (int levados = 0; levados < n && k > 0;) {
            --k;
            if (!f.blocos[k].descartavelNoTopo) ++levados;
        }
        // Fewer go along when the first of them opens its page (or began on an earlier one).
        while (k < i && (f.blocos[k].descartavelNoTopo || noTopo(marcas[k].cursor) ||
                         marcas[k].cursor.pagina != marcas[i].cursor.pagina))
            ++k;
        if (k == i) return std::nullopt;
        // The group headers just above them go too: a header never stays behind alone.
        const int pagina = marcas[i].cursor.pagina;
        while (k > 0 && f.blocos[k - 1].mantemComProximo) {
            if (marcas[k - 1].cursor.pagina != pagina || noTopo(marcas[k - 1].cursor))
                return std::nullopt;
            --k;
        }
        return k;
    }

    Cursor fluxo(const Fluxo& f, Cursor c, bool raiz) {
        std::vector<Marca> marcas;  // before each block
        std::vector<bool> forcado(f.blocos.size(), false);
        for (std::size_t i = 0; i < f.blocos.size(); ++i) {
            const Bloco& b = f.blocos[i];
            if (raiz) std::erase_if(ativas_, [i](const Ativa& a) { return a.fim <= i; });
            marcas.resize(i);
            marcas.push_back(marcar(c));
            if (forcado[i] && !noTopo(c)) c = proxima(c);
            if (b.descartavelNoTopo) {
                if (noTopo(c)) continue;
                if (!cabe(c, b.altura)) {  // a gap that would open a page is dropped there
                    c = proxima(c);
                    continue;
                }
            }
            if (b.quebraAntes && !noTopo(c)) c = proxima(c);

            double junto = 0;
            for (const auto& j : f.juntos)
                if (j.inicio == i && j.fim > i) {
                    double h = 0;
                    for (std::size_t k = i; k < std::min(j.fim, f.blocos.size()); ++k)
                        h += alturaNatural(f.blocos[k]);
                    junto = std::max(junto, h);
                }
            if (junto > 0 && !cabe(c, junto) && !noTopo(c)) c = proxima(c);

            if (b.mantemComProximo && !noTopo(c)) {
                double h = 0;
                std::size_t k = i;
                while (k < f.blocos.size()) {
                    h += alturaNatural(f.blocos[k]);
                    if (!f.blocos[k].mantemComProximo) break;
                    ++k;
                }
                if (!cabe(c, h)) c = proxima(c);
            }

            if (b.levaAnteriores > 0 && b.colunas.empty() && !cabe(c, b.altura) && !noTopo(c) &&
                c.pagina == marcas[i].cursor.pagina) {
                if (auto k = inicioLevado(f, i, marcas); k && !forcado[*k]) {
                    forcado[*k] = true;
                    c = voltar(std::move(marcas[*k]));
                    i = *k - 1;  // unsigned wrap at 0 is meant: the loop's ++ lays block k next
                    continue;
                }
            }

            if (b.colunas.empty()) {
                if (!cabe(c, b.altura) && !noTopo(c)) c = proxima(c);
                saida_.push_back({b.id, c.pagina, c.y, false});
                ultimaPagina_ = std::max(ultimaPagina_, c.pagina);
                c.y += b.altura;
            } else {
                Cursor fim = c;
                for (const auto& col : b.colunas) fim = std::max(fim, fluxo(col, c, false));
                c = fim;
            }

            if (raiz)
                for (const auto& r : f.repeticoes)
                    if (r.cabecalho == i && r.fim > i + 1 && b.colunas.empty())
                        ativas_.push_back(r.idRepetido >= 0
                                              ? Ativa{r.idRepetido, r.alturaRepetida, r.fim}
                                              : Ativa{b.id, b.altura, r.fim});
        }
        if (raiz) ativas_.clear();
        return c;
    }
};

}  // namespace

double alturaNatural(const Fluxo& f) {
    double h = 0;
    for (const auto& b : f.blocos) h += alturaNatural(b);
    return h;
}

double alturaNatural(const Bloco& b) {
    if (b.colunas.empty()) return b.altura;
    double h = 0;
    // Columns stand side by side, so the tallest counts, while blocks in a flow add up.
    for (const auto& c : b.colunas) h = std::max(h, alturaNatural(c));
    return h;
}

Resultado paginar(const Fluxo& raiz, double alturaCorpo) {
    return Paginador(alturaCorpo).executar(raiz);
}

}  // namespace ensino::report::paginacao
