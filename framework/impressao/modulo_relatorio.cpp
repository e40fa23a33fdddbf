#include "framework/impressao/modulo_relatorio.h"

#include <optional>
#include <stdexcept>

#include "base/erros.h"
#include "framework/calculo/contexto.h"
#include "framework/impressao/fonte_relatorio.h"
#include "report/motor.h"

namespace ensino::framework {

namespace {

// The wait window while it is open; closed on every way out.
class Espera {
  public:
    Espera(const std::function<void()>& mostrar, const std::function<void()>& esconder)
        : esconder_(esconder) {
        if (mostrar) mostrar();
    }
    ~Espera() {
        if (esconder_) esconder_();
    }
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;

  private:
    const std::function<void()>& esconder_;
};

}  // namespace

bool VerificaTrimestre(const std::string& MesRef, const std::string& dataIniText,
                       const std::string& dataFimText, const std::string& exercicio) {
    static const char* const kLimites[4][2] = {
        {"01/01/", "31/03/"}, {"01/04/", "30/06/"}, {"01/07/", "30/09/"}, {"01/10/", "31/12/"}};
    if (MesRef.empty() || MesRef[0] < '1' || MesRef[0] > '4') return false;
    const auto& l = kLimites[MesRef[0] - '1'];
    return dataIniText == l[0] + exercicio && dataFimText == l[1] + exercicio;
}

ModuloRelatorio::ModuloRelatorio(DescricaoModulo descricao, db::ParametrosConexao strConn,
                                 DadosCliente cliente, Interacao& interacao)
    : ModuloRelatorio(std::move(descricao), std::make_unique<db::Conexao>(std::move(strConn)),
                      nullptr, std::move(cliente), interacao) {}

ModuloRelatorio::ModuloRelatorio(DescricaoModulo descricao, db::Conexao& conexao,
                                 DadosCliente cliente, Interacao& interacao)
    : ModuloRelatorio(std::move(descricao), nullptr, &conexao, std::move(cliente), interacao) {}

ModuloRelatorio::ModuloRelatorio(DescricaoModulo descricao, std::unique_ptr<db::Conexao> propria,
                                 db::Conexao* dada, DadosCliente cliente, Interacao& interacao)
    : propria_(std::move(propria)),
      _Conn(propria_ ? *propria_ : *dada),
      versao(sufixoVersao(cliente.MEXER)),
      descricao_(std::move(descricao)),
      cliente_(std::move(cliente)),
      interacao_(interacao) {
    // `_qrx`: the module's work query reads the entity of the client record.
    auto t = _Conn.iniciar();
    db::Comando _qrx(t, "select empresa from cadcli");
    _qrx.executar();
    if (_qrx.proxima()) VORA_EMPRESA = _qrx.texto(0).value_or("");
    t.commit();
}

ModuloRelatorio::~ModuloRelatorio() = default;

bool ModuloRelatorio::imprime(const std::string& dataIniText, const std::string& dataFimText,
                              const db::Data& dataIniDate, const db::Data& dataFimDate,
                              bool imprimir, const std::string& MesRef) {
    const DefinicaoQuadro& q = descricao_.quadro;
    if (!q.disponivel())
        throw base::ErroUsuario("O Quadro " + q.numero +
                                " ainda não está disponível nesta versão.");
    // A period outside the client's exercise would print the exercise's figures under it.
    verificarPeriodo(cliente_.MEXER, dataIniDate, dataFimDate);
    std::optional<Espera> espera;
    if (descricao_.esperaAntesDaVerificacao) espera.emplace(mostrarEspera, esconderEspera);

    // 2. The period settings of the generators (built first: the ledger check reads them).
    Periodo periodo;
    periodo.vExercicio = cliente_.MEXER;
    periodo.dataInicial = dataIniDate;
    periodo.dataFinal = dataFimDate;
    periodo.vDivisor = grUnidIndex != 0 ? 1000 : 1;

    if (!calcular) {
        // 1. The ledger must hold the exercise and be posted up to the end month.
        try {
            verificarDiario(_Conn, periodo);
        } catch (const DiarioNaoLancado&) {
            if (descricao_.recusaSilenciosa) return false;
            throw;
        }
        // Work the Quadro needs on the database before its snapshot (Quadro 1's catalogue codes).
        if (q.preparar) q.preparar(_Conn);
    }

    // 3-5. The generators, in one read-only snapshot, behind the wait window.
    if (!espera) espera.emplace(mostrarEspera, esconderEspera);
    if (calcular) {
        quadro_ = std::make_unique<QuadroCalculado>(calcular(periodo));
    } else {
        ContextoImpressao ctx(_Conn, periodo);
        if (TIPOQ2) ctx.definirTIPOQ2(TIPOQ2());
        quadro_ = std::make_unique<QuadroCalculado>(calcularNoContexto(q, ctx));
    }
    espera.reset();

    // 6. The period caption.
    ppPeriodo_ = textoPeriodo(dataIniText, dataFimText);

    // 7. Print; after a trimester, check its dates and publish.
    if (imprimir) {
        documento_ = std::make_unique<report::Documento>(montarRelatorio());
        if (aoImprimir) aoImprimir(*documento_);
        if (!MesRef.empty()) {
            if (!VerificaTrimestre(MesRef, dataIniText, dataFimText, cliente_.MEXER)) {
                interacao_.mensagem(kMensagemTrimestre, "Atenção", Icone::Informacao);
                throw base::AbortoSilencioso();
            }
            if (publicar) {
                PedidoPublicacao p;
                p.entidade = VORA_EMPRESA;
                p.sigla = q.sigla;
                p.titulo = q.titulo;
                p.periodo = MesRef;
                p.documento = documento_.get();
                publicar(p);
            }
        }
    }
    return true;
}

report::Relatorio ModuloRelatorio::relatorio() {
    if (!quadro_) throw std::logic_error("relatório pedido antes de imprime");
    report::Relatorio r = descricao_.layout();
    if (r.elemento(kPpPeriodo)) r.definirTexto(kPpPeriodo, ppPeriodo_);
    if (auto* v = r.elemento(kPpLabelVersao)) v->texto += versao;
    if (auto* logo = r.elemento(kLogo)) logo->imagem = cliente_.logo;
    // The figures printed outside the tables, in the labels of their names.
    for (const auto& v : quadro_->valores)
        if (auto* e = r.elemento(v.nome))
            e->texto = report::formatarNumero(v.valor, "#,0.00", separadores);

    // `RelatorioBeforePrint`.
    if (r.elemento(kPpUnidade)) r.definirTexto(kPpUnidade, textoUnidade(grUnidIndex));
    const bool verificada = vincularAssinaturas ? vincularAssinaturas(r) : false;
    if (descricao_.ocultaResumoSemAssinaturas && verificada && !algumaRegiaoVisivel(r))
        r.corpo.resumo.visivel = false;
    return r;
}

report::Conjuntos ModuloRelatorio::conjuntos(
    const QuadroCalculado& q, std::vector<std::unique_ptr<report::FonteDados>>& donos) {
    report::Conjuntos c;
    for (const auto& t : q.tabelas) {
        donos.push_back(std::make_unique<FonteTabela>(t));
        if (c.empty()) c["Dados"] = donos.back().get();
        c[t.nome()] = donos.back().get();
    }
    return c;
}

report::Documento ModuloRelatorio::montarRelatorio() {
    report::Relatorio r = relatorio();
    std::vector<std::unique_ptr<report::FonteDados>> donos;
    report::Conjuntos c = conjuntos(*quadro_, donos);
    auto cliente = std::make_unique<report::TabelaDados>(tabelaCliente(cliente_));
    c[kFonteCliente] = cliente.get();
    report::OpcoesMontagem opcoes;
    opcoes.separadores = separadores;
    report::Documento d = report::montar(r, c, opcoes);
    for (const auto& aviso : d.avisos) interacao_.mensagem(aviso, "Atenção", Icone::Aviso);
    return d;
}

}  // namespace ensino::framework
