// Page breaking: takes the heights of the laid-out bands and gives each one a page and a
// height on that page. Pure: no fonts, no painting, no report definitions.
#pragma once

#include <cstddef>
#include <vector>

namespace ensino::report::paginacao {

struct Fluxo;

// One band instance of a flow. An atomic block has an id (the caller's handle on its content)
// and a height; a composite block has no content of its own but side-by-side flows (the
// sub-reports of a band) that all start where the block starts and break independently; the
// next block starts below the longest of them.
struct Bloco {
    int id = -1;
    double altura = 0;
    bool quebraAntes = false;        // start on a new page, unless already at the top of one
    bool mantemComProximo = false;   // never left alone at the bottom of a page (group headers)
    bool descartavelNoTopo = false;  // blank space, dropped when it would open a page
    // Never alone at the top of a page: when it does not fit where it falls, the last
    // `levaAnteriores` blocks before it (blank space not counted, a composite block counting as
    // one) move to the next page with it, unless they already open their page.
    int levaAnteriores = 0;
    std::vector<Fluxo> colunas;
};

// Blocks [inicio, fim) of a flow that should not be split (a group kept together): when they
// do not fit in what is left of the page, they start on the next one.
struct Intervalo {
    std::size_t inicio = 0, fim = 0;
};

// A header block printed again at the top of every page that begins while the blocks
// (cabecalho, fim) are still running (a group header repeated while its group continues).
// Honoured in the root flow, outermost group first.
struct Repeticao {
    std::size_t cabecalho = 0, fim = 0;
    // What is repeated, when not the header block itself (a header that says "continued"):
    // an id of the caller's and its height.
    int idRepetido = -1;
    double alturaRepetida = 0;
};

struct Fluxo {
    std::vector<Bloco> blocos;
    std::vector<Intervalo> juntos;
    std::vector<Repeticao> repeticoes;
};

// Where an atomic block lands: its page (0-based) and its top, measured from the top of the
// page body. A repeated header appears once more for each page it is repeated on.
struct Colocacao {
    int id = -1;
    int pagina = 0;
    double y = 0;
    bool repetido = false;
    bool operator==(const Colocacao&) const = default;
};

struct Resultado {
    std::vector<Colocacao> colocacoes;
    int paginas = 1;
};

// Lays a flow on pages whose body is `alturaCorpo` high. A block taller than a whole body is
// placed at the top of a page and overflows; everything else fits.
Resultado paginar(const Fluxo& raiz, double alturaCorpo);

// Height of a block or flow without page breaks (a composite: its longest column).
double alturaNatural(const Bloco& b);
double alturaNatural(const Fluxo& f);

}  // namespace ensino::report::paginacao
