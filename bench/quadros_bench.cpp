// Each Quadro of the catalogue against one full scan of the ledger, on the same database in the
// same run.
//
//   quadros_bench --banco <VORA2024.FDB> [--quadros 1,2] [--repeticoes 5] [--trimestre 4]
//                 [--comparar-sql] [--comparar-agregacao] [--sem-indices | --comparar-indices]
//                 [--comparar-juncao] [--partes 1,2,padrao]
//
// Build a large ledger first with `ensino-cli demo --banco ... --lancamentos 1000000`.
// For each Quadro (default: every one this version computes) prints what one print reads with
// the one-read answerer (ledger passes, catalogues, rows held) and the median time of the print
// (ledger check, preparation, rehearsal, generators) with its ratio to the median full scan.
// --comparar-agregacao also measures the pass summed by the database (GROUP BY) instead of as
// the postings arrive. --comparar-sql also measures one statement per request (ENSINO_RAZAO=sql)
// and lists the slowest statements; --comparar-juncao adds those statements written as
// join-then-sum.
// --partes measures the one-read print with each number of partitions listed
// (ENSINO_LEITURA_PARALELA; "padrao" is the setting as it is), printing how each print read.
// --sem-indices switches off every secondary index of the ledger for the whole run;
// --comparar-indices measures with them and then without. Both alter the database (the indexes
// are switched back on at the end): run them on a copy.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/medicao.h"
#include "db/banco.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/razao_memoria.h"
#include "quadros/catalogo.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace {

using namespace ensino;
using bench::indicesAtivos;
using bench::indicesDoDiario;
using bench::mediana;
using bench::Relogio;
using bench::segundosDesde;
using bench::varreduraCompleta;

// Counts and times every ledger request of a print.
struct Medicao {
    struct Pedido {
        std::string sql;
        double segundos;
    };
    std::vector<Pedido> pedidos;
};

class RazaoMedida final : public framework::Razao {
  public:
    RazaoMedida(db::Transacao& t, Medicao& m) : sql_(t), m_(&m) {}
    std::vector<framework::LinhaRazao> somar(const framework::PedidoRazao& p) override {
        auto inicio = Relogio::now();
        auto r = sql_.somar(p);
        m_->pedidos.push_back({p.sql(), segundosDesde(inicio)});
        return r;
    }
    int consultas() const override { return sql_.consultas(); }

  private:
    framework::RazaoSql sql_;
    Medicao* m_;
};

// The statement as the catalogue join was first written: join every posting, then sum.
class RazaoJuntandoAntes final : public framework::Razao {
  public:
    explicit RazaoJuntandoAntes(db::Transacao& t) : t_(&t) {}
    std::vector<framework::LinhaRazao> somar(const framework::PedidoRazao& p) override {
        const std::string sql = p.sqlJuntandoAntes();
        db::Comando c(*t_, sql);
        c.executar();
        const int n = static_cast<int>(p.cabeca.grupos.size());
        std::vector<framework::LinhaRazao> r;
        while (c.proxima()) {
            framework::LinhaRazao l;
            for (int i = 0; i < n; ++i) l.grupos.push_back(c.texto(i));
            l.valor = c.decimal(n);
            l.lancamentos = c.inteiro(n + 1).value_or(0);
            r.push_back(std::move(l));
        }
        ++consultas_;
        return r;
    }
    int consultas() const override { return consultas_; }

  private:
    db::Transacao* t_;
    int consultas_ = 0;
};

enum class Respondedor { UmaLeitura, UmaLeituraSomandoNoBanco, Sql, SqlJuntandoAntes };

// One print of the Quadro; `medidas`/`m` receive what it read.
double calcular(db::Conexao& con, const framework::CalculoQuadro& def, const framework::Periodo& p,
                Respondedor respondedor, Medicao* m = nullptr,
                std::shared_ptr<framework::RazaoEmUmaLeitura::Medidas> medidas = nullptr) {
    framework::ContextoImpressao::FabricaRazao fabrica;
    switch (respondedor) {
        case Respondedor::UmaLeitura:
        case Respondedor::UmaLeituraSomandoNoBanco:
            fabrica = [medidas, respondedor](db::Transacao& t) {
                return std::make_unique<framework::RazaoEmUmaLeitura>(
                    t, medidas, respondedor == Respondedor::UmaLeituraSomandoNoBanco);
            };
            break;
        case Respondedor::Sql:
            fabrica = [m](db::Transacao& t) -> std::unique_ptr<framework::Razao> {
                if (m) return std::make_unique<RazaoMedida>(t, *m);
                return std::make_unique<framework::RazaoSql>(t);
            };
            break;
        case Respondedor::SqlJuntandoAntes:
            fabrica = [](db::Transacao& t) { return std::make_unique<RazaoJuntandoAntes>(t); };
            break;
    }
    auto inicio = Relogio::now();
    auto r = framework::calcularQuadro(con, def, p, fabrica);
    double s = segundosDesde(inicio);
    if (r.tabelas.at(0).vazia()) throw std::runtime_error("Quadro " + def.numero + " sem linhas");
    return s;
}

struct Resultado {
    double varredura, quadro;
};

Resultado medir(db::Conexao& con, const framework::CalculoQuadro& def, const framework::Periodo& p,
                int repeticoes, Respondedor respondedor) {
    varreduraCompleta(con);  // warm the page cache for both
    calcular(con, def, p, respondedor);
    std::vector<double> v, q;
    for (int i = 0; i < repeticoes; ++i) {
        v.push_back(varreduraCompleta(con));
        q.push_back(calcular(con, def, p, respondedor));
    }
    return {mediana(v), mediana(q)};
}

using bench::picoMemoriaMiB;

struct Opcoes {
    std::vector<std::string> partes{"padrao"};
    int repeticoes = 5;
    bool compararSql = false, compararJuncao = false, compararAgregacao = false;
};

// One Quadro: what one print reads, then its medians against the full scan.
void medirQuadro(db::Conexao& con, const framework::CalculoQuadro& def,
                 const framework::Periodo& periodo, const Opcoes& o) {
    auto medidas = std::make_shared<framework::RazaoEmUmaLeitura::Medidas>();
    calcular(con, def, periodo, Respondedor::UmaLeitura, nullptr, medidas);
    fmt::print(
        "== Quadro {}\nUma leitura: {} passada(s) pelo razão, {} catálogo(s), {} consulta(s) "
        "avulsa(s); {} linhas somadas lidas, até {} linhas juntadas em memória; pico do processo "
        "{:.0f} MiB\n",
        def.numero, medidas->leiturasDoDiario, medidas->leiturasDeCatalogo,
        medidas->consultasAvulsas, medidas->linhasLidas, medidas->linhasMaximas, picoMemoriaMiB());
    fmt::print("  leitura {:.3f} s, respostas em memória {:.3f} s\n", medidas->segundosLendo,
               medidas->segundosSomando);
    if (std::getenv("ENSINO_BENCH_SQL")) fmt::print("  {}\n", medidas->sqlDaLeitura);

    const char* original = std::getenv("ENSINO_LEITURA_PARALELA");
    const std::string guardado = original ? original : "";
    for (const auto& k : o.partes) {
        bench::usarPartes(k, original ? guardado.c_str() : nullptr);
        auto m = std::make_shared<framework::RazaoEmUmaLeitura::Medidas>();
        calcular(con, def, periodo, Respondedor::UmaLeitura, nullptr, m);
        auto r = medir(con, def, periodo, o.repeticoes, Respondedor::UmaLeitura);
        fmt::print("Varredura completa (SUM(DEBIT)-SUM(CREDI)): mediana {:.3f} s\n", r.varredura);
        fmt::print(
            "Quadro {} com uma leitura, K = {} (lido em {} parte(s){}): mediana {:.3f} s, razão "
            "{:.2f}; pico do processo {:.0f} MiB\n",
            def.numero, k, m->partes, m->partes > 1 ? ", " + m->modoDoMotor : "", r.quadro,
            r.quadro / r.varredura, picoMemoriaMiB());
    }
    bench::usarPartes("padrao", original ? guardado.c_str() : nullptr);

    if (o.compararAgregacao) {
        auto banco = std::make_shared<framework::RazaoEmUmaLeitura::Medidas>();
        calcular(con, def, periodo, Respondedor::UmaLeituraSomandoNoBanco, nullptr, banco);
        auto s = medir(con, def, periodo, o.repeticoes, Respondedor::UmaLeituraSomandoNoBanco);
        fmt::print(
            "Somando no banco (GROUP BY): {} linhas lidas, leitura {:.3f} s; mediana "
            "{:.3f} s, razão {:.2f}\n",
            banco->linhasLidas, banco->segundosLendo, s.quadro, s.quadro / s.varredura);
    }
    if (o.compararSql) {
        Medicao m;
        calcular(con, def, periodo, Respondedor::Sql, &m);
        std::sort(m.pedidos.begin(), m.pedidos.end(),
                  [](const auto& a, const auto& b) { return a.segundos > b.segundos; });
        double soma = 0;
        for (const auto& p : m.pedidos) soma += p.segundos;
        fmt::print("Uma consulta por pedido: {} consultas ({:.3f} s somadas); as mais lentas:\n",
                   m.pedidos.size(), soma);
        for (std::size_t i = 0; i < std::min<std::size_t>(3, m.pedidos.size()); ++i)
            fmt::print("  {:.3f} s  {}\n", m.pedidos[i].segundos, m.pedidos[i].sql.substr(0, 160));
        auto s = medir(con, def, periodo, o.repeticoes, Respondedor::Sql);
        fmt::print(
            "Quadro {} com uma consulta por pedido: mediana {:.3f} s (varredura {:.3f} s), "
            "razão {:.2f}\n",
            def.numero, s.quadro, s.varredura, s.quadro / s.varredura);
    }
    if (o.compararJuncao) {
        auto s = medir(con, def, periodo, o.repeticoes, Respondedor::SqlJuntandoAntes);
        fmt::print("Juntando os catálogos antes de somar: mediana {:.3f} s (razão {:.2f})\n",
                   s.quadro, s.quadro / s.varredura);
    }
    fmt::print("\n");
}

int executar(int argc, char** argv) {
    std::string banco, lista;
    int trimestre = 4;
    Opcoes o;
    bool compararIndices = false, semIndices = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--banco" && i + 1 < argc)
            banco = argv[++i];
        else if (a == "--quadros" && i + 1 < argc)
            lista = argv[++i];
        else if (a == "--repeticoes" && i + 1 < argc)
            o.repeticoes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--trimestre" && i + 1 < argc)
            trimestre = std::atoi(argv[++i]);
        else if (a == "--comparar-indices")
            compararIndices = true;
        else if (a == "--comparar-juncao")
            o.compararJuncao = true;
        else if (a == "--comparar-sql")
            o.compararSql = true;
        else if (a == "--comparar-agregacao")
            o.compararAgregacao = true;
        else if (a == "--sem-indices")
            semIndices = true;
        else if (a == "--partes" && i + 1 < argc)
            o.partes = bench::listaDePartes(argv[++i]);
        else
            banco.clear(), i = argc;
    }
    if (banco.empty() || o.partes.empty()) {
        std::cerr << "Uso: quadros_bench --banco <banco> [--quadros 1,2] [--repeticoes N] "
                     "[--trimestre 1-4] [--comparar-sql] [--comparar-agregacao] "
                     "[--sem-indices | --comparar-indices] [--comparar-juncao] "
                     "[--partes 1,2,padrao]\n";
        return 2;
    }

    std::vector<framework::CalculoQuadro> quadros;
    if (lista.empty()) {
        for (const auto& linha : quadros::catalogoQuadros())
            if (linha.calculo().disponivel()) quadros.push_back(linha.calculo());
    } else {
        std::size_t inicio = 0;
        while (inicio <= lista.size()) {
            std::size_t fim = lista.find(',', inicio);
            if (fim == std::string::npos) fim = lista.size();
            const auto* linha = quadros::localizarQuadro(lista.substr(inicio, fim - inicio));
            if (!linha || !linha->calculo().disponivel())
                throw std::runtime_error("Quadro não disponível: " +
                                         lista.substr(inicio, fim - inicio));
            quadros.push_back(linha->calculo());
            inicio = fim + 1;
        }
    }

    db::Conexao con = shell::abrirConexao(banco);
    shell::TCadCli cadcli(con, -1);
    int exercicio = bench::exercicioDoCadastro(cadcli.Exercicio);
    auto periodo = framework::Periodo::trimestre(exercicio, trimestre);

    int64_t lancamentos = 0;
    {
        auto t = con.iniciar();
        db::Comando c(t, "SELECT COUNT(*) FROM CONDIA_TCE");
        c.executar();
        c.proxima();
        lancamentos = c.inteiro(0).value_or(0);
    }
    fmt::print("Banco: {}\nLançamentos: {}\nPeríodo: {} a {}, {} repetições\n{}\n\n", banco,
               lancamentos, periodo.dataInicial.ddmmaaaa(), periodo.dataFinal.ddmmaaaa(),
               o.repeticoes, bench::descricaoDoMotor(con));
    const auto indices = indicesDoDiario(con);
    auto rodada = [&](const char* titulo) {
        fmt::print("#### {}\n\n", titulo);
        for (const auto& d : quadros) medirQuadro(con, d, periodo, o);
    };
    if (!semIndices) rodada(fmt::format("Com os índices do razão ({})", indices.size()).c_str());
    if (semIndices || compararIndices) {
        indicesAtivos(con, indices, false);
        try {
            rodada("Sem índices secundários no razão");
        } catch (...) {
            indicesAtivos(con, indices, true);
            throw;
        }
        indicesAtivos(con, indices, true);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return ensino::bench::principal(argc, argv, executar);
}
