// ensino-cli quadro <N>: computes a Quadro of the catalogue for a trimester or a date range and
// writes its tables as JSON and/or CSV, its report as PDF and/or PNG pages (without any of
// them, a readable listing on stdout).
//
// The command only resolves its options (database, client exercise, period, unit) and shows the
// result; the computing is framework::calcularQuadro, the same the desktop program calls, and
// a print goes through the Quadro's report module (framework::ModuloRelatorio), as the
// desktop program's print does, with its files as the destination.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/erros.h"
#include "base/texto.h"
#include "cli/comum.h"
#include "cli/registro.h"
#include "db/banco.h"
#include "framework/calculo/arredonda.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/exportacao.h"
#include "framework/saidas/planilha.h"
#include "framework/saidas/publicacao.h"
#include "quadros/catalogo.h"
#include "report/formato.h"
#include "report/render.h"

namespace ensino::cli {
namespace {

namespace fs = std::filesystem;

// A template rather than the final text: textoAjuda puts the catalogue's numbers in place of
// {numeros}. The options and exit codes are plain text, so a change in the registration, in
// validar or in the statuses has to be repeated here.
constexpr const char* kAjudaModelo =
    R"(Calcula um Quadro do Ensino para um período e grava suas tabelas.

Uso:
  ensino-cli quadro <N> (--banco <banco> | --ini <VORA.INI>)
                        (--trimestre <1-4> | --inicio dd/mm/aaaa --fim dd/mm/aaaa)
                        [--unidade 1|1000] [--json <arquivo>|-] [--csv <arquivo>]
                        [--pdf <arquivo>] [--png <pasta>] [--xlsx <arquivo>]
                        [--assinaturas sim|nao]
                        [--publicar --usuario <código> [--sim]]

Argumentos:
  <N>                 número do Quadro no catálogo: {numeros}

Banco de dados (um dos dois):
  --banco <banco>     arquivo do banco (embutido) ou servidor:caminho / servidor/porta:caminho
  --ini <VORA.INI>    o banco do exercício indicado por este VORA.INI

Período (um dos dois):
  --trimestre <1-4>   o trimestre do exercício do cliente (CADCLI.MEXER)
  --inicio <data>     data inicial, dd/mm/aaaa (com --fim)
  --fim <data>        data final, dd/mm/aaaa (com --inicio)

Opções:
  --unidade 1|1000    valores em R$ 1 (padrão) ou em R$ 1000
  --json <arquivo>    grava o Quadro em JSON; "-" escreve na saída padrão
  --csv <arquivo>     grava cada tabela em CSV (";" e vírgula decimal); com várias tabelas,
                      um arquivo por tabela, com o nome da tabela acrescentado ao nome dado
  --pdf <arquivo>     imprime o relatório do Quadro em PDF (A4, autor "Brevant", título "VORA")
  --png <pasta>       imprime o relatório do Quadro como imagens PNG, uma por página
                      (pagina-001.png, pagina-002.png ...), criando a pasta se preciso
  --xlsx <arquivo>    grava as tabelas do Quadro numa planilha (.xlsx): os números como
                      números no formato brasileiro, os cabeçalhos congelados
  -h, --help          mostra esta ajuda

  --assinaturas sim|nao
                      sem a opção, o relatório sai com as assinaturas definidas para a
                      entidade e, se não houver, sem elas, sem perguntar; "sim" mostra a
                      pergunta "Definir Assinaturas?" e a responde Sim (o relatório sai sem
                      assinaturas: defina-as no programa); "nao" imprime sem assinaturas
  --publicar          depois de imprimir o trimestre (--trimestre), oferece a publicação do
                      relatório no Portal da Transparência (TAB_TRANSP_WEB), como o programa;
                      pede a sessão do sistema (VORA_CODIGO, VORA_LOGIN e VORA_USUARIO)
  --usuario <código>  código do usuário que publica; precisa do direito de manter os
                      relatórios do portal (SENHA) e de um cliente habilitado (TRANSP_WEB)
  --sim               responde Sim à pergunta "PUBLICAR WEB ?" (sem ela, a resposta é Não)

Sem --json, --csv, --pdf, --png, --xlsx nem --publicar, as tabelas são listadas na saída padrão.
Usuário e senha do banco vêm da configuração da instalação (ISC_USER/ISC_PASSWORD ou o
arquivo de credenciais), nunca da linha de comando.

Códigos de saída: 0 sucesso; 1 recusa ou falha (diário não lançado, erro do banco,
publicação recusada pelo banco); 2 uso incorreto; 4 publicação não permitida a este cliente ou
usuário (nada é publicado nem dito).
)";

// The help with the numbers of the catalogue.
std::string textoAjuda() {
    std::string r = kAjudaModelo;
    const std::string marca = "{numeros}";
    // Relies on the mark being present. Were it removed from the template, find would return npos
    // and replace would throw std::out_of_range instead of showing the help.
    r.replace(r.find(marca), marca.size(), quadros::numerosDoCatalogo());
    return r;
}

// The Portuguese help in place of CLI11's English layout.
class FormatoAjuda : public CLI::Formatter {
  public:
    // The app, the name and the mode are ignored: the same text is shown however the help is
    // requested.
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        return textoAjuda();
    }
};

// The command line as given. An option that acts on the computed Quadro (another file format,
// the report, the publication) adds its field here, its check to `validar` and its work after
// calcularQuadro in `executar`.
struct OpcoesQuadro : OpcoesImpressao {
    // Kept as text because the catalogue is searched by text; a number that does not exist is
    // refused in validar together with the list of valid ones.
    std::string numero;
    std::string trimestre;
    std::string inicio;
    std::string fim;
    // The only field here with a value of its own. The others start empty, and empty is what the
    // code reads as "not given".
    std::string unidade = "1";
    std::string json;
    std::string csv;
    std::string pdf;
    std::string png;
    std::string xlsx;
    std::vector<std::string> sobras;  // anything CLI11 did not recognise
};

// A mistake in the command line: shown with a pointer to the help, status 2.
struct ErroUso {
    std::string mensagem;
};

// What the options ask for, checked before any database is touched.
struct Pedido {
    // Points into the catalogue and is not owned. validar returns only after setting it, so
    // executar uses it without a test.
    const quadros::QuadroDoCatalogo* quadro = nullptr;
    // Empty when the period was given by two dates. Publishing needs it filled, which validar
    // guarantees, and imprimir relies on that when it names the trimester.
    std::optional<int> trimestre;
    db::Data inicio{}, fim{};
    int divisor = 1;
};

// Makes every check that needs only the command line and throws at the first mistake. The period
// is converted midway, because the publication tests further down need to know whether a trimester
// was given.
Pedido validar(const OpcoesQuadro& o) {
    // The first leftover is reported before anything else: it is often the cause of an option that
    // would then appear to be missing. A leading dash decides whether it is called an option or an
    // argument.
    if (!o.sobras.empty()) {
        const std::string& s = o.sobras.front();
        throw ErroUso{s.rfind("-", 0) == 0 ? "Opção desconhecida: " + s
                                           : "Argumento inesperado: " + s};
    }
    if (o.numero.empty())
        throw ErroUso{"Informe o número do Quadro (" + quadros::numerosDoCatalogo() + ")."};
    const auto* quadro = quadros::localizarQuadro(o.numero);
    if (!quadro)
        throw ErroUso{"Não existe o Quadro \"" + o.numero + "\"; escolha " +
                      quadros::numerosDoCatalogo() + "."};
    // Equal answers mean that neither or both were given, and both cases are refused.
    if (o.banco.empty() == o.ini.empty())
        throw ErroUso{
            "Informe o banco de dados com --banco <banco> ou --ini <VORA.INI> (um dos "
            "dois)."};

    Pedido p;
    p.quadro = quadro;
    // The shared reader throws its own error type, while executar catches only the ErroUso of this
    // file. Without the translation a wrong period would escape as a failure and not end with
    // status 2 and the pointer to the help.
    try {
        const PeriodoDaLinha pl = lerPeriodoDaLinha(o.trimestre, o.inicio, o.fim, o.unidade);
        p.trimestre = pl.trimestre;
        p.inicio = pl.inicio;
        p.fim = pl.fim;
        p.divisor = pl.divisor;
    } catch (const ErroDeUso& e) {
        throw ErroUso{e.mensagem};
    }
    // Two formats on one stream could not be told apart by the program reading it.
    if (o.json == "-" && o.csv == "-")
        throw ErroUso{"Só uma das saídas pode ir para a saída padrão (-)."};
    // The test for an empty name matters: two options that were not given are both empty, and
    // would otherwise count as the same file.
    if (!o.json.empty() && o.json != "-" && o.json == o.csv)
        throw ErroUso{"--json e --csv não podem gravar no mesmo arquivo."};
    if (o.pdf == "-") throw ErroUso{"--pdf pede o nome de um arquivo."};
    if (o.png == "-") throw ErroUso{"--png pede o nome de uma pasta."};
    if (o.xlsx == "-") throw ErroUso{"--xlsx pede o nome de um arquivo."};
    // Names are compared as typed. --png is left out because it names a folder and not a file.
    if (!o.xlsx.empty() && (o.xlsx == o.json || o.xlsx == o.csv || o.xlsx == o.pdf))
        throw ErroUso{"--xlsx não pode gravar no mesmo arquivo que --json, --csv ou --pdf."};
    if (!o.assinaturas.empty() && o.assinaturas != "sim" && o.assinaturas != "nao")
        throw ErroUso{"--assinaturas deve ser sim ou nao (recebido \"" + o.assinaturas + "\")."};
    // The publication belongs to a trimester, so a range of dates is refused even if it happens to
    // cover one exactly.
    if (o.publicar && !p.trimestre)
        throw ErroUso{"--publicar pede o período por --trimestre <1-4>."};
    if (o.publicar && o.usuario.empty())
        throw ErroUso{"--publicar pede o código do usuário em --usuario <código>."};
    // Options that would have no effect are refused rather than ignored, so a user who forgot
    // --publicar does not take the run for a publication.
    if (!o.publicar && (o.sim || !o.usuario.empty()))
        throw ErroUso{"--sim e --usuario só valem com --publicar."};
    if (!o.pdf.empty() && (o.pdf == o.json || o.pdf == o.csv))
        throw ErroUso{"--pdf não pode gravar no mesmo arquivo que --json ou --csv."};
    return p;
}

// 1234567.891 -> "1.234.567,89": rounded as the generators round, then in the report's format.
std::string valorBrasileiro(double v) {
    // Rounding comes first, so the formatter receives a value that already has two decimals and
    // its own rounding has nothing left to decide.
    return report::formatarNumero(framework::Arredonda(2, v), "#,0.00");
}

// Every table as aligned columns: texts left, numbers right, Null blank.
void listar(const framework::QuadroCalculado& r, const framework::CalculoQuadro& q,
            std::ostream& out) {
    // The heading shows the period and divisor of the computed result, not those of the command
    // line, so it describes the figures actually listed.
    out << q.titulo << "\n"
        << "Período: " << r.periodo.dataInicial.ddmmaaaa() << "  até  "
        << r.periodo.dataFinal.ddmmaaaa() << "    Unidade: R$ " << r.periodo.vDivisor << "\n";
    // Each table takes two passes: the first turns every cell into text and finds the widest of
    // each column, the second prints. A width is not known until the last row has been seen.
    for (const auto& t : r.tabelas) {
        const auto& campos = t.campos();
        std::vector<std::vector<std::string>> celulas;
        std::vector<std::size_t> larguras;
        // Widths start from the column titles, so a table without rows still prints an aligned
        // heading. They count characters and not bytes: "Educação" is 8 characters but 10 bytes in
        // UTF-8, and counting bytes would shift the columns.
        for (const auto& c : campos) larguras.push_back(base::caracteresUtf8(c.nome));
        // Rows are taken in the order the table defines, which gives the storage positions one
        // after another; the field indexes stay those of campos.
        for (std::size_t pos : t.ordem()) {
            std::vector<std::string> linha;
            for (std::size_t c = 0; c < campos.size(); ++c) {
                const auto& v = t.valor(pos, static_cast<int>(c));
                std::string s;
                // A cell holds one of several types and at most one of these tests succeeds. Null
                // matches none of them, so the text stays empty and the cell prints blank.
                if (auto* i = std::get_if<int>(&v)) s = std::to_string(*i);
                if (auto* d = std::get_if<double>(&v)) s = valorBrasileiro(*d);
                if (auto* x = std::get_if<std::string>(&v)) s = *x;
                // Must come before the next line, which moves the text away.
                larguras[c] = std::max(larguras[c], base::caracteresUtf8(s));
                linha.push_back(std::move(s));
            }
            celulas.push_back(std::move(linha));
        }
        auto celula = [&](const std::string& s, std::size_t c) {
            // The subtraction cannot go below zero because the width is the maximum over the title
            // and all cells of the column; as the type is unsigned, a cell left out of that
            // maximum would ask for an enormous padding. With width 8, "1,00" gets 4 spaces.
            std::string pad(larguras[c] - base::caracteresUtf8(s), ' ');
            // The side depends on the type of the field and not on the cell, so a title lines up
            // with the values below it.
            return campos[c].tipo == framework::TipoCampo::Texto ? s + pad : pad + s;
        };
        out << "\n" << t.nome() << "\n";
        // Two spaces stand before each column except the first, so no line starts with a
        // separator.
        for (std::size_t c = 0; c < campos.size(); ++c)
            out << (c ? "  " : "") << celula(campos[c].nome, c);
        out << "\n";
        for (const auto& linha : celulas) {
            for (std::size_t c = 0; c < linha.size(); ++c)
                out << (c ? "  " : "") << celula(linha[c], c);
            out << "\n";
        }
    }
    // Figures that belong to no table; the block is left out when the Quadro has none.
    if (!r.valores.empty()) {
        out << "\nvalores\n";
        for (const auto& v : r.valores) out << v.nome << "  " << valorBrasileiro(v.valor) << "\n";
    }
}

// `cliente`: the header of the workbook's report sheet, read only when --xlsx asks for it.
void escreverSaidas(const OpcoesQuadro& o, const framework::QuadroCalculado& r,
                    const framework::DefinicaoImpressao& impressao,
                    const framework::DadosCliente* cliente) {
    // The PDF, the images and the publication are already done when this runs. Only the JSON, CSV
    // and workbook are written here, all from the same computed result, followed by the listing if
    // nothing at all was requested.
    const framework::CalculoQuadro& q = impressao.quadro;
    std::vector<std::string> gravados;
    if (!o.json.empty()) {
        std::string texto = framework::textoJson(r);
        // Standard output is not a file, so nothing is added to the list of written names.
        if (o.json == "-") {
            std::cout << texto;
        } else {
            framework::gravarArquivo(o.json, texto);
            gravados.push_back(o.json);
        }
    }
    if (!o.csv.empty()) {
        if (o.csv == "-") {
            // The number of tables is known only after the calculation, so validar cannot make
            // this test. Anything other than exactly one table is refused, since a single stream
            // has no place for the table names that the file form puts into its file names.
            if (r.tabelas.size() != 1)
                throw base::ErroUsuario(
                    "O Quadro " + q.numero +
                    " tem várias tabelas: informe um nome de arquivo em --csv.");
            framework::escreverCsv(r.tabelas.front(), std::cout);
        } else {
            // One name given may produce several files, so the paths listed are the ones returned
            // and not the option's text.
            for (const auto& p : framework::gravarCsv(o.csv, r)) gravados.push_back(p.string());
        }
    }
    if (!o.xlsx.empty()) {
        // The client is dereferenced without a test: the caller must pass it whenever --xlsx is
        // given. executar reads it under that same condition.
        auto folhas = framework::folhasDoQuadro(r, impressao, *cliente, "Quadro " + q.numero);
        // The order of the list is the order of the sheets: the report first, then the data.
        framework::gravarPlanilha(o.xlsx, {std::move(folhas.relatorio), std::move(folhas.dados)});
        gravados.push_back(o.xlsx);
    }
    // The listing is what remains when no option asked for anything else. PDF, PNG and publication
    // are tested although they are not handled here, because they too mean that the user already
    // has a result.
    if (o.json.empty() && o.csv.empty() && o.pdf.empty() && o.png.empty() && o.xlsx.empty() &&
        !o.publicar)
        listar(r, q, std::cout);
    // When either format goes to standard output these lines are held back, or they would mix with
    // the data. imprimir applies the same rule to its own files.
    if (o.json != "-" && o.csv != "-")
        for (const auto& g : gravados) std::cout << "Gravado: " << g << "\n";
}

// ensino-cli's print lands in files: the PDF and/or the PNG pages the options name.
class DestinoArquivos : public framework::Destino {
  public:
    // Keeps a reference to the options, so they must outlive the destination; imprimir creates it
    // as a local and receives the options from its caller.
    explicit DestinoArquivos(const OpcoesQuadro& o) : o_(o) {}
    // Both forms come from the same document. A run that only publishes names neither, and then no
    // file is written here.
    void entregar(const report::Documento& doc) override {
        if (!o_.pdf.empty()) {
            report::salvarPdf(doc, o_.pdf);
            gravados.push_back(o_.pdf);
        }
        if (!o_.png.empty())
            for (const auto& arq : report::salvarPngs(doc, o_.png))
                gravados.push_back(arq.string());
    }
    std::vector<std::string> gravados;

  private:
    const OpcoesQuadro& o_;
};

// Prints the Quadro through its report module to PDF and/or PNG pages; the tables of that
// print are the ones the other outputs write.
framework::QuadroCalculado imprimir(const OpcoesQuadro& o, const Pedido& pedido, db::Conexao& con,
                                    shell::TCadCli& cliente, const framework::Periodo& periodo,
                                    Execucao& execucao) {
    // These locals depend on one another: the module works with the client and environment of the
    // print support, and that environment refers to the destination. They are therefore built in
    // this order and live until the print is over.
    ImpressaoCli impressao(con, cliente, o);
    DestinoArquivos destino(o);
    framework::ModuloRelatorio modulo(pedido.quadro->impressao, con, impressao.cliente(),
                                      impressao.ambiente(destino));
    // Only a publication asks for the trimester check.
    modulo.imprime(periodo, o.publicar ? pedido.trimestre : std::nullopt);
    // Empty when no publication result was recorded, as in a print without --publicar; the status
    // then keeps the value executar gave it.
    if (const auto& publicado = impressao.portal().resultado()) {
        using R = framework::ResultadoPublicacao;
        switch (*publicado) {
            case R::Publicado:
                // The trimester can be read without a test because validar refuses --publicar
                // without one. The names start at index zero, so trimester 1 reads position 0.
                std::cout << "Publicado no Portal da Transparência: "
                          << pedido.quadro->calculo().titulo << " ("
                          << framework::kTrimestres[*pedido.trimestre - 1] << ")\n";
                break;
            // Nothing is printed, as the help says; the status alone tells the caller. The run
            // goes on, so the other outputs are still written.
            case R::NaoPermitido:
                execucao.status = 4;
                break;
            // Neither is treated as a failure: the status stays at 0 and the print remains valid.
            case R::NaoConfirmado:
            case R::SemArquivo:
                break;
            // An uncertain outcome counts as a failure too, because the publication cannot be
            // confirmed.
            case R::ErroAplicacao:
            case R::Erro:
            case R::Incerto:
                execucao.status = 1;
                break;
        }
    }
    if (o.json != "-" && o.csv != "-")
        for (const auto& g : destino.gravados) std::cout << "Gravado: " << g << "\n";
    // Valid only after imprime, which leaves the computed tables in the module. They are returned
    // by value, since the module ends with this function.
    return *modulo.quadro();
}

// Follows one path for all options: validate, open the database, read the client, settle the
// period, compute once, write. The calculation is either part of the print or done directly, but
// not both, so all outputs share its figures.
void executar(const OpcoesQuadro& o, Execucao& execucao) {
    Pedido pedido;
    try {
        pedido = validar(o);
    } catch (const ErroUso& e) {
        std::cerr << "ensino-cli quadro: " << e.mensagem << "\n"
                  << "Use \"ensino-cli quadro --help\" para ver as opções.\n";
        execucao.status = 2;
        return;
    }
    // Every Quadro of the catalogue has its generator and its report module.
    const bool impresso = !o.pdf.empty() || !o.png.empty() || o.publicar;
    // Opened only after the command line has passed, so a usage mistake is answered without
    // waiting for a connection.
    db::Conexao con = abrirBanco(o.banco, o.ini);
    shell::TCadCli cliente = lerCliente(con);
    framework::Periodo periodo =
        periodoDoPedido(cliente, pedido.trimestre, pedido.inicio, pedido.fim, pedido.divisor);
    // Set before the work and not after it: imprimir may replace it with 1 or 4 according to the
    // publication, and a later assignment would erase that.
    execucao.status = 0;
    // A print computes the Quadro inside its report module, so the direct calculation is used only
    // when no PDF, images or publication were requested.
    auto resultado = impresso ? imprimir(o, pedido, con, cliente, periodo, execucao)
                              : framework::calcularQuadro(con, pedido.quadro->calculo(), periodo);
    std::optional<framework::DadosCliente> dados;
    if (!o.xlsx.empty()) dados = framework::lerDadosCliente(con, cliente);
    // The pointer is null exactly when --xlsx is absent, the one case in which escreverSaidas does
    // not use it.
    escreverSaidas(o, resultado, pedido.quadro->impressao, dados ? &*dados : nullptr);
}

// Declares the command through a namespace-scope object; the lambda only describes the options,
// and the work starts in the callback after parsing.
RegistroComando registro([](CLI::App& app, Execucao& execucao) {
    auto* cmd =
        app.add_subcommand("quadro", "Calcula um Quadro para um período (JSON, CSV, PDF, PNG)");
    cmd->formatter(std::make_shared<FormatoAjuda>());
    // Unknown words are accepted here so that validar can refuse them with a Portuguese message
    // and status 2.
    cmd->allow_extras();
    // The callback holds a copy of this pointer, because CLI11 fills the fields through references
    // long after the lambda has returned.
    auto o = std::make_shared<OpcoesQuadro>();
    cmd->add_option("numero", o->numero);
    // Registers the options common to the printing commands on the inherited fields, which is why
    // they do not appear in the list below.
    registrarOpcoesImpressao(*cmd, *o);
    cmd->add_option("--trimestre", o->trimestre);
    cmd->add_option("--inicio", o->inicio);
    cmd->add_option("--fim", o->fim);
    cmd->add_option("--unidade", o->unidade);
    cmd->add_option("--json", o->json);
    cmd->add_option("--csv", o->csv);
    cmd->add_option("--pdf", o->pdf);
    cmd->add_option("--png", o->png);
    cmd->add_option("--xlsx", o->xlsx);
    // Added here and not with the shared options, because only this command leaves the portal
    // question to the user; without the flag the answer is No.
    cmd->add_flag("--sim", o->sim);
    cmd->callback([o, cmd, &execucao] {
        // Read at this point because the leftovers exist only once parsing has finished.
        o->sobras = cmd->remaining();
        executar(*o, execucao);
    });
});

}  // namespace
}  // namespace ensino::cli
