// ensino-cli resumo [--ini <VORA.INI>]: runs the start-up as the desktop program does (VORA.INI,
// the session from the main module, the client record) and shows the client record and the
// ledger's debit and credit totals by account group.
#include <fmt/format.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/registro.h"
#include "db/banco.h"
#include "shell/dados.h"

namespace ensino::cli {
namespace {

// Sum of exact amounts at the scale of the larger.
db::Decimal somar(db::Decimal a, const db::Decimal& b) {
    // The result starts as the operand with more decimals, and the other is multiplied by ten
    // until the scales match. 1.5 is {15, 1} and 2.25 is {225, 2}: 15 becomes 150, and 150 + 225 =
    // 375 at scale 2, or 3.75. With equal scales the loop does not run.
    db::Decimal r = a.escala >= b.escala ? a : b;
    const db::Decimal& menor = a.escala >= b.escala ? b : a;
    int64_t v = menor.valor;
    for (int e = menor.escala; e < r.escala; ++e) v *= 10;
    r.valor = (a.escala >= b.escala ? a.valor : b.valor) + v;
    return r;
}

// `b` is taken by value, so changing its sign does not touch the caller's amount; the scales are
// then matched by `somar`.
db::Decimal subtrair(const db::Decimal& a, db::Decimal b) {
    b.valor = -b.valor;
    return somar(a, b);
}

// 1234567.8 -> "1.234.567,80" (always two decimals; more when the value has them).
std::string formatoBrasileiro(const db::Decimal& d) {
    // Works on integers throughout, so no digit is lost to floating point. 1234567.8 arrives as
    // 12345678 at scale 1, is raised to 123456780 at scale 2, and is then split into "1234567" and
    // "80".
    int escala = d.escala < 2 ? 2 : d.escala;
    int64_t v = d.valor;
    for (int e = d.escala; e < escala; ++e) v *= 10;
    bool negativo = v < 0;
    // The negation is done in unsigned arithmetic because the smallest int64_t has no positive
    // counterpart and negating it as signed would be undefined.
    uint64_t abs = negativo ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string digitos = std::to_string(abs);
    // Guarantees at least one digit before the comma. The value 5 at scale 2 has one digit, so two
    // zeros are inserted: "005" splits into "0" and "05", giving "0,05".
    if (digitos.size() <= static_cast<size_t>(escala))
        digitos.insert(0, static_cast<size_t>(escala) + 1 - digitos.size(), '0');
    std::string inteira = digitos.substr(0, digitos.size() - escala);
    std::string fracao = digitos.substr(digitos.size() - escala);
    std::string agrupada;
    for (size_t i = 0; i < inteira.size(); ++i) {
        if (i > 0 && (inteira.size() - i) % 3 == 0) agrupada += '.';
        agrupada += inteira[i];
    }
    return (negativo ? "-" : "") + agrupada + "," + fracao;
}

// Account groups of the public-sector chart of accounts, by first digit.
std::string nomeGrupo(const std::string& g) {
    // The empty first entry lets the digit serve directly as the index, so '1' reaches "Ativo".
    static const char* nomes[] = {"",
                                  "Ativo",
                                  "Passivo e Patrimônio Líquido",
                                  "Variações Patrimoniais Diminutivas",
                                  "Variações Patrimoniais Aumentativas",
                                  "Controles da Aprovação do Planejamento e Orçamento",
                                  "Controles da Execução do Planejamento e Orçamento",
                                  "Controles Devedores",
                                  "Controles Credores"};
    // The range test guards the array access. An empty group means that the entry has no account,
    // and digits such as 0 or 9 fall to the last text.
    if (g.size() == 1 && g[0] >= '1' && g[0] <= '8') return nomes[g[0] - '0'];
    return g.empty() ? "(sem conta)" : "(grupo não previsto)";
}

std::string simNao(bool b) {
    return b ? "Sim" : "Não";
}

void executarResumo(const std::string& ini) {
    // Goes through the same shared data object as the desktop start-up, so `cli` below is a
    // reference that is valid only while `dados` lives.
    shell::DadosCompartilhados dados(shell::configuracaoCli(ini));
    auto& cli = dados.CADCLI();

    std::cout << "Cliente\n";
    std::cout << fmt::format("  Entidade:          {}\n", cli.CLNT1);
    std::cout << fmt::format("  Endereço:          {}\n", cli.ENDERECO);
    std::cout << fmt::format("  Cidade:            {} - {}\n", cli.CIDADE, cli.Estado);
    std::cout << fmt::format("  CNPJ:              {}\n", cli.CNPJ);
    std::cout << fmt::format("  Código IBGE:       {}\n", cli.Cidade_IBGE);
    std::cout << fmt::format("  Exercício:         {}\n", cli.Exercicio);
    std::cout << fmt::format("  Empresa:           {}\n", cli.Empresa());
    std::cout << fmt::format("  Multi-entidade:    {}\n", simNao(cli.EstruturaDB()));
    std::cout << fmt::format("  Banco da entidade: {}\n", cli.DB());
    std::cout << fmt::format("  PCASP:             {}\n", simNao(cli.PCASP));
    std::cout << fmt::format("  Banco de dados:    {}\n", dados.caminhoBanco());
    std::cout << fmt::format("  Usuário:           {} ({})\n", dados.getVORA_Usuario(),
                             dados.getVORA_Login());
    std::cout << fmt::format("  Versão:            {}\n\n", shell::textoVersao());

    // A read-only snapshot keeps the figures to one moment of the ledger, even if entries are
    // posted while the rows are read.
    auto t = dados.Conexao().iniciar(db::Isolamento::InstantaneoSomenteLeitura);
    // GROUP BY 1 and ORDER BY 1 refer to the first selected column, the leading character of the
    // account. COUNT(*) includes rows whose amounts are Null, while SUM skips them.
    db::Comando q(t,
                  "SELECT SUBSTRING(P.BALCO FROM 1 FOR 1) AS GRUPO, COUNT(*) AS LANCAMENTOS, "
                  "SUM(P.DEBIT) AS DEBITO, SUM(P.CREDI) AS CREDITO "
                  "FROM CONDIA_TCE P GROUP BY 1 ORDER BY 1");
    q.executar();
    const std::string linha = std::string(118, '-');
    std::cout << "Diário (CONDIA_TCE) por grupo de contas\n";
    std::cout << fmt::format("{:<5} {:<50} {:>11} {:>16} {:>16} {:>16}\n", "Grupo", "Descrição",
                             "Lançamentos", "Débito", "Crédito", "Saldo (D-C)");
    std::cout << linha << "\n";
    // The totals start at two decimals; `somar` raises the scale if a group brings more, so
    // nothing is rounded.
    db::Decimal totalD{0, 2}, totalC{0, 2};
    int64_t totalLanc = 0;
    while (q.proxima()) {
        // A Null account becomes an empty group, which `nomeGrupo` shows as "(sem conta)".
        std::string grupo = q.texto("GRUPO").value_or("");
        int64_t lanc = q.inteiro("LANCAMENTOS").value_or(0);
        // SUM gives Null when the group has no amount at all, and that is shown and added as zero.
        db::Decimal d = q.decimal("DEBITO").value_or(db::Decimal{0, 2});
        db::Decimal c = q.decimal("CREDITO").value_or(db::Decimal{0, 2});
        totalD = somar(totalD, d);
        totalC = somar(totalC, c);
        totalLanc += lanc;
        std::cout << fmt::format("{:<5} {:<50} {:>11} {:>16} {:>16} {:>16}\n", grupo,
                                 nomeGrupo(grupo), lanc, formatoBrasileiro(d), formatoBrasileiro(c),
                                 formatoBrasileiro(subtrair(d, c)));
    }
    // The transaction ends only after the last row is read; the total line below needs nothing
    // more from the database.
    t.commit();
    std::cout << linha << "\n";
    std::cout << fmt::format("{:<5} {:<50} {:>11} {:>16} {:>16} {:>16}\n", "Total", "", totalLanc,
                             formatoBrasileiro(totalD), formatoBrasileiro(totalC),
                             formatoBrasileiro(subtrair(totalD, totalC)));
}

RegistroComando registro([](CLI::App& app, Execucao&) {
    auto* cmd = app.add_subcommand(
        "resumo", "Inicia como o programa (VORA.INI, sessão, cliente) e resume o diário");
    // Held by a shared pointer because the option writes to it during parsing, after this lambda
    // has ended. It stays empty when --ini is not given.
    auto ini = std::make_shared<std::string>();
    cmd->add_option("--ini", *ini, "Arquivo VORA.INI (padrão: o VORA.INI da pasta do executável)");
    cmd->callback([ini] { executarResumo(*ini); });
});

}  // namespace
}  // namespace ensino::cli
