// The one-read answerer against the statements it replaces, on random ledgers full of the cases
// where in-memory evaluation could drift from SQL: Null columns, trailing blanks, near-miss
// prefixes, codes several catalogue rows share, dates on the period bounds, half cents.
#include "framework/calculo/razao_memoria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/texto.h"
#include "db/paralelo.h"
#include "demo/esquema.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/origem.h"
#include "framework/saidas/exportacao.h"
#include "quadros/catalogo.h"
#include "tests/apoio/apoio.h"
#include "tests/apoio/diario_aleatorio.h"

namespace ensino::framework {
namespace {

class DiarioAleatorio : public ::testing::Test {
  protected:
    void criar(unsigned semente, int n) {
        con = teste::aleatorio::criarDiarioAleatorio(
            pasta / ("r" + std::to_string(semente) + ".fdb"), semente, n);
    }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, then the folder that holds its database file.
    teste::PastaTemporaria pasta;
    db::Conexao con;
};

// Values `=` finds equal form one group whose spelling the statement leaves open (the group of
// "05" and "05 " may print either): groups are compared without trailing blanks. Each row with
// its sum and how many postings went into it.
std::string comoTexto(const std::vector<LinhaRazao>& linhas) {
    std::string r;
    for (const auto& l : linhas) {
        for (const auto& g : l.grupos) {
            if (!g) {
                r += "null|";
                continue;
            }
            auto fim = g->find_last_not_of(' ');
            r += "[" + g->substr(0, fim == std::string::npos ? 0 : fim + 1) + "]|";
        }
        r += (l.valor ? l.valor->texto() : std::string("null")) + " (" +
             std::to_string(l.lancamentos) + ")\n";
    }
    return r;
}

// Postings as lines in their order, each its columns and contribution. Lines whose ORDER BY
// columns are equal (a posting joined twice, accounts differing in trailing blanks, identical
// postings) come in an order the statement leaves open: sorted among themselves.
std::string comoTexto(const std::vector<LancamentoRazao>& lancamentos) {
    std::vector<std::pair<std::string, std::string>> linhas;  // ORDER BY columns, line
    for (const auto& l : lancamentos) {
        std::string chave, linha;
        for (std::size_t c = 0; c < l.colunas.size(); ++c) {
            const auto& v = l.colunas[c];
            linha += (v ? "[" + *v + "]" : std::string("null")) + "|";
            if (c < 5) chave += (v ? "[" + base::semBrancosFinais(*v) + "]" : "null") + "|";
        }
        linhas.emplace_back(chave, linha + l.valor.texto());
    }
    for (std::size_t i = 0, j = 0; i < linhas.size(); i = j) {
        while (j < linhas.size() && linhas[j].first == linhas[i].first) ++j;
        std::sort(linhas.begin() + static_cast<std::ptrdiff_t>(i),
                  linhas.begin() + static_cast<std::ptrdiff_t>(j));
    }
    std::string r;
    for (const auto& [chave, linha] : linhas) r += linha + "\n";
    return r;
}

// The postings `memoria` gives each part, against those of the parts' statements.
void conferirLancamentos(RazaoEmUmaLeitura& memoria, db::Transacao& t,
                         const std::vector<ParteDoRazao>& partes) {
    const auto esperados = lerLancamentos(t, partes);
    const auto lidos = memoria.lancamentos(partes);
    ASSERT_EQ(lidos.size(), partes.size());
    for (std::size_t i = 0; i < partes.size(); ++i) {
        std::string grupo;
        for (const auto& g : partes[i].grupo) grupo += (g ? "[" + *g + "]" : "null") + " ";
        EXPECT_EQ(comoTexto(lidos[i]), comoTexto(esperados[i]))
            << partes[i].pedido->sqlJuntandoAntes() << "\ngrupo " << grupo;
    }
}

// Plans `pedidos` and answers each from one read, the pass summed as the postings arrive and by
// the database's GROUP BY, against the request's own statement; then `depois` with that answerer.
void conferir(db::Transacao& t, const std::vector<PedidoRazao>& pedidos,
              const std::function<void(RazaoEmUmaLeitura&, bool)>& depois = {}) {
    // Both answerers work in the caller's transaction. With a snapshot transaction they therefore
    // see the same postings, and a difference can only come from the way the sums are made.
    RazaoSql sql(t);
    for (bool somarNoBanco : {false, true}) {
        SCOPED_TRACE(somarNoBanco ? "somado no banco" : "somado na leitura");
        RazaoEmUmaLeitura memoria(t, nullptr, somarNoBanco);
        // The plan has to come before the first somar: a request that was not planned is answered
        // by a statement of its own and counted in consultasAvulsas.
        memoria.planejar(pedidos);
        for (const auto& p : pedidos)
            EXPECT_EQ(comoTexto(memoria.somar(p)), comoTexto(sql.somar(p))) << p.sqlJuntandoAntes();
        // Checked after all requests were answered, so the single read has served the whole list
        // and none of them fell back to its own statement.
        EXPECT_EQ(memoria.medidas().leiturasDoDiario, 1);
        EXPECT_EQ(memoria.medidas().consultasAvulsas, 0);
        // Runs after the counters were checked, because the callback may ask for something outside
        // the plan and so raise consultasAvulsas.
        if (depois) depois(memoria, somarNoBanco);
    }
}

TEST_F(DiarioAleatorio, EachRequestGetsTheRowsOfItsStatementInTheirOrder) {
    const Coluna vinculo =
        expr::coalesce(expr::diario("P.VINGRUPO"),
                       expr::daJuncao("C.VINGRUPO", Juncao::ContaBancaria), expr::literal("000"));
    const Coluna funcao = expr::trim(
        expr::coalesce(expr::diario("P.CDFUNCAO"), expr::daJuncao("D.FUNCAO", Juncao::Ficha),
                       expr::substring(expr::daJuncao("E.CFPRO_ANT", Juncao::Empenho), 1, 2)));
    const Coluna subfuncao =
        expr::coalesce(expr::diario("P.CDSUBFUNCAO"), expr::daJuncao("D.SUBFUNCAO", Juncao::Ficha),
                       expr::substring(expr::daJuncao("E.CFPRO_ANT", Juncao::Empenho), 4, 3));
    const Coluna modalidade = Coluna::daJuncao("D.MODALIDADE", Juncao::Ficha);
    const Coluna nomeEmpresa = Coluna::daJuncao("EM.NOME", Juncao::Empresa);
    const Coluna nomeVinculo = Coluna::daJuncao("VC.VINCODIGONOME", Juncao::AplicacaoDaConta);
    const Coluna nomeSubfuncao = Coluna::daJuncao("SF.NOME", Juncao::Subfuncao);
    const Filtro ate = Filtro::ateData(col::DATAE, {2024, 3, 31});
    auto cab = [](std::vector<Coluna> g, Sinal s = Sinal::DebitoMenosCredito) {
        return Cabeca{.grupos = std::move(g), .sinal = s, .apelido = "V", .ordenado = false};
    };
    const std::vector<PedidoRazao> pedidos = {
        {cab({col::CODRE, col::NOMRE}),
         Filtro::todos({Filtro::algumPrefixo(col::BALCO, {"6212", "6213"}), ate})},
        {cab({}), Filtro::todos({Filtro::comeca(col::BALCO, "6212"), ate})},
        {cab({}, Sinal::Creditos), Filtro::comeca(col::BALCO, "7")},  // nothing: one Null row
        {cab({col::BALCO}, Sinal::Debitos), Filtro::naoComo(col::BALCO, "6212")},
        {cab({col::CODRE}, Sinal::CreditoMenosDebito),
         Filtro::todos({Filtro::naoComeca(col::CODRE, "1711"), Filtro::desdeInteiro(col::IE, 4),
                        Filtro::ateInteiro(col::IE, 32)})},
        {cab({col::FONGRUPO, col::FONGRUPODESC, col::VINGRUPO, col::VINCODIGO, col::VINCODIGONOME,
              col::CATEC}),
         Filtro::todos({Filtro::emLista(col::FONGRUPO, {"05", "02"}),
                        Filtro::nao(Filtro::igual(col::VINGRUPO, "000"))})},
        {cab({vinculo, nomeVinculo, col::UG, nomeEmpresa}),
         Filtro::algum({Filtro::comeca(vinculo, "26"), Filtro::igual(col::CONTA, "C2")})},
        {cab({funcao, subfuncao, nomeSubfuncao, modalidade}),
         Filtro::todos({Filtro::comeca(col::BALCO, "6221"), Filtro::igual(funcao, "12"),
                        Filtro::nao(Filtro::emLista(subfuncao, {"361", "306"}))})},
        {cab({col::DATAE, col::IE}), Filtro::todos({Filtro::igual(col::CODRE, "171151"), ate})},
        {cab({col::CATEC}, Sinal::Creditos), Filtro{}},
    };
    // Account texts that are no LIKE prefix ("_" is LIKE's own character; "=" ignores the
    // trailing blank), planned alone: the pass must not be narrowed by them.
    const PedidoRazao contasExatas{cab({col::CODRE}),
                                   Filtro::emLista(col::BALCO, {"62120101 ", "6_12"})};
    for (unsigned semente : {1u, 2u, 3u}) {
        SCOPED_TRACE("semente " + std::to_string(semente));
        criar(semente, 400);
        auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
        RazaoSql sql(t);
        conferir(t, pedidos, [&](RazaoEmUmaLeitura& memoria, bool somarNoBanco) {
            // Outside the plan: its own statement, the same rows.
            PedidoRazao fora{cab({col::UG}), Filtro::comeca(col::BALCO, "1")};
            EXPECT_EQ(comoTexto(memoria.somar(fora)), comoTexto(sql.somar(fora)));
            EXPECT_EQ(memoria.medidas().consultasAvulsas, 1);
            EXPECT_EQ(memoria.medidas().leiturasDoDiario, 1);

            RazaoEmUmaLeitura exatas(t, nullptr, somarNoBanco);
            exatas.planejar({contasExatas});
            EXPECT_EQ(comoTexto(exatas.somar(contasExatas)), comoTexto(sql.somar(contasExatas)));
            EXPECT_FALSE(comoTexto(sql.somar(contasExatas)).empty());
        });
    }
}

// A commitment register without its primary key, one key twice: the statement repeats the
// postings of that commitment for the requests that join it, and for those alone.
TEST_F(DiarioAleatorio, ACommitmentKeyTwiceRepeatsItsPostingsOnlyWhereJoined) {
    criar(4, 300);
    {
        auto t = con.iniciar();
        db::Comando c(t,
                      "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                      "RDB$RELATION_NAME = 'DESPES' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
        c.executar();
        ASSERT_TRUE(c.proxima());
        const std::string pk = *c.texto(0);
        t.commit();
        con.executar("ALTER TABLE DESPES DROP CONSTRAINT " + pk);
    }
    con.executar(
        "INSERT INTO DESPES (PKEMP, EMPRESA, FICHA, CATEC, CATEC_ANT, CFPRO_ANT) "
        "VALUES (2, 1, 3, '4.4.90.52.00', NULL, '12.365')");
    const Coluna funcao = expr::trim(
        expr::coalesce(expr::diario("P.CDFUNCAO"), expr::daJuncao("D.FUNCAO", Juncao::Ficha),
                       expr::substring(expr::daJuncao("E.CFPRO_ANT", Juncao::Empenho), 1, 2)));
    auto cab = [](std::vector<Coluna> g) {
        return Cabeca{.grupos = std::move(g), .apelido = "V", .ordenado = false};
    };
    const std::vector<PedidoRazao> pedidos = {
        {cab({funcao, col::CATEC}), Filtro::comeca(col::BALCO, "62")},
        {cab({col::BALCO}), Filtro::comeca(col::BALCO, "62")},
        {cab({}), Filtro::todos({Filtro::comeca(col::BALCO, "6"),
                                 Filtro::ateData(col::DATAE, {2024, 6, 30})})},
    };
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    conferir(t, pedidos);
    // So do the postings of each group: without its key, the register is no longer joined by
    // the postings' statement.
    RazaoSql sql(t);
    std::vector<ParteDoRazao> partes;
    for (const auto& p : pedidos)
        for (const auto& l : sql.somar(p)) partes.push_back({&p, l.grupos});
    RazaoEmUmaLeitura memoria(t);
    conferirLancamentos(memoria, t, partes);
}

// Given SQL the pass does not evaluate, as a column or as the key of a join, sends the requests
// reading it to their own statements, and those alone: the rest of the plan is still answered
// from the one read, and nothing fails.
TEST_F(DiarioAleatorio, WhatThePassCannotEvaluateGoesToItsOwnStatement) {
    criar(5, 300);
    const Coluna mes = expr::soSql("EXTRACT(MONTH FROM P.DATAE)", Juncao::Nenhuma, "P.DATAE");
    // The program's joins, the resource group's keyed by the same column given as SQL.
    std::vector<DefinicaoJuncao> juncoes(definicoesJuncao().begin(), definicoesJuncao().end());
    for (auto& d : juncoes)
        if (d.juncao == Juncao::Fonte)
            d.chaves[0].expressao = expr::soSql("P.FONGRUPO", Juncao::Nenhuma, "P.FONGRUPO");
    auto cab = [](std::vector<Coluna> g) {
        return Cabeca{.grupos = std::move(g), .apelido = "V", .ordenado = false};
    };
    const std::vector<PedidoRazao> pedidos = {
        {cab({col::CODRE, col::NOMRE}), Filtro::comeca(col::BALCO, "6212")},
        {cab({col::BALCO, col::VINCODIGONOME}), Filtro::comeca(col::BALCO, "62")},
        {cab({mes}), Filtro::comeca(col::BALCO, "62")},
        {cab({col::UG}),
         Filtro::todos({Filtro::comeca(col::BALCO, "6"), Filtro::ateInteiro(mes, 6)})},
        {cab({col::FONGRUPO, col::FONGRUPODESC}), Filtro::comeca(col::BALCO, "6")},
    };
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    RazaoSql sql(t);
    for (bool somarNoBanco : {false, true}) {
        SCOPED_TRACE(somarNoBanco ? "somado no banco" : "somado na leitura");
        RazaoEmUmaLeitura memoria(t, nullptr, somarNoBanco, juncoes);
        memoria.planejar(pedidos);
        for (const auto& p : pedidos)
            EXPECT_EQ(comoTexto(memoria.somar(p)), comoTexto(sql.somar(p))) << p.sqlJuntandoAntes();
        EXPECT_EQ(memoria.medidas().leiturasDoDiario, 1);
        EXPECT_EQ(memoria.medidas().consultasAvulsas, 3);
    }
}

// Answers with the one-read answerer and checks each answer against the request's statement,
// so that a difference names the request that caused it.
class RazaoConferida final : public Razao {
  public:
    RazaoConferida(db::Transacao& t, std::shared_ptr<RazaoEmUmaLeitura::Medidas> m)
        : memoria_(t, std::move(m)), sql_(t) {}
    void planejar(const std::vector<PedidoRazao>& p) override { memoria_.planejar(p); }
    std::vector<LinhaRazao> somar(const PedidoRazao& p) override {
        auto r = memoria_.somar(p);
        EXPECT_EQ(comoTexto(r), comoTexto(sql_.somar(p))) << p.sqlJuntandoAntes();
        return r;
    }
    int consultas() const override { return memoria_.consultas(); }
    std::vector<std::vector<LancamentoRazao>> lancamentos(
        const std::vector<ParteDoRazao>& partes) override {
        auto r = memoria_.lancamentos(partes);
        const auto esperados = sql_.lancamentos(partes);
        for (std::size_t i = 0; i < partes.size(); ++i)
            EXPECT_EQ(comoTexto(r[i]), comoTexto(esperados[i]))
                << partes[i].pedido->sqlJuntandoAntes();
        return r;
    }

  private:
    RazaoEmUmaLeitura memoria_;
    RazaoSql sql_;
};

// The first line where two texts differ, with the lines before it, or "" when equal.
std::string primeiraDiferenca(const std::string& a, const std::string& b) {
    std::vector<std::string> la, lb;
    for (auto [t, l] : {std::pair{&a, &la}, {&b, &lb}}) {
        std::size_t i = 0;
        // `<=` keeps the piece after the last line break, even when it is empty: "a\n" gives "a"
        // and "", and an empty text gives one empty line. Two texts that differ only in a final
        // line break are thus told apart.
        while (i <= t->size()) {
            auto j = t->find('\n', i);
            if (j == std::string::npos) j = t->size();
            l->push_back(t->substr(i, j - i));
            i = j + 1;
        }
    }
    // Runs to the end of the longer text; the shorter one shows "<fim>" from its end on, so a text
    // that merely stops early is reported as well.
    for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "<fim>", y = i < lb.size() ? lb[i] : "<fim>";
        if (x == y) continue;
        std::string r;
        for (std::size_t k = i > 8 ? i - 8 : 0; k < i; ++k) r += la[k] + "\n";
        return r + "memória: " + x + "\nsql:     " + y;
    }
    return "";
}

TEST_F(DiarioAleatorio, EveryQuadroGivesTheSameRowsWithEitherAnswerer) {
    for (unsigned semente : {11u, 12u}) {
        criar(semente, 700);
        for (const auto& linha : quadros::catalogoQuadros()) {
            const auto& def = linha.calculo();
            if (!def.disponivel()) continue;
            for (auto [trimestre, divisor] : {std::pair{1, 1}, {4, 1000}}) {
                SCOPED_TRACE("semente " + std::to_string(semente) + ", Quadro " + def.numero +
                             ", trimestre " + std::to_string(trimestre));
                Periodo p = Periodo::trimestre(2024, trimestre);
                p.vDivisor = divisor;
                auto porSql = calcularQuadro(
                    con, def, p, [](db::Transacao& t) { return std::make_unique<RazaoSql>(t); });
                auto medidas = std::make_shared<RazaoEmUmaLeitura::Medidas>();
                auto porMemoria = calcularQuadro(con, def, p, [&](db::Transacao& t) {
                    return std::make_unique<RazaoConferida>(t, medidas);
                });
                EXPECT_EQ(primeiraDiferenca(paraJson(porMemoria).dump(1), paraJson(porSql).dump(1)),
                          "");
                // The rehearsal knew every request: one read, no request on its own.
                EXPECT_EQ(medidas->leiturasDoDiario, 1);
                EXPECT_EQ(medidas->consultasAvulsas, 0);
            }
        }
    }
}

// Partitions read at once, whatever the ledger's size, with the set-up hook cleared after.
class LeituraEmPartes {
  public:
    explicit LeituraEmPartes(const char* partes) {
        setenv("ENSINO_LEITURA_PARALELA", partes, 1);
        db::definirPonteirosMinimos(0);
    }
    ~LeituraEmPartes() {
        unsetenv("ENSINO_LEITURA_PARALELA");
        db::definirPonteirosMinimos(db::kPonteirosMinimos);
        db::definirGanchoDoInicio({});
    }
};

// The partitions together give the postings of the one statement: every Quadro, answered from
// the partitioned pass and checked request by request against the statements, in the same
// snapshot.
TEST_F(DiarioAleatorio, ThePartitionsTogetherGiveTheRowsOfTheOneStatement) {
    ASSERT_EQ(db::modoDoMotorEmbutido(), "Classic");
    const LeituraEmPartes partes("3");
    for (unsigned semente : {21u, 22u}) {
        criar(semente, 700);
        for (const auto& linha : quadros::catalogoQuadros()) {
            const auto& def = linha.calculo();
            if (!def.disponivel()) continue;
            SCOPED_TRACE("semente " + std::to_string(semente) + ", Quadro " + def.numero);
            Periodo p = Periodo::trimestre(2024, 4);
            auto porSql = calcularQuadro(
                con, def, p, [](db::Transacao& t) { return std::make_unique<RazaoSql>(t); });
            auto medidas = std::make_shared<RazaoEmUmaLeitura::Medidas>();
            auto emPartes = calcularQuadro(con, def, p, [&](db::Transacao& t) {
                return std::make_unique<RazaoConferida>(t, medidas);
            });
            EXPECT_EQ(primeiraDiferenca(paraJson(emPartes).dump(1), paraJson(porSql).dump(1)), "");
            EXPECT_EQ(medidas->partes, 3);
            EXPECT_EQ(medidas->modoDoMotor, "Classic");
        }
    }
}

// Every part of every figure of every Quadro, on random ledgers: the postings the answerer reads
// from a pass of their own are those of the statements, line for line, a figure's parts together
// and all the Quadro's parts at once; in a print's snapshot with partners too.
TEST_F(DiarioAleatorio, EveryPartOfEveryQuadroHasThePostingsOfItsStatement) {
    for (auto [semente, partes] : {std::pair{41u, 1}, {42u, 3}}) {
        const LeituraEmPartes leitura(std::to_string(partes).c_str());
        criar(semente, 500);
        for (const auto& linha : quadros::catalogoQuadros()) {
            const auto& def = linha.calculo();
            if (!def.disponivel()) continue;
            SCOPED_TRACE("semente " + std::to_string(semente) + ", Quadro " + def.numero);
            auto medidas = std::make_shared<RazaoEmUmaLeitura::Medidas>();
            QuadroExplicado ex(con, def, Periodo::trimestre(2024, 4), [&](db::Transacao& t) {
                return std::make_unique<RazaoConferida>(t, medidas);
            });
            std::vector<Parcela> todas;
            int leituras = 0;
            for (const auto* lista : {&ex.calculado().tabelas, &ex.calculado().internas})
                for (const auto& t : *lista)
                    for (std::size_t pos : t.ordem())
                        for (const auto& c : t.campos()) {
                            if ((c.tipo != TipoCampo::Real && c.nome != "VALOR") ||
                                t.nulo(pos, c.nome))
                                continue;
                            const auto o = ex.origem(t.nome(), pos, c.nome);
                            if (o.origem.parcelas.empty()) continue;
                            ex.lancamentos(o.origem.parcelas);
                            ++leituras;
                            todas.insert(todas.end(), o.origem.parcelas.begin(),
                                         o.origem.parcelas.end());
                        }
            if (!todas.empty()) {
                ex.lancamentos(todas);
                ++leituras;
            }
            EXPECT_EQ(medidas->leiturasDeLancamentos, leituras);
            EXPECT_EQ(medidas->partesAvulsas, 0);
        }
    }
}

// Every group of each request, the same group with a trailing blank on its first text, and the
// group of Null values: the postings `RazaoEmUmaLeitura` reads for them in `t`, request by
// request and all at once, against their statements.
void conferirPartes(db::Transacao& t, const std::vector<PedidoRazao>& pedidos) {
    RazaoSql sql(t);
    std::vector<ParteDoRazao> todas;
    std::vector<std::vector<ParteDoRazao>> porPedido;
    for (const auto& p : pedidos) {
        std::vector<ParteDoRazao> partes;
        for (const auto& l : sql.somar(p)) {
            partes.push_back({&p, l.grupos});
            // The same group spelled with a trailing blank.
            ParteDoRazao branco{&p, l.grupos};
            if (!branco.grupo.empty() && branco.grupo[0] && p.cabeca.grupos[0] != col::UG) {
                *branco.grupo[0] += " ";
                partes.push_back(std::move(branco));
            }
        }
        if (!p.cabeca.grupos.empty())
            partes.push_back({&p, std::vector<std::optional<std::string>>(p.cabeca.grupos.size())});
        todas.insert(todas.end(), partes.begin(), partes.end());
        porPedido.push_back(std::move(partes));
    }
    RazaoEmUmaLeitura memoria(t);
    for (const auto& partes : porPedido) conferirLancamentos(memoria, t, partes);
    conferirLancamentos(memoria, t, todas);
    // A pass for each request's parts but the last's, which go to their statement, and one for
    // them all.
    EXPECT_EQ(memoria.medidas().leiturasDeLancamentos, static_cast<int>(pedidos.size()));
    EXPECT_EQ(memoria.medidas().partesAvulsas, 2 * static_cast<int>(porPedido.back().size()));
    // Nothing of them is held: the print's own pass is never read for postings.
    EXPECT_EQ(memoria.medidas().leiturasDoDiario, 0);
}

// The groups a request's statement gives, and the cases the Quadros may not reach: a revenue
// name joined twice, Null groups, a spelling with a trailing blank that `=` finds equal, numbers
// as groups, identical postings, no filter at all; and a request the pass cannot evaluate, whose
// parts go to their statement.
TEST_F(DiarioAleatorio, ThePostingsOfAGroupAreThoseOfItsStatement) {
    criar(43, 400);
    const std::string colunas =
        "BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, CONTA, FONGRUPO, VINGRUPO, VINCODIGO, "
        "FICHA_DES, PKEMP, CDCATEC, CDFUNCAO, CDSUBFUNCAO";
    con.executar("INSERT INTO CONDIA_TCE (" + colunas + ") SELECT " + colunas +
                 " FROM CONDIA_TCE ROWS 40");
    const Coluna funcao = expr::trim(
        expr::coalesce(expr::diario("P.CDFUNCAO"), expr::daJuncao("D.FUNCAO", Juncao::Ficha),
                       expr::substring(expr::daJuncao("E.CFPRO_ANT", Juncao::Empenho), 1, 2)));
    const Coluna mes = expr::soSql("EXTRACT(MONTH FROM P.DATAE)", Juncao::Nenhuma, "P.DATAE");
    auto cab = [](std::vector<Coluna> g, Sinal s = Sinal::DebitoMenosCredito) {
        return Cabeca{.grupos = std::move(g), .sinal = s, .apelido = "V", .ordenado = false};
    };
    const std::vector<PedidoRazao> pedidos = {
        {cab({col::CODRE, col::NOMRE}),
         Filtro::todos({Filtro::algumPrefixo(col::BALCO, {"6212", "6213"}),
                        Filtro::ateData(col::DATAE, {2024, 6, 30})})},
        {cab({col::UG, col::IE}, Sinal::Creditos), Filtro::comeca(col::BALCO, "62")},
        {cab({funcao, col::CATEC}), Filtro::comeca(col::BALCO, "6")},
        {cab({col::FONGRUPO, col::FONGRUPODESC}, Sinal::CreditoMenosDebito), Filtro{}},
        {cab({}),
         Filtro::todos({Filtro::comeca(col::BALCO, "6212"), Filtro::desdeInteiro(col::IE, 4)})},
        {cab({mes}), Filtro::comeca(col::BALCO, "62")},
    };
    auto t = con.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    conferirPartes(t, pedidos);
}

// A print that cannot have its partners reads with the one statement, the same figures: another
// attachment connected, or (with none) a write of the ledger open that refuses the reservation.
// The writer loses nothing.
TEST_F(DiarioAleatorio, WithoutPartnersThePrintReadsWithOneStatement) {
    const LeituraEmPartes partes("3");
    criar(31, 300);
    const auto& def = quadros::catalogoQuadros().front().calculo();
    const Periodo p = Periodo::trimestre(2024, 4);
    auto referencia = [&] {
        return paraJson(
                   calcularQuadro(con, def, p,
                                  [](db::Transacao& t) { return std::make_unique<RazaoSql>(t); }))
            .dump(1);
    };
    auto modo = [&] {
        ContextoImpressao ctx(con, p);
        return ctx.modoDaLeitura();
    };
    EXPECT_NE(modo().find("3 partes"), std::string::npos) << modo();
    const std::string antes = referencia();
    {
        db::Conexao outra(con.parametros());
        EXPECT_NE(modo().find("outra conexão"), std::string::npos) << modo();
    }
    {
        // Neither the administrator nor the owner: the monitoring tables hide the others.
        auto alheio = con.parametros();
        alheio.usuario = "FULANO";
        db::Conexao fulano(alheio);
        ContextoImpressao ctx(fulano, p);
        EXPECT_NE(ctx.modoDaLeitura().find("não vê as outras"), std::string::npos)
            << ctx.modoDaLeitura();
    }
    auto escrita = con.iniciar();
    escrita.executar(
        "INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG) VALUES ('6212', 1, 0, "
        "'01.01.2024', 1, 1)");
    EXPECT_NE(modo().find("reserva recusada"), std::string::npos) << modo();
    auto medidas = std::make_shared<RazaoEmUmaLeitura::Medidas>();
    auto r = calcularQuadro(con, def, p, [&](db::Transacao& t) {
        return std::make_unique<RazaoConferida>(t, medidas);
    });
    EXPECT_EQ(medidas->partes, 1);
    EXPECT_EQ(paraJson(r).dump(1), antes);  // the open write is no one's but its own
    EXPECT_NO_THROW(escrita.commit());
}

// A posting another attachment commits while the partners start is seen by all of them or by
// none: the writer waits for the reservation, and commits after every snapshot began.
TEST_F(DiarioAleatorio, APostingCommittedDuringTheStartIsSeenByAllOrNone) {
    const LeituraEmPartes partes("3");
    criar(32, 300);
    std::atomic<bool> gravado{false};
    std::thread escritor;
    db::definirGanchoDoInicio([&] {
        escritor = std::thread([&, params = con.parametros()] {
            db::Conexao outra(params);
            auto t = outra.iniciar();
            t.executar(
                "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG) VALUES "
                "('6212', "
                "'171151', 0, 123456, '01.01.2024', 1, 1)");
            t.commit();
            gravado = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(gravado.load());  // held off by the reservation
    });
    // Each request of the print is checked against its own statement in the print's snapshot:
    // a partition that saw the posting while the snapshot did not would differ.
    auto medidas = std::make_shared<RazaoEmUmaLeitura::Medidas>();
    for (const auto& linha : quadros::catalogoQuadros()) {
        const auto& def = linha.calculo();
        if (!def.disponivel()) continue;
        calcularQuadro(con, def, Periodo::trimestre(2024, 4), [&](db::Transacao& t) {
            return std::make_unique<RazaoConferida>(t, medidas);
        });
        break;
    }
    db::definirGanchoDoInicio({});
    escritor.join();
    EXPECT_TRUE(gravado.load());
    EXPECT_EQ(medidas->partes, 3);
}

// A second program writing the ledger with no-wait transactions throughout a series of prints
// has every write succeed.
TEST_F(DiarioAleatorio, ANoWaitWriterNeverFailsDuringPrints) {
    const LeituraEmPartes partes("3");
    criar(33, 200);
    std::atomic<bool> fim{false};
    std::atomic<int> gravacoes{0}, falhas{0};
    std::thread escritor([&, params = con.parametros()] {
        db::Conexao outra(params);
        while (!fim) {
            try {
                auto t = outra.iniciar(db::Isolamento::LeituraConfirmada, 0);
                t.executar(
                    "INSERT INTO CONDIA_TCE (BALCO, DEBIT, CREDI, DATAE, IE, UG) VALUES ('6212', "
                    "1, "
                    "0, '01.01.2024', 1, 1)");
                t.commit();
                ++gravacoes;
            } catch (const db::ErroBanco&) {
                ++falhas;
            }
        }
    });
    const auto& def = quadros::catalogoQuadros().front().calculo();
    for (int i = 0; i < 5; ++i) calcularQuadro(con, def, Periodo::trimestre(2024, 4));
    fim = true;
    escritor.join();
    EXPECT_GT(gravacoes.load(), 0);
    EXPECT_EQ(falhas.load(), 0);
}

}  // namespace
}  // namespace ensino::framework
