// Answers a whole print's ledger requests from one read of the ledger.
//
// The print's generators are first rehearsed (every request answered with no rows) to learn
// which requests the print makes. On the first real request this answerer reads, in the print's
// snapshot, the ledger summed by every ledger column those requests read — restricted to the
// postings at least one of them can select — and each catalogue they join, once. Every planned
// request is then answered from memory with the statement's own semantics: LIKE sees trailing
// blanks and `=` ignores them, a Null fails a condition and its negation, joins that match
// several catalogue rows repeat the posting, a sum over nothing is Null, the groups come in the
// order the statement's grouping gives them. A request outside the plan goes to its own
// statement, so the answers never depend on the rehearsal being complete; so does a request
// reading a column, condition or join key the evaluator does not know (given SQL).
//
// The postings of parts are read only when asked, by a pass of their own over the ledger (each
// posting a row, the joins, filters and groups evaluated as above) that is freed once they are
// returned: nothing of them is held for the print.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db/banco.h"
#include "framework/calculo/razao.h"

namespace ensino::framework {

class RazaoEmUmaLeitura final : public Razao {
  public:
    struct Medidas;
    // `medidas`, when given, receives what the print cost and outlives the answerer.
    // `somarNoBanco` has the database sum the postings by the columns read (GROUP BY, which
    // sorts every posting selected) instead of summing them here as they arrive. `juncoes` are
    // the program's own joins; tests give others.
    explicit RazaoEmUmaLeitura(db::Transacao& transacao, std::shared_ptr<Medidas> medidas = nullptr,
                               bool somarNoBanco = false,
                               std::span<const DefinicaoJuncao> juncoes = definicoesJuncao());
    ~RazaoEmUmaLeitura() override;
    RazaoEmUmaLeitura(const RazaoEmUmaLeitura&) = delete;
    RazaoEmUmaLeitura& operator=(const RazaoEmUmaLeitura&) = delete;

    void planejar(const std::vector<PedidoRazao>& pedidos) override;
    std::vector<LinhaRazao> somar(const PedidoRazao& pedido) override;
    int consultas() const override;
    std::vector<std::vector<LancamentoRazao>> lancamentos(
        const std::vector<ParteDoRazao>& partes) override;

    // What one print cost, for measurements.
    struct Medidas {
        int leiturasDoDiario = 0;       // passes over the ledger (0 or 1)
        int leiturasDeCatalogo = 0;     // catalogue tables read
        int consultasAvulsas = 0;       // requests outside the plan, each by its own statement
        std::size_t linhasLidas = 0;    // rows of the ledger pass (distinct key combinations)
        int partes = 1;                 // attachments that read the pass at once
        std::string modoDoMotor;        // the engine's mode when partitioned ("Classic")
        std::size_t linhasMaximas = 0;  // largest set of joined rows held at once
        double segundosLendo = 0;       // the ledger pass and the catalogues
        double segundosSomando = 0;     // the answers from memory
        std::string sqlDaLeitura;       // the ledger pass statement
        int leiturasDeLancamentos = 0;  // passes read for the postings of parts, when asked
        int partesAvulsas = 0;          // parts whose postings came from their own statement
    };
    const Medidas& medidas() const;

  private:
    struct Estado;
    std::unique_ptr<Estado> e_;
};

}  // namespace ensino::framework
