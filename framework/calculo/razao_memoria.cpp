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

// A part's postings are never held by the pass: their own statement, when asked.
std::vector<LancamentoRazao> RazaoEmUmaLeitura::lancamentos(
    const PedidoRazao& pedido, const std::vector<std::optional<std::string>>& grupo) {
    return e_->avulsa.lancamentos(pedido, grupo);
}

int RazaoEmUmaLeitura::consultas() const {
    return e_->medidas.leiturasDoDiario + e_->medidas.leiturasDeCatalogo + e_->avulsa.consultas();
}

const RazaoEmUmaLeitura::Medidas& RazaoEmUmaLeitura::medidas() const {
    return e_->medidas;
}

}  // namespace ensino::framework
