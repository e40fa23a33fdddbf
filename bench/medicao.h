// Timing helpers shared by the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <fmt/format.h>

#include "db/banco.h"

namespace ensino::bench {

using Relogio = std::chrono::steady_clock;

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

// Peak resident memory of the process so far, in MiB.
inline double picoMemoriaMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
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
