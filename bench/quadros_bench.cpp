// Each Quadro of the catalogue against one full scan of the ledger, on the same database in the
// same run.
//
//   quadros_bench --banco <VORA2024.FDB> [--quadros 1,2] [--repeticoes 5] [--trimestre 4]
//                 [--comparar-indices] [--comparar-juncao]
//
// Build a large ledger first with `ensino-cli demo --banco ... --lancamentos 1000000`.
// For each Quadro (default: every one this version computes) prints how many ledger statements
// one print sends and the slowest of them, the median time of the print (ledger check,
// preparation, generators) and its ratio to the median full scan. --comparar-juncao also
// measures the statements written as join-then-sum (the catalogues read once per posting).
// --comparar-indices also measures with the ledger's account and revenue-code indexes switched
// off (and switches them back on): it alters the database, so run it on a copy.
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
#include "framework/impressao.h"
#include "framework/razao.h"
#include "quadros/catalogo.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace {

using namespace ensino;
using bench::mediana;
using bench::Relogio;
using bench::segundosDesde;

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
            r.push_back(std::move(l));
        }
        return r;
    }

  private:
    db::Transacao* t_;
};

double varreduraCompleta(db::Conexao& con) {
    auto inicio = Relogio::now();
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    db::Comando c(t, "SELECT SUM(DEBIT)-SUM(CREDI) FROM CONDIA_TCE");
    c.executar();
    c.proxima();
    t.commit();
    return segundosDesde(inicio);
}

double calcular(db::Conexao& con, const framework::DefinicaoQuadro& def,
                const framework::Periodo& p, Medicao* m = nullptr, bool juntandoAntes = false) {
    framework::ContextoImpressao::FabricaRazao fabrica;
    if (m) fabrica = [m](db::Transacao& t) { return std::make_unique<RazaoMedida>(t, *m); };
    if (juntandoAntes)
        fabrica = [](db::Transacao& t) { return std::make_unique<RazaoJuntandoAntes>(t); };
    auto inicio = Relogio::now();
    auto r = framework::calcularQuadro(con, def, p, fabrica);
    double s = segundosDesde(inicio);
    if (r.tabelas.at(0).vazia()) throw std::runtime_error("Quadro " + def.numero + " sem linhas");
    return s;
}

struct Resultado {
    double varredura, quadro;
};

Resultado medir(db::Conexao& con, const framework::DefinicaoQuadro& def,
                const framework::Periodo& p, int repeticoes, bool juntandoAntes = false) {
    varreduraCompleta(con);  // warm the page cache for both
    calcular(con, def, p, nullptr, juntandoAntes);
    std::vector<double> v, q;
    for (int i = 0; i < repeticoes; ++i) {
        v.push_back(varreduraCompleta(con));
        q.push_back(calcular(con, def, p, nullptr, juntandoAntes));
    }
    return {mediana(v), mediana(q)};
}

void indicesAtivos(db::Conexao& con, bool ativos) {
    for (const char* i : {"IDX_CONDIA_TCE_BALCO", "IDX_CONDIA_TCE_CODRE"})
        con.executar(fmt::format("ALTER INDEX {} {}", i, ativos ? "ACTIVE" : "INACTIVE"));
}

// One Quadro: its statements, then its medians against the full scan.
void medirQuadro(db::Conexao& con, const framework::DefinicaoQuadro& def,
                 const framework::Periodo& periodo, int repeticoes, bool compararIndices,
                 bool compararJuncao) {
    Medicao m;
    calcular(con, def, periodo, &m);
    std::sort(m.pedidos.begin(), m.pedidos.end(),
              [](const auto& a, const auto& b) { return a.segundos > b.segundos; });
    double soma = 0;
    for (const auto& p : m.pedidos) soma += p.segundos;
    fmt::print("== Quadro {}\nEnvia {} consultas ao razão ({:.3f} s somadas); as mais lentas:\n",
               def.numero, m.pedidos.size(), soma);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, m.pedidos.size()); ++i)
        fmt::print("  {:.3f} s  {}\n", m.pedidos[i].segundos, m.pedidos[i].sql.substr(0, 160));

    auto r = medir(con, def, periodo, repeticoes);
    fmt::print("Varredura completa (SUM(DEBIT)-SUM(CREDI)): mediana {:.3f} s\n", r.varredura);
    fmt::print("Quadro {} (verificação, preparação, geradores): mediana {:.3f} s\n", def.numero,
               r.quadro);
    fmt::print("Razão Quadro {} / varredura: {:.2f}\n", def.numero, r.quadro / r.varredura);

    if (compararJuncao) {
        auto s = medir(con, def, periodo, repeticoes, true);
        fmt::print("Juntando os catálogos antes de somar: mediana {:.3f} s (razão {:.2f})\n",
                   s.quadro, s.quadro / s.varredura);
    }
    if (compararIndices) {
        indicesAtivos(con, false);
        try {
            auto s = medir(con, def, periodo, repeticoes);
            fmt::print(
                "Sem os índices de BALCO e CODRE: mediana {:.3f} s (varredura {:.3f} s, razão "
                "{:.2f})\n",
                s.quadro, s.varredura, s.quadro / s.varredura);
        } catch (...) {
            indicesAtivos(con, true);
            throw;
        }
        indicesAtivos(con, true);
    }
    fmt::print("\n");
}

int executar(int argc, char** argv) {
    std::string banco, lista;
    int repeticoes = 5, trimestre = 4;
    bool compararIndices = false, compararJuncao = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--banco" && i + 1 < argc)
            banco = argv[++i];
        else if (a == "--quadros" && i + 1 < argc)
            lista = argv[++i];
        else if (a == "--repeticoes" && i + 1 < argc)
            repeticoes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--trimestre" && i + 1 < argc)
            trimestre = std::atoi(argv[++i]);
        else if (a == "--comparar-indices")
            compararIndices = true;
        else if (a == "--comparar-juncao")
            compararJuncao = true;
        else
            banco.clear(), i = argc;
    }
    if (banco.empty()) {
        std::cerr << "Uso: quadros_bench --banco <banco> [--quadros 1,2] [--repeticoes N] "
                     "[--trimestre 1-4] [--comparar-indices] [--comparar-juncao]\n";
        return 2;
    }

    std::vector<framework::DefinicaoQuadro> quadros;
    if (lista.empty()) {
        for (auto& d : quadros::catalogoQuadros())
            if (d.disponivel()) quadros.push_back(std::move(d));
    } else {
        std::size_t inicio = 0;
        while (inicio <= lista.size()) {
            std::size_t fim = lista.find(',', inicio);
            if (fim == std::string::npos) fim = lista.size();
            auto d = quadros::localizarQuadro(lista.substr(inicio, fim - inicio));
            if (!d || !d->disponivel())
                throw std::runtime_error("Quadro não disponível: " +
                                         lista.substr(inicio, fim - inicio));
            quadros.push_back(std::move(*d));
            inicio = fim + 1;
        }
    }

    db::Conexao con = shell::abrirConexao(banco);
    shell::TCadCli cadcli(con, -1);
    int exercicio = cadcli.Exercicio.empty() ? 2024 : std::stoi(cadcli.Exercicio);
    auto periodo = framework::Periodo::trimestre(exercicio, trimestre);

    int64_t lancamentos = 0;
    {
        auto t = con.iniciar();
        db::Comando c(t, "SELECT COUNT(*) FROM CONDIA_TCE");
        c.executar();
        c.proxima();
        lancamentos = c.inteiro(0).value_or(0);
    }
    fmt::print("Banco: {}\nLançamentos: {}\nPeríodo: {} a {}, {} repetições\n\n", banco,
               lancamentos, periodo.dataInicial.ddmmaaaa(), periodo.dataFinal.ddmmaaaa(),
               repeticoes);
    for (const auto& d : quadros)
        medirQuadro(con, d, periodo, repeticoes, compararIndices, compararJuncao);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return executar(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
