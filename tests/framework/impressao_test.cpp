#include "framework/impressao.h"

#include <gtest/gtest.h>

#include "diagnostics/erros.h"
#include "framework/contexto.h"
#include "framework/razao.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario.h"

namespace ensino::framework {
namespace {

using teste::Lancamento;
using teste::lancar;

class Impressao : public ::testing::Test {
  protected:
    void SetUp() override {
        con = teste::criarBanco(pasta / "diario.fdb");
        teste::criarDiario(con);
    }
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

std::string mensagemDoDiario(db::Conexao& con, db::Data fim) {
    try {
        verificarDiario(con, fim);
    } catch (const diagnostics::ErroUsuario& e) {
        return e.what();
    }
    return "aceito";
}

TEST_F(Impressao, LedgerMustBePostedUpToTheMonthOfThePeriodEnd) {
    EXPECT_EQ(mensagemDoDiario(con, {2024, 3, 31}),
              "O diário só foi lançado até a data de . Modifique a data final até ");

    lancar(con, {"62120101", "171151", "0", "1", {2024, 2, 28}});
    EXPECT_EQ(mensagemDoDiario(con, {2024, 3, 1}),
              "O diário só foi lançado até a data de 28/02/2024. Modifique a data final até "
              "28/02/2024");
    EXPECT_EQ(mensagemDoDiario(con, {2024, 2, 29}), "aceito");  // same month, later day
    EXPECT_EQ(mensagemDoDiario(con, {2025, 1, 31}), "aceito");  // months only, by design

    lancar(con, {"62120101", "171151", "0", "1", {2024, 3, 5}});
    EXPECT_EQ(mensagemDoDiario(con, {2024, 3, 31}), "aceito");
}

TEST_F(Impressao, TheSeamReturnsExactSumsPerGroupForTheFilter) {
    lancar(con, {"62120101", "171151", "0.10", "100.20"});
    lancar(con, {"62120102", "171151", "0.05", "0"});
    lancar(con, {"62120101", "172150", "0", "7", {2024, 4, 1}});  // after the bound
    lancar(con, {"62130101", "171151", "0", "999"});              // other account
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    RazaoSql razao(t);
    PedidoRazao pedido{{{col::CODRE}, "", Sinal::CreditoMenosDebito, "ACUMULADO"},
                       Filtro::todos({Filtro::comeca(col::BALCO, "6212"),
                                      Filtro::ateData(col::DATAE, {2024, 3, 31}),
                                      Filtro::ateInteiro(col::IE, 32)})};
    auto linhas = razao.somar(pedido);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].grupos[0], "171151");
    EXPECT_EQ(linhas[0].valor, db::Decimal::deTexto("100.05"));
    EXPECT_EQ(razao.consultas(), 1);
    EXPECT_THROW(Filtro::comeca(col::BALCO, "62'--"), std::invalid_argument);
    EXPECT_THROW(Filtro::comeca(col::BALCO, "62%"), std::invalid_argument);
}

TEST_F(Impressao, OnePrintReadsOneSnapshotAndRunsEachGeneratorOnce) {
    lancar(con, {"62120101", "171151", "0", "10"});
    ContextoImpressao ctx(con, Periodo::trimestre(2024, 1));
    int execucoes = 0;
    Gerador gerador = [&](ContextoImpressao& c, TabelaLinhas& cds) {
        ++execucoes;
        cds.prepararCampos({Campo::real("TOTAL")});
        PedidoRazao p{{{}, "", Sinal::CreditoMenosDebito, "TOTAL"},
                      Filtro::comeca(col::BALCO, "6212")};
        auto r = c.razao().somar(p);
        cds.escrever(cds.acrescentar(), "TOTAL", emReal(*r.at(0).valor));
    };
    const TabelaLinhas& primeira = ctx.memorizar("soma", gerador);
    EXPECT_EQ(primeira.real(0, "TOTAL"), 10.0);

    lancar(con, {"62120101", "171151", "0", "5"});  // committed after the print began
    PedidoRazao direto{{{}, "", Sinal::CreditoMenosDebito, "TOTAL"},
                       Filtro::comeca(col::BALCO, "6212")};
    EXPECT_EQ(ctx.razao().somar(direto).at(0).valor, db::Decimal::deTexto("10"));
    EXPECT_EQ(&ctx.memorizar("soma", gerador), &primeira);
    EXPECT_EQ(execucoes, 1);

    EXPECT_EQ(ctx.total("vReceitaFundebPrev"), std::nullopt);
    ctx.definirTotal("vReceitaFundebPrev", 12.5);
    EXPECT_EQ(ctx.total("vReceitaFundebPrev"), 12.5);

    Gerador circular = [&](ContextoImpressao& c, TabelaLinhas&) { c.memorizar("eu", circular); };
    EXPECT_THROW(ctx.memorizar("eu", circular), std::logic_error);
}

TEST_F(Impressao, CalcularRefusesBeforePreparingAndPreparesBeforeTheSnapshot) {
    DefinicaoQuadro q;
    q.numero = "9";
    bool preparado = false;
    q.preparar = [&](db::Conexao& c) {
        preparado = true;
        lancar(c, {"62120101", "171151", "0", "3", {2024, 3, 1}});
    };
    q.gerar = [](ContextoImpressao& ctx) {
        TabelaLinhas t("cdsX");
        t.prepararCampos({Campo::real("TOTAL")});
        PedidoRazao p{{{}, "", Sinal::CreditoMenosDebito, "TOTAL"},
                      Filtro::comeca(col::BALCO, "6212")};
        t.escrever(t.acrescentar(), "TOTAL", emReal(*ctx.razao().somar(p).at(0).valor));
        return std::vector<TabelaLinhas>{t};
    };

    lancar(con, {"62120101", "171151", "0", "1", {2024, 2, 10}});
    EXPECT_THROW(calcularQuadro(con, q, Periodo::trimestre(2024, 1)), diagnostics::ErroUsuario);
    EXPECT_FALSE(preparado);

    lancar(con, {"62120101", "171151", "0", "1", {2024, 3, 10}});
    auto r = calcularQuadro(con, q, Periodo::trimestre(2024, 1, 1000));
    EXPECT_TRUE(preparado);
    EXPECT_EQ(r.numero, "9");
    EXPECT_EQ(r.periodo.vDivisor, 1000);
    EXPECT_EQ(r.tabela("cdsX").real(0, "TOTAL"), 5.0);  // sees what the preparation wrote

    DefinicaoQuadro ausente;
    ausente.numero = "5.1";
    try {
        calcularQuadro(con, ausente, Periodo::trimestre(2024, 1));
        ADD_FAILURE();
    } catch (const diagnostics::ErroUsuario& e) {
        EXPECT_STREQ(e.what(), "O Quadro 5.1 ainda não está disponível nesta versão.");
    }
}

}  // namespace
}  // namespace ensino::framework
