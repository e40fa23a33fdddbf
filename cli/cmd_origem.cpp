// ensino-cli origem <N>: where one figure of a Quadro comes from — its operation, its terms (other
// figures, each to be asked in turn) and its ledger parts down to the postings — computed and
// explained in one snapshot, as JSON, CSV and/or a workbook.

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/comum.h"
#include "cli/registro.h"
#include "framework/calculo/origem.h"
#include "framework/saidas/exportacao.h"
#include "framework/saidas/origens.h"
#include "framework/saidas/planilha.h"
#include "quadros/catalogo.h"

namespace ensino::cli {
namespace {

// The mark {numeros} is replaced when the help is shown, so the list of Quadros follows the
// catalogue. The mark must stay in the text exactly once: make_help looks for it without testing
// the result, and replaces only the first.
constexpr const char* kAjudaModelo =
    R"(Mostra de onde vem um valor de um Quadro: a operação, os valores de que ele é feito e
as parcelas do razão, com as regras e os lançamentos.

Uso:
  ensino-cli origem <N> (--banco <banco> | --ini <VORA.INI>)
                        (--trimestre <1-4> | --inicio dd/mm/aaaa --fim dd/mm/aaaa)
                        [--unidade 1|1000] --tabela <tabela> --linha <chave> [--soma]
                        --campo <CAMPO> [--descer]
                        [--json <arquivo>|-] [--csv <arquivo>] [--xlsx <arquivo>]

Argumentos:
  <N>                 número do Quadro no catálogo: {numeros}

Opções:
  --banco, --ini, --trimestre, --inicio, --fim, --unidade
                      como em "ensino-cli quadro"
  --tabela <tabela>   a tabela do Quadro, como o JSON do Quadro a nomeia ("cdsQ1"), ou uma
                      tabela que o relatório não imprime e os valores leem; "valores" para um
                      valor impresso fora das tabelas (--campo PP_VAAT_ARRECADADO, sem --linha)
  --linha <chave>     a linha: CAMPO=valor[,CAMPO=valor] ("QUADRO=1,SEQ=50"); um valor com
                      vírgula, aspas ou brancos nas pontas vai entre aspas (SEQ=21,TITULO="a, b"),
                      ou #n, a posição da linha na tabela (#1 a primeira)
  --soma              a soma do campo nas linhas que a chave escolhe (a soma de um grupo ou o
                      total do relatório): a chave pode servir a várias linhas ("GRUPO=1"), ser
                      #n-#m (as linhas dessas posições) ou * (todas as linhas)
  --campo <CAMPO>     o campo do valor ("ACUMULADO")
  --descer            segue cada termo até os lançamentos, todos os Quadros no mesmo instante
                      do banco: no JSON cada termo traz a sua "origem"; no CSV e na planilha,
                      as linhas de cada valor da árvore, com o valor na coluna FIGURA
  --json <arquivo>    grava a origem em JSON; "-" escreve na saída padrão
  --csv <arquivo>     grava parcelas, lançamentos e termos numa tabela CSV
  --xlsx <arquivo>    grava a mesma tabela numa planilha (.xlsx)
  -h, --help          mostra esta ajuda

Sem --json, --csv nem --xlsx, o JSON vai para a saída padrão.

Códigos de saída: 0 sucesso (um valor sem lançamentos também é uma resposta); 1 recusa ou
falha (diário não lançado, erro do banco); 2 uso incorreto (tabela, linha ou campo que não
existem: a mensagem lista as linhas candidatas).
)";

class FormatoAjuda : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        std::string r = kAjudaModelo;
        const std::string marca = "{numeros}";
        // If the mark were not found, find would give npos and replace would throw
        // std::out_of_range, so asking for help would fail.
        r.replace(r.find(marca), marca.size(), quadros::numerosDoCatalogo());
        return r;
    }
};

// Everything stays as typed here, the period and the unit included; lerPeriodoDaLinha converts
// those during validation. An empty string means that the option was not given.
struct OpcoesOrigem {
    std::string numero, banco, ini, trimestre, inicio, fim, unidade = "1";
    std::string tabela, linha, campo, json, csv, xlsx;
    bool soma = false, descer = false;
    std::vector<std::string> sobras;
};

// The pointer refers to an entry of the catalogue and is not owned. It is null only until validar
// has found the Quadro.
struct Pedido {
    const quadros::QuadroDoCatalogo* quadro = nullptr;
    PeriodoDaLinha periodo;
};

// Refuses what can be judged from the command line alone. Whether the table, the row and the field
// exist is known only after the Quadro has been computed, so executar handles that part.
Pedido validar(const OpcoesOrigem& o) {
    recusarSobras(o.sobras);
    if (o.numero.empty())
        throw ErroUso{"Informe o número do Quadro (" + quadros::numerosDoCatalogo() + ")."};
    Pedido p;
    p.quadro = quadros::localizarQuadro(o.numero);
    if (!p.quadro)
        throw ErroUso{"Não existe o Quadro \"" + o.numero + "\"; escolha " +
                      quadros::numerosDoCatalogo() + "."};
    exigirBanco(o.banco, o.ini);
    p.periodo = lerPeriodoDaLinha(o.trimestre, o.inicio, o.fim, o.unidade);
    if (o.tabela.empty()) throw ErroUso{"Informe a tabela com --tabela <tabela>."};
    // The values printed outside the tables are addressed through a reserved table name. They have
    // no rows, so --linha and --soma are refused with it, while every other table name requires
    // --linha.
    const bool valores = o.tabela == framework::kTabelaDosValores;
    if (valores && !o.linha.empty())
        throw ErroUso{"Os valores impressos fora das tabelas não têm linhas: retire --linha."};
    if (valores && o.soma) throw ErroUso{"--soma soma linhas de uma tabela, não valores."};
    // The same missing option gets two messages because a sum accepts more forms of key, such as a
    // range of positions or *, than a single figure does.
    if (!valores && o.linha.empty())
        throw ErroUso{o.soma ? "Informe as linhas da soma com --linha CAMPO=valor, #n-#m ou *."
                             : "Informe a linha com --linha CAMPO=valor[,CAMPO=valor] ou --linha "
                               "#n."};
    if (o.campo.empty()) throw ErroUso{"Informe o campo do valor com --campo <CAMPO>."};
    if (o.csv == "-") throw ErroUso{"--csv pede o nome de um arquivo."};
    if (o.xlsx == "-") throw ErroUso{"--xlsx pede o nome de um arquivo."};
    // Compares each pair of outputs by their text as typed. The outer loop leaves json out because
    // csv and xlsx already meet it in the inner one; a != b compares addresses, so an option is
    // not compared with itself, and empty names do not count. With --json x --csv x, the csv pass
    // finds json equal and refuses.
    for (const auto* a : {&o.csv, &o.xlsx})
        for (const auto* b : {&o.json, &o.csv, &o.xlsx})
            if (a != b && !a->empty() && *a == *b)
                throw ErroUso{"--json, --csv e --xlsx não podem gravar no mesmo arquivo."};
    return p;
}

// Computes the Quadro, finds the origin of one figure in it and writes that origin in the
// requested forms. The connection stays open throughout, because the explained Quadro is asked for
// the tree or the postings after the calculation.
void executar(const OpcoesOrigem& o, Execucao& execucao) {
    Pedido pedido;
    try {
        pedido = validar(o);
    } catch (const ErroUso& e) {
        relatarErroUso("origem", e);
        execucao.status = 2;
        return;
    }
    db::Conexao con = abrirBanco(o.banco, o.ini);
    shell::TCadCli cliente = lerCliente(con);
    // Needs the client just read as well as the options, which is why the period is settled only
    // after the database is open.
    const framework::Periodo periodo =
        periodoDoPedido(cliente, pedido.periodo.trimestre, pedido.periodo.inicio,
                        pedido.periodo.fim, pedido.periodo.divisor);
    // Going down, the terms' Quadros are computed in the same snapshot.
    framework::QuadroExplicado explicado(
        con, pedido.quadro->calculo(), periodo, {}, "O",
        o.descer ? quadros::calculosDoCatalogo() : std::vector<framework::CalculoQuadro>{});
    framework::OrigemDeValor origem;
    // Filled only with --descer. From here on, whether it holds a tree decides which shape every
    // output takes.
    std::optional<framework::ArvoreDeOrigem> arvore;
    // A wrong table, row or field shows up only against the computed tables. It is still a mistake
    // in the command line, so it is reported like those found by validar and ends with status 2.
    try {
        if (o.soma) {
            const auto& calculado = explicado.calculado();
            // A sum first resolves the key to the rows it selects, then builds one origin over all
            // of them; the other branch explains a single figure.
            origem = framework::origemDaSoma(
                calculado, o.tabela,
                framework::localizarLinhas(framework::tabelaDoQuadro(calculado, o.tabela), o.linha),
                o.campo);
            // The origin of a sum is labelled with the key as the user typed it, for instance
            // "GRUPO=1" or "#2-#5".
            origem.linha = o.linha;
        } else {
            origem = explicado.origem(o.tabela, o.linha, o.campo);
        }
        // The tree grows from the origin just found, so it must follow both branches; it stays
        // inside the try so that a key refused on the way down gets the same answer.
        if (o.descer) arvore = explicado.arvore(origem);
    } catch (const framework::ChaveInvalida& e) {
        relatarErroUso("origem", ErroUso{e.what()});
        execucao.status = 2;
        return;
    }
    framework::LancamentosDasParcelas lancamentos;
    // Set in both cases, but the postings themselves are read below only when there is no tree.
    lancamentos.modo = framework::LancamentosDasParcelas::Modo::Todos;
    // Going down, the tree holds every level's postings, read together.
    if (!arvore) lancamentos.porParcela = explicado.lancamentos(origem.origem.parcelas);
    // A function rather than a string, so the JSON is built only when it is going to be written; a
    // run with --csv alone does not build it. The text is indented by two spaces and ends with a
    // newline.
    auto json = [&] {
        return (arvore ? framework::paraJson(*arvore) : framework::paraJson(origem, lancamentos))
                   .dump(2) +
               "\n";
    };

    std::vector<std::string> gravados;
    const bool nenhuma = o.json.empty() && o.csv.empty() && o.xlsx.empty();
    // With no output named, the JSON goes to standard output, exactly as with "-". In both cases
    // nothing is added to gravados for it.
    if (nenhuma || o.json == "-") {
        std::cout << json();
    } else if (!o.json.empty()) {
        framework::gravarArquivo(o.json, json());
        gravados.push_back(o.json);
    }
    if (!o.csv.empty()) {
        // The table is composed in memory first, so gravarArquivo receives the whole text at once.
        std::ostringstream csv;
        framework::escreverCsv(arvore ? framework::tabelaDaArvore(*arvore)
                                      : framework::tabelaDaOrigem(origem, lancamentos),
                               csv);
        framework::gravarArquivo(o.csv, csv.str());
        gravados.push_back(o.csv);
    }
    if (!o.xlsx.empty()) {
        framework::gravarPlanilha(o.xlsx, {arvore ? framework::folhaDaArvore(*arvore)
                                                  : framework::folhaDaOrigem(origem, lancamentos)});
        gravados.push_back(o.xlsx);
    }
    // With "-" standard output must hold the JSON and nothing else, or a program reading it would
    // fail to parse it. Without any output option the list is empty, so no line follows the JSON
    // there either.
    if (o.json != "-")
        for (const auto& g : gravados) std::cout << "Gravado: " << g << "\n";
    execucao.status = 0;
}

RegistroComando registro([](CLI::App& app, Execucao& execucao) {
    auto* cmd = app.add_subcommand("origem", "Mostra de onde vem um valor de um Quadro");
    cmd->formatter(std::make_shared<FormatoAjuda>());
    cmd->allow_extras();
    // Shared with the callback because CLI11 writes into these fields after this lambda has ended.
    auto o = std::make_shared<OpcoesOrigem>();
    // Registered without dashes, so it is the positional argument. It is not marked as required:
    // validar reports its absence in Portuguese, with the catalogue's numbers.
    cmd->add_option("numero", o->numero);
    cmd->add_option("--banco", o->banco);
    cmd->add_option("--ini", o->ini);
    cmd->add_option("--trimestre", o->trimestre);
    cmd->add_option("--inicio", o->inicio);
    cmd->add_option("--fim", o->fim);
    cmd->add_option("--unidade", o->unidade);
    cmd->add_option("--tabela", o->tabela);
    cmd->add_option("--linha", o->linha);
    cmd->add_option("--campo", o->campo);
    cmd->add_flag("--soma", o->soma);
    cmd->add_flag("--descer", o->descer);
    cmd->add_option("--json", o->json);
    cmd->add_option("--csv", o->csv);
    cmd->add_option("--xlsx", o->xlsx);
    cmd->callback([o, cmd, &execucao] {
        // Copied before executar, since validar looks at the leftovers first.
        o->sobras = cmd->remaining();
        executar(*o, execucao);
    });
});

}  // namespace
}  // namespace ensino::cli
