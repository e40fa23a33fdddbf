// The evolution of a whole exercise (twelve month ends of every indicator in one snapshot, the
// projections, the report with its charts as PDF, the workbook sheet with its charts) against
// the trimester package of the 4th trimester, on the same database in the same run.
//
//   evolucao_bench --banco <VORA2024.FDB> [--repeticoes 3] [--sem-indices]
//
// Prints the median of each and their ratio. --sem-indices switches off the ledger's secondary
// indexes for the run (and back on at the end): run it on a copy.
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/medicao.h"
#include "framework/calculo/razao_memoria.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/layout_comum.h"
#include "framework/saidas/planilha.h"
#include "quadros/evolucao/evolucao.h"
#include "quadros/pacote.h"
#include "report/render.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace {

using namespace ensino;
namespace fs = std::filesystem;

// The report laid out and written as a PDF in memory.
class DestinoMemoria : public framework::Destino {
  public:
    void entregar(const report::Documento& doc) override { bytes = report::pdfEmBytes(doc).size(); }
    std::size_t bytes = 0;
};

int executar(int argc, char** argv) {
    bench::OpcoesMedida o;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--trimestre" || !bench::lerOpcaoComum(argc, argv, i, o))
            o.banco.clear(), i = argc;
    const auto& [banco, trimestre, repeticoes, semIndices] = o;
    (void)trimestre;  // the evolution covers the whole exercise
    if (banco.empty()) {
        std::cerr << "Uso: evolucao_bench --banco <banco> [--repeticoes N] [--sem-indices]\n";
        return 2;
    }
    db::Conexao con = shell::abrirConexao(banco);
    shell::TCadCli cadcli(con, -1);
    const int exercicio = bench::exercicioDoCadastro(cadcli.Exercicio);
    const auto indices = bench::indicesDoDiario(con);
    if (semIndices) bench::indicesAtivos(con, indices, false);

    framework::InteracaoTexto interacao;
    quadros::AmbientePacote ambiente;
    ambiente.cliente = framework::lerDadosCliente(con, cadcli);
    ambiente.interacao = &interacao;
    std::string modelo = (fs::temp_directory_path() / "evolucao-bench-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp");
    const fs::path pasta = modelo;

    bench::varreduraCompleta(con);  // warm the page cache for both
    std::vector<double> pacotes, evolucoes;
    int consultas = 0;
    std::size_t bytesPdf = 0;
    try {
        for (int r = 0; r < repeticoes; ++r) {
            quadros::PedidoPacote pedido;
            pedido.trimestre = 4;
            pedido.pasta = pasta / ("pacote-" + std::to_string(r));
            pedido.planilha = "pacote.xlsx";
            auto inicio = bench::Relogio::now();
            quadros::gerarPacote(con, framework::Periodo::trimestre(exercicio, 4), pedido,
                                 ambiente);
            pacotes.push_back(bench::segundosDesde(inicio));

            inicio = bench::Relogio::now();
            quadros::PedidoEvolucao p;
            p.exercicio = exercicio;
            p.ate = db::Data{exercicio, 12, 31};
            const quadros::Evolucao e = quadros::calcularEvolucao(con, p);
            DestinoMemoria destino;
            framework::ModuloRelatorio modulo(
                quadros::impressaoEvolucao(), con, ambiente.cliente,
                framework::AmbienteImpressao{interacao, destino, nullptr, nullptr});
            const framework::QuadroCalculado q = quadros::quadroEvolucao(e);
            modulo.imprime(q.periodo, std::nullopt, q);
            framework::gravarPlanilha(pasta / ("evolucao-" + std::to_string(r) + ".xlsx"),
                                      {quadros::folhaEvolucao(e, ambiente.cliente.CLNT1)});
            evolucoes.push_back(bench::segundosDesde(inicio));
            consultas = e.consultas;
            bytesPdf = destino.bytes;
        }
    } catch (...) {
        if (semIndices) bench::indicesAtivos(con, indices, true);
        fs::remove_all(pasta);
        throw;
    }
    if (semIndices) bench::indicesAtivos(con, indices, true);
    fs::remove_all(pasta);

    const double pacote = bench::mediana(pacotes), evolucao = bench::mediana(evolucoes);
    fmt::print("Banco: {}, exercício {}, {} repetições, {}\n", banco, exercicio, repeticoes,
               semIndices ? "sem índices secundários" : "com os índices do razão");
    fmt::print("Pacote do 4º trimestre: mediana {:.3f} s\n", pacote);
    fmt::print(
        "Evolução do exercício (12 meses, projeções, PDF de {} bytes, planilha): mediana "
        "{:.3f} s, {} consulta(s) ao banco\n",
        bytesPdf, evolucao, consultas);
    fmt::print("Evolução / pacote: {:.2f} x\n", evolucao / pacote);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return ensino::bench::principal(argc, argv, executar);
}
