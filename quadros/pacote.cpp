#include "quadros/pacote.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include <nlohmann/json.hpp>

#include "base/arquivos.h"
#include "base/erros.h"
#include "base/temporarios.h"
#include "db/banco.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/saidas/exportacao.h"
#include "framework/saidas/origens.h"
#include "framework/saidas/planilha.h"
#include "quadros/catalogo.h"
#include "quadros/evolucao/evolucao.h"
#include "report/formato.h"
#include "report/render.h"
#include "shell/dados.h"

namespace ensino::quadros {

namespace fs = std::filesystem;

namespace {

using Relogio = std::chrono::steady_clock;

double segundosDesde(Relogio::time_point t) {
    return std::chrono::duration<double>(Relogio::now() - t).count();
}

constexpr const char* kManifesto = "pacote.json";
constexpr const char* kOrigens = "origens.json";
constexpr const char* kPaginaIndicadores = "indicadores.pdf";
constexpr const char* kPaginaVerificacao = "verificacao.pdf";

// The folder being written, under a temporary name beside the target. It takes the target's
// name before anything is published (never over what is there: of several packages to one
// folder, one takes it, and only that one publishes) and gives it back when the publication
// does not happen. Removed with what it holds unless `concluir` (a signal included).
class PastaEmConstrucao {
  public:
    explicit PastaEmConstrucao(const fs::path& destino) : destino_(destino) {
        std::error_code e;
        if (fs::exists(fs::symlink_status(destino, e)))
            throw base::ErroUsuario("A pasta " + destino.string() +
                                    " já existe; informe uma pasta nova para o pacote "
                                    "(nada foi gravado nem publicado).");
        const fs::path pai = destino.parent_path();
        if (!fs::is_directory(pai, e))
            throw base::ErroUsuario("A pasta " + pai.string() +
                                    ", onde o pacote seria gravado, não existe.");
        // Such folders that killed runs left beside their targets go first.
        base::removerPastasAbandonadas(pai, ".", kMarcaParcial);
        try {
            pasta_.emplace(pai, "." + destino.filename().string() + kMarcaParcial);
        } catch (const std::system_error&) {
            throw base::ErroUsuario("Não foi possível criar uma pasta em " + pai.string() + ".");
        }
    }
    ~PastaEmConstrucao() { desfazer(); }
    PastaEmConstrucao(const PastaEmConstrucao&) = delete;
    PastaEmConstrucao& operator=(const PastaEmConstrucao&) = delete;

    const fs::path& caminho() const { return pasta_->caminho(); }

    // The folder under the target's name, still removed on the way out until `concluir`.
    void tomarDestino() {
        std::error_code e;
        // PastaDoProcesso made it private; the package is an ordinary folder.
        fs::permissions(caminho(),
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        e);
        // Never over what is there: of several packages to one folder, one takes it.
        if (const auto erro = base::renomearSemSubstituir(caminho(), destino_)) {
            if (erro == std::errc::file_exists)
                throw base::ErroUsuario("A pasta " + destino_.string() +
                                        " passou a existir durante a geração do pacote; "
                                        "nada foi gravado nem publicado.");
            throw base::ErroUsuario("Não foi possível gravar a pasta " + destino_.string() + ": " +
                                    base::descreverErro(erro) +
                                    " (nada foi gravado nem publicado).");
        }
        // Registered once it is ours: a signal just before leaves the folder, but never removes
        // what another package put there.
        registroDestino_.emplace(destino_);
    }

    // Back under the temporary name (then removed with it): the target is free again.
    void desfazer() noexcept {
        if (!registroDestino_) return;
        std::error_code e;
        fs::rename(destino_, caminho(), e);
        if (e) fs::remove_all(destino_, e);
        registroDestino_.reset();
    }

    void concluir() {
        if (!registroDestino_) tomarDestino();
        registroDestino_.reset();
        pasta_->soltar();
    }

  private:
    static constexpr const char* kMarcaParcial = ".parcial-";

    fs::path destino_;
    std::optional<base::PastaDoProcesso> pasta_;
    std::optional<base::TemporarioRegistrado> registroDestino_;  // while it holds the target
};

// A Quadro of the package, the module that printed it (it keeps the document to publish) and
// the files written for it.
struct QuadroDoPacote {
    const QuadroDoCatalogo* linha;
    std::unique_ptr<framework::ModuloRelatorio> modulo;
    std::vector<fs::path> arquivos;  // relative to the folder, in the order written
};

// A package's print lands in its folder as one PDF file.
class DestinoPasta : public framework::Destino {
  public:
    DestinoPasta(fs::path pasta, std::string arquivo, std::vector<fs::path>& gravados)
        : pasta_(std::move(pasta)), arquivo_(std::move(arquivo)), gravados_(gravados) {}
    void entregar(const report::Documento& doc) override {
        report::salvarPdf(doc, pasta_ / arquivo_);
        gravados_.push_back(arquivo_);
    }

  private:
    fs::path pasta_;
    std::string arquivo_;
    std::vector<fs::path>& gravados_;
};

// What a package's trimester prints would publish, kept to be published together at the end.
class PublicacoesDoPacote : public framework::Publicacao {
  public:
    void publicar(const framework::PedidoPublicacao& pedido, framework::Interacao&) override {
        pedidos.push_back(pedido);
    }
    std::vector<framework::PedidoPublicacao> pedidos;
};

// Reads each file back from disk to hash it, so the files listed must be complete by now. Names
// stay relative in the result and are joined to pasta only for the reading.
nlohmann::ordered_json arquivosComResumo(const fs::path& pasta,
                                         const std::vector<fs::path>& arquivos) {
    auto r = nlohmann::ordered_json::array();
    for (const auto& a : arquivos)
        r.push_back({{"arquivo", a.string()}, {"sha256", framework::sha256Arquivo(pasta / a)}});
    return r;
}

nlohmann::ordered_json indicadoresJson(const std::vector<Indicador>& indicadores) {
    auto opcional = [](const std::optional<double>& v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json();
    };
    auto r = nlohmann::ordered_json::object();
    for (const auto& i : indicadores)
        r[i.codigo] = {{"titulo", i.titulo},
                       {"valor", i.valor},
                       {"fonteValor", i.fonteValor},
                       {"base", i.base},
                       {"fonteBase", i.fonteBase},
                       {"percentualMinimo", i.percentualMinimo},
                       {"fonteMinimo", i.fonteMinimo},
                       {"minimo", i.minimo},
                       {"percentual", opcional(i.percentual)},
                       {"atingido", i.atingido},
                       {"falta", i.falta},
                       {"diferivel", opcional(i.diferivel)},
                       {"observacao", i.observacao}};
    for (const auto& i : indicadores)
        if (i.empenhado)
            r[i.codigo]["empenhado"] = {{"valor", i.empenhado->valor},
                                        {"percentual", opcional(i.empenhado->percentual)},
                                        {"minimo", i.empenhado->minimo},
                                        {"atingido", i.empenhado->atingido},
                                        {"falta", i.empenhado->falta}};
    return r;
}

// Where the evolution's last month reads otherwise than the package's indicators (in cents):
// the indicator and both amounts; none when they agree.
std::optional<std::string> divergenciaDaEvolucao(const Evolucao& e,
                                                 const std::vector<Indicador>& doPacote) {
    if (e.indicadores.size() != doPacote.size())
        return "a evolução tem " + std::to_string(e.indicadores.size()) + " indicador(es), o " +
               "pacote " + std::to_string(doPacote.size());
    auto reais = [](double v) { return "R$ " + report::formatarNumero(v, "#,0.00;-#,0.00"); };
    for (std::size_t i = 0; i < doPacote.size(); ++i) {
        const Indicador& p = doPacote[i];
        const Indicador& m = e.indicadores[i].meses.back();
        if (m.codigo != p.codigo) return p.titulo + " falta na evolução";
        struct Figura {
            const char* nome;
            double doPacote, daEvolucao;
        };
        for (const Figura& f :
             {Figura{"aplicado", p.valor, m.valor}, Figura{"base", p.base, m.base},
              Figura{"mínimo", p.minimo, m.minimo}})
            if (centavos(f.doPacote) != centavos(f.daEvolucao))
                return p.titulo + ": " + f.nome + " " + reais(f.doPacote) + " no pacote, " +
                       reais(f.daEvolucao) + " no último mês da evolução";
    }
    return std::nullopt;
}

// The year up to the trimester's end in a snapshot of its own (the package's holds only the
// trimester): drawn only when its last month reads as the package's indicators, to the cent —
// otherwise the ledger changed between the two reads and the charts would not be the page's.
std::optional<Evolucao> evolucaoDoPacote(db::Conexao& conexao, const framework::Periodo& periodo,
                                         const AmbientePacote& ambiente,
                                         ResultadoPacote& resultado) {
    constexpr const char* kSem = "indicadores.pdf sem os gráficos mês a mês: ";
    PedidoEvolucao pedido;
    pedido.exercicio = std::stoi(periodo.vExercicio);
    pedido.ate = periodo.dataFinal;
    pedido.divisor = periodo.vDivisor;
    pedido.minimoRecursosProprios = ambiente.minimoRecursosProprios;
    pedido.fabrica = ambiente.fabrica;
    // A selection of Quadros may leave the page without indicators, or with some of them only:
    // the charts are the page's.
    if (resultado.indicadores.empty()) return std::nullopt;
    try {
        Evolucao e = calcularEvolucao(conexao, pedido);
        std::erase_if(e.indicadores, [&](const EvolucaoIndicador& ei) {
            return std::none_of(resultado.indicadores.begin(), resultado.indicadores.end(),
                                [&](const Indicador& i) { return i.codigo == ei.codigo; });
        });
        if (const auto motivo = divergenciaDaEvolucao(e, resultado.indicadores)) {
            resultado.avisos.push_back(std::string(kSem) +
                                       "o razão mudou entre as leituras do pacote e dos meses (" +
                                       *motivo + "); gere o pacote de novo para tê-los.");
            return std::nullopt;
        }
        return e;
    } catch (const base::ErroUsuario& erro) {
        resultado.avisos.push_back(std::string(kSem) + erro.what());
        return std::nullopt;
    }
}

}  // namespace

bool nomeDePlanilhaValido(const std::string& nome) {
    // A plain name inside the folder: no separator of either system (the users are on
    // Windows), and UTF-8, as the manifest that lists it is.
    return !nome.empty() && nome.find_first_of("/\\") == std::string::npos && nome != "." &&
           nome != ".." && db::utf8Valido(nome) && nome != kManifesto &&
           nome != kPaginaIndicadores && nome != kPaginaVerificacao && nome != kOrigens &&
           nome.rfind("quadro-", 0) != 0;
}

std::vector<const QuadroDoCatalogo*> quadrosDoPacote() {
    std::vector<const QuadroDoCatalogo*> r;
    for (const auto& q : catalogoQuadros())
        if (q.calculo().disponivel() && q.impressao.layout) r.push_back(&q);
    return r;
}

ResultadoPacote gerarPacote(db::Conexao& conexao, const framework::Periodo& periodo,
                            const PedidoPacote& pedido, AmbientePacote& ambiente) {
    if (!ambiente.interacao || (pedido.publicar && !ambiente.publicacao))
        throw std::logic_error("Pacote sem interação ou, para publicar, sem publicação");
    if (!pedido.planilha.empty() && !nomeDePlanilhaValido(pedido.planilha))
        throw base::ErroUsuario(
            "Informe só o nome da planilha dentro da pasta do pacote (ex.: pacote.xlsx), "
            "diferente de pacote.json, indicadores.pdf, verificacao.pdf e dos arquivos dos "
            "Quadros.");
    ResultadoPacote resultado;
    std::vector<QuadroDoPacote> quadros;
    std::vector<framework::CalculoQuadro> definicoes;
    auto escolhido = [&](const std::string& numero) {
        return pedido.quadros.empty() || std::find(pedido.quadros.begin(), pedido.quadros.end(),
                                                   numero) != pedido.quadros.end();
    };
    const auto todos = quadrosDoPacote();
    for (const auto& n : pedido.quadros)
        if (std::none_of(todos.begin(), todos.end(), [&](const auto* q) { return q->numero == n; }))
            throw base::ErroUsuario("O Quadro " + n + " ainda não está disponível nesta versão.");
    for (const auto* q : todos) {
        if (!escolhido(q->numero)) continue;
        definicoes.push_back(q->calculo());
        resultado.quadros.push_back(q->numero);
        quadros.push_back({q, nullptr, {}});
    }
    // Each Quadro, the indicators, the verification, the manifest.
    const std::size_t passos = quadros.size() + 3;
    std::size_t feitos = 0;
    auto avancar = [&](const std::string& passo) {
        ++feitos;
        if (ambiente.progresso && !ambiente.progresso->avancou(passo, feitos, passos))
            throw base::AbortoSilencioso();
    };

    PastaEmConstrucao pasta(pedido.pasta);
    PublicacoesDoPacote publicacoes;
    double tempoPdf = 0, tempoDados = 0;
    // The package's prints: its connection, its folder, the front door's signatures; their
    // publication is the package's own, all at once at the end.
    auto imprimir = [&](const framework::DefinicaoImpressao& definicao, framework::Destino& destino,
                        framework::Publicacao* publicacao, std::optional<int> trimestre,
                        framework::QuadroCalculado calculado) {
        auto modulo = std::make_unique<framework::ModuloRelatorio>(
            definicao, conexao, ambiente.cliente,
            framework::AmbienteImpressao{*ambiente.interacao, destino, ambiente.assinaturas,
                                         publicacao});
        modulo->imprime(periodo, trimestre, std::move(calculado));
        return modulo;
    };

    // Each Quadro printed and written as soon as the shared snapshot computed it.
    nlohmann::ordered_json origens = nlohmann::ordered_json::object();
    auto aoCalcular = [&](std::size_t i, const framework::QuadroCalculado& calculado) {
        QuadroDoPacote& q = quadros[i];
        if (pedido.origens) origens[q.linha->numero] = framework::referenciasDoQuadro(calculado);
        const std::string base = "quadro-" + q.linha->numero;  // "quadro-5.1"
        auto inicio = Relogio::now();
        DestinoPasta destino(pasta.caminho(), base + ".pdf", q.arquivos);
        q.modulo = imprimir(q.linha->impressao, destino, pedido.publicar ? &publicacoes : nullptr,
                            pedido.trimestre, calculado);
        const framework::QuadroCalculado& impresso = *q.modulo->quadro();
        tempoPdf += segundosDesde(inicio);
        inicio = Relogio::now();
        framework::gravarArquivo(pasta.caminho() / (base + ".json"),
                                 framework::textoJson(impresso));
        q.arquivos.push_back(base + ".json");
        for (const auto& csv : framework::gravarCsv(pasta.caminho() / (base + ".csv"), impresso))
            q.arquivos.push_back(csv.filename());
        tempoDados += segundosDesde(inicio);
        avancar("Quadro " + q.linha->numero + " (" + std::to_string(i + 1) + "/" +
                std::to_string(quadros.size()) + "): " + q.linha->calculo().titulo + " - gravado");
    };
    auto inicio = Relogio::now();
    // The verification in the same snapshot, after the Quadros.
    double tempoVerificacao = 0;
    OpcoesVerificacao opcoesVerificacao{ambiente.filtroPortal, ambiente.cliente.EMPRESA,
                                        ambiente.minimoRecursosProprios};
    auto trabalho =
        trabalhoDeVerificacao(pedido.trimestre, opcoesVerificacao, resultado.verificacao);
    trabalho.executar = [executar = trabalho.executar, &tempoVerificacao](
                            framework::ContextoImpressao& ctx,
                            const framework::QuadrosCalculados& calculados) {
        const auto t = Relogio::now();
        executar(ctx, calculados);
        tempoVerificacao = segundosDesde(t);
    };
    const framework::QuadrosCalculados calculados = framework::calcularQuadros(
        conexao, definicoes, periodo, aoCalcular, ambiente.fabrica, trabalho, pedido.origens);
    resultado.tempos.emplace_back("cálculo",
                                  segundosDesde(inicio) - tempoPdf - tempoDados - tempoVerificacao);
    resultado.tempos.emplace_back("PDF dos Quadros", tempoPdf);
    resultado.tempos.emplace_back("JSON e CSV", tempoDados);
    // What the verification found stops a publication before anything is published; the
    // folder under construction goes with the exception.
    if (pedido.publicar && resultado.verificacao.impeditivo())
        throw VerificacaoImpeditiva(resultado.verificacao);

    // The minimums of the period, from the rows of the Quadros just written, on a page of
    // their own.
    resultado.indicadores =
        calcularIndicadores(calculados.quadros, ambiente.minimoRecursosProprios);
    const framework::QuadroCalculado tabela{
        "Indicadores", periodo, {tabelaIndicadores(resultado.indicadores)}};

    // The page's month charts, January to the trimester's end.
    inicio = Relogio::now();
    std::optional<Evolucao> evolucao = evolucaoDoPacote(conexao, periodo, ambiente, resultado);
    resultado.tempos.emplace_back("evolução", segundosDesde(inicio));

    inicio = Relogio::now();
    std::vector<fs::path> outros;
    framework::QuadroCalculado impresso = tabela;
    if (evolucao) impresso.tabelas.push_back(tabelaEvolucao(*evolucao));
    {
        // The page is kept as printed, for a preview.
        class DestinoIndicadores : public DestinoPasta {
          public:
            using DestinoPasta::DestinoPasta;
            void entregar(const report::Documento& doc) override {
                DestinoPasta::entregar(doc);
                impresso = std::make_shared<const report::Documento>(doc);
            }
            std::shared_ptr<const report::Documento> impresso;
        } destino(pasta.caminho(), kPaginaIndicadores, outros);
        imprimir(impressaoIndicadores(ambiente.minimoRecursosProprios, evolucao.has_value()),
                 destino, nullptr, std::nullopt, std::move(impresso));
        resultado.paginaIndicadores = destino.impresso;
    }
    resultado.tempos.emplace_back("indicadores", segundosDesde(inicio));
    avancar("Indicadores - gravado");

    // The verification's page, from the findings of the same snapshot.
    inicio = Relogio::now();
    {
        DestinoPasta destino(pasta.caminho(), kPaginaVerificacao, outros);
        imprimir(impressaoVerificacao(), destino, nullptr, std::nullopt,
                 framework::QuadroCalculado{
                     "Verificação", periodo, {tabelaVerificacao(resultado.verificacao)}});
    }
    resultado.tempos.emplace_back("verificação", tempoVerificacao + segundosDesde(inicio));
    avancar("Verificação - gravada");

    // The workbook: a sheet per Quadro and the indicators.
    inicio = Relogio::now();
    if (!pedido.planilha.empty()) {
        // The reports' sheets first, then their data sheets, in the same order.
        std::vector<framework::FolhaPlanilha> folhas, dados;
        auto juntar = [&](const framework::QuadroCalculado& q,
                          const framework::DefinicaoImpressao& definicao, const std::string& nome) {
            auto f = framework::folhasDoQuadro(q, definicao, ambiente.cliente, nome);
            folhas.push_back(std::move(f.relatorio));
            dados.push_back(std::move(f.dados));
        };
        for (std::size_t i = 0; i < quadros.size(); ++i)
            juntar(calculados.quadros[i], quadros[i].linha->impressao,
                   "Quadro " + quadros[i].linha->numero);
        juntar(tabela, impressaoIndicadores(ambiente.minimoRecursosProprios), "Indicadores");
        std::move(dados.begin(), dados.end(), std::back_inserter(folhas));
        framework::gravarPlanilha(pasta.caminho() / pedido.planilha, folhas);
        outros.push_back(pedido.planilha);
    }
    resultado.tempos.emplace_back("planilha", segundosDesde(inicio));
    if (pedido.origens) {
        framework::gravarArquivo(pasta.caminho() / kOrigens, origens.dump(2) + "\n");
        outros.push_back(kOrigens);
    }

    // The manifest.
    inicio = Relogio::now();
    nlohmann::ordered_json m;
    m["cliente"] = {{"nome", ambiente.cliente.CLNT1}, {"cnpj", ambiente.cliente.CGC}};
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
    for (const auto& q : quadros)
        m["quadros"].push_back({{"numero", q.linha->numero},
                                {"titulo", q.linha->calculo().titulo},
                                {"arquivos", arquivosComResumo(pasta.caminho(), q.arquivos)}});
    m["indicadores"] = indicadoresJson(resultado.indicadores);
    m["verificacao"] = verificacaoJson(resultado.verificacao);
    m["arquivos"] = arquivosComResumo(pasta.caminho(), outros);
    framework::gravarArquivo(pasta.caminho() / kManifesto, m.dump(2) + "\n");
    resultado.tempos.emplace_back("manifesto", segundosDesde(inicio));
    avancar("Manifesto - gravado");

    // The target taken first: a package that cannot have it publishes nothing. Then all Quadros
    // published in one transaction, or none; a refusal gives the folder back.
    pasta.tomarDestino();
    inicio = Relogio::now();
    if (pedido.publicar) {
        resultado.publicacao =
            ambiente.publicacao->publicarJuntos(publicacoes.pedidos, *ambiente.interacao);
        if (*resultado.publicacao != framework::ResultadoPublicacao::Publicado) {
            pasta.desfazer();
            return resultado;
        }
    }
    resultado.tempos.emplace_back("publicação", segundosDesde(inicio));
    pasta.concluir();
    resultado.gravado = true;
    return resultado;
}

}  // namespace ensino::quadros
