/*
 * Keeps the state one print shares: a read-only snapshot transaction, the ledger answerer built on
 * it, and the tables and totals already computed. Generators reach each other's rows through
 * `memorizar`, so all of them read the same snapshot.
 */
#include "framework/contexto.h"

#include <stdexcept>

namespace ensino::framework {

// `razao_` is built from `transacao_`, so the class must declare the transaction first. An empty
// factory selects `RazaoSql`.
ContextoImpressao::ContextoImpressao(db::Conexao& conexao, Periodo periodo,
                                     const FabricaRazao& fabrica)
    : periodo_(std::move(periodo)),
      transacao_(conexao.iniciar(db::Isolamento::InstantaneoSomenteLeitura)),
      razao_(fabrica ? fabrica(transacao_) : std::make_unique<RazaoSql>(transacao_)) {
    if (!razao_) throw std::logic_error("Fábrica de razão sem resultado");
}

// The snapshot only read: rolling it back on destruction is all that is left to do.
ContextoImpressao::~ContextoImpressao() = default;

const TabelaLinhas& ContextoImpressao::memorizar(const std::string& chave, const Gerador& gerar) {
    if (auto it = memoria_.find(chave); it != memoria_.end()) return it->second;
    // The key stays here while its generator runs, so a cycle, direct or through other generators,
    // throws instead of recursing forever.
    if (!emCurso_.insert(chave).second)
        throw std::logic_error("Gerador " + chave + " pediu as próprias linhas");
    TabelaLinhas cds(chave);
    try {
        gerar(*this, cds);
    } catch (...) {
        // Without this, a retry after a failure would be mistaken for a cycle.
        emCurso_.erase(chave);
        throw;
    }
    emCurso_.erase(chave);
    return memoria_.emplace(chave, std::move(cds)).first->second;
}

std::optional<double> ContextoImpressao::total(std::string_view nome) const {
    if (auto it = totais_.find(nome); it != totais_.end()) return it->second;
    return std::nullopt;
}

void ContextoImpressao::definirTotal(const std::string& nome, double valor) {
    totais_[nome] = valor;
}

}  // namespace ensino::framework
