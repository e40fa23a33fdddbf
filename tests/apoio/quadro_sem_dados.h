// A Quadro printed through ensino-cli on a ledger posted up to the month with nothing the
// Quadros read (one cash posting without application code): its JSON and its PDF as text.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "demo/esquema.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste {

struct QuadroSemDados {
    nlohmann::json json;
    std::string texto;  // pdftotext -layout
};

inline QuadroSemDados quadroSemDados(const std::string& numero) {
    PastaTemporaria pasta;
    const auto banco = pasta / "VORA2024.FDB";
    {
        db::Conexao con = criarBanco(banco);
        demo::criarEsquema(con);
        con.executar("INSERT INTO CADCLI (CLNT1, MEXER, EMPRESA) VALUES ('Município', '2024', 1)");
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG) "
            "VALUES ('111110100', 10, 0, '2024-03-05', 10, 1)");
    }
    const std::string pdf = (pasta / "vazio.pdf").string();
    const std::string json = (pasta / "vazio.json").string();
    auto s = executarCli({"quadro", numero, "--banco", banco.string(), "--trimestre", "1", "--pdf",
                          pdf, "--json", json});
    EXPECT_EQ(s.status, 0) << s.err;
    if (s.status != 0) return {};
    return {nlohmann::json::parse(lerArquivo(json)),
            executar({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out};
}

}  // namespace ensino::teste
