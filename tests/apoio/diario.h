// Small ledgers for tests: CONDIA_TCE and RECTAB with only the columns the Quadros read, and
// one-line helpers to post and to catalogue revenues.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/banco.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste {

inline void criarDiario(db::Conexao& con) {
    con.executar(
        "CREATE TABLE CONDIA_TCE (BALCO VARCHAR(20), CODRE VARCHAR(20), DEBIT NUMERIC(15,2), "
        "CREDI NUMERIC(15,2), DATAE DATE, IE INTEGER)");
    con.executar(
        "CREATE TABLE RECTAB (CODRE VARCHAR(20), CODRENUMERO VARCHAR(20), NOMRE VARCHAR(80))");
}

struct Lancamento {
    std::string balco;
    std::string codre;
    std::string debito = "0";
    std::string credito = "0";
    db::Data data{2024, 1, 15};
    int ie = 10;
};

inline void lancar(db::Conexao& con, const Lancamento& l) {
    con.executar(
        "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE) VALUES (?, ?, ?, ?, ?, ?)",
        {l.balco, l.codre, db::Decimal::deTexto(l.debito), db::Decimal::deTexto(l.credito), l.data,
         static_cast<int64_t>(l.ie)});
}

// A catalogue row with its dotted code; the numeric code is left for the program to fill.
inline void catalogar(db::Conexao& con, const std::string& codigo, const std::string& nome) {
    con.executar("INSERT INTO RECTAB (CODRE, NOMRE) VALUES (?, ?)", {codigo, nome});
}

// The client record as the start-up reads it, with its exercise year, and the structure version
// of a database without the multi-entity structure.
inline void criarCliente(db::Conexao& con, const std::string& exercicio) {
    con.executar(
        "CREATE TABLE CADCLI (CLNT1 VARCHAR(80), CGC VARCHAR(18), MEXER VARCHAR(4), "
        "CID VARCHAR(30), EST VARCHAR(2), CONTROLE_RESERVA VARCHAR(1), SEMXML VARCHAR(1), "
        "CICLO_PPA INTEGER, PCASP VARCHAR(1), CIDADE_IBGE VARCHAR(7), CARREGA_XML VARCHAR(1), "
        "EMPRESA INTEGER, ENDERE VARCHAR(200), ORDCRE VARCHAR(20))");
    con.executar("CREATE TABLE TABEMPRESA (EMPRESA INTEGER, NOME VARCHAR(80), TIPO INTEGER)");
    con.executar("CREATE TABLE VERSAO (NROSCRIPT INTEGER)");
    con.executar("INSERT INTO VERSAO (NROSCRIPT) VALUES (15343)");
    con.executar("INSERT INTO CADCLI (CLNT1, MEXER, EMPRESA) VALUES ('Município de Teste', ?, 1)",
                 {exercicio});
}

// The command-line tests' ledger: one federal transfer code with its forecast, collection,
// deduction and FUNDEB withholding in the first trimester of 2024, and a catalogue name.
class DiarioQuadro1Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        db::Conexao con = criarBanco(banco);
        criarDiario(con);
        criarCliente(con, "2024");
        catalogar(con, "1711.51.00.00", "Cota-Parte do FPM");
        lancar(con, {"52110101", "171151", "2000000", "0", {2024, 1, 2}});
        lancar(con, {"62120101", "171151", "0", "1234567.89", {2024, 3, 28}});
        lancar(con, {"62130101", "171151", "0.89", "0", {2024, 3, 28}});
        lancar(con, {"621310100", "171151", "0", "246913.58", {2024, 3, 28}});
    }

    Saida quadro(std::vector<std::string> args) {
        args.insert(args.begin(), "quadro");
        return executarCli(args);
    }

    PastaTemporaria pasta;
    std::string banco = (pasta / "VORA2024.FDB").string();
};

}  // namespace ensino::teste
