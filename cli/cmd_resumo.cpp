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
#include "framework/calculo/resumo_diario.h"
#include "report/formato.h"
#include "shell/dados.h"

namespace ensino::cli {
namespace {

// 1234567.8 -> "1.234.567,80": two decimals, more when the amount has them.
std::string formatoBrasileiro(const db::Decimal& d) {
    // The pattern gets as many zeros after the point as the amount's scale, with a floor of two:
    // scale 0 or 1 gives "#,0.00", scale 4 gives "#,0.0000". The amount is converted to double on
    // the way, so the text is for display, not for further sums.
    return report::formatarNumero(d.paraDouble(),
                                  "#,0." + std::string(d.escala < 2 ? 2 : d.escala, '0'));
}

std::string simNao(bool b) {
    return b ? "Sim" : "Não";
}

// The client block is written before the ledger is read, so a failure in the ledger query still
// leaves the client's data in the output. `cli` is a reference obtained from `dados`, which
// therefore has to live through the whole function.
void executarResumo(const std::string& ini) {
    shell::DadosCompartilhados dados(shell::configuracaoCli(ini));
    auto& cli = dados.CADCLI();

    std::cout << "Cliente\n";
    std::cout << fmt::format("  Entidade:          {}\n", cli.CLNT1);
    std::cout << fmt::format("  Endereço:          {}\n", cli.ENDERECO);
    std::cout << fmt::format("  Cidade:            {} - {}\n", cli.CIDADE, cli.Estado);
    std::cout << fmt::format("  CNPJ:              {}\n", cli.CNPJ);
    std::cout << fmt::format("  Código IBGE:       {}\n", cli.Cidade_IBGE);
    std::cout << fmt::format("  Exercício:         {}\n", cli.Exercicio);
    std::cout << fmt::format("  Empresa:           {}\n", cli.EMPRESA);
    std::cout << fmt::format("  Multi-entidade:    {}\n", simNao(cli.EstruturaDB()));
    std::cout << fmt::format("  Banco da entidade: {}\n", cli.DB());
    std::cout << fmt::format("  PCASP:             {}\n", simNao(cli.PCASP));
    std::cout << fmt::format("  Banco de dados:    {}\n", dados.caminhoBanco());
    std::cout << fmt::format("  Usuário:           {} ({})\n", dados.getVORA_Usuario(),
                             dados.getVORA_Login());
    std::cout << fmt::format("  Versão:            {}\n\n", shell::textoVersao());

    const framework::ResumoDiario resumo = framework::resumirDiario(dados.Conexao());
    const std::string linha = std::string(118, '-');
    // Shared by the group rows and the total row. Its format string repeats the heading's, so a
    // change of column width must be made in both. The widths are minimums: a name longer than 50
    // is not cut and pushes its row to the right.
    auto linhaGrupo = [](const std::string& grupo, const std::string& nome,
                         const framework::GrupoDiario& g) {
        return fmt::format("{:<5} {:<50} {:>11} {:>16} {:>16} {:>16}\n", grupo, nome, g.lancamentos,
                           formatoBrasileiro(g.debito), formatoBrasileiro(g.credito),
                           formatoBrasileiro(g.saldo()));
    };
    std::cout << "Diário (CONDIA_TCE) por grupo de contas\n";
    std::cout << fmt::format("{:<5} {:<50} {:>11} {:>16} {:>16} {:>16}\n", "Grupo", "Descrição",
                             "Lançamentos", "Débito", "Crédito", "Saldo (D-C)");
    std::cout << linha << "\n";
    for (const auto& g : resumo.grupos)
        std::cout << linhaGrupo(g.grupo, framework::nomeGrupoDiario(g.grupo), g);
    std::cout << linha << "\n";
    // The total comes ready from resumirDiario; nothing is summed while the rows are printed.
    std::cout << linhaGrupo("Total", "", resumo.total);
}

RegistroComando registro([](CLI::App& app, Execucao&) {
    auto* cmd = app.add_subcommand(
        "resumo", "Inicia como o programa (VORA.INI, sessão, cliente) e resume o diário");
    // The option writes into this string during parsing, after this lambda has returned. The
    // callback's copy of the shared pointer keeps it alive until then; a local string would be
    // gone.
    auto ini = std::make_shared<std::string>();
    cmd->add_option("--ini", *ini, "Arquivo VORA.INI (padrão: o VORA.INI da pasta do executável)");
    cmd->callback([ini] { executarResumo(*ini); });
});

}  // namespace
}  // namespace ensino::cli
