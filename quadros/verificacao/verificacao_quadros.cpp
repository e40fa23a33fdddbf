// The checks of the verification that read the Quadros computed: revenue codes without a name,
// codes their registers lack, stages out of order, negative bank balances, minimums not met,
// FUNDEB not applied, percentages without a base.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "quadros/quadro4/quadro4.h"
#include "quadros/quadro6/quadro6.h"
#include "quadros/verificacao/verificacao_comum.h"

namespace ensino::quadros::verificacao {

namespace {

// The largest amount of a row among `campos`.
double maiorValor(const TabelaLinhas& t, std::size_t pos, const std::vector<std::string>& campos) {
    // Starting at zero means a row with none of `campos`, or with zeros in all of them, yields 0,
    // which the callers' `temValor` rejects. Magnitudes are compared, so a row holding -500 and
    // 300 gives 500 and a negative amount still counts.
    double m = 0;
    for (const auto& c : campos)
        if (t.temCampo(c)) m = std::max(m, std::fabs(t.realOuZero(pos, c)));
    return m;
}

}  // namespace

// Gathers the rows of Quadros 1 and 2 by revenue code and turns each code into one finding,
// however many rows carry it. A row counts when it has a code, an amount and no name, and each
// Quadro brings its own test for the missing name.
void receitasSemCadastro(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    // `valores` are the columns that decide whether a row has an amount at all; `chaves` go into
    // the figure so that a reader can find the row again. `codigo` is the field whose text groups
    // the findings.
    struct Fonte {
        const char* quadro;
        const char* tabela;
        const char* codigo;
        std::vector<std::string> chaves, valores;
        // The name the row prints: empty when the catalogue had none.
        std::function<bool(const framework::LinhaTabela&)> semNome;
    };
    const std::vector<Fonte> fontes = {
        {"1",
         "cdsQ1",
         "RECEITA",
         {"QUADRO", "SEQ", "RECEITA"},
         {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO"},
         [](const framework::LinhaTabela& l) {
             // Quadro 1 captions a row "<code> - <name>".
             const std::string titulo = base::semBrancosFinais(l.textoOuVazio("TITULO"));
             // With trailing blanks removed, a caption without a name ends in " -": "1234 - "
             // becomes "1234 -", while "1234 - Name" does not match. The size test must come
             // first, because `size() - 2` on a shorter text would wrap around, being unsigned.
             return titulo.size() >= 2 && titulo.compare(titulo.size() - 2, 2, " -") == 0;
         }},
        {"2",
         "cdsQ2",
         "CODRE",
         {"QUADRO", "SEQ", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CODRE"},
         {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO", "ACUMULADOF"},
         [](const framework::LinhaTabela& l) { return lidas::texto(l, "NOMRE").empty(); }},
    };
    // The map merges the rows of both Quadros under one code and, being ordered, makes the
    // findings come out in code order.
    std::map<std::string, Achado> porCodigo;
    for (const auto& f : fontes) {
        const TabelaLinhas* t = tabela(qs, f.quadro, f.tabela);
        if (!t || !t->temCampo(f.codigo)) continue;
        for (std::size_t pos : t->ordem()) {
            const auto l = t->linha(pos);
            const std::string codigo = lidas::texto(l, f.codigo);
            const double v = maiorValor(*t, pos, f.valores);
            // An amount below half a hundredth of the unit counts as none, so an unnamed revenue
            // that would print as zero raises no finding.
            if (codigo.empty() || !temValor(v) || !f.semNome(l)) continue;
            Achado& a = porCodigo[codigo];
            a.codigo = kReceitaSemCadastro;
            a.gravidade = Gravidade::Alerta;
            // The largest amount is kept, not the sum, because one revenue can appear in both
            // Quadros and in several columns. A code with 1.000 in Quadro 1 and 1.000 in Quadro 2
            // is reported as "até 1.000", not 2.000.
            a.valor = std::max(a.valor, v);
            a.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, "TITULO"));
        }
    }
    for (auto& [codigo, a] : porCodigo) {
        // The set drops repeated Quadros and sorts them, so three figures from Quadros 2, 1 and 2
        // read "Quadro 1 e 2": the first number gets the word, the later ones the conjunction.
        std::set<std::string> quadros;
        for (const auto& f : a.figuras) quadros.insert(f.quadro);
        std::string nos;
        for (const auto& q : quadros) nos += (nos.empty() ? "Quadro " : " e ") + q;
        a.valores = {{"valor", a.valor}};
        a.mensagem = "A receita " + codigo + " tem valores (até " +
                     reais(r.periodo.vDivisor, a.valor) + ") no " + nos +
                     ", mas o cadastro de receitas (RECTAB) não a nomeia: ela sai com o nome em "
                     "branco e o leitor não sabe de que receita se trata. Cadastre a receita "
                     "(ou corrija o código do lançamento) e gere de novo.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kReceitaSemCadastro, SituacaoCheck::Executada, {}});
}

// Tests each row with an amount against up to three registers, so one row can contribute to three
// findings. Findings are grouped by register and code together, since the same text may exist as a
// code in more than one register.
void codigosSemCadastro(const std::vector<QuadroCalculado>& qs, const Catalogos& cat,
                        ResultadoVerificacao& r) {
    struct Fonte {
        const char* quadro;
        const char* tabela;
        std::vector<std::string> chaves, valores;
    };
    const std::vector<Fonte> fontes = {
        {"2",
         "cdsQ2",
         {"QUADRO", "SEQ", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CODRE"},
         {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO", "ACUMULADOF"}},
        {"3",
         "cdsQ3",
         {"QUADRO", "FUNCAO", "SUBFUNCAO", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CATEC"},
         {"INICIAL", "ATUALIZADO", "EMPENHADO", "LIQUIDADO", "PAGO"}},
        {"4",
         "cdsQ4",
         {"QUADRO", "SEQ", "UG", "ADM", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CONTA"},
         {"SALDO_ANT", "ENTRADAS", "SAIDAS", "SALDO"}},
    };
    // `catalogo` points at the optional inside `cat`, not at a set, to keep two cases apart: a
    // register the database lacks flags nothing, whereas one that was read but is empty flags
    // every code. The pointer is valid for as long as the caller's `Catalogos` lives. `cadastro`
    // serves both as text for the message and as the key that leads back to this entry, so it must
    // be unique in the list.
    struct Tipo {
        const char* nome;      // for the message
        const char* cadastro;  // the catalogue
        const std::optional<std::set<std::string>>* catalogo;
        std::function<std::string(const TabelaLinhas&, std::size_t)> codigo;
        const char* campo;
    };
    const std::vector<Tipo> tipos = {
        {"o grupo de fonte de recursos", "FONGRUPO", &cat.fontes,
         [](const TabelaLinhas& t, std::size_t pos) {
             // Not every table here has this field. An empty text stands for "no code of this
             // kind" and the caller skips it.
             return t.temCampo("FONGRUPO") ? lidas::texto(t.linha(pos), "FONGRUPO") : std::string();
         },
         "FONGRUPO"},
        {"o código de aplicação", "VINCODIGO", &cat.aplicacoes,
         [](const TabelaLinhas& t, std::size_t pos) {
             const auto l = t.linha(pos);
             const std::string g = lidas::texto(l, "VINGRUPO"), c = lidas::texto(l, "VINCODIGO");
             // The application code is looked up as group and code joined by a slash, the form the
             // set in `cat.aplicacoes` must also use. Both parts empty means no code; with just
             // one empty, the joined text, such as "/12", is still looked up.
             return g.empty() && c.empty() ? std::string() : g + "/" + c;
         },
         "VINCODIGO"},
        {"a subfunção", "TABSUBFUNCAO", &cat.subfuncoes,
         [](const TabelaLinhas& t, std::size_t pos) {
             return t.temCampo("SUBFUNCAO") ? lidas::texto(t.linha(pos), "SUBFUNCAO")
                                            : std::string();
         },
         "SUBFUNCAO"},
    };
    std::map<std::pair<std::string, std::string>, Achado> achados;
    for (const auto& f : fontes) {
        const TabelaLinhas* t = tabela(qs, f.quadro, f.tabela);
        if (!t) continue;
        for (std::size_t pos : t->ordem()) {
            const double v = maiorValor(*t, pos, f.valores);
            if (!temValor(v)) continue;
            for (const auto& tipo : tipos) {
                // Must precede the lookup, which dereferences the optional. The other registers
                // are still checked for the same row.
                if (!*tipo.catalogo) continue;
                const std::string codigo = tipo.codigo(*t, pos);
                if (codigo.empty() || (*tipo.catalogo)->count(codigo)) continue;
                Achado& a = achados[{tipo.cadastro, codigo}];
                a.codigo = kCodigoSemCadastro;
                a.gravidade = Gravidade::Alerta;
                // Each row adds its largest column, so the total is over rows, not over columns:
                // rows of 500 (with 300 in another column) and 200 give 700. The message therefore
                // says "nas linhas".
                a.valor += v;
                a.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, tipo.campo));
            }
        }
    }
    for (auto& [chave, a] : achados) {
        const auto& [cadastro, codigo] = chave;
        // The result is dereferenced without a test because every key of `achados` was built from
        // an entry of `tipos`. The comparison is of text, not of pointers, since the key holds a
        // `std::string`.
        const Tipo& tipo = *std::find_if(tipos.begin(), tipos.end(),
                                         [&](const Tipo& t) { return cadastro == t.cadastro; });
        std::set<std::string> quadros;
        for (const auto& f : a.figuras) quadros.insert(f.quadro);
        std::string nos;
        for (const auto& q : quadros) nos += (nos.empty() ? "Quadro " : ", ") + q;
        a.valores = {{"valor", a.valor}};
        a.mensagem = "O código " + codigo + " (" + tipo.nome + ") tem valores (" +
                     reais(r.periodo.vDivisor, a.valor) + " nas linhas) no " + nos +
                     ", mas o cadastro " + cadastro +
                     " não o tem: a linha sai sem descrição e não se sabe a que recurso ou "
                     "despesa ela pertence. Cadastre o código (ou corrija os lançamentos) e gere "
                     "de novo.";
        r.achados.push_back(std::move(a));
    }
    // The check is recorded as done here just when all three registers were read; with one absent,
    // the findings of the others stand but this function does not claim a complete run.
    if (cat.fontes && cat.aplicacoes && cat.subfuncoes)
        r.verificacoes.push_back({kCodigoSemCadastro, SituacaoCheck::Executada, {}});
}

// The rows that sum the execution itself: every row of Quadro 3 and the total expenses of
// Quadros 5 and 6. Their deductions and net rows (and Quadro 8's table B, which copies net rows)
// subtract column by column what each stage deducts, and may read out of order without a fault.
void estagiosForaDeOrdem(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    struct Fonte {
        const char* quadro;
        const char* tabela;
        std::vector<std::string> chaves;
        const char* grupo;  // the rows of this GRUPO only; null: every row
    };
    const std::vector<Fonte> fontes = {
        {"3",
         "cdsQ3",
         {"QUADRO", "FUNCAO", "SUBFUNCAO", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CATEC"},
         nullptr},
        {"5", "cdsQ5C", {"ORDEM"}, kQ6Totais},
        {"6", "cdsQ6C", {"ORDEM"}, kQ6Totais},
    };
    for (const auto& f : fontes) {
        const TabelaLinhas* t = tabela(qs, f.quadro, f.tabela);
        if (!t || !t->temCampo("PAGO")) continue;
        for (std::size_t pos : t->ordem()) {
            // A null `grupo` short-circuits the test, so GRUPO is not read from Quadro 3's table,
            // whose rows all take part.
            if (f.grupo && lidas::texto(t->linha(pos), "GRUPO") != f.grupo) continue;
            // Whole hundredths of the verification's unit are compared, so floating-point residue
            // cannot make equal stages look out of order. In thousands, one hundredth is R$ 10,00.
            const int64_t emp = centavos(t->realOuZero(pos, "EMPENHADO")),
                          liq = centavos(t->realOuZero(pos, "LIQUIDADO")),
                          pago = centavos(t->realOuZero(pos, "PAGO"));
            // `a` must be the larger amount, belonging to the field `maior`, so that the excess is
            // positive and sorts properly. The last two arguments are feminine adjectives because
            // the sentence puts them after "despesa". With 120,00 paid and 100,00 settled, `a` is
            // 12000, `b` is 10000 and the excess 20,00.
            auto achado = [&](const char* maior, const char* menor, int64_t a, int64_t b,
                              const char* estagioMaior, const char* estagioMenor) {
                Achado x;
                x.codigo = kEstagios;
                x.gravidade = Gravidade::Alerta;
                x.valor = static_cast<double>(a - b) / 100;
                x.valores = {{"empenhado", static_cast<double>(emp) / 100},
                             {"liquidado", static_cast<double>(liq) / 100},
                             {"pago", static_cast<double>(pago) / 100},
                             {"excesso", x.valor}};
                // Two figures of the same row, one per field, let the report point at both amounts
                // in conflict. The caption for the message is then taken from the first, and it is
                // left out when the row has none.
                x.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, maior));
                x.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, menor));
                const std::string linha = x.figuras.front().descricao.empty()
                                              ? std::string()
                                              : " (" + x.figuras.front().descricao + ")";
                x.mensagem = std::string("No Quadro ") + f.quadro + ", a linha" + linha +
                             " tem despesa " + estagioMaior + " de " +
                             reais(r.periodo.vDivisor, static_cast<double>(a) / 100) +
                             ", maior que a " + estagioMenor + " de " +
                             reais(r.periodo.vDivisor, static_cast<double>(b) / 100) +
                             " no mesmo período. Uma despesa só se paga depois de liquidada e só "
                             "se liquida depois de empenhada: o tribunal lê isso como erro de "
                             "lançamento. Confira os lançamentos dessas contas e a classificação "
                             "das despesas.";
                r.achados.push_back(std::move(x));
            };
            // The two tests are independent: committed 100, settled 120 and paid 150 give two
            // findings, with excesses of 30 and 20. Paid above committed needs no third test,
            // since it cannot happen without at least one of these two. Equal stages pass.
            if (pago > liq) achado("PAGO", "LIQUIDADO", pago, liq, "paga", "liquidada");
            if (liq > emp) achado("LIQUIDADO", "EMPENHADO", liq, emp, "liquidada", "empenhada");
        }
    }
    r.verificacoes.push_back({kEstagios, SituacaoCheck::Executada, {}});
}

void saldosNegativos(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    const TabelaLinhas* t = tabela(qs, "4", "cdsQ4");
    if (t)
        for (std::size_t pos : t->ordem()) {
            // The field is read as an optional, and an empty optional differs from any number, so
            // rows with a null QUADRO are skipped along with the other sections.
            if (t->inteiro(pos, "QUADRO") != kQ4SecaoBancos) continue;
            const double saldo = t->realOuZero(pos, "SALDO");
            // Judged in whole hundredths, so a residue such as -0,004 left by adding and
            // subtracting does not count as an overdrawn account.
            if (centavos(saldo) >= 0) continue;
            const auto l = t->linha(pos);
            Achado a;
            a.codigo = kSaldoNegativo;
            a.gravidade = Gravidade::Alerta;
            // The magnitude serves for sorting, where the largest amount comes first; the sign is
            // kept in `valores` and in the message.
            a.valor = std::fabs(saldo);
            a.valores = {{"saldoAnterior", t->realOuZero(pos, "SALDO_ANT")},
                         {"entradas", t->realOuZero(pos, "ENTRADAS")},
                         {"saidas", t->realOuZero(pos, "SAIDAS")},
                         {"saldo", saldo}};
            a.figuras.push_back(
                figura("4", *t, pos,
                       {"QUADRO", "SEQ", "UG", "ADM", "VINGRUPO", "VINCODIGO", "CONTA"}, "SALDO"));
            // A cash account has no bank: it is named by its caption and its resource.
            const std::string conta =
                lidas::texto(l, "CONTA").empty()
                    ? "\"" + lidas::texto(l, "TITULO") + "\" de " + lidas::texto(l, "VINCODIGONOME")
                    : "banco " + lidas::texto(l, "BANCO") + ", agência " +
                          lidas::texto(l, "AGENCIA") + ", conta " + lidas::texto(l, "CONTA") +
                          (lidas::texto(l, "CONTANOME").empty()
                               ? std::string()
                               : " (" + lidas::texto(l, "CONTANOME") + ")");
            a.mensagem = "A conta da educação " + conta +
                         " fecha o período com saldo negativo de " +
                         reais(r.periodo.vDivisor, saldo) +
                         " no Quadro 4. Uma conta bancária não tem saldo negativo: faltam "
                         "entradas ou sobram saídas lançadas nela, e o saldo financeiro da "
                         "educação sai errado. Concilie a conta com o extrato antes de publicar.";
            r.achados.push_back(std::move(a));
        }
    r.verificacoes.push_back({kSaldoNegativo, SituacaoCheck::Executada, {}});
}

// Reads the indicators already in `r`, so they must be filled before this call; with none there,
// no finding comes out. The shortfall and the minimum are taken as the indicator gives them and
// are not recomputed here.
void minimos(ResultadoVerificacao& r) {
    for (const auto& i : r.indicadores) {
        if (i.atingido) continue;
        Achado a;
        a.codigo = kMinimo;
        a.gravidade = Gravidade::Alerta;
        // The shortfall, not the amount applied, is the sort key: among findings of equal gravity
        // the minimum furthest from being met comes first.
        a.valor = i.falta;
        a.valores = {
            {"aplicado", i.valor}, {"base", i.base}, {"minimo", i.minimo}, {"falta", i.falta}};
        a.figuras = {figuraDaFonte(i.fonteValor), figuraDaFonte(i.fonteBase)};
        a.mensagem = i.titulo + ": aplicado " + reais(r.periodo.vDivisor, i.valor) +
                     " de uma base de " + reais(r.periodo.vDivisor, i.base) + "; o mínimo de " +
                     std::to_string(i.percentualMinimo) + " % (" + i.fonteMinimo + ") pede " +
                     reais(r.periodo.vDivisor, i.minimo) + " e faltam " +
                     reais(r.periodo.vDivisor, i.falta) +
                     " até o período. Não atingir o mínimo está entre as primeiras causas de "
                     "rejeição das contas: planeje a aplicação do que falta nos próximos meses "
                     "(ou confira a classificação das despesas e receitas dessas linhas).";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kMinimo, SituacaoCheck::Executada, {}});
}

// Compares the FUNDEB revenue with what was applied of it and splits the remainder at 10 % of the
// revenue: up to there it may still be applied the next year, beyond it not. It reads the
// indicator from `r`, which must be filled first.
void fundebNaoAplicado(ResultadoVerificacao& r) {
    if (r.trimestre != 4) {
        r.verificacoes.push_back({kFundeb, SituacaoCheck::SemObjeto,
                                  "Só o 4º trimestre fecha a aplicação do exercício."});
        return;
    }
    const auto it =
        std::find_if(r.indicadores.begin(), r.indicadores.end(),
                     [](const Indicador& i) { return i.codigo == "fundebAplicacao90"; });
    // Recorded before the early returns below, so the check is listed as done even when it finds
    // nothing. `it` stays valid, as it points into `indicadores` and the vectors that grow here
    // are others.
    r.verificacoes.push_back({kFundeb, SituacaoCheck::Executada, {}});
    if (it == r.indicadores.end()) return;
    const int64_t receita = centavos(it->base), aplicado = centavos(it->valor);
    const int64_t naoAplicado = receita - aplicado;
    if (naoAplicado <= 0) return;
    // Only the 10 % share is wanted from this call, hence the applied amount of 0. With a revenue
    // of 1.000,00, passed as 100000 hundredths, the share is 100,00.
    const int64_t dez = avaliarMinimo(0, receita, 10).minimo;
    // On a revenue of 1.000,00 with 850,00 applied, 150,00 is left: 100,00 can be deferred and
    // 50,00 exceeds the limit. With 950,00 applied, the whole 50,00 left can be deferred.
    const int64_t diferivel = std::min(naoAplicado, dez);
    auto real = [](int64_t c) { return static_cast<double>(c) / 100; };
    Achado a;
    a.codigo = kFundeb;
    // Within the 10 % the remainder can still be applied regularly, so it is a mere notice; above
    // it, part is already past remedy by that route and the gravity rises.
    a.gravidade = naoAplicado > dez ? Gravidade::Alerta : Gravidade::Aviso;
    a.valor = real(naoAplicado);
    a.valores = {{"receita", real(receita)},
                 {"aplicado", real(aplicado)},
                 {"naoAplicado", real(naoAplicado)},
                 {"aplicavelAte30DeAbril", real(diferivel)}};
    a.figuras = {figuraDaFonte(it->fonteValor), figuraDaFonte(it->fonteBase)};
    // The deadline falls in the year after the exercise, hence the one added.
    const std::string ano = std::to_string(framework::exercicioDoCliente(r.periodo.vExercicio) + 1);
    a.mensagem = "Dos recursos do FUNDEB do exercício (" +
                 reais(r.periodo.vDivisor, real(receita)) + "), " +
                 reais(r.periodo.vDivisor, real(naoAplicado)) +
                 " não foram aplicados. A lei permite aplicar até 10 % (" +
                 reais(r.periodo.vDivisor, real(dez)) + ") até 30 de abril de " + ano +
                 ", por crédito adicional; desse valor não aplicado, " +
                 reais(r.periodo.vDivisor, real(diferivel)) + " ainda podem ser aplicados assim" +
                 (naoAplicado > dez ? ", e " + reais(r.periodo.vDivisor, real(naoAplicado - dez)) +
                                          " passam do limite e deixam de ser aplicação regular."
                                    : ".") +
                 " Abra o crédito adicional e programe a aplicação até 30 de abril.";
    r.achados.push_back(std::move(a));
}

// A column of shares is empty all the way down when its base is zero: rows that have no base by
// design (the "other" expenses) print empty beside rows that have one, and are no finding.
void percentuaisSemBase(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    for (const auto& q : qs) {
        // One finding gathers all the blank shares of a Quadro, across its tables and columns; it
        // is dropped further down if no figure was added.
        Achado a;
        a.codigo = kPercentual;
        a.gravidade = Gravidade::Aviso;
        for (const auto& t : q.tabelas) {
            for (const auto& campo : t.campos()) {
                // A column is paired with its share by name alone: X is checked if the table also
                // has X_PER. A new share column must follow this naming to be covered.
                const std::string per = campo.nome + "_PER";
                if (campo.tipo != framework::TipoCampo::Real || !t.temCampo(per)) continue;
                // Blank rows are held back until the whole column has been read, because a share
                // found in the last row still clears the column.
                std::vector<std::size_t> vazias;
                bool algumPercentual = false;
                for (std::size_t pos : t.ordem()) {
                    if (!t.nulo(pos, per)) algumPercentual = true;
                    // A row without an amount does not need a share, so its blank is not held
                    // against the column.
                    if (temValor(t.realOuZero(pos, campo.nome)) && t.nulo(pos, per))
                        vazias.push_back(pos);
                }
                if (algumPercentual) continue;
                for (std::size_t pos : vazias) {
                    // Added per blank cell, so a row that has amounts in two such columns enters
                    // twice, in the total as in the count of figures. Blank cells beside 100 and
                    // 50 give 150 and "2 percentuais".
                    a.valor += std::fabs(t.realOuZero(pos, campo.nome));
                    // The three keys cover differently built tables: `figura` leaves out those a
                    // table does not have.
                    a.figuras.push_back(
                        figura(q.numero, t, pos, {"QUADRO", "ORDEM", "GRUPO"}, per));
                }
            }
        }
        if (a.figuras.empty()) continue;
        a.valores = {{"valor", a.valor}};
        a.mensagem = "O Quadro " + q.numero + " imprime " + std::to_string(a.figuras.size()) +
                     (a.figuras.size() == 1 ? " percentual em branco" : " percentuais em branco") +
                     " porque a base (a receita sobre a qual a coluna se mede) é zero: há "
                     "valores (" +
                     reais(r.periodo.vDivisor, a.valor) +
                     " nas linhas) sem a receita que os mede. Confira se as receitas dessa base "
                     "foram lançadas no período.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kPercentual, SituacaoCheck::Executada, {}});
}

}  // namespace ensino::quadros::verificacao
