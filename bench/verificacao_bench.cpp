// The verification of a trimester against the package of the same trimester plus one full-scan
// aggregate, on the same database in the same run.
//
//   verificacao_bench --banco <VORA2024.FDB> [--trimestre 4] [--repeticoes 3] [--sem-indices]
//
// Prints the median time of the verification alone, of the package (and of its verification
// stage) and of the full scan, and the verification's ratio to the package plus one scan.
// --sem-indices switches off the ledger's secondary indexes for the run (and back on at the
// end): run it on a copy.
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/medicao.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/layout_comum.h"
#include "quadros/pacote.h"
#include "quadros/verificacao/verificacao.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace {

using namespace ensino;
namespace fs = std::filesystem;

int executar(int argc, char** argv) {
    bench::OpcoesMedida o;
    for (int i = 1; i < argc; ++i)
        if (!bench::lerOpcaoComum(argc, argv, i, o)) o.banco.clear(), i = argc;
    const auto& [banco, trimestre, repeticoes, semIndices] = o;
    if (banco.empty() || trimestre < 1 || trimestre > 4) {
        std::cerr << "Uso: verificacao_bench --banco <banco> [--trimestre 1-4] [--repeticoes N] "
                     "[--sem-indices]\n";
        return 2;
    }
    db::Conexao con = shell::abrirConexao(banco);
    shell::TCadCli cadcli(con, -1);
    const int exercicio = bench::exercicioDoCadastro(cadcli.Exercicio);
    const auto periodo = framework::Periodo::trimestre(exercicio, trimestre);
    const auto indices = bench::indicesDoDiario(con);
    if (semIndices) bench::indicesAtivos(con, indices, false);

    framework::InteracaoTexto interacao;
    quadros::AmbientePacote ambiente;
    ambiente.cliente = framework::lerDadosCliente(con, cadcli);
    ambiente.interacao = &interacao;
    std::string modelo = (fs::temp_directory_path() / "verificacao-bench-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp");
    const fs::path pasta = modelo;

    bench::varreduraCompleta(con);  // warm the page cache for all
    std::vector<double> varreduras, verificacoes, pacotes, etapasVerificacao;
    std::size_t achados = 0;
    try {
        for (int r = 0; r < repeticoes; ++r) {
            varreduras.push_back(bench::varreduraCompleta(con));
            auto inicio = bench::Relogio::now();
            achados = quadros::verificarTrimestre(con, periodo, trimestre, {}).achados.size();
            verificacoes.push_back(bench::segundosDesde(inicio));
            quadros::PedidoPacote pedido;
            pedido.trimestre = trimestre;
            pedido.pasta = pasta / ("pacote-" + std::to_string(r));
            inicio = bench::Relogio::now();
            const auto resultado = quadros::gerarPacote(con, periodo, pedido, ambiente);
            pacotes.push_back(bench::segundosDesde(inicio));
            for (const auto& [etapa, s] : resultado.tempos)
                if (etapa == "verificação") etapasVerificacao.push_back(s);
        }
    } catch (...) {
        if (semIndices) bench::indicesAtivos(con, indices, true);
        fs::remove_all(pasta);
        throw;
    }
    if (semIndices) bench::indicesAtivos(con, indices, true);
    fs::remove_all(pasta);

    const double varredura = bench::mediana(varreduras), verificacao = bench::mediana(verificacoes),
                 pacote = bench::mediana(pacotes);
    fmt::print("Banco: {}, {} trimestre, {} repetições, {}\n", banco, trimestre, repeticoes,
               semIndices ? "sem índices secundários" : "com os índices do razão");
    fmt::print("Varredura completa (SUM(DEBIT)-SUM(CREDI)): mediana {:.3f} s\n", varredura);
    fmt::print("Pacote: mediana {:.3f} s (a verificação dentro dele: {:.3f} s)\n", pacote,
               bench::mediana(etapasVerificacao));
    fmt::print(
        "Verificação sozinha ({} achados): mediana {:.3f} s = {:.2f} x (pacote + varredura)\n",
        achados, verificacao, verificacao / (pacote + varredura));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return ensino::bench::principal(argc, argv, executar);
}
