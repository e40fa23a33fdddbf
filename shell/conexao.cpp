#include "shell/conexao.h"

#include <charconv>

#include "base/erros.h"

namespace ensino::shell {

int esperaServidor(const Ambiente& ambiente) {
    const std::string texto = ambiente.variavel("ENSINO_ESPERA_SERVIDOR");
    if (texto.empty()) return db::kEsperaServidorPadrao;
    int segundos = 0;
    const auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), segundos);
    if (ec != std::errc() || fim != texto.data() + texto.size() || segundos < 1)
        throw base::ErroUsuario(
            "ENSINO_ESPERA_SERVIDOR deve ser um número inteiro de segundos, maior que zero "
            "(recebido \"" +
            texto + "\").");
    return segundos;
}

db::ParametrosConexao parametrosConexao(const std::string& banco, const Credenciais& credenciais) {
    db::ParametrosConexao p;
    p.banco = banco;
    p.usuario = credenciais.usuario;
    p.senha = credenciais.senha;
    // The wait comes from the running process's environment, whichever credentials are passed.
    p.esperaServidorSegundos = esperaServidor(Ambiente::doProcesso());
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
