// Small query helpers for the demo database tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/banco.h"

namespace ensino::teste {

// An empty embedded database without synchronous writes: test files need no durability and
// every commit would otherwise wait on the disk.
inline db::Conexao criarBancoRapido(const std::filesystem::path& arquivo) {
    db::ParametrosConexao p;
    p.banco = arquivo.string();
    p.escritaForcada = false;
    return db::Conexao::criar(p);
}

inline int64_t contar(db::Conexao& con, const std::string& sql,
                      const std::vector<db::Parametro>& params = {}) {
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    db::Comando c(t, sql);
    if (!params.empty()) c.parametros(params);
    c.executar();
    if (!c.proxima()) return 0;
    return c.inteiro(0).value_or(0);
}

// The single value of a query, as text ("" for NULL).
inline std::string valor(db::Conexao& con, const std::string& sql,
                         const std::vector<db::Parametro>& params = {}) {
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    db::Comando c(t, sql);
    if (!params.empty()) c.parametros(params);
    c.executar();
    if (!c.proxima()) return "";
    return c.texto(0).value_or("");
}

inline double real(db::Conexao& con, const std::string& sql) {
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    db::Comando c(t, sql);
    c.executar();
    if (!c.proxima()) return 0;
    return c.real(0).value_or(0);
}

}  // namespace ensino::teste
