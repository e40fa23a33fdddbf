// Where a figure comes from, measured on a large ledger:
//   origem_bench --banco <VORA2024.FDB> [--trimestre 4] [--repeticoes 3] [--sem-indices]
//
// In one run: one full-scan aggregate of the ledger (the yardstick); Quadro 8 computed without
// and with the origin of every figure; the origin of one of its figures (Quadro 8's FUNDEB
// receipt I, copied from Quadro 5, made in Quadro 2 of ledger parts) followed down to every
// posting of its parts, with the Quadros it reaches already computed in its snapshot, as a window
// on a print finds them, the parts of every level read together; the peak memory of the process.
// --sem-indices switches the ledger's secondary indexes off for the run and back on at the end (it
// alters the database: use a copy). Build a large ledger first with `ensino-cli demo --banco ...
// --lancamentos 1000000`.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/medicao.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/origem.h"
#include "quadros/catalogo.h"
#include "shell/conexao.h"

namespace ensino::bench {
namespace {

using framework::QuadroExplicado;

// The parts of a tree and their postings.
void contar(const framework::ArvoreDeOrigem& a, std::size_t& parcelas, std::size_t& lancamentos) {
    parcelas += a.lancamentos.size();
    for (const auto& l : a.lancamentos) lancamentos += l.size();
    for (const auto& t : a.termos) contar(t, parcelas, lancamentos);
}

int executar(int argc, char** argv) {
    OpcoesMedida o;
    for (int i = 1; i < argc; ++i)
        if (!lerOpcaoComum(argc, argv, i, o)) o.banco.clear(), i = argc;
    const auto& [banco, trimestre, repeticoes, semIndices] = o;
    if (banco.empty()) {
        std::cerr << "Uso: origem_bench --banco <banco> [--trimestre 1-4] [--repeticoes N] "
                     "[--sem-indices]\n";
        return 2;
    }
    db::Conexao con = shell::abrirConexao(banco);
    std::vector<std::string> indices;
    if (semIndices) {
        indices = indicesDoDiario(con);
        indicesAtivos(con, indices, false);
    }
    framework::Periodo p = framework::Periodo::trimestre(2024, trimestre);
    const auto& q8 = quadros::localizarQuadro("8")->calculo();

    std::vector<double> varredura, sem, com, origem;
    std::size_t parcelas = 0, lancamentos = 0;
    for (int r = 0; r < repeticoes; ++r) {
        varredura.push_back(varreduraCompleta(con));
        auto inicio = Relogio::now();
        framework::calcularQuadro(con, q8, p);
        sem.push_back(segundosDesde(inicio));
        inicio = Relogio::now();
        // The Quadros the figure leads to, computed in its snapshot before the walk as a window
        // on a print has them.
        std::vector<framework::CalculoQuadro> alcance;
        for (const char* n : {"5", "2"}) alcance.push_back(quadros::localizarQuadro(n)->calculo());
        QuadroExplicado ex(con, q8, p, {}, "O", alcance);
        com.push_back(segundosDesde(inicio));
        for (const char* n : {"5", "2"}) ex.quadro(n);
        inicio = Relogio::now();
        const framework::ArvoreDeOrigem a = ex.arvore("8", "cdsQ9A1", "SEQ=10", "VALOR");
        parcelas = lancamentos = 0;
        contar(a, parcelas, lancamentos);
        origem.push_back(segundosDesde(inicio));
    }
    if (semIndices) indicesAtivos(con, indices, true);
    const double v = mediana(varredura);
    std::cout << fmt::format(
        "varredura completa (SUM sobre CONDIA_TCE): {:.3f} s\n"
        "Quadro 8 sem origens: {:.3f} s ({:.2f}x a varredura)\n"
        "Quadro 8 com origens: {:.3f} s ({:.2f}x sem origens)\n"
        "origem da receita I do FUNDEB do Quadro 8 até os lançamentos ({} parcelas, {} "
        "lançamentos): {:.3f} s ({:.2f}x a varredura)\n"
        "pico de memória do processo: {:.0f} MiB; índices do diário {}\n",
        v, mediana(sem), mediana(sem) / v, mediana(com), mediana(com) / mediana(sem), parcelas,
        lancamentos, mediana(origem), mediana(origem) / v, picoMemoriaMiB(),
        semIndices ? "desligados" : "como estão");
    return 0;
}

}  // namespace
}  // namespace ensino::bench

int main(int argc, char** argv) {
    return ensino::bench::principal(argc, argv, ensino::bench::executar);
}
