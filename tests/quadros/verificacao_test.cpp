// The verification of a trimester on the demo database: the clean ledger fires no impeditivo and
// no alerta of the data checks; a fault planted in a copy makes its check fire, with its amounts
// and references; a package refuses to publish while an impeditivo stands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/calculo/periodo.h"
#include "quadros/catalogo.h"
#include "quadros/pacote.h"
#include "quadros/verificacao/verificacao.h"
#include "shell/conexao.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/demo_suite.h"

namespace ensino::quadros {
namespace {

namespace fs = std::filesystem;

class VerificacaoDemo : public teste::SuiteDemo {
  protected:
    static fs::path copiaDoBanco(const teste::PastaTemporaria& destino) {
        const fs::path copia = destino / "ARQ2024" / "VORA2024.FDB";
        fs::create_directories(copia.parent_path());
        fs::copy_file(banco, copia);
        return copia;
    }

    static ResultadoVerificacao verificar(const fs::path& arquivo, int trimestre) {
        db::Conexao con = shell::abrirConexao(arquivo.string());
        return verificarTrimestre(con, framework::Periodo::trimestre(2024, trimestre), trimestre,
                                  {});
    }

    // A copy with `plantar` run on it, verified.
    static ResultadoVerificacao comFalha(const std::vector<std::string>& plantar, int trimestre) {
        teste::PastaTemporaria pasta;
        const fs::path arquivo = copiaDoBanco(pasta);
        {
            db::Conexao con = shell::abrirConexao(arquivo.string());
            for (const auto& sql : plantar) con.executar(sql);
        }
        return verificar(arquivo, trimestre);
    }

    static std::vector<const Achado*> achados(const ResultadoVerificacao& r,
                                              const std::string& codigo) {
        std::vector<const Achado*> v;
        for (const auto& a : r.achados)
            if (a.codigo == codigo) v.push_back(&a);
        return v;
    }

    static double valor(const Achado& a, const std::string& nome) {
        for (const auto& [k, v] : a.valores)
            if (k == nome) return v;
        ADD_FAILURE() << "sem o valor " << nome << " em " << a.codigo;
        return 0;
    }
};

// The demo ledger is consistent: outside the minimums (a matter of how much was applied, not of
// the data), nothing above a warning. On the suite's 20,000 postings and on the 100,000 of the
// demo command (whose deductions and net rows read out of stage order, as they may); the smaller
// ledger's payments are lumpier than its receipts in the middle of the year, so its bank
// accounts are looked at in the 1st and 4th trimesters.
TEST_F(VerificacaoDemo, DemoLimpoSemImpeditivoNemAlertaDosDados) {
    teste::PastaTemporaria pasta;
    demo::OpcoesBancoDemo o;
    o.banco = pasta / "ARQ2024" / "VORA2024.FDB";
    o.lancamentos = 100'000;
    const fs::path maior = demo::construirBancoDemo(o).banco;
    const std::vector<std::pair<fs::path, std::vector<int>>> casos = {{banco, {1, 4}},
                                                                      {maior, {1, 2, 3, 4}}};
    for (const auto& [arquivo, trimestres] : casos)
        for (int t : trimestres) {
            SCOPED_TRACE(arquivo.string() + ", trimestre " + std::to_string(t));
            const auto r = verificar(arquivo, t);
            for (const auto& a : r.achados) {
                EXPECT_NE(a.gravidade, Gravidade::Impeditivo) << a.mensagem;
                if (a.codigo != "MINIMO_NAO_ATINGIDO") {
                    EXPECT_NE(a.gravidade, Gravidade::Alerta) << a.mensagem;
                }
            }
            // The demo's ledger declares its columns Not Null: nothing to look at, and said so.
            const auto v = std::find_if(
                r.verificacoes.begin(), r.verificacoes.end(),
                [](const Verificacao& v) { return v.codigo == "LANCAMENTO_SEM_DADOS"; });
            ASSERT_NE(v, r.verificacoes.end());
            EXPECT_EQ(v->situacao, SituacaoCheck::SemObjeto);
            // Sorted by gravity, then by amount.
            EXPECT_TRUE(std::is_sorted(
                r.achados.begin(), r.achados.end(), [](const Achado& a, const Achado& b) {
                    return a.gravidade != b.gravidade ? a.gravidade < b.gravidade
                                                      : centavos(a.valor) > centavos(b.valor);
                }));
        }
}

TEST_F(VerificacaoDemo, LancamentoDeOutroAnoEImpeditivoComExemplos) {
    const auto r = comFalha({"INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
                             "VALUES ('621200000', '171151', 0, 1234.56, '2023-12-30', 10, 1)",
                             "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
                             "VALUES ('111110100', NULL, 1234.56, 0, '2023-11-02', 10, 1)"},
                            1);
    const auto a = achados(r, "LANCAMENTO_FORA_DO_EXERCICIO");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->gravidade, Gravidade::Impeditivo);
    EXPECT_EQ(valor(*a[0], "lancamentos"), 2);
    EXPECT_DOUBLE_EQ(valor(*a[0], "debitos"), 1234.56);
    EXPECT_DOUBLE_EQ(valor(*a[0], "creditos"), 1234.56);
    ASSERT_EQ(a[0]->lancamentos.size(), 2u);
    EXPECT_EQ(a[0]->lancamentos[0].data, (db::Data{2023, 11, 2}));
    EXPECT_NE(a[0]->mensagem.find("2023"), std::string::npos);
    EXPECT_TRUE(r.impeditivo());
    EXPECT_EQ(&r.achados.front(), a[0]) << "o impeditivo vem primeiro";
}

// Each planted fault makes its check fire with the amount and the figure it concerns.
TEST_F(VerificacaoDemo, CadaFalhaPlantadaDisparaASuaVerificacao) {
    struct Caso {
        std::string codigo;
        std::vector<std::string> plantar;
        int trimestre;
        std::function<void(const Achado&)> conferir;
    };
    const std::vector<Caso> casos = {
        {"LANCAMENTO_SEM_DADOS",
         {"ALTER TABLE CONDIA_TCE ALTER DATAE DROP NOT NULL",
          // An account Quadro 1 reads, and one no Quadro reads (left out).
          "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
          "VALUES ('621200000', '171151', 0, 777.77, NULL, 10, 1)",
          "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
          "VALUES ('999999999', NULL, 5, 0, NULL, 10, 1)"},
         1,
         [](const Achado& a) {
             EXPECT_EQ(a.gravidade, Gravidade::Alerta);
             EXPECT_EQ(valor(a, "lancamentos"), 1);
             EXPECT_DOUBLE_EQ(valor(a, "creditos"), 777.77);
             ASSERT_EQ(a.lancamentos.size(), 1u);
             EXPECT_EQ(a.lancamentos[0].balco, "621200000");
         }},
        {"RECEITA_SEM_CADASTRO",
         {"INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
          "VALUES ('621200000', '17115199', 0, 4321, '2024-02-10', 10, 1)"},
         1,
         [](const Achado& a) {
             EXPECT_NE(a.mensagem.find("17115199"), std::string::npos) << a.mensagem;
             EXPECT_DOUBLE_EQ(a.valor, 4321);
             ASSERT_FALSE(a.figuras.empty());
             EXPECT_EQ(a.figuras[0].quadro, "1");
             EXPECT_EQ(a.figuras[0].tabela, "cdsQ1");
         }},
        {"CODIGO_SEM_CADASTRO",
         {"DELETE FROM TABSUBFUNCAO WHERE SUBFUNCAO = '361'"},
         1,
         [](const Achado& a) {
             EXPECT_NE(a.mensagem.find("361"), std::string::npos) << a.mensagem;
             EXPECT_NE(a.mensagem.find("TABSUBFUNCAO"), std::string::npos) << a.mensagem;
             ASSERT_FALSE(a.figuras.empty());
             EXPECT_EQ(a.figuras[0].quadro, "3");
             EXPECT_EQ(a.figuras[0].campo, "SUBFUNCAO");
         }},
        {"DESPESA_EDUCACAO_FORA_DOS_QUADROS",
         {"INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, VINGRUPO, "
          "VINCODIGO, CDCATEC, CDFUNCAO, CDSUBFUNCAO) VALUES ('622130100', 0, 2500, "
          "'2024-03-01', 20, 1, '01', '112', '000', '3.3.90.30.00', '12', '999')"},
         1,
         [](const Achado& a) {
             EXPECT_DOUBLE_EQ(valor(a, "empenhado"), 2500);
             EXPECT_DOUBLE_EQ(valor(a, "liquidado"), 0);
             ASSERT_FALSE(a.figuras.empty());
             EXPECT_EQ(a.figuras[0].linha.back().second, "999");
         }},
        {"ESTAGIOS_FORA_DE_ORDEM",
         // A liquidation undone in a row that was paid: the paid amount (0) exceeds the
         // liquidated one (-3.000).
         {"INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, VINGRUPO, "
          "VINCODIGO, FICHA_DES, CDCATEC, CDFUNCAO, CDSUBFUNCAO) SELECT FIRST 1 '622130300', "
          "3000, 0, '2024-03-01', 21, 1, '01', '112', '000', FICHA, '3.3.90.30.99', '12', '361' "
          "FROM DESDIS WHERE FUNCAO = '12' AND MODALIDADE NOT IN (71, 73, 74)"},
         1,
         [](const Achado& a) {
             EXPECT_EQ(a.figuras.at(0).quadro, "3");
             EXPECT_EQ(a.figuras.at(0).campo, "PAGO");
             EXPECT_EQ(a.figuras.at(1).campo, "LIQUIDADO");
             EXPECT_DOUBLE_EQ(a.valor, 3000);
         }},
        {"SALDO_BANCARIO_NEGATIVO",
         // A withdrawal copied from a posting of an education bank account of Quadro 4.
         {"INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, CONTA, CONTA_XML, "
          "DVCONTA_XML, FONGRUPO, VINGRUPO, VINCODIGO) SELECT FIRST 1 BALCO, CODRE, 0, "
          "900000000, '2024-03-31', 22, UG, CONTA, CONTA_XML, DVCONTA_XML, FONGRUPO, VINGRUPO, "
          "VINCODIGO FROM CONDIA_TCE WHERE BALCO = '111110200' AND CONTA IS NOT NULL "
          "AND VINGRUPO STARTING WITH '2'"},
         1,
         [](const Achado& a) {
             EXPECT_LT(valor(a, "saldo"), -800000000);
             EXPECT_EQ(a.figuras.at(0).quadro, "4");
             EXPECT_EQ(a.figuras.at(0).campo, "SALDO");
         }},
        {"PERCENTUAL_SEM_BASE",
         // Without the VAAT complement collected, Quadro 5's VAAT shares have no base.
         {"DELETE FROM CONDIA_TCE WHERE CODRE STARTING WITH '17155001'"},
         1,
         [](const Achado& a) {
             EXPECT_EQ(a.gravidade, Gravidade::Aviso);
             ASSERT_FALSE(a.figuras.empty());
             EXPECT_EQ(a.figuras[0].quadro, "5");
             EXPECT_EQ(a.figuras[0].tabela, "cdsQ5E");
         }},
        {"FUNDEB_NAO_APLICADO",
         // FUNDEB revenue of 50 million more, nothing more applied: over the 10 % that may wait.
         {"INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, FONGRUPO, VINGRUPO, "
          "VINCODIGO) SELECT FIRST 1 BALCO, CODRE, 0, 50000000, '2024-12-20', IE, UG, FONGRUPO, "
          "VINGRUPO, VINCODIGO FROM CONDIA_TCE WHERE CODRE STARTING WITH '17515001' AND BALCO = "
          "'621200000' AND VINGRUPO = '261'"},
         4,
         [](const Achado& a) {
             EXPECT_EQ(a.gravidade, Gravidade::Alerta);
             const double receita = valor(a, "receita"), naoAplicado = valor(a, "naoAplicado");
             EXPECT_GT(naoAplicado, receita / 10);
             EXPECT_NEAR(valor(a, "aplicavelAte30DeAbril"), receita / 10, 0.01);
         }},
        {"VERIFICACAO_NAO_EXECUTADA",
         {"DROP TABLE TAB_TRANSP_WEB"},
         2,
         [](const Achado& a) {
             EXPECT_EQ(a.gravidade, Gravidade::Alerta);
             EXPECT_NE(a.mensagem.find("TRIMESTRE_ANTERIOR_NAO_PUBLICADO"), std::string::npos);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        const auto r = comFalha(c.plantar, c.trimestre);
        const auto a = achados(r, c.codigo);
        ASSERT_FALSE(a.empty());
        c.conferir(*a[0]);
    }
}

// Findings that read the Quadros and the portal on the demo as it is.
TEST_F(VerificacaoDemo, MinimosFundebETrimestresAnteriores) {
    const auto t1 = verificar(banco, 1);
    for (const auto& i : t1.indicadores) {
        const auto a = achados(t1, "MINIMO_NAO_ATINGIDO");
        const bool achado = std::any_of(a.begin(), a.end(), [&](const Achado* x) {
            return x->mensagem.rfind(i.titulo, 0) == 0 && x->valor == i.falta;
        });
        EXPECT_EQ(achado, !i.atingido) << i.codigo;
    }
    // The figures of a minimum are the indicator's own rows.
    const auto proprios = std::find_if(t1.achados.begin(), t1.achados.end(), [](const Achado& a) {
        return a.codigo == "MINIMO_NAO_ATINGIDO" &&
               a.mensagem.find("recursos próprios") != std::string::npos;
    });
    ASSERT_NE(proprios, t1.achados.end());
    ASSERT_EQ(proprios->figuras.size(), 2u);
    const auto& aplicado = proprios->figuras[0];
    EXPECT_EQ(aplicado.quadro, "6");
    EXPECT_EQ(aplicado.tabela, "cdsQ6C");
    EXPECT_EQ(aplicado.linha,
              (std::vector<std::pair<std::string, std::string>>{{"ORDEM", "30 + 31 + 32"}}));
    EXPECT_EQ(aplicado.campo, "LIQUIDADO");
    EXPECT_EQ(aplicado.descricao, "DESPESAS LÍQUIDAS");
    EXPECT_EQ(proprios->figuras[1].linha,
              (std::vector<std::pair<std::string, std::string>>{{"SEQ", "50"}}));
    EXPECT_TRUE(achados(t1, "FUNDEB_NAO_APLICADO").empty()) << "só no 4º trimestre";

    const auto t4 = verificar(banco, 4);
    const auto f = achados(t4, "FUNDEB_NAO_APLICADO");
    ASSERT_EQ(f.size(), 1u);
    const double naoAplicado = valor(*f[0], "naoAplicado");
    EXPECT_DOUBLE_EQ(valor(*f[0], "receita") - valor(*f[0], "aplicado"), naoAplicado);
    // Below 10 % of the revenue: all of it may still be applied by 30 April, a warning.
    EXPECT_LT(naoAplicado, valor(*f[0], "receita") / 10);
    EXPECT_DOUBLE_EQ(valor(*f[0], "aplicavelAte30DeAbril"), naoAplicado);
    EXPECT_EQ(f[0]->gravidade, Gravidade::Aviso);

    // The portal holds nothing: every earlier trimester; then the first one published but for
    // Quadro 3.
    EXPECT_EQ(achados(t4, "TRIMESTRE_ANTERIOR_NAO_PUBLICADO").size(), 3u);
    teste::PastaTemporaria pasta;
    const fs::path arquivo = copiaDoBanco(pasta);
    {
        db::Conexao con = shell::abrirConexao(arquivo.string());
        for (const auto* q : quadrosDoPacote())
            if (q->numero != "3")
                con.executar(
                    "INSERT INTO TAB_TRANSP_WEB (EXERCICIO, ENTIDADE, GRUPO, SUBGRUPO, "
                    "CODIGOREL, PERIODO) VALUES ('2024', '1', 'PRESTACAO', 'RELPRESTACAO', ?, ?)",
                    {q->calculo().sigla, std::string(framework::kTrimestres[0])});
    }
    const auto t2 = verificar(arquivo, 2);
    const auto p = achados(t2, "TRIMESTRE_ANTERIOR_NAO_PUBLICADO");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0]->mensagem.find("do Quadro 3."), std::string::npos) << p[0]->mensagem;
}

TEST_F(VerificacaoDemo, LinhaDeComandoJsonPdfEStatus) {
    teste::PastaTemporaria pasta;
    const fs::path arquivo = copiaDoBanco(pasta);
    {
        db::Conexao con = shell::abrirConexao(arquivo.string());
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
            "VALUES ('621200000', '171151', 0, 10, '2025-01-05', 10, 1)");
    }
    const std::string json = (pasta / "v.json").string(), pdf = (pasta / "v.pdf").string();
    auto s = teste::executarCli({"verificar", "--banco", arquivo.string(), "--trimestre", "1",
                                 "--json", json, "--pdf", pdf});
    EXPECT_EQ(s.status, 5) << s.err;
    const auto j = nlohmann::json::parse(teste::lerArquivo(json));
    EXPECT_EQ(j["impeditivos"], 1);
    EXPECT_EQ(j["achados"][0]["codigo"], "LANCAMENTO_FORA_DO_EXERCICIO");
    EXPECT_EQ(j["achados"][0]["gravidade"], "impeditivo");
    EXPECT_EQ(j["achados"][0]["referencias"]["lancamentos"][0]["data"], "05/01/2025");
    // A posting of the next year is left out of the Quadros, and the message says so.
    EXPECT_NE(j["achados"][0]["mensagem"].get<std::string>().find("os deixam de fora"),
              std::string::npos)
        << j["achados"][0]["mensagem"];
    std::string texto;
    for (const auto& p : teste::paginasPdf(pdf)) texto += p;
    EXPECT_NE(texto.find("Verificação do Trimestre"), std::string::npos) << texto;
    EXPECT_NE(texto.find("LANCAMENTO_FORA_DO_EXERCICIO"), std::string::npos) << texto;

    // In thousands, the amounts and the message say so.
    s = teste::executarCli({"verificar", "--banco", arquivo.string(), "--trimestre", "1",
                            "--unidade", "1000", "--json", "-"});
    EXPECT_EQ(s.status, 5) << s.err;
    const auto mil = nlohmann::json::parse(s.out);
    EXPECT_EQ(mil["unidade"], 1000);
    EXPECT_DOUBLE_EQ(mil["achados"][0]["valores"]["creditos"].get<double>(), 0.01);
    EXPECT_NE(mil["achados"][0]["mensagem"].get<std::string>().find("R$ 0,01 mil"),
              std::string::npos)
        << mil["achados"][0]["mensagem"];

    s = teste::executarCli({"verificar", "--banco", banco.string(), "--trimestre", "1"});
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("MINIMO_NAO_ATINGIDO"), std::string::npos) << s.out;
    s = teste::executarCli({"verificar", "--banco", banco.string(), "--trimestre", "5"});
    EXPECT_EQ(s.status, 2);
    EXPECT_NE(s.err.find("--trimestre deve ser 1, 2, 3 ou 4"), std::string::npos) << s.err;
}

// A planted posting of another year: the package is written with the finding, and refuses to
// publish, leaving no folder and nothing in the portal.
TEST_F(VerificacaoDemo, PacoteRecusaPublicarComImpeditivo) {
    teste::PastaTemporaria pasta;
    const fs::path arquivo = copiaDoBanco(pasta);
    {
        db::Conexao con = shell::abrirConexao(arquivo.string());
        con.executar(
            "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) "
            "VALUES ('621200000', '171151', 0, 99, '2023-06-01', 10, 1)");
    }
    const teste::Ambiente ambiente = {
        {"ENSINO_CREDENCIAIS", (*SuiteDemo::pasta / "ensino-demo.ini").string()},
        {"VORA_CODIGO", "DEMO"},
        {"VORA_LOGIN", "demo"},
        {"VORA_USUARIO", "Usuário de Demonstração"}};
    const fs::path destino = pasta / "pacote";
    auto s = teste::executarCli({"pacote", "--banco", arquivo.string(), "--trimestre", "1",
                                 "--pasta", destino.string(), "--publicar", "--usuario", "DEMO"},
                                ambiente);
    EXPECT_EQ(s.status, 5) << s.err;
    EXPECT_NE(s.err.find("LANCAMENTO_FORA_DO_EXERCICIO"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("Nada foi gravado nem publicado"), std::string::npos) << s.err;
    EXPECT_FALSE(fs::exists(destino));
    for (const auto& e : fs::directory_iterator(pasta.caminho()))
        EXPECT_EQ(e.path().filename().string().find("pacote"), std::string::npos) << e.path();
    {
        db::Conexao con = shell::abrirConexao(arquivo.string());
        auto t = con.iniciar();
        db::Comando c(t, "SELECT COUNT(*) FROM TAB_TRANSP_WEB");
        c.executar();
        c.proxima();
        EXPECT_EQ(c.inteiro(0), 0);
    }

    // Without publishing, the package is written with the verification.
    s = teste::executarCli(
        {"pacote", "--banco", arquivo.string(), "--trimestre", "1", "--pasta", destino.string()});
    ASSERT_EQ(s.status, 0) << s.err;
    const auto m = nlohmann::json::parse(teste::lerArquivo(destino / "pacote.json"));
    EXPECT_EQ(m["verificacao"]["impeditivos"], 1);
    EXPECT_EQ(m["verificacao"]["achados"][0]["codigo"], "LANCAMENTO_FORA_DO_EXERCICIO");
    std::string texto;
    for (const auto& p : teste::paginasPdf(destino / "verificacao.pdf")) texto += p;
    EXPECT_NE(texto.find("LANCAMENTO_FORA_DO_EXERCICIO"), std::string::npos) << texto;
}

}  // namespace
}  // namespace ensino::quadros
