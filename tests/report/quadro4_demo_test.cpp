// Quadro 4 of the demo database (with the multi-entity structure) through ensino-cli: the JSON
// holds the rows in print order with closed balances that match the ledger, and the PDF read back
// shows each entity's two sections on pages of their own, with the captions and the group sums
// (printed without their minus sign) of the JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <tuple>

#include "db/banco.h"
#include "demo/construcao.h"
#include "demo/esquema.h"
#include "report/formato.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

class Quadro4Demo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pasta = std::make_unique<teste::PastaTemporaria>();  // one demo build for the suite
        demo::OpcoesBancoDemo o;
        o.banco = *pasta / "ARQ2024" / "VORA2024.FDB";
        o.lancamentos = 20'000;
        o.multiEntidade = true;
        banco = demo::construirBancoDemo(o).banco;
    }
    static void TearDownTestSuite() { pasta.reset(); }

    inline static std::unique_ptr<teste::PastaTemporaria> pasta;
    inline static std::filesystem::path banco;
};

std::string detalhe(double v) {
    return report::formatarNumero(v, "#,0.00;-#,0.00");
}
std::string soma(double v) {
    return report::formatarNumero(v, "#,0.00;#,0.00");
}
long centavos(double v) {
    return std::lround(v * 100);
}

TEST_F(Quadro4Demo, PdfEJsonDoQuartoTrimestre) {
    const std::string pdf = (*pasta / "quadro4.pdf").string();
    const std::string json = (*pasta / "quadro4.json").string();
    auto s = teste::executarCli({"quadro", "4", "--banco", banco.string(), "--trimestre", "4",
                                 "--pdf", pdf, "--json", json});
    ASSERT_EQ(s.status, 0) << s.err;

    // The table's figures and blocks: tests/dados/referencias/quadro4/t4-u1.json (the same bytes
    // as on this database of the multi-entity structure).
    auto j = nlohmann::json::parse(teste::lerArquivo(json));
    const auto& q4 = j["tabelas"]["cdsQ4"];
    ASSERT_FALSE(q4.empty());

    // Print order; the foundation is of indirect administration; every balance is closed.
    std::tuple<int, std::string, int, std::string, std::string, std::string, std::string,
               std::string>
        anterior{};
    std::map<int, long> saldoBloco;  // UG 1, cents
    double negativo = 0;             // a detail balance below zero
    for (const auto& l : q4) {
        auto texto = [&](const char* c) {
            return l[c].is_null() ? std::string() : l[c].get<std::string>();
        };
        auto chave = std::make_tuple(l["UG"].get<int>(), texto("ADM"), l["SEQ"].get<int>(),
                                     texto("FONGRUPO"), texto("GRUPO"), texto("TITULO"),
                                     texto("VINGRUPO"), texto("VINCODIGO"));
        EXPECT_LE(anterior, chave);
        anterior = chave;
        EXPECT_EQ(l["FONGRUPO"].is_null(), l["QUADRO"] == 1);
        EXPECT_EQ(l["ADM"], l["UG"] == 3 ? "I" : "D");
        const double saldo = l["SALDO"].get<double>();
        EXPECT_EQ(centavos(saldo), centavos(l["SALDO_ANT"].get<double>()) +
                                       centavos(l["ENTRADAS"].get<double>()) -
                                       centavos(l["SAIDAS"].get<double>()));
        EXPECT_EQ(l["TIPO"], saldo > 0 ? "D" : "C");
        EXPECT_EQ(texto("VINGRUPO").substr(0, 1), "2");
        if (l["UG"] == 1) saldoBloco[l["SEQ"].get<int>()] += centavos(saldo);
        if (saldo < 0 && negativo == 0) negativo = saldo;
    }
    ASSERT_LT(negativo, 0);

    // The investment funds (block 4) against the ledger read directly.
    {
        db::ParametrosConexao p;
        p.banco = banco.string();
        db::Conexao con(p);
        auto t = con.iniciar();
        db::Comando c(t,
                      "SELECT CAST(SUM(P.DEBIT * 100) - SUM(P.CREDI * 100) AS BIGINT) "
                      "FROM CONDIA_TCE P "
                      "LEFT JOIN DESCON C ON C.CONTA = P.CONTA "
                      "WHERE P.BALCO IN ('111115001', '111115003', '111115004') AND P.UG = 1 "
                      "AND P.IE <= 32 AND P.DATAE <= '2024-12-31' "
                      "AND COALESCE(P.VINGRUPO, C.VINGRUPO, '000') LIKE '2%'");
        c.executar();
        ASSERT_TRUE(c.proxima());
        EXPECT_EQ(saldoBloco[4], std::stol(c.texto(0).value_or("0")));
    }

    auto texto = teste::executar({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.status, 0) << texto.err;
    const std::string t = std::regex_replace(texto.out, std::regex(" +"), " ");
    for (const std::string esperado :
         {"Anexo IV",
          "Movimentação Financeira da Educação",
          "Período: 01/10/2024 até 31/12/2024",
          "A) MOVIMENTAÇÃO BANCÁRIA",
          "B) MOVIMENTAÇÃO POR FONTE DE RECURSOS",
          "Classificação Contábil",
          "Domicílio Bancário",
          "Movimento até o Trimestre",
          "ÓRGÃOS DA ADMINISTRAÇÃO DIRETA",
          "ÓRGÃOS DA ADMINISTRAÇÃO INDIRETA",
          "Órgão: 1 PREFEITURA MUNICIPAL DE VILA SERENA",
          "Órgão: 3 FUNDAÇÃO MUNICIPAL DE EDUCAÇÃO DE VILA SERENA",
          "DISPONIBILIDADES",
          "CAIXA",
          "BANCOS",
          "APLICAÇÕES FINANCEIRAS",
          "POUPANÇA",
          "FUNDO DE APLICAÇÃO FINANCEIRA",
          "OUTRAS APLICAÇÕES",
          "DO EXERCÍCIO",
          "DE EXERCÍCIOS ANTERIORES",
          "(Layout de acordo com Quadro 4 - AUDESP) - Planilha Ensino - Versão 2024"})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado;
    // A negative detail balance keeps its sign and its letter.
    EXPECT_NE(t.find(detalhe(negativo) + " C"), std::string::npos) << detalhe(negativo);

    // One page break per section of each entity, in print order; the administration caption
    // only in section A; each section's total, without minus signs.
    std::vector<std::string> paginas;
    for (std::size_t i = 0, f; i < t.size(); i = f + 1) {
        f = t.find('\f', i);
        if (f == std::string::npos) f = t.size();
        paginas.push_back(t.substr(i, f - i));
    }
    // Every page of a section opens with its caption and column captions (a continuation page
    // too); no page holds two sections.
    std::vector<std::string> secoes;
    for (const auto& p : paginas) {
        if (p.find_first_not_of(" \n") == std::string::npos) continue;
        std::vector<std::string> nela;
        for (const char* s : {"A) MOVIMENTAÇÃO BANCÁRIA", "B) MOVIMENTAÇÃO POR FONTE DE RECURSOS"})
            if (p.find(s) != std::string::npos) nela.push_back(std::string(s).substr(0, 1));
        ASSERT_EQ(nela.size(), 1u) << p;
        EXPECT_NE(p.find("Saldo Ex. Anterior Movimento até o Trimestre Saldo Atual"),
                  std::string::npos)
            << p;
        if (nela[0] == "B") {
            EXPECT_EQ(p.find("ÓRGÃOS DA ADMINISTRAÇÃO"), std::string::npos);
        }
        secoes.push_back(nela[0]);
    }
    secoes.erase(std::unique(secoes.begin(), secoes.end()), secoes.end());
    EXPECT_EQ(secoes, (std::vector<std::string>{"A", "B", "A", "B"}));
    std::map<std::pair<int, int>, std::array<double, 4>> totais;  // (UG, QUADRO)
    for (const auto& l : q4) {
        auto& v = totais[{l["UG"].get<int>(), l["QUADRO"].get<int>()}];
        int i = 0;
        for (const char* c : {"SALDO_ANT", "ENTRADAS", "SAIDAS", "SALDO"})
            v[i++] += l[c].get<double>();
    }
    for (const auto& [k, v] : totais) {
        // The balances' sums carry their letter as the lines do: D above zero, C otherwise.
        auto letra = [](double x) { return std::lround(x * 100) > 0 ? " D" : " C"; };
        const std::string linha = "TOTAL: " + soma(v[0]) + letra(v[0]) + " " + soma(v[1]) + " " +
                                  soma(v[2]) + " " + soma(v[3]) + letra(v[3]);
        EXPECT_NE(t.find(linha), std::string::npos) << linha;
    }
}

TEST(Quadro4Vazio, SemLinhasUmRelatorioEmBrancoComAMensagem) {
    auto j = teste::quadroSemMovimento("4");
    ASSERT_TRUE(j["tabelas"].contains("cdsQ4"));
    EXPECT_TRUE(j["tabelas"]["cdsQ4"].empty());
}

}  // namespace
}  // namespace ensino::quadros
