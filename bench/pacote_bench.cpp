// The whole trimester package (every available Quadro computed in one snapshot, PDFs, JSON, CSV,
// indicators, workbook, manifest) against one full-scan aggregate, on the same database in the
// same run.
//
//   pacote_bench --banco <VORA2024.FDB> [--trimestre 4] [--repeticoes 3] [--sem-indices]
//                [--somar-no-banco] [--partes 1,2,padrao]
//
// Prints the median time of each stage and of the whole package, and its ratio to the median
// full scan. --sem-indices switches off the ledger's secondary indexes for the run (and back on
// at the end): run it on a copy. --somar-no-banco has the ledger pass summed by the database
// (GROUP BY) instead of as the postings arrive. --partes measures the package with each number
// of partitions listed (ENSINO_LEITURA_PARALELA; "padrao" is the setting as it is).
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/medicao.h"
#include "framework/calculo/razao_memoria.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/layout_comum.h"
#include "quadros/pacote.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace {

using namespace ensino;
namespace fs = std::filesystem;

int executar(int argc, char** argv) {
    bench::OpcoesMedida o;
    bool somarNoBanco = false;
    std::vector<std::string> partes{"padrao"};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (bench::lerOpcaoComum(argc, argv, i, o))
            continue;
        else if (a == "--somar-no-banco")
            somarNoBanco = true;
        else if (a == "--partes" && i + 1 < argc)
            partes = bench::listaDePartes(argv[++i]);
        else
            o.banco.clear(), i = argc;
    }
    const auto& [banco, trimestre, repeticoes, semIndices] = o;
    if (banco.empty() || partes.empty()) {
        std::cerr << "Uso: pacote_bench --banco <banco> [--trimestre 1-4] [--repeticoes N] "
                     "[--sem-indices] [--somar-no-banco] [--partes 1,2,padrao]\n";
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
    // Each read of the ledger of the last package (the Quadros' snapshot, then the months of the
    // indicators' charts).
    std::vector<std::shared_ptr<framework::RazaoEmUmaLeitura::Medidas>> leituras;
    ambiente.fabrica = [&leituras, somarNoBanco](db::Transacao& t) {
        leituras.push_back(std::make_shared<framework::RazaoEmUmaLeitura::Medidas>());
        return std::make_unique<framework::RazaoEmUmaLeitura>(t, leituras.back(), somarNoBanco);
    };
    std::string modelo = (fs::temp_directory_path() / "pacote-bench-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp");
    const fs::path pasta = modelo;

    const char* original = std::getenv("ENSINO_LEITURA_PARALELA");
    const std::string guardado = original ? original : "";
    fmt::print("{}\n", bench::descricaoDoMotor(con));
    auto medirCom = [&](const std::string& k) {
        bench::usarPartes(k, original ? guardado.c_str() : nullptr);
        bench::varreduraCompleta(con);  // warm the page cache for both
        std::vector<double> varreduras, totais;
        std::vector<std::string> etapas;
        std::map<std::string, std::vector<double>> porEtapa;
        {
            for (int r = 0; r < repeticoes; ++r) {
                varreduras.push_back(bench::varreduraCompleta(con));
                quadros::PedidoPacote pedido;
                pedido.trimestre = trimestre;
                pedido.pasta = pasta / ("pacote-" + k + "-" + std::to_string(r));
                pedido.planilha = "pacote.xlsx";
                leituras.clear();
                const auto inicio = bench::Relogio::now();
                const auto resultado = quadros::gerarPacote(con, periodo, pedido, ambiente);
                totais.push_back(bench::segundosDesde(inicio));
                for (const auto& [etapa, s] : resultado.tempos) {
                    if (r == 0) etapas.push_back(etapa);
                    porEtapa[etapa].push_back(s);
                }
            }
        }

        int64_t lancamentos = 0;
        {
            auto t = con.iniciar();
            db::Comando c(t, "SELECT COUNT(*) FROM CONDIA_TCE");
            c.executar();
            c.proxima();
            lancamentos = c.inteiro(0).value_or(0);
        }
        const double varredura = bench::mediana(varreduras), total = bench::mediana(totais);
        fmt::print("Banco: {} ({} lançamentos), {} trimestre, {} repetições, {}\n", banco,
                   lancamentos, trimestre, repeticoes,
                   semIndices ? "sem índices secundários" : "com os índices do razão");
        fmt::print("Varredura completa (SUM(DEBIT)-SUM(CREDI)): mediana {:.3f} s\n", varredura);
        for (std::size_t l = 0; l < leituras.size(); ++l) {
            const auto& medidas = leituras[l];
            fmt::print(
                "Leitura {} de {} (última repetição): {} passada(s) pelo razão, {} catálogo(s), "
                "{} consulta(s) avulsa(s), {} linhas somadas lidas em {:.3f} s, respostas em "
                "memória {:.3f} s\n",
                l + 1, leituras.size(), medidas->leiturasDoDiario, medidas->leiturasDeCatalogo,
                medidas->consultasAvulsas, medidas->linhasLidas, medidas->segundosLendo,
                medidas->segundosSomando);
        }
        for (const auto& e : etapas)
            fmt::print("  {:<18} mediana {:.3f} s\n", e, bench::mediana(porEtapa[e]));
        fmt::print("Pacote inteiro: mediana {:.3f} s = {:.2f} x a varredura\n", total,
                   total / varredura);
        fmt::print("Leitura do razão com K = {}: {} parte(s){}; pico do processo {:.0f} MiB\n\n", k,
                   leituras.at(0)->partes,
                   leituras.at(0)->partes > 1 ? ", " + leituras.at(0)->modoDoMotor : "",
                   bench::picoMemoriaMiB());
    };
    try {
        for (const auto& k : partes) medirCom(k);
    } catch (...) {
        if (semIndices) bench::indicesAtivos(con, indices, true);
        fs::remove_all(pasta);
        throw;
    }
    if (semIndices) bench::indicesAtivos(con, indices, true);
    fs::remove_all(pasta);
    bench::usarPartes("padrao", original ? guardado.c_str() : nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return ensino::bench::principal(argc, argv, executar);
}
