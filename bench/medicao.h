// Timing helpers shared by the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "db/banco.h"
#include "db/paralelo.h"

namespace ensino::bench {

using Relogio = std::chrono::steady_clock;

// The options the benchmarks share: --banco, --trimestre, --repeticoes, --sem-indices.
struct OpcoesMedida {
    std::string banco;
    int trimestre = 4;
    int repeticoes = 3;
    bool semIndices = false;
};

// Takes argv[i] (with its value, `i` moved past it) when it is one of the shared options.
inline bool lerOpcaoComum(int argc, char** argv, int& i, OpcoesMedida& o) {
    const std::string a = argv[i];
    const bool comValor = i + 1 < argc;
    if (a == "--banco" && comValor)
        o.banco = argv[++i];
    else if (a == "--trimestre" && comValor)
        o.trimestre = std::atoi(argv[++i]);
    else if (a == "--repeticoes" && comValor)
        o.repeticoes = std::max(1, std::atoi(argv[++i]));
    else if (a == "--sem-indices")
        o.semIndices = true;
    else
        return false;
    return true;
}

// The exercise year of a client record's text (2024 when it has none).
inline int exercicioDoCadastro(const std::string& exercicio) {
    return exercicio.empty() ? 2024 : std::stoi(exercicio);
}

inline double segundosDesde(Relogio::time_point inicio) {
    return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

inline double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One full-scan aggregate of the ledger: what every measurement is compared with.
inline double varreduraCompleta(db::Conexao& con) {
    auto inicio = Relogio::now();
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    db::Comando c(t, "SELECT SUM(DEBIT)-SUM(CREDI) FROM CONDIA_TCE");
    c.executar();
    c.proxima();
    t.commit();
    return segundosDesde(inicio);
}

// The ledger's secondary indexes that are active (not those of its constraints).
inline std::vector<std::string> indicesDoDiario(db::Conexao& con) {
    std::vector<std::string> r;
    auto t = con.iniciar();
    db::Comando c(t,
                  "SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
                  "LEFT JOIN RDB$RELATION_CONSTRAINTS K ON K.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                  "WHERE I.RDB$RELATION_NAME = 'CONDIA_TCE' AND K.RDB$INDEX_NAME IS NULL "
                  "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0");
    c.executar();
    while (c.proxima()) r.push_back(*c.texto(0));
    t.commit();
    return r;
}

inline void indicesAtivos(db::Conexao& con, const std::vector<std::string>& indices, bool ativos) {
    for (const auto& i : indices)
        con.executar(fmt::format("ALTER INDEX {} {}", i, ativos ? "ACTIVE" : "INACTIVE"));
}

// Peak resident memory of the process so far, in MiB.
inline double picoMemoriaMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The partitions a run measures ("1,2,padrao": "padrao" is the installation's setting as it is).
inline std::vector<std::string> listaDePartes(const std::string& s) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio <= s.size()) {
        std::size_t fim = s.find(',', inicio);
        if (fim == std::string::npos) fim = s.size();
        if (fim > inicio) r.push_back(s.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return r;
}

// Reads the ledger with `partes` partitions from now on (ENSINO_LEITURA_PARALELA).
inline void usarPartes(const std::string& partes, const char* original) {
    if (partes != "padrao")
        setenv("ENSINO_LEITURA_PARALELA", partes.c_str(), 1);
    else if (original)
        setenv("ENSINO_LEITURA_PARALELA", original, 1);
    else
        unsetenv("ENSINO_LEITURA_PARALELA");
}

// The machine and the engine the run measures.
inline std::string descricaoDoMotor(const db::Conexao& con) {
    return fmt::format("{} núcleos; motor {}", std::thread::hardware_concurrency(),
                       db::ehRemoto(con.parametros().banco)
                           ? "servidor (modo lido na primeira impressão)"
                           : "embutido " + db::modoDoMotorEmbutido());
}

// A benchmark's main(): its exceptions as a message and status 1.
template <class Executar>
int principal(int argc, char** argv, Executar executar) {
    try {
        return executar(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

}  // namespace ensino::bench
