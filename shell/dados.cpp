/*
 * Sets up the connection, client record and session in dependency order, and formats the version
 * text. The credentials and path feed the connection, which the client record then uses.
 */
#include "shell/dados.h"

#include "shell/conexao.h"

#ifndef ENSINO_VERSAO
#define ENSINO_VERSAO "0.0.0"
#endif

namespace ensino::shell {

DadosCompartilhados::DadosCompartilhados(Configuracao configuracao)
    : configuracao_(std::move(configuracao)) {
    credenciais_ = configuracao_.credenciais();
    caminhoBanco_ = caminhoBancoDoAno(configuracao_);
    conexao_ = std::make_unique<db::Conexao>(shell::parametrosConexao(caminhoBanco_, credenciais_));
    cadcli_ = std::make_unique<TCadCli>(*conexao_, -1);
    auto sessao = obterSessao(configuracao_.ambiente());
    // Checked after the connection is set up, so a failure there surfaces before a missing
    // session.
    if (!sessao) throw SessaoAusente();
    sessao_ = std::move(*sessao);
    if (sessao_.db) cadcli_->refreshConnection(*sessao_.db);
}

DadosCompartilhados::~DadosCompartilhados() = default;

db::ParametrosConexao DadosCompartilhados::parametrosConexao() const {
    return shell::parametrosConexao(caminhoBanco_, credenciais_);
}

// The same connection object is reused, so references handed out by Conexao() stay valid. The
// credentials are those loaded at construction.
void DadosCompartilhados::reconectar() {
    conexao_->fechar();
    caminhoBanco_ = caminhoBancoDoAno(configuracao_);
    conexao_->definirParametros(parametrosConexao());
    conexao_->abrir();
    cadcli_->setContextoDB(*conexao_);
}

std::string textoVersao() {
    std::string v = ENSINO_VERSAO;
    int pontos = 0;
    for (char c : v) pontos += c == '.';
    for (; pontos < 3; ++pontos) v += ".0";
    return v;
}

}  // namespace ensino::shell
