/*
 * Sums the ledger by account group and adds up a grand total. resumirDiario runs one grouped query
 * in a read-only snapshot, adds each row to the total through somar and appends it to the list in
 * the query's order. saldo reuses somar for the balance, and nomeGrupoDiario turns a group's digit
 * into its name.
 */
#include "framework/calculo/resumo_diario.h"

namespace ensino::framework {

namespace {

// Sum of exact amounts at the scale of the larger.
db::Decimal somar(db::Decimal a, const db::Decimal& b) {
    // r takes the larger scale and the other amount is raised to it, so no decimals are lost: 15
    // at scale 1 plus 25 at scale 2 gives 150 + 25 = 175 at scale 2.
    db::Decimal r = a.escala >= b.escala ? a : b;
    const db::Decimal& menor = a.escala >= b.escala ? b : a;
    int64_t v = menor.valor;
    for (int e = menor.escala; e < r.escala; ++e) v *= 10;
    r.valor = (a.escala >= b.escala ? a.valor : b.valor) + v;
    return r;
}

}  // namespace

db::Decimal GrupoDiario::saldo() const {
    db::Decimal c = credito;
    c.valor = -c.valor;
    return somar(debito, c);
}

ResumoDiario resumirDiario(db::Conexao& conexao) {
    auto t = conexao.iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    db::Comando q(t,
                  "SELECT SUBSTRING(P.BALCO FROM 1 FOR 1) AS GRUPO, COUNT(*) AS LANCAMENTOS, "
                  "SUM(P.DEBIT) AS DEBITO, SUM(P.CREDI) AS CREDITO "
                  "FROM CONDIA_TCE P GROUP BY 1 ORDER BY 1");
    q.executar();
    ResumoDiario r;
    while (q.proxima()) {
        GrupoDiario g;
        g.grupo = q.texto("GRUPO").value_or("");
        g.lancamentos = q.inteiro("LANCAMENTOS").value_or(0);
        // SUM is Null when the group has no debit that is not Null; it then counts as 0.00.
        g.debito = q.decimal("DEBITO").value_or(db::Decimal{0, 2});
        g.credito = q.decimal("CREDITO").value_or(db::Decimal{0, 2});
        r.total.debito = somar(r.total.debito, g.debito);
        r.total.credito = somar(r.total.credito, g.credito);
        r.total.lancamentos += g.lancamentos;
        r.grupos.push_back(std::move(g));
    }
    t.commit();
    return r;
}

std::string nomeGrupoDiario(const std::string& g) {
    static const char* nomes[] = {"",
                                  "Ativo",
                                  "Passivo e Patrimônio Líquido",
                                  "Variações Patrimoniais Diminutivas",
                                  "Variações Patrimoniais Aumentativas",
                                  "Controles da Aprovação do Planejamento e Orçamento",
                                  "Controles da Execução do Planejamento e Orçamento",
                                  "Controles Devedores",
                                  "Controles Credores"};
    // The empty first entry lets the digit itself be the index: "3" gives nomes[3]. The range test
    // keeps "0" and "9" out of the array.
    if (g.size() == 1 && g[0] >= '1' && g[0] <= '8') return nomes[g[0] - '0'];
    return g.empty() ? "(sem conta)" : "(grupo não previsto)";
}

}  // namespace ensino::framework
