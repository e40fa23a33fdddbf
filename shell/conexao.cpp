#include "shell/conexao.h"

namespace ensino::shell {

db::ParametrosConexao parametrosConexao(const std::string& banco, const Credenciais& credenciais) {
    db::ParametrosConexao p;
    p.banco = banco;
    p.usuario = credenciais.usuario;
    p.senha = credenciais.senha;
    return p;
}

db::ParametrosConexao parametrosConexao(const std::string& banco) {
    return parametrosConexao(banco, credenciaisInstalacao());
}

db::Conexao abrirConexao(const std::string& banco, const Credenciais& credenciais) {
    return db::Conexao(parametrosConexao(banco, credenciais));
}

db::Conexao abrirConexao(const std::string& banco) {
    return db::Conexao(parametrosConexao(banco));
}

}  // namespace ensino::shell
