// The checks of the verification that read the ledger, the registers and the portal table in
// the snapshot of the Quadros: postings out of the exercise or without data, codes the registers
// lack, education expenses no block of Quadro 3 lists, earlier trimesters not published.
#include <algorithm>
#include <map>
#include <set>

#include "framework/calculo/arredonda.h"
#include "quadros/catalogo.h"
#include "quadros/quadro3/quadro3.h"
#include "quadros/verificacao/verificacao_comum.h"

namespace ensino::quadros::verificacao {

using framework::Cabeca;
using framework::Filtro;

namespace {

// ------------------------------------------------------------------ the ledger itself

// The ledger's columns the checks read and whether the table declares them Not Null.
std::map<std::string, bool> colunasDoDiario(db::Transacao& t) {
    // A column can be Not Null by its own flag or through its domain, so COALESCE takes the
    // column's flag first, then the domain's, then 0 for nullable. TRIM removes the blanks that
    // pad system names; with them a lookup such as find("DATAE") would fail.
    db::Comando c(t,
                  "SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                  "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                  "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ?");
    c.parametro(0, std::string("CONDIA_TCE"));
    c.executar();
    std::map<std::string, bool> r;
    while (c.proxima()) r[c.texto(0).value_or("")] = c.inteiro(1).value_or(0) != 0;
    return r;
}

// The part of a request's condition that reads the account alone, the rest taken as true: a
// posting it keeps is one the request could have summed had its other columns been there.
// None: the request reads every account.
std::optional<Filtro> soConta(const Filtro& f) {
    using T = Filtro::Tipo;
    // The result may only be wider than f, never narrower: whatever cannot be expressed on the
    // account alone becomes nullopt, meaning no limit on accounts. A kind of filter not listed
    // here takes the default and so counts as reading every account.
    switch (f.tipo()) {
        case T::Comeca:
        case T::NaoComeca:
        case T::Igual:
        case T::EmLista:
        case T::NaoComo:
            if (f.coluna() == framework::col::BALCO) return f;
            return std::nullopt;
        // Dropping a part of a conjunction only widens it, so parts that say nothing of the
        // account are left out. "BALCO begins with 3 and IE = 1" becomes "BALCO begins with 3";
        // when no part is left the request has no account limit.
        case T::Todos: {
            std::vector<Filtro> partes;
            for (const auto& p : f.partes())
                if (auto r = soConta(p)) partes.push_back(std::move(*r));
            if (partes.empty()) return std::nullopt;
            return Filtro::todos(std::move(partes));
        }
        // A disjunction is different: one alternative without an account limit lets any account
        // through, so the whole gives nullopt. "BALCO begins with 3 or IE = 1" cannot be reduced
        // to its first half without losing accounts.
        case T::Algum: {
            std::vector<Filtro> partes;
            for (const auto& p : f.partes()) {
                auto r = soConta(p);
                if (!r) return std::nullopt;
                partes.push_back(std::move(*r));
            }
            return Filtro::algum(std::move(partes));
        }
        default:
            return std::nullopt;
    }
}

// Whether the account `balco` satisfies an account-only condition, as the database compares
// (LIKE sees trailing blanks, = ignores them).
bool contaAtende(const Filtro& f, const std::string& balco) {
    using T = Filtro::Tipo;
    // Only the comparisons that follow = use the trimmed copy, and they trim the filter's text
    // too, so "31 " equals "31". The prefix tests and NaoComo work on the account as read.
    const std::string semBrancos = base::semBrancosFinais(balco);
    switch (f.tipo()) {
        case T::Comeca:
            // rfind with position 0 can only match at the start, so this is a prefix test that
            // does not scan the rest of the account. An empty prefix matches every account.
            return balco.rfind(f.texto(), 0) == 0;
        case T::NaoComeca:
            return balco.rfind(f.texto(), 0) != 0;
        case T::Igual:
            return semBrancos == base::semBrancosFinais(f.texto());
        case T::EmLista:
            return std::any_of(f.textos().begin(), f.textos().end(), [&](const std::string& s) {
                return semBrancos == base::semBrancosFinais(s);
            });
        case T::NaoComo:
            return balco != f.texto();
        case T::Todos:
            return std::all_of(f.partes().begin(), f.partes().end(),
                               [&](const Filtro& p) { return contaAtende(p, balco); });
        case T::Algum:
            return std::any_of(f.partes().begin(), f.partes().end(),
                               [&](const Filtro& p) { return contaAtende(p, balco); });
        // soConta builds no condition of another kind. Should one arrive, the account counts as
        // read, so its postings without data are reported rather than dropped.
        default:
            return true;
    }
}

// The accounts the print's requests read: none means every account.
struct ContasLidas {
    // When set, le answers true without looking at condicoes, which may then be incomplete. With
    // it unset and no condition, as for an empty plan, no account is read.
    bool todas = false;
    // Alternatives: an account is read when at least one of them accepts it.
    std::vector<Filtro> condicoes;
    bool le(const std::string& balco) const {
        return todas || std::any_of(condicoes.begin(), condicoes.end(),
                                    [&](const Filtro& f) { return contaAtende(f, balco); });
    }
};

ContasLidas contasLidas(const std::vector<framework::PedidoRazao>& plano) {
    ContasLidas r;
    std::set<std::string> vistas;
    for (const auto& p : plano) {
        auto f = soConta(p.filtro);
        // One request without an account limit already covers every account, so the remaining
        // requests need not be examined.
        if (!f) {
            r.todas = true;
            return r;
        }
        // Requests that differ only in columns other than the account reduce to the same
        // condition, which is kept once because le tries the list for each row without data. The
        // insertion reads f before the move empties it.
        if (vistas.insert(f->sql()).second) r.condicoes.push_back(std::move(*f));
    }
    return r;
}

// An exact ledger amount in whole cents (the ledger keeps two decimals).
int64_t emCentavos(const db::Decimal& d) {
    // valor is the amount without its decimal point and escala the number of decimals. With one
    // decimal, 1234 (123.4) becomes 12340 cents; with three, 12345 (12.345) becomes 1235, halves
    // going away from zero, and -12345 becomes -1235.
    int64_t v = d.valor;
    for (int e = d.escala; e < 2; ++e) v *= 10;
    for (int e = d.escala; e > 2; --e) v = (v + (v >= 0 ? 5 : -5)) / 10;
    return v;
}

double centavosEmUnidade(int64_t c, int divisor) {
    // The cast comes before the divisions so that they are not integer ones. With a divisor of
    // 1000, 12345678 cents are 123456.78, then 123.45678, shown as 123.46. The divisor must not be
    // zero.
    return framework::Arredonda(2, static_cast<double>(c) / 100 / divisor);
}

std::vector<LancamentoExemplo> exemplos(db::Transacao& t, const std::string& condicao,
                                        const std::vector<db::Parametro>& parametros, int divisor) {
    // condicao becomes part of the statement, so it must name the table by its alias P and leave
    // values as ?, with parametros in the same order. FIRST applies after the ordering, so the
    // samples are the earliest postings.
    db::Comando c(t, "SELECT FIRST " + std::to_string(kExemplos) +
                         " P.BALCO, P.CODRE, P.DATAE, P.IE, P.DEBIT, P.CREDI FROM CONDIA_TCE P "
                         "WHERE " +
                         condicao + " ORDER BY P.DATAE, P.BALCO");
    c.parametros(parametros);
    c.executar();
    std::vector<LancamentoExemplo> r;
    while (c.proxima()) {
        LancamentoExemplo l;
        l.balco = c.texto(0).value_or("");
        l.codre = c.texto(1).value_or("");
        l.data = c.data(2);
        l.ie = c.inteiro(3);
        // A Null amount is not turned into a zero here: the field stays as LancamentoExemplo
        // initialises it.
        if (const auto d = c.decimal(4)) l.debito = emUnidade(d, divisor);
        if (const auto d = c.decimal(5)) l.credito = emUnidade(d, divisor);
        r.push_back(std::move(l));
    }
    return r;
}

// ------------------------------------------------------------------ catalogues

std::optional<std::set<std::string>> lerCatalogo(
    db::Transacao& t, const std::string& sql, const std::string& nome, ResultadoVerificacao& r,
    std::map<std::string, std::string>* nomes = nullptr) {
    // The number of columns in the query decides how a row is read: one is a code, two a code and
    // its name, three a key in two parts. An empty set means the table exists without rows, while
    // nullopt means it could not be read, and callers must keep the two apart.
    try {
        db::Comando c(t, sql);
        c.executar();
        std::set<std::string> s;
        while (c.proxima()) {
            std::string chave = base::semBrancosFinais(c.texto(0).value_or(""));
            // Each part is trimmed before joining, since blanks after the first would otherwise
            // end up inside the key: "01 " and "110 " give "01/110".
            if (c.colunas() > 2) chave += "/" + base::semBrancosFinais(c.texto(1).value_or(""));
            // This must come before the insertion below, which moves chave away.
            if (nomes && c.colunas() == 2) (*nomes)[chave] = c.texto(1).value_or("");
            s.insert(std::move(chave));
        }
        return s;
    } catch (const db::ErroBanco& e) {
        // Only an object absent from the database turns into a check recorded as not executed; any
        // other database error goes on to the caller.
        if (!faltaNoBanco(e)) throw;
        r.verificacoes.push_back(
            naoExecutada(r.achados, kCodigoSemCadastro, "o banco não tem o cadastro " + nome, e));
        return std::nullopt;
    }
}

// ------------------------------------------------------------------ Quadro 3's blocks

struct DespesaForaDosBlocos {
    // Empty when the ledger's group value is Null.
    std::string subfuncao;
    // Already in the unit of the print, that is, divided by vDivisor.
    double empenhado = 0, liquidado = 0, pago = 0;
};

// Expenses of function 12 in the accounts Quadro 3 reads whose sub-function neither block
// lists, by sub-function (the Quadro's own selections, its lists negated).
std::vector<DespesaForaDosBlocos> despesasForaDosBlocos(ContextoImpressao& ctx) {
    // The lists come from Quadro 3 itself, so a sub-function added to either of its blocks leaves
    // this check without a change here.
    std::vector<std::string> listadas = TEnsinoQ3::Tipicas();
    listadas.insert(listadas.end(), TEnsinoQ3::Atipicas().begin(), TEnsinoQ3::Atipicas().end());
    const auto f = TEnsinoQ3::Bloco(Filtro::nao(Filtro::emLista(TEnsinoQ3::Subfuncao(), listadas)),
                                    "", ctx.periodo());
    // Joins the rows of the three requests by sub-function. One that appears in a single request
    // keeps zero in the other two amounts.
    std::map<std::string, DespesaForaDosBlocos> r;
    const double divisor = ctx.periodo().vDivisor;
    struct Passo {
        const Filtro* filtro;
        const char* apelido;
        double DespesaForaDosBlocos::*campo;
    };
    // Each selection is paired with the member its sums go to, so one loop serves all three. The
    // pointers refer to f, which must outlive the loop.
    const Passo passos[] = {{&f.empenhada, "EMPENHADO", &DespesaForaDosBlocos::empenhado},
                            {&f.liquidada, "LIQUIDADO", &DespesaForaDosBlocos::liquidado},
                            {&f.paga, "PAGO", &DespesaForaDosBlocos::pago}};
    // The rehearsal makes these requests too, through pedidosDoRazao, so which requests are made
    // must not depend on the amounts they return.
    for (const auto& p : passos)
        for (const auto& l : ctx.razao().somar({Cabeca{.grupos = {TEnsinoQ3::Subfuncao()},
                             .sinal = framework::Sinal::CreditoMenosDebito,
                             .apelido = p.apelido,
                             .ordenado = true},
                                                *p.filtro})) {
            const std::string s = l.grupos.empty() ? std::string() : l.grupos[0].value_or("");
            auto& d = r[s];
            d.subfuncao = s;
            d.*p.campo = emUnidade(l.valor, divisor);
        }
    std::vector<DespesaForaDosBlocos> v;
    for (auto& [s, d] : r)
        if (temValor(d.empenhado) || temValor(d.liquidado) || temValor(d.pago))
            v.push_back(std::move(d));
    return v;
}

// Postings counted and summed, in cents.
struct Soma {
    // Whole cents keep the running totals exact however many rows are added; the conversion to the
    // print's unit is left to the end.
    int64_t n = 0, debito = 0, credito = 0;
};

// A finding on postings: their count, debits and credits in the unit of the verification, the
// larger of the sums as its amount.
Achado achadoDeLancamentos(const char* codigo, Gravidade g, const Soma& s, int divisor) {
    Achado a;
    a.codigo = codigo;
    a.gravidade = g;
    // Converting the total instead of each posting avoids piling up rounding. With a divisor of
    // 1000, three postings of 4.00 would each round to 0.00, while their total of 12.00 gives
    // 0.01.
    const double deb = centavosEmUnidade(s.debito, divisor),
                 cre = centavosEmUnidade(s.credito, divisor);
    a.valor = std::max(std::fabs(deb), std::fabs(cre));
    // The order matters: verificarDiario reads the debits at index 1 and the credits at index 2 to
    // write its messages.
    a.valores = {{"lancamentos", static_cast<double>(s.n)}, {"debitos", deb}, {"creditos", cre}};
    return a;
}

}  // namespace

// LANCAMENTO_FORA_DO_EXERCICIO and LANCAMENTO_SEM_DADOS from one read of the ledger.
void verificarDiario(ContextoImpressao& ctx, ResultadoVerificacao& r) {
    auto& t = ctx.transacao();
    const int divisor = ctx.periodo().vDivisor;
    const int exercicio = framework::exercicioDoCliente(ctx.periodo().vExercicio);
    const auto colunas = colunasDoDiario(t);
    // A column the catalogue did not return counts as not nullable, so no IS NULL test is built
    // for it.
    auto anulavel = [&](const char* c) {
        const auto it = colunas.find(c);
        return it != colunas.end() && !it->second;
    };
    std::vector<std::string> nulos;
    if (anulavel("DATAE")) nulos.push_back("P.DATAE IS NULL");
    if (anulavel("IE")) nulos.push_back("P.IE IS NULL");
    // Both Null can only happen when both columns allow it. A single Null amount is not a gap,
    // since the posting still has the other one.
    if (anulavel("DEBIT") && anulavel("CREDI"))
        nulos.push_back("(P.DEBIT IS NULL AND P.CREDI IS NULL)");
    std::string semDados;
    for (const auto& n : nulos) semDados += (semDados.empty() ? "" : " OR ") + n;
    // The parentheses hold the ORs together when exemplos receives this text followed by AND. An
    // empty text is also the sign, further down, that there is nothing to search for.
    if (!semDados.empty()) semDados = "(" + semDados + ")";

    const db::Data inicio{exercicio, 1, 1}, fim{exercicio, 12, 31};
    // One pass serves both checks, grouped by account, year and the missing-data flag. A posting
    // with a Null DATAE satisfies neither date comparison and comes in only through semDados. When
    // semDados is empty a constant 0 fills the flag's column, so the column positions read below
    // stay the same.
    std::string sql =
        "SELECT P.BALCO, EXTRACT(YEAR FROM P.DATAE), " +
        (semDados.empty() ? std::string("0") : "CASE WHEN " + semDados + " THEN 1 ELSE 0 END") +
        ", COUNT(*), SUM(P.DEBIT), SUM(P.CREDI) FROM CONDIA_TCE P WHERE P.DATAE < ? OR P.DATAE > "
        "?" +
        (semDados.empty() ? std::string() : " OR " + semDados) + " GROUP BY 1, 2, 3";
    std::map<int, Soma> porAno;
    Soma sem;
    std::set<std::string> contasSemDados;
    std::optional<ContasLidas> doPlano;  // read once, when a posting without data turns up
    {
        db::Comando c(t, sql);
        c.parametros({inicio, fim});
        c.executar();
        while (c.proxima()) {
            const std::string balco = c.texto(0).value_or("");
            const auto ano = c.inteiro(1);
            const bool nulo = c.inteiro(2).value_or(0) != 0;
            const int64_t n = c.inteiro(3).value_or(0);
            const auto d = c.decimal(4), cr = c.decimal(5);
            auto acumular = [&](Soma& s) {
                s.n += n;
                if (d) s.debito += emCentavos(*d);
                if (cr) s.credito += emCentavos(*cr);
            };
            // The year is Null without a date, and rows within the exercise are here only for
            // their missing data, so neither may count as out of it. A posting of another year
            // with a Null IE counts in both checks.
            if (ano && (*ano < exercicio || *ano > exercicio)) acumular(porAno[int(*ano)]);
            if (nulo) {
                if (!doPlano) doPlano = contasLidas(ctx.plano());
                // A gap in an account no request reads changes no figure, so it is not reported.
                if (doPlano->le(balco)) {
                    acumular(sem);
                    contasSemDados.insert(balco);
                }
            }
        }
    }

    // One finding for each year, in ascending order. For an exercise of 2024, postings of 2022 and
    // 2025 give two findings, with different explanations.
    for (const auto& [ano, s] : porAno) {
        Achado a = achadoDeLancamentos(kForaDoExercicio, Gravidade::Impeditivo, s, divisor);
        const double deb = a.valores[1].second, cre = a.valores[2].second;
        a.mensagem = std::to_string(s.n) +
                     (s.n == 1 ? " lançamento do diário está datado"
                               : " lançamentos do diário estão datados") +
                     " de " + std::to_string(ano) + ", fora do exercício de " +
                     std::to_string(exercicio) + " (CADCLI.MEXER): débitos de " +
                     reais(r.periodo.vDivisor, deb) + " e créditos de " +
                     reais(r.periodo.vDivisor, cre) +
                     (ano < exercicio
                          ? ". Os Quadros somam todo lançamento até a data final, e estes entram "
                            "nos saldos e na execução como se fossem do exercício."
                          : ". Os Quadros deste exercício os deixam de fora, mas o banco do "
                            "exercício não deveria tê-los: ou a data está errada, ou são do "
                            "exercício seguinte e faltam no banco dele.") +
                     " Corrija as datas no sistema de contabilidade ou exclua os lançamentos "
                     "antes de publicar.";
        a.lancamentos = exemplos(t, "P.DATAE BETWEEN ? AND ?",
                                 {db::Data{ano, 1, 1}, db::Data{ano, 12, 31}}, divisor);
        r.achados.push_back(std::move(a));
    }
    // Recorded even without findings, so that a check that ran and found nothing can be told from
    // one that did not run.
    r.verificacoes.push_back({kForaDoExercicio, SituacaoCheck::Executada, {}});

    if (semDados.empty()) {
        r.verificacoes.push_back({kSemDados, SituacaoCheck::SemObjeto,
                                  "O diário (CONDIA_TCE) declara DATAE, IE, DEBIT e CREDI Not "
                                  "Null: não há lançamento sem data, tipo ou valores a procurar."});
        return;
    }
    r.verificacoes.push_back({kSemDados, SituacaoCheck::Executada, {}});
    if (sem.n == 0) return;
    Achado a = achadoDeLancamentos(kSemDados, Gravidade::Alerta, sem, divisor);
    const double deb = a.valores[1].second, cre = a.valores[2].second;
    a.mensagem = std::to_string(sem.n) + (sem.n == 1 ? " lançamento" : " lançamentos") +
                 " nas contas que os Quadros do trimestre leem têm data, tipo de lançamento (IE) "
                 "ou os dois valores em branco (débitos de " +
                 reais(r.periodo.vDivisor, deb) + ", créditos de " +
                 reais(r.periodo.vDivisor, cre) +
                 "). Nenhuma soma dos Quadros os considera, e o que eles movimentam falta nos "
                 "valores. Complete os lançamentos no sistema de contabilidade antes de publicar.";
    std::vector<db::Parametro> p;
    std::string contas;
    for (const auto& c : contasSemDados) {
        // The cap limits only the accounts searched for samples, the first 50 in account order;
        // the count and sums of the finding still cover them all. A positive sem.n means at least
        // one account was inserted, so the IN list is never empty.
        if (p.size() >= 50) break;
        contas += (contas.empty() ? "?" : ", ?");
        p.emplace_back(c);
    }
    // semDados holds no ? of its own, so the parameters match the account list one for one.
    a.lancamentos = exemplos(t, semDados + " AND P.BALCO IN (" + contas + ")", p, divisor);
    r.achados.push_back(std::move(a));
}

Catalogos lerCatalogos(db::Transacao& t, ResultadoVerificacao& r) {
    Catalogos c;
    // Each catalogue is read on its own: when one table is absent its member stays empty, a check
    // is recorded as not executed, and the others are still read.
    c.fontes = lerCatalogo(t, "SELECT FONGRUPO FROM FONGRUPO", "FONGRUPO", r);
    // A third column tells the reader that the key has two parts.
    c.aplicacoes = lerCatalogo(t, "SELECT VINGRUPO, VINCODIGO, 1 FROM VINCODIGO", "VINCODIGO", r);
    c.subfuncoes = lerCatalogo(t, "SELECT SUBFUNCAO, NOME FROM TABSUBFUNCAO", "TABSUBFUNCAO", r,
                               &c.nomesSubfuncao);
    return c;
}

void despesasForaDosQuadros(ContextoImpressao& ctx, const Catalogos& cat, ResultadoVerificacao& r) {
    for (const auto& d : despesasForaDosBlocos(ctx)) {
        Achado a;
        a.codigo = kDespesaForaDosQuadros;
        a.gravidade = Gravidade::Alerta;
        // Absolute values let a net reversal weigh as much as an expense: 100 committed, -150
        // liquidated and 0 paid give 150.
        a.valor = std::max({std::fabs(d.empenhado), std::fabs(d.liquidado), std::fabs(d.pago)});
        a.valores = {{"empenhado", d.empenhado}, {"liquidado", d.liquidado}, {"pago", d.pago}};
        // Without TABSUBFUNCAO the map of names is empty, and the message then shows the code
        // alone.
        const auto nome = cat.nomesSubfuncao.find(d.subfuncao);
        const std::string sub =
            d.subfuncao.empty()
                ? std::string("sem subfunção")
                : d.subfuncao + (nome != cat.nomesSubfuncao.end() && !nome->second.empty()
                                     ? " - " + nome->second
                                     : std::string());
        ReferenciaFigura f;
        f.quadro = "3";
        f.tabela = "cdsQ3";
        // The row key carries the code as it was read, empty for none; the wording in sub is only
        // for people to read.
        f.linha = {{"FUNCAO", "12"}, {"SUBFUNCAO", d.subfuncao}};
        f.campo = "EMPENHADO";
        f.descricao = "Função 12, subfunção " + sub;
        a.figuras.push_back(std::move(f));
        a.mensagem = "Despesas da função 12 (educação) na subfunção " + sub +
                     ", que nenhum bloco do Quadro 3 lista: empenhado " +
                     reais(r.periodo.vDivisor, d.empenhado) + ", liquidado " +
                     reais(r.periodo.vDivisor, d.liquidado) + ", pago " +
                     reais(r.periodo.vDivisor, d.pago) +
                     " até o período. Elas não aparecem em Quadro nenhum nem contam na aplicação "
                     "em educação. Confira a classificação funcional dessas despesas.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kDespesaForaDosQuadros, SituacaoCheck::Executada, {}});
}

// ------------------------------------------------------------------ the portal

void trimestresAnteriores(ContextoImpressao& ctx, const std::vector<QuadroCalculado>& qs,
                          const OpcoesVerificacao& o, ResultadoVerificacao& r) {
    if (r.trimestre == 1) {
        r.verificacoes.push_back(
            {kTrimestreAnterior, SituacaoCheck::SemObjeto, "O 1º trimestre não tem anterior."});
        return;
    }
    std::set<std::pair<std::string, std::string>> publicados;  // (period, report code)
    try {
        std::string sql =
            "SELECT T.PERIODO, T.CODIGOREL FROM TAB_TRANSP_WEB T WHERE T.EXERCICIO = ?";
        std::vector<db::Parametro> p{r.periodo.vExercicio};
        // Without an entity, a publication by any of them in the exercise counts.
        if (!o.entidade.empty()) {
            sql += " AND T.ENTIDADE = ?";
            p.emplace_back(o.entidade);
        }
        // filtroPortal enters the statement as SQL text, so it must be empty or something that can
        // follow the WHERE condition, and hold no ?, since no value is bound for it.
        db::Comando c(ctx.transacao(), sql + " " + o.filtroPortal);
        c.parametros(p);
        c.executar();
        while (c.proxima())
            publicados.emplace(c.texto(0).value_or(""),
                               base::semBrancosFinais(c.texto(1).value_or("")));
    } catch (const db::ErroBanco& e) {
        if (!faltaNoBanco(e)) throw;
        r.verificacoes.push_back(naoExecutada(
            r.achados, kTrimestreAnterior, "o banco não tem a tabela do portal TAB_TRANSP_WEB", e));
        return;
    }
    for (int n = 1; n < r.trimestre; ++n) {
        // kTrimestres is indexed from 0 and n counts from 1. The trimester being verified is left
        // out of the loop.
        const std::string periodo = framework::kTrimestres[n - 1];
        std::vector<std::string> faltam;
        for (const auto& q : qs) {
            const auto* linha = localizarQuadro(q.numero);
            // A Quadro that localizarQuadro does not find has no report code to look up, so it is
            // passed over.
            if (!linha) continue;
            if (!publicados.count({periodo, linha->calculo().sigla})) faltam.push_back(q.numero);
        }
        if (faltam.empty()) continue;
        Achado a;
        a.codigo = kTrimestreAnterior;
        a.gravidade = Gravidade::Aviso;
        std::string lista;
        // Joins the numbers as Portuguese prose does: "1", "1 e 2", "1, 2 e 3".
        for (std::size_t i = 0; i < faltam.size(); ++i)
            lista += (i == 0 ? "" : i + 1 == faltam.size() ? " e " : ", ") + faltam[i];
        a.valores = {{"trimestre", static_cast<double>(n)},
                     {"quadrosSemPublicacao", static_cast<double>(faltam.size())}};
        for (const auto& q : faltam) {
            ReferenciaFigura f;
            f.quadro = q;
            f.descricao = "Publicação do " + std::to_string(n) + "º trimestre";
            a.figuras.push_back(std::move(f));
        }
        // The test for all Quadros comes before the one for a single Quadro, so when only one was
        // calculated and it is unpublished the text says "de nenhum Quadro".
        a.mensagem = "O " + std::to_string(n) + "º trimestre de " + r.periodo.vExercicio +
                     " não tem publicação no Portal da Transparência (TAB_TRANSP_WEB) " +
                     (faltam.size() == qs.size()
                          ? std::string("de nenhum Quadro")
                          : (faltam.size() == 1 ? "do Quadro " : "dos Quadros ") + lista) +
                     ". Os trimestres são publicados em ordem: publique o anterior (ensino-cli "
                     "pacote --trimestre " +
                     std::to_string(n) + " --publicar) antes deste.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kTrimestreAnterior, SituacaoCheck::Executada, {}});
}

// The ledger requests of the checks, made in the rehearsal too.
void pedidosDoRazao(ContextoImpressao& ctx) {
    // The result is dropped because only the requests passed to somar matter here. A new check
    // that sums through ctx.razao() needs its call here as well; verificarDiario does not, as it
    // queries the ledger with its own SQL.
    despesasForaDosBlocos(ctx);
}

}  // namespace ensino::quadros::verificacao
