#include "framework/impressao/modulo_relatorio.h"

#include <functional>
#include <optional>
#include <stdexcept>

#include "base/erros.h"
#include "framework/calculo/contexto.h"
#include "framework/impressao/fonte_relatorio.h"
#include "report/motor.h"

namespace ensino::framework {

namespace {

// The wait window of the destination while it is open; closed on every way out.
class Espera {
  public:
    explicit Espera(Destino& destino) : destino_(destino) { destino_.mostrarEspera(); }
    ~Espera() { destino_.esconderEspera(); }
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;

  private:
    Destino& destino_;
};

// The captions every print fills: period, version, logo, the figures printed outside the
// tables and the unit (`RelatorioBeforePrint` up to the signatures).
report::Relatorio legendado(const DefinicaoImpressao& definicao, const QuadroCalculado& quadro,
                            const Periodo& periodo, const DadosCliente& cliente,
                            const std::string& versao, const report::Separadores& separadores) {
    report::Relatorio r = definicao.layout();
    if (r.elemento(kPpPeriodo))
        r.definirTexto(kPpPeriodo,
                       textoPeriodo(periodo.dataInicial.ddmmaaaa(), periodo.dataFinal.ddmmaaaa()));
    if (auto* v = r.elemento(kPpLabelVersao)) v->texto += versao;
    if (auto* logo = r.elemento(kLogo)) logo->imagem = cliente.logo;
    // The figures printed outside the tables, in the labels of their names.
    for (const auto& v : quadro.valores)
        if (auto* e = r.elemento(v.nome))
            e->texto = report::formatarNumero(v.valor, "#,0.00", separadores);
    if (r.elemento(kPpUnidade))
        r.definirTexto(kPpUnidade, textoUnidade(periodo.vDivisor != 1 ? 1 : 0));
    return r;
}

// Lays `r` out with the tables of `quadro`: "Dados" (the first table) and every table under its
// own name ("ppsub" ...), and the client's fields.
report::Documento montarComDados(const report::Relatorio& r, const QuadroCalculado& quadro,
                                 const DadosCliente& cliente,
                                 const report::Separadores& separadores) {
    std::vector<std::unique_ptr<report::FonteDados>> donos;
    report::Conjuntos c;
    for (const auto& t : quadro.tabelas) {
        donos.push_back(std::make_unique<FonteTabela>(t));
        if (c.empty()) c["Dados"] = donos.back().get();
        c[t.nome()] = donos.back().get();
    }
    auto tabela = std::make_unique<report::TabelaDados>(tabelaCliente(cliente));
    c[kFonteCliente] = tabela.get();
    report::OpcoesMontagem opcoes;
    opcoes.separadores = separadores;
    return report::montar(r, c, opcoes);
}

}  // namespace

bool VerificaTrimestre(int n, const Periodo& periodo) {
    if (n < 1 || n > 4) return false;
    const Periodo t = Periodo::trimestre(exercicioDoCliente(periodo.vExercicio), n);
    return periodo.dataInicial == t.dataInicial && periodo.dataFinal == t.dataFinal;
}

ModuloRelatorio::ModuloRelatorio(DefinicaoImpressao definicao, db::ParametrosConexao strConn,
                                 DadosCliente cliente, AmbienteImpressao ambiente)
    : ModuloRelatorio(std::move(definicao), std::make_unique<db::Conexao>(std::move(strConn)),
                      nullptr, std::move(cliente), ambiente) {}

ModuloRelatorio::ModuloRelatorio(DefinicaoImpressao definicao, db::Conexao& conexao,
                                 DadosCliente cliente, AmbienteImpressao ambiente)
    : ModuloRelatorio(std::move(definicao), nullptr, &conexao, std::move(cliente), ambiente) {}

ModuloRelatorio::ModuloRelatorio(DefinicaoImpressao definicao, std::unique_ptr<db::Conexao> propria,
                                 db::Conexao* dada, DadosCliente cliente,
                                 AmbienteImpressao ambiente)
    : propria_(std::move(propria)),
      _Conn(propria_ ? *propria_ : *dada),
      VORA_EMPRESA(cliente.EMPRESA),
      versao(sufixoVersao(cliente.MEXER)),
      definicao_(std::move(definicao)),
      cliente_(std::move(cliente)),
      ambiente_(ambiente) {}

ModuloRelatorio::~ModuloRelatorio() = default;

bool ModuloRelatorio::imprime(const Periodo& periodo, std::optional<int> trimestre) {
    return executar(periodo, trimestre, std::nullopt, true);
}

bool ModuloRelatorio::imprime(const Periodo& periodo, std::optional<int> trimestre,
                              QuadroCalculado calculado) {
    return executar(periodo, trimestre, std::move(calculado), true);
}

bool ModuloRelatorio::calcula(const Periodo& periodo) {
    return executar(periodo, std::nullopt, std::nullopt, false);
}

bool ModuloRelatorio::executar(const Periodo& periodo, std::optional<int> trimestre,
                               std::optional<QuadroCalculado> calculado, bool imprimir) {
    const CalculoQuadro& q = definicao_.quadro;
    if (!q.disponivel())
        throw base::ErroUsuario("O Quadro " + q.numero +
                                " ainda não está disponível nesta versão.");
    // A period outside the client's exercise would print the exercise's figures under it.
    verificarPeriodo(periodo.vExercicio, periodo.dataInicial, periodo.dataFinal);
    std::optional<Espera> espera;
    if (definicao_.esperaAntesDaVerificacao) espera.emplace(ambiente_.destino);

    if (!calculado) {
        // 1. The ledger must hold the exercise and be posted up to the end month.
        try {
            verificarDiario(_Conn, periodo);
        } catch (const DiarioNaoLancado&) {
            if (definicao_.recusaSilenciosa) return false;
            throw;
        }
        // Work the Quadro needs on the database before its snapshot (Quadro 1's catalogue codes).
        if (q.preparar) q.preparar(_Conn);
    }

    // 2. The generators, in one read-only snapshot, behind the wait window.
    if (!espera) espera.emplace(ambiente_.destino);
    periodo_ = periodo;
    if (calculado) {
        quadro_ = std::make_unique<QuadroCalculado>(std::move(*calculado));
    } else {
        ContextoImpressao ctx(_Conn, periodo);
        ctx.definirTIPOQ2(TIPOQ2.empty() ? "O" : TIPOQ2);
        quadro_ = std::make_unique<QuadroCalculado>(calcularNoContexto(q, ctx));
    }
    espera.reset();

    // 3. The period caption.
    ppPeriodo_ = textoPeriodo(periodo.dataInicial.ddmmaaaa(), periodo.dataFinal.ddmmaaaa());

    // 4. Print; after a trimester, check its dates and publish.
    if (!imprimir) return true;
    documento_ = std::make_unique<report::Documento>(montarRelatorio());
    ambiente_.destino.entregar(*documento_);
    if (!trimestre) return true;
    if (!VerificaTrimestre(*trimestre, periodo)) {
        ambiente_.interacao.mensagem(kMensagemTrimestre, "Atenção", Icone::Aviso);
        throw base::AbortoSilencioso();
    }
    if (ambiente_.publicacao) {
        PedidoPublicacao p;
        p.entidade = VORA_EMPRESA;
        p.sigla = q.sigla;
        p.titulo = q.titulo;
        p.periodo = kTrimestres[*trimestre - 1];
        p.documento = documento_.get();
        ambiente_.publicacao->publicar(p, ambiente_.interacao);
    }
    return true;
}

report::Relatorio ModuloRelatorio::relatorio() {
    if (!quadro_) throw std::logic_error("relatório pedido antes de imprime");
    report::Relatorio r = legendado(definicao_, *quadro_, *periodo_, cliente_, versao, separadores);
    const bool verificada = ambiente_.assinaturas &&
                            ambiente_.assinaturas->vincular(r, VORA_EMPRESA, ambiente_.interacao);
    if (definicao_.ocultaResumoSemAssinaturas && verificada && !algumaRegiaoVisivel(r))
        r.corpo.resumo.visivel = false;
    return r;
}

report::Documento ModuloRelatorio::montarRelatorio() {
    report::Documento d = montarComDados(relatorio(), *quadro_, cliente_, separadores);
    for (const auto& aviso : d.avisos) ambiente_.interacao.mensagem(aviso, "Atenção", Icone::Aviso);
    return d;
}

RelatorioContinuo montarContinuo(const DefinicaoImpressao& definicao, const QuadroCalculado& quadro,
                                 const DadosCliente& cliente,
                                 const report::Separadores& separadores) {
    if (!definicao.layout) throw std::logic_error("Quadro sem leiaute");
    report::Relatorio r = legendado(definicao, quadro, quadro.periodo, cliente,
                                    sufixoVersao(cliente.MEXER), separadores);
    RelatorioContinuo c;
    // The footer's captions go to the printed sheet's own footer, with its page numbers.
    for (const auto& e : r.rodapePagina.elementos)
        if (e.visivel && e.tipo == report::TipoElemento::Rotulo && !e.texto.empty())
            c.rodape += (c.rodape.empty() ? "" : " ") + e.texto;
    r.rodapePagina = {};
    // One page as long as the report: what starts a new page on paper follows on. A chart's
    // texts are no cells of the grid: the sheet leaves charts out.
    std::function<void(report::Corpo&)> semQuebras = [&](report::Corpo& corpo) {
        for (auto& g : corpo.grupos) {
            g.novaPagina = false;
            g.manterJunto = false;
        }
        auto elementos = [&](report::Banda& b) {
            for (auto& e : b.elementos) {
                if (e.sub) semQuebras(e.sub->corpo);
                if (e.tipo == report::TipoElemento::Grafico) e.visivel = false;
            }
        };
        for (auto* b : {&corpo.titulo, &corpo.detalhe, &corpo.resumo}) elementos(*b);
        for (auto& g : corpo.grupos)
            for (auto* b : {&g.cabecalho, &g.rodape}) elementos(*b);
    };
    semQuebras(r.corpo);
    c.paisagem = r.pagina.orientacao() == report::Orientacao::Paisagem;
    r.pagina.altura = kAlturaContinua;
    r.pagina.margemBase = 0;
    c.fimCabecalho = r.pagina.margemTopo + r.cabecalhoPagina.altura;
    c.documento = montarComDados(r, quadro, cliente, separadores);
    return c;
}

}  // namespace ensino::framework
