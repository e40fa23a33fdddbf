// ensino-cli pacote: every available Quadro of the catalogue for one trimester, computed in one
// read-only snapshot with one read of the ledger, written to a folder — per Quadro its PDF, JSON
// and CSV, as `ensino-cli quadro` writes them — with a manifest (pacote.json) of what the folder
// holds and the SHA-256 of each file; with --publicar, every Quadro published, all or none.
//
// The folder is written under a temporary name beside the target and renamed at the end: a run
// that fails leaves no folder and publishes nothing.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/comum.h"
#include "cli/registro.h"
#include "diagnostics/erros.h"
#include "framework/exportacao.h"
#include "framework/impressao.h"
#include "framework/modulo_relatorio.h"
#include "framework/planilha.h"
#include "framework/publicacao.h"
#include "quadros/catalogo.h"
#include "quadros/indicadores/indicadores.h"
#include "quadros/modulos.h"
#include "report/render.h"
#include "shell/dados.h"
#include "shell/sinais.h"

namespace ensino::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAjuda =
    R"(Gera o pacote do trimestre: todos os Quadros disponíveis, calculados juntos.

Uso:
  ensino-cli pacote (--banco <banco> | --ini <VORA.INI>) --trimestre <1-4> --pasta <pasta>
                    [--unidade 1|1000] [--xlsx <arquivo>] [--assinaturas sim|nao]
                    [--publicar --usuario <código>]

Todos os Quadros são calculados numa mesma leitura do banco (os valores que um Quadro toma
de outro coincidem) e o diário é lido uma só vez. A pasta recebe, para cada Quadro, o
relatório em PDF, as tabelas em JSON e em CSV (os mesmos arquivos de "ensino-cli quadro"),
e o manifesto pacote.json: cliente, exercício, período, unidade, data do último lançamento do
diário, versão do programa, de cada Quadro os arquivos com o seu SHA-256, e os indicadores
do período (também em indicadores.pdf): os mínimos constitucionais e do FUNDEB, cada um com
o valor aplicado, o mínimo, se foi atingido e quanto falta, comparando valores em centavos.

Banco de dados (um dos dois):
  --banco <banco>     arquivo do banco (embutido) ou servidor:caminho / servidor/porta:caminho
  --ini <VORA.INI>    o banco do exercício indicado por este VORA.INI

Opções:
  --trimestre <1-4>   o trimestre do exercício do cliente (CADCLI.MEXER)
  --pasta <pasta>     a pasta do pacote; não pode existir (nada é sobrescrito)
  --unidade 1|1000    valores em R$ 1 (padrão) ou em R$ 1000
  --xlsx <arquivo>    grava também, na pasta do pacote e com este nome (ex.: pacote.xlsx),
                      uma planilha com uma folha por Quadro: as tabelas como no JSON, os
                      números como números no formato brasileiro, os cabeçalhos congelados
  --assinaturas sim|nao
                      como em "ensino-cli quadro": sem a opção, os relatórios saem com as
                      assinaturas definidas para a entidade, se houver
  --publicar          publica cada Quadro no Portal da Transparência (TAB_TRANSP_WEB) como a
                      sua impressão do trimestre o publicaria: todos ou nenhum
  --usuario <código>  código do usuário que publica (direito de manter os relatórios do
                      portal e cliente habilitado)
  -h, --help          mostra esta ajuda

Uma linha de progresso por Quadro sai na saída de erros. Se algum Quadro falhar, nenhuma
pasta fica gravada e nada é publicado.

Códigos de saída: 0 sucesso; 1 falha (diário não lançado até o fim do trimestre, erro do
banco, pasta existente, publicação recusada pelo banco); 2 uso incorreto; 4 publicação não
permitida a este cliente ou usuário (nada é gravado nem publicado).
)";

class FormatoAjuda : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        return kAjuda;
    }
};

struct OpcoesPacote : OpcoesImpressao {
    std::string trimestre;
    std::string unidade = "1";
    std::string pasta;
    std::string xlsx;
    std::vector<std::string> sobras;
};

struct ErroUso {
    std::string mensagem;
};

struct Pedido {
    int trimestre = 0;
    int divisor = 1;
    fs::path pasta;
};

Pedido validar(const OpcoesPacote& o) {
    if (!o.sobras.empty()) {
        const std::string& s = o.sobras.front();
        throw ErroUso{s.rfind("-", 0) == 0 ? "Opção desconhecida: " + s
                                           : "Argumento inesperado: " + s};
    }
    if (o.banco.empty() == o.ini.empty())
        throw ErroUso{
            "Informe o banco de dados com --banco <banco> ou --ini <VORA.INI> (um dos "
            "dois)."};
    if (o.trimestre.size() != 1 || o.trimestre[0] < '1' || o.trimestre[0] > '4')
        throw ErroUso{o.trimestre.empty()
                          ? std::string("Informe o trimestre com --trimestre <1-4>.")
                          : "--trimestre deve ser 1, 2, 3 ou 4 (recebido \"" + o.trimestre +
                                "\")."};
    if (o.pasta.empty()) throw ErroUso{"Informe a pasta do pacote com --pasta <pasta>."};
    if (o.unidade != "1" && o.unidade != "1000")
        throw ErroUso{"--unidade deve ser 1 ou 1000 (recebido \"" + o.unidade + "\")."};
    if (!o.assinaturas.empty() && o.assinaturas != "sim" && o.assinaturas != "nao")
        throw ErroUso{"--assinaturas deve ser sim ou nao (recebido \"" + o.assinaturas + "\")."};
    if (o.publicar && o.usuario.empty())
        throw ErroUso{"--publicar pede o código do usuário em --usuario <código>."};
    if (!o.xlsx.empty()) {
        const fs::path nome(o.xlsx);
        if (nome.has_parent_path() || nome.filename() != nome || o.xlsx == "." || o.xlsx == ".." ||
            o.xlsx == "pacote.json" || o.xlsx == "indicadores.pdf" ||
            o.xlsx.rfind("quadro-", 0) == 0)
            throw ErroUso{
                "--xlsx pede só o nome da planilha dentro da pasta do pacote (ex.: "
                "pacote.xlsx), diferente de pacote.json e dos arquivos dos Quadros."};
    }
    if (!o.publicar && !o.usuario.empty()) throw ErroUso{"--usuario só vale com --publicar."};
    Pedido p;
    p.trimestre = o.trimestre[0] - '0';
    p.divisor = o.unidade == "1000" ? 1000 : 1;
    p.pasta = fs::absolute(o.pasta).lexically_normal();
    if (p.pasta.filename().empty()) p.pasta = p.pasta.parent_path();
    return p;
}

// The folder being written, under a temporary name beside the target: removed with what it
// holds unless `concluir` renamed it to the target (a signal included).
class PastaEmConstrucao {
  public:
    explicit PastaEmConstrucao(const fs::path& destino) : destino_(destino) {
        std::error_code e;
        if (fs::exists(fs::symlink_status(destino, e)))
            throw diagnostics::ErroUsuario("A pasta " + destino.string() +
                                           " já existe; informe uma pasta nova para o pacote "
                                           "(nada foi gravado).");
        const fs::path pai = destino.parent_path();
        if (!fs::is_directory(pai, e))
            throw diagnostics::ErroUsuario("A pasta " + pai.string() +
                                           ", onde o pacote seria gravado, não existe.");
        std::string modelo =
            (pai / ("." + destino.filename().string() + ".parcial-XXXXXX")).string();
        if (::mkdtemp(modelo.data()) == nullptr)
            throw diagnostics::ErroUsuario("Não foi possível criar uma pasta em " + pai.string() +
                                           ".");
        caminho_ = modelo;
        registro_.emplace(caminho_);
    }
    ~PastaEmConstrucao() {
        if (concluida_) return;
        std::error_code e;
        fs::remove_all(caminho_, e);
    }
    PastaEmConstrucao(const PastaEmConstrucao&) = delete;
    PastaEmConstrucao& operator=(const PastaEmConstrucao&) = delete;

    const fs::path& caminho() const { return caminho_; }

    void concluir() {
        std::error_code e;
        if (fs::exists(fs::symlink_status(destino_, e)))
            throw diagnostics::ErroUsuario("A pasta " + destino_.string() +
                                           " passou a existir durante a geração do pacote; "
                                           "nada foi gravado nela.");
        fs::permissions(caminho_,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        e);
        fs::rename(caminho_, destino_, e);
        if (e)
            throw diagnostics::ErroUsuario("Não foi possível gravar a pasta " + destino_.string() +
                                           ": " + e.message());
        concluida_ = true;
        registro_.reset();
    }

  private:
    fs::path destino_;
    fs::path caminho_;
    std::optional<shell::TemporarioRegistrado> registro_;
    bool concluida_ = false;
};

// The name of a Quadro's files in the folder: "quadro-1", "quadro-5.1".
std::string nomeBase(const framework::DefinicaoQuadro& q) {
    return "quadro-" + q.numero;
}

// A Quadro of the package and the module that prints it.
struct QuadroDoPacote {
    framework::DescricaoModulo descricao;
    std::unique_ptr<framework::ModuloRelatorio> modulo;
    std::vector<fs::path> arquivos;  // relative to the folder, in the order written
};

void executar(const OpcoesPacote& opcoes, Execucao& execucao) {
    Pedido pedido;
    try {
        pedido = validar(opcoes);
    } catch (const ErroUso& e) {
        std::cerr << "ensino-cli pacote: " << e.mensagem << "\n"
                  << "Use \"ensino-cli pacote --help\" para ver as opções.\n";
        execucao.status = 2;
        return;
    }
    // The package publishes what --publicar asked for without a question per Quadro.
    OpcoesPacote o = opcoes;
    o.sim = o.publicar;

    // Every Quadro of the catalogue that computes and prints in this version.
    std::vector<QuadroDoPacote> quadros;
    std::vector<framework::DefinicaoQuadro> definicoes;
    for (const auto& q : quadros::catalogoQuadros()) {
        if (!q.disponivel()) continue;
        auto d = quadros::descricaoModulo(q.numero);
        if (!d) continue;
        quadros.push_back({*d, nullptr, {}});
        definicoes.push_back(d->quadro);
    }

    db::Conexao con = abrirBanco(o.banco, o.ini);
    const framework::Periodo periodo =
        periodoDoPedido(con, pedido.trimestre, {}, {}, pedido.divisor);
    PastaEmConstrucao pasta(pedido.pasta);
    ImpressaoCli impressao(con, o);
    const std::string mesRef = framework::kTrimestres[pedido.trimestre - 1];
    std::vector<framework::PedidoPublicacao> publicacoes;

    // Each Quadro printed and written as soon as the shared snapshot computed it.
    auto aoCalcular = [&](std::size_t i, const framework::QuadroCalculado& calculado) {
        QuadroDoPacote& q = quadros[i];
        const std::string base = nomeBase(q.descricao.quadro);
        q.modulo = impressao.modulo(q.descricao, periodo.vDivisor);
        q.modulo->calcular = [&calculado](const framework::Periodo&) { return calculado; };
        q.modulo->aoImprimir = [&](const report::Documento& doc) {
            report::salvarPdf(doc, pasta.caminho() / (base + ".pdf"));
            q.arquivos.push_back(base + ".pdf");
        };
        if (o.publicar)
            q.modulo->publicar = [&](const framework::PedidoPublicacao& p) {
                publicacoes.push_back(p);
            };
        q.modulo->imprime(periodo.dataInicial.ddmmaaaa(), periodo.dataFinal.ddmmaaaa(),
                          periodo.dataInicial, periodo.dataFinal, true, mesRef);
        const framework::QuadroCalculado& impresso = *q.modulo->quadro();
        framework::gravarArquivo(pasta.caminho() / (base + ".json"),
                                 framework::textoJson(impresso));
        q.arquivos.push_back(base + ".json");
        for (const auto& csv : framework::gravarCsv(pasta.caminho() / (base + ".csv"), impresso))
            q.arquivos.push_back(csv.filename());
        std::cerr << "Quadro " << q.descricao.quadro.numero << " (" << i + 1 << "/"
                  << quadros.size() << "): " << q.descricao.quadro.titulo << " - gravado\n";
    };
    std::cerr << "Pacote do " << pedido.trimestre << "º trimestre de " << periodo.vExercicio << ": "
              << quadros.size() << " Quadros\n";
    const framework::QuadrosCalculados calculados =
        framework::calcularQuadros(con, definicoes, periodo, aoCalcular);

    // The minimums of the period, from the rows of the Quadros just written, on a page of
    // their own.
    std::vector<fs::path> outros;
    const auto indicadores = quadros::calcularIndicadores(calculados.quadros);
    const framework::QuadroCalculado tabelaIndicadores{
        "Indicadores", periodo, {quadros::tabelaIndicadores(indicadores)}};
    {
        auto modulo = impressao.modulo(quadros::descricaoIndicadores(), periodo.vDivisor);
        modulo->calcular = [&](const framework::Periodo&) { return tabelaIndicadores; };
        modulo->aoImprimir = [&](const report::Documento& doc) {
            report::salvarPdf(doc, pasta.caminho() / "indicadores.pdf");
            outros.push_back("indicadores.pdf");
        };
        modulo->imprime(periodo.dataInicial.ddmmaaaa(), periodo.dataFinal.ddmmaaaa(),
                        periodo.dataInicial, periodo.dataFinal, true, "");
        std::cerr << "Indicadores: gravado\n";
    }

    // The workbook: a sheet per Quadro and the indicators.
    if (!o.xlsx.empty()) {
        std::vector<framework::FolhaPlanilha> folhas;
        for (std::size_t i = 0; i < quadros.size(); ++i)
            folhas.push_back(framework::folhaDoQuadro(calculados.quadros[i],
                                                      quadros[i].descricao.quadro.titulo));
        framework::FolhaPlanilha f = framework::folhaDoQuadro(
            tabelaIndicadores, quadros::descricaoIndicadores().quadro.titulo);
        f.nome = "Indicadores";
        folhas.push_back(std::move(f));
        framework::gravarPlanilha(pasta.caminho() / o.xlsx, folhas);
        outros.push_back(o.xlsx);
    }

    // The manifest.
    nlohmann::ordered_json m;
    const framework::DadosCliente& cliente = impressao.cliente();
    m["cliente"] = {{"nome", cliente.CLNT1}, {"cnpj", cliente.CGC}};
    m["exercicio"] = std::stoi(periodo.vExercicio);
    m["periodo"] = {{"trimestre", pedido.trimestre},
                    {"inicio", periodo.dataInicial.ddmmaaaa()},
                    {"fim", periodo.dataFinal.ddmmaaaa()}};
    m["unidade"] = periodo.vDivisor;
    m["ultimoLancamento"] = calculados.ultimoLancamento
                                ? nlohmann::ordered_json(calculados.ultimoLancamento->ddmmaaaa())
                                : nlohmann::ordered_json();
    m["versaoPrograma"] = shell::textoVersao();
    m["quadros"] = nlohmann::ordered_json::array();
    for (const auto& q : quadros) {
        nlohmann::ordered_json arquivos = nlohmann::ordered_json::array();
        for (const auto& a : q.arquivos)
            arquivos.push_back({{"arquivo", a.string()},
                                {"sha256", framework::sha256Arquivo(pasta.caminho() / a)}});
        m["quadros"].push_back({{"numero", q.descricao.quadro.numero},
                                {"titulo", q.descricao.quadro.titulo},
                                {"arquivos", std::move(arquivos)}});
    }
    m["indicadores"] = nlohmann::ordered_json::object();
    for (const auto& i : indicadores) {
        auto opcional = [](const std::optional<double>& v) {
            return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json();
        };
        m["indicadores"][i.codigo] = {{"titulo", i.titulo},
                                      {"valor", i.valor},
                                      {"fonteValor", i.fonteValor},
                                      {"base", i.base},
                                      {"fonteBase", i.fonteBase},
                                      {"percentualMinimo", i.percentualMinimo},
                                      {"minimo", i.minimo},
                                      {"percentual", opcional(i.percentual)},
                                      {"atingido", i.atingido},
                                      {"falta", i.falta},
                                      {"diferivel", opcional(i.diferivel)},
                                      {"observacao", i.observacao}};
    }
    m["arquivos"] = nlohmann::ordered_json::array();
    for (const auto& a : outros)
        m["arquivos"].push_back(
            {{"arquivo", a.string()}, {"sha256", framework::sha256Arquivo(pasta.caminho() / a)}});
    framework::gravarArquivo(pasta.caminho() / "pacote.json", m.dump(2) + "\n");

    // All Quadros published in one transaction, or none.
    if (o.publicar) {
        using R = framework::ResultadoPublicacao;
        const R r =
            framework::publicarJuntos(impressao.portal(), impressao.interacao(), publicacoes);
        if (r != R::Publicado) {
            std::cerr << "Pacote não gravado: nada foi publicado.\n";
            execucao.status = r == R::NaoPermitido ? 4 : 1;
            return;
        }
        std::cout << "Publicados no Portal da Transparência: " << publicacoes.size() << " Quadros ("
                  << mesRef << ")\n";
    }
    pasta.concluir();
    std::cout << "Gravado: " << pedido.pasta.string() << "\n";
    execucao.status = 0;
}

RegistroComando registro([](CLI::App& app, Execucao& execucao) {
    auto* cmd = app.add_subcommand(
        "pacote", "Gera o pacote do trimestre: todos os Quadros (PDF, JSON, CSV) numa pasta");
    cmd->formatter(std::make_shared<FormatoAjuda>());
    cmd->allow_extras();
    auto o = std::make_shared<OpcoesPacote>();
    cmd->add_option("--banco", o->banco);
    cmd->add_option("--ini", o->ini);
    cmd->add_option("--trimestre", o->trimestre);
    cmd->add_option("--unidade", o->unidade);
    cmd->add_option("--pasta", o->pasta);
    cmd->add_option("--xlsx", o->xlsx);
    cmd->add_option("--assinaturas", o->assinaturas);
    cmd->add_flag("--publicar", o->publicar);
    cmd->add_option("--usuario", o->usuario);
    cmd->callback([o, cmd, &execucao] {
        o->sobras = cmd->remaining();
        executar(*o, execucao);
    });
});

}  // namespace
}  // namespace ensino::cli
