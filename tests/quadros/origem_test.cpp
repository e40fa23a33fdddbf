// Where a figure comes from, on random ledgers and on the demo: every figure's origin adds up to
// it, every term names a figure its Quadro holds, every part's postings add up to the part and
// are as many as the part counted.
#include "framework/calculo/origem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/calculo/arredonda.h"
#include "framework/saidas/exportacao.h"
#include "quadros/catalogo.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario_aleatorio.h"

namespace ensino::framework {
namespace {

// A figure as a number: a double, or a text in the report's format ("1.234,56", "25,00 %").
std::optional<double> numero(const Valor& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const std::string* s = std::get_if<std::string>(&v)) {
        std::string t;
        for (char c : *s)
            if (c == ',')
                t += '.';
            else if (c != '.' && c != ' ' && c != '%')
                t += c;
        if (t.empty()) return std::nullopt;
        return std::stod(t);
    }
    return std::nullopt;
}

double somaDosLancamentos(const std::vector<LancamentoRazao>& l) {
    double s = 0;
    for (const auto& x : l) s += emReal(x.valor);
    return s;
}

// The terms' sum by their operations, when every term says "+" or "-" (a share, a product or
// a term that only decides which figure is used is checked by its own term instead).
struct SomaDosTermos {
    double total = 0;
    int semArredondar = 0;
};
std::optional<SomaDosTermos> somaDosTermos(const Origem& o) {
    SomaDosTermos r;
    for (const auto& t : o.termos) {
        if (t.operacao != "+" && t.operacao != "-") return std::nullopt;
        const double v = numero(t.valor).value_or(0);
        r.total += t.operacao == "+" ? v : -v;
        r.semArredondar += t.semArredondar ? 1 : 0;
    }
    return r;
}

class OrigemAleatoria : public ::testing::Test {
  protected:
    teste::PastaTemporaria pasta;
};

TEST_F(OrigemAleatoria, EveryFigureOfEveryExplainedQuadroAddsUpToItsPartsAndTerms) {
    for (unsigned semente : {21u, 22u}) {
        db::Conexao con = teste::aleatorio::criarDiarioAleatorio(
            pasta / ("o" + std::to_string(semente) + ".fdb"), semente, 500);
        for (auto [trimestre, divisor] : {std::pair{4, 1}, {2, 1000}}) {
            Periodo p = Periodo::trimestre(2024, trimestre);
            p.vDivisor = divisor;
            std::map<std::string, std::unique_ptr<QuadroExplicado>> explicados;
            for (const auto& linha : quadros::catalogoQuadros())
                explicados[linha.numero] =
                    std::make_unique<QuadroExplicado>(con, linha.calculo(), p);
            // Every figure of every table of every Quadro of the catalogue carries its origin.
            for (const auto& [numeroQuadro, explicado] : explicados) {
                QuadroExplicado& ex = *explicado;
                // Recording origins changes no figure; a print that does not ask keeps none.
                const QuadroCalculado simples =
                    calcularQuadro(con, quadros::localizarQuadro(numeroQuadro)->calculo(), p);
                EXPECT_EQ(paraJson(ex.calculado()).dump(), paraJson(simples).dump());
                for (const auto& t : simples.tabelas)
                    for (std::size_t pos = 0; pos < t.tamanho(); ++pos)
                        for (int c = 0; c < static_cast<int>(t.campos().size()); ++c)
                            ASSERT_FALSE(t.origemDe(pos, c)) << t.nome();
                // The figures printed outside the tables lead to the figures they are made of.
                for (const auto& v : ex.calculado().valores) {
                    SCOPED_TRACE("Quadro " + numeroQuadro + " valor " + v.nome);
                    const auto o = origemDoValorNomeado(ex.calculado(), v.nome);
                    ASSERT_TRUE(o.registrada);
                    const auto soma = somaDosTermos(o.origem);
                    ASSERT_TRUE(soma);
                    EXPECT_NEAR(soma->total, v.valor, 0.0001);
                    for (const auto& termo : o.origem.termos) {
                        const TabelaLinhas& td = explicados.at(termo.quadro)->tabela(termo.tabela);
                        EXPECT_EQ(td.valor(localizarLinha(td, termo.linha), termo.campo),
                                  termo.valor);
                    }
                }
                std::vector<const TabelaLinhas*> tabelas;
                for (const auto* lista : {&ex.calculado().tabelas, &ex.calculado().internas})
                    for (const auto& t : *lista) tabelas.push_back(&t);
                for (const TabelaLinhas* t : tabelas)
                    for (std::size_t pos : t->ordem())
                        for (const auto& c : t->campos()) {
                            if (c.tipo != TipoCampo::Real && c.nome != "VALOR") continue;
                            if (t->nulo(pos, c.nome)) continue;
                            const auto o = ex.origem(t->nome(), pos, c.nome);
                            SCOPED_TRACE("semente " + std::to_string(semente) + ", Quadro " +
                                         numeroQuadro + " " + t->nome() + " " + o.linha + " " +
                                         c.nome);
                            ASSERT_TRUE(o.registrada) << "valor sem origem";
                            // The key names the same row.
                            EXPECT_EQ(localizarLinha(*t, o.linha), pos);
                            const auto valor = numero(o.valor);
                            ASSERT_TRUE(valor);
                            double partes = 0;
                            // The parts read together, each posting in every part it meets.
                            const auto lancamentos = ex.lancamentos(o.origem.parcelas);
                            ASSERT_EQ(lancamentos.size(), o.origem.parcelas.size());
                            for (std::size_t i = 0; i < lancamentos.size(); ++i) {
                                const Parcela& parte = o.origem.parcelas[i];
                                const double exata = parte.valor ? emReal(*parte.valor) : 0.0;
                                EXPECT_NEAR(somaDosLancamentos(lancamentos[i]), exata, 0.001)
                                    << regraEmPalavras(parte.pedido);
                                // Counted in the read that summed them, the postings listed.
                                EXPECT_EQ(static_cast<std::int64_t>(lancamentos[i].size()),
                                          parte.lancamentos)
                                    << regraEmPalavras(parte.pedido);
                                const double naUnidade = exata / divisor;
                                partes += parte.sinal * (o.origem.arredondaCadaParcela
                                                             ? Arredonda(2, naUnidade)
                                                             : naUnidade);
                            }
                            if (o.origem.termos.empty()) {
                                EXPECT_EQ(Arredonda(2, partes), *valor) << o.origem.calculo;
                            } else if (const auto soma = somaDosTermos(o.origem)) {
                                // Terms that each say "+" or "−" add up to the figure, to the
                                // cent a term taken unrounded may move it by.
                                EXPECT_NEAR(Arredonda(2, partes + soma->total), *valor,
                                            0.0051 + 0.005 * soma->semArredondar)
                                    << o.origem.calculo;
                            }
                            for (const auto& termo : o.origem.termos) {
                                SCOPED_TRACE("termo " + termo.quadro + " " + termo.tabela + " " +
                                             termo.linha + " " + termo.campo);
                                ASSERT_TRUE(explicados.count(termo.quadro));
                                const QuadroExplicado& dele = *explicados.at(termo.quadro);
                                if (termo.tabela == kTabelaDosValores) {
                                    EXPECT_EQ(
                                        origemDoValorNomeado(dele.calculado(), termo.campo).valor,
                                        termo.valor);
                                    continue;
                                }
                                const TabelaLinhas& td = dele.tabela(termo.tabela);
                                EXPECT_EQ(td.valor(localizarLinha(td, termo.linha), termo.campo),
                                          termo.valor);
                            }
                        }
            }
        }
    }
}

}  // namespace
}  // namespace ensino::framework
