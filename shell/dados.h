// The shared start-up data (`Tdm` without windows): the connection to the exercise's database
// found through VORA.INI, the client record, the session values and the version text. The
// desktop program and ensino-cli both start with it.
#pragma once

#include <memory>
#include <string>

#include "db/banco.h"
#include "shell/cadcli.h"
#include "shell/configuracao.h"
#include "shell/credenciais.h"
#include "shell/sessao.h"

namespace ensino::shell {

class DadosCompartilhados {
  public:
    // The creation step: connects to "VORA" + year + ".FDB" (caminhoBancoDoAno), creates the
    // client record with database number -1, takes the session and, when it carries a database
    // number, refreshes the client record with it.
    // Throws BaseDadosNaoEncontrada (database missing), SessaoAusente (no session, silent),
    // db::ErroBanco (connection or query failure), base::ErroUsuario (bad settings).
    explicit DadosCompartilhados(Configuracao configuracao);
    ~DadosCompartilhados();
    DadosCompartilhados(const DadosCompartilhados&) = delete;
    DadosCompartilhados& operator=(const DadosCompartilhados&) = delete;

    db::Conexao& Conexao() { return *conexao_; }
    TCadCli& CADCLI() { return *cadcli_; }
    const Configuracao& configuracao() const { return configuracao_; }
    const Sessao& sessao() const { return sessao_; }

    // The database the connection opened (folder of code "B" + file name).
    const std::string& caminhoBanco() const { return caminhoBanco_; }
    // Parameters for a connection of its own to the same database (report modules).
    db::ParametrosConexao parametrosConexao() const;
    // The installation's credentials in use (to mask them in messages; never to show).
    const Credenciais& credenciais() const { return credenciais_; }

    // Reconnects after a loss: VORA.INI is read again (the year may have changed) and the
    // database number and context are set again.
    void reconectar();

    std::string getVORA_Codigo() const { return sessao_.codigo; }
    std::string getVORA_Login() const { return sessao_.login; }
    std::string getVORA_Usuario() const { return sessao_.usuario; }
    std::string getVORA_Empresa() const { return {}; }   // not supplied by the main module
    std::string getVORA_Pk_Senha() const { return {}; }  // not supplied by the main module

    std::string TIPOQ2;           // Quadro 2 forecast option chosen in the selection dialog
    bool vPublicaPortal = false;  // publish to the portal without asking

  private:
    Configuracao configuracao_;
    Credenciais credenciais_;
    std::string caminhoBanco_;
    std::unique_ptr<db::Conexao> conexao_;
    std::unique_ptr<TCadCli> cadcli_;
    Sessao sessao_;
};

// The program's version: the four numbers major.minor.release.build joined by ".".
std::string textoVersao();

}  // namespace ensino::shell
