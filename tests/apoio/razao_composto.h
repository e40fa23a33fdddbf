// Postings for the composite Quadros' tests: one ledger row with the columns Quadros 1, 2 and 3
// read (the expense codes ride on the posting), on a database of the suite's full schema.
#pragma once

#include <optional>
#include <string>

#include "db/banco.h"

namespace ensino::teste {

struct LancamentoComposto {
    std::string balco, codre;
    std::string debito = "0", credito = "0";
    std::string fongrupo = "02", vingrupo = "261", vincodigo = "000";
    std::optional<std::string> catec = std::nullopt, funcao = std::nullopt,
                               subfuncao = std::nullopt;
};

inline db::Parametro opcional(const std::optional<std::string>& t) {
    return t ? db::Parametro(*t) : db::Parametro(db::Nulo{});
}

// Posted on 10 February 2024, posting type 10, unit 1.
inline void lancar(db::Conexao& con, const LancamentoComposto& l) {
    con.executar(
        "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, "
        "VINGRUPO, VINCODIGO, CDCATEC, CDFUNCAO, CDSUBFUNCAO) "
        "VALUES (?, ?, ?, ?, '2024-02-10', 10, 1, ?, ?, ?, ?, ?, ?)",
        {l.balco, l.codre, db::Decimal::deTexto(l.debito), db::Decimal::deTexto(l.credito),
         l.fongrupo, l.vingrupo, l.vincodigo, opcional(l.catec), opcional(l.funcao),
         opcional(l.subfuncao)});
}

}  // namespace ensino::teste
