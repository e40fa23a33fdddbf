// Small ledgers for tests: CONDIA_TCE and RECTAB with only the columns the Quadros read, and
// one-line helpers to post and to catalogue revenues.
#pragma once

#include <cstdint>
#include <string>

#include "db/banco.h"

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

}  // namespace ensino::teste
