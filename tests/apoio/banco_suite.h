// A small suite database for the signature, publication and audit tests: the demo schema in
// either structure and audit mode, one client enabled for the portal, two entities with their
// officials, and users enciphered with a test key.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "db/banco.h"
#include "demo/esquema.h"
#include "shell/cadcli.h"
#include "shell/cifra.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste {

struct Variante {
    bool multiEntidade = false;
    bool logPorTriggers = false;
    std::string nome() const {
        return std::string(multiEntidade ? "MultiEntidade" : "Simples") +
               (logPorTriggers ? "ComTrigger" : "SemTrigger");
    }
};

// Key of the tests' user table: an apostrophe and a byte above 127 on purpose.
inline const std::string kChaveTeste = std::string("K'") + '\xE9' + "z";

class BancoSuite {
  public:
    explicit BancoSuite(Variante v, const std::string& arquivo = "suite.fdb")
        : BancoSuite(v, [&] { return criarBanco(pasta / arquivo); }) {}

    // The same database made by `criar` (a server's, say).
    template <class Criar>
    BancoSuite(Variante v, Criar criar) : variante(v) {
        con = criar();
        demo::OpcoesEsquema o;
        o.multiEntidade = v.multiEntidade;
        o.logPorTriggers = v.logPorTriggers;
        demo::criarEsquema(con, o);
        if (v.multiEntidade)
            con.executar(
                "INSERT INTO CADCLI (DB, CLNT1, MEXER, EMPRESA, TRANSP_WEB) "
                "VALUES (1, 'PREFEITURA DE TESTE', '2024', 1, 'S')");
        else
            con.executar(
                "INSERT INTO CADCLI (CLNT1, MEXER, EMPRESA, TRANSP_WEB) "
                "VALUES ('PREFEITURA DE TESTE', '2024', 1, 'S')");
        con.executar(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, NOME_AUTORID, CARGO_AUTORID, CPF_AUTORID, "
            "NOME_CONT, CARGO_CONTADOR, CPF_CONT) VALUES (1, 'PREFEITURA', 'ANA PREFEITA', "
            "'PREFEITA', '111.111.111-11', 'CARLOS CONTADOR', 'CONTADOR CRC 1', '222.222.222-22')");
        con.executar(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, NOME_AUTORID, CARGO_AUTORID) "
            "VALUES (100, 'CAMARA', 'BIA PRESIDENTE', 'PRESIDENTE')");
        cadcli = std::make_unique<shell::TCadCli>(con, v.multiEntidade ? 1 : -1);
    }

    // A user of SENHA: code and rights enciphered; `portal` sets right 20.
    void criarUsuario(const std::string& codigo, bool portal, const std::string& nome = "",
                      const std::string& cpf = "") {
        shell::TEvCriptografa c(kChaveTeste);
        std::string direitos(24, 'N');
        if (portal) direitos[19] = 'S';
        const std::string cod = c.cifrar(db::utf8ParaWin1252(codigo));
        const std::string perm = c.cifrar(direitos);
        // Enciphered texts are bytes: they go in as octets.
        const std::string colunas = variante.multiEntidade ? "PK_SENHA, DB, " : "";
        const std::string valores = variante.multiEntidade ? "?, 1, " : "";
        std::vector<db::Parametro> p;
        if (variante.multiEntidade) p.emplace_back(static_cast<int64_t>(++usuarios_));
        p.emplace_back(cod);
        p.emplace_back(perm);
        p.emplace_back(nome);
        p.emplace_back(cpf);
        con.executar("INSERT INTO SENHA (" + colunas + "CODIGO, PERMISSAO, NOME, CPF) VALUES (" +
                         valores +
                         "CAST(CAST(? AS VARCHAR(30) CHARACTER SET OCTETS) AS VARCHAR(30) "
                         "CHARACTER SET WIN1252), CAST(CAST(? AS VARCHAR(100) CHARACTER SET "
                         "OCTETS) AS VARCHAR(100) CHARACTER SET WIN1252), ?, ?)",
                     p);
    }

    int64_t contar(const std::string& sql, const std::vector<db::Parametro>& p = {}) {
        auto t = con.iniciar();
        db::Comando c(t, sql);
        c.parametros(p);
        c.executar();
        c.proxima();
        return c.inteiro(0).value_or(0);
    }

    Variante variante;
    PastaTemporaria pasta;
    db::Conexao con;
    std::unique_ptr<shell::TCadCli> cadcli;

  private:
    int usuarios_ = 0;
};

}  // namespace ensino::teste
