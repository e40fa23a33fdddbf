// The Quadro demo tests' databases: the demo municipality built once for a whole suite, and a
// ledger with nothing any Quadro reads. Header-only: the tests that include it link ensino_demo
// and nlohmann_json.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "demo/construcao.h"
#include "demo/esquema.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste {

// A suite on the demo database of 20,000 postings, built once before its first test.
class SuiteDemo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pasta = std::make_unique<PastaTemporaria>();
        demo::OpcoesBancoDemo o;
        o.banco = *pasta / "ARQ2024" / "VORA2024.FDB";
        o.lancamentos = 20'000;
        banco = demo::construirBancoDemo(o).banco;
    }
    static void TearDownTestSuite() { pasta.reset(); }

    inline static std::unique_ptr<PastaTemporaria> pasta;
    inline static std::filesystem::path banco;
};

// `ensino-cli quadro <quadro>` of the first trimester on a ledger posted up to March with nothing
// a Quadro reads: checks that the PDF is a blank report with the no-data message and returns the
// JSON written beside it.
inline nlohmann::json quadroSemMovimento(const std::string& quadro) {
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
    auto s = executarCli({"quadro", quadro, "--banco", banco.string(), "--trimestre", "1", "--pdf",
                          pdf, "--json", json});
    EXPECT_EQ(s.status, 0) << s.err;
    auto texto = executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    EXPECT_NE(texto.out.find("Não há dados para imprimir."), std::string::npos) << texto.out;
    return s.status == 0 ? nlohmann::json::parse(lerArquivo(json)) : nlohmann::json::object();
}

}  // namespace ensino::teste
