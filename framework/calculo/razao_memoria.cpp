#include "framework/calculo/razao_memoria.h"

#include <chrono>

#include "framework/calculo/razao_estado.h"

namespace ensino::framework {

RazaoEmUmaLeitura::RazaoEmUmaLeitura(db::Transacao& transacao, std::shared_ptr<Medidas> medidas,
                                     bool somarNoBanco, std::span<const DefinicaoJuncao> juncoes)
    : e_(std::make_unique<Estado>(transacao, std::move(medidas), somarNoBanco, juncoes)) {}

RazaoEmUmaLeitura::~RazaoEmUmaLeitura() = default;

void RazaoEmUmaLeitura::planejar(const std::vector<PedidoRazao>& pedidos) {
    // Once the ledger has been read, later plans are answered request by request.
    if (e_->lido) return;
    for (const auto& p : pedidos) {
        // Requests whose columns, conditions or join keys this answerer cannot evaluate stay
        // outside the plan: each goes to its own statement.
        if (!e_->respondivel(p)) continue;
        if (e_->planejados.insert(p.sqlJuntandoAntes()).second) e_->plano.push_back(p);
    }
}

std::vector<LinhaRazao> RazaoEmUmaLeitura::somar(const PedidoRazao& pedido) {
    if (!e_->planejados.contains(pedido.sqlJuntandoAntes())) {
        ++e_->medidas.consultasAvulsas;
        return e_->avulsa.somar(pedido);
    }
    using Relogio = std::chrono::steady_clock;
    auto segundos = [](Relogio::time_point t) {
        return std::chrono::duration<double>(Relogio::now() - t).count();
    };
    if (!e_->lido) {
        const auto inicio = Relogio::now();
        e_->ler();
        e_->medidas.segundosLendo += segundos(inicio);
    }
    const auto inicio = Relogio::now();
    auto r = e_->somarDaMemoria(pedido);
    e_->medidas.segundosSomando += segundos(inicio);
    return r;
}

// A part's postings are never held by the print's pass: a pass of their own, when asked, or
// their statement for the parts that pass cannot evaluate.
std::vector<std::vector<LancamentoRazao>> RazaoEmUmaLeitura::lancamentos(
    const std::vector<ParteDoRazao>& partes) {
    std::vector<std::vector<LancamentoRazao>> r(partes.size());
    std::vector<std::size_t> naMemoria, porSql;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        const PedidoRazao& p = *partes[i].pedido;
        // A group of the wrong size is refused by the statement's own check.
        const bool cabe = partes[i].grupo.size() == p.cabeca.grupos.size() && e_->respondivel(p);
        (cabe ? naMemoria : porSql).push_back(i);
    }
    if (!naMemoria.empty()) {
        Estado lancamentos(*e_->t, nullptr, false, e_->juncoes);
        lancamentos.porLancamento = true;
        lancamentos.lancamentosDaMemoria(partes, naMemoria, r);
        ++e_->medidas.leiturasDeLancamentos;
    }
    if (!porSql.empty()) {
        std::vector<ParteDoRazao> avulsas;
        for (std::size_t i : porSql) avulsas.push_back(partes[i]);
        auto lidos = e_->avulsa.lancamentos(avulsas);
        for (std::size_t k = 0; k < porSql.size(); ++k) r[porSql[k]] = std::move(lidos[k]);
        e_->medidas.partesAvulsas += static_cast<int>(porSql.size());
    }
    return r;
}

int RazaoEmUmaLeitura::consultas() const {
    return e_->medidas.leiturasDoDiario + e_->medidas.leiturasDeCatalogo + e_->avulsa.consultas();
}

const RazaoEmUmaLeitura::Medidas& RazaoEmUmaLeitura::medidas() const {
    return e_->medidas;
}

}  // namespace ensino::framework
