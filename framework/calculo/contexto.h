// Everything one print shares: the period, the read-only snapshot every ledger read goes through,
// and the results of the generators already run in this print (the totals a table leaves for the
// next are part of those results). Nothing of it outlives the print.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/banco.h"
#include "framework/calculo/periodo.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::framework {

class ContextoImpressao;

// A generator: fills `cds` for the period of the context.
using Gerador = std::function<void(ContextoImpressao& ctx, TabelaLinhas& cds)>;

class ContextoImpressao {
  public:
    // Makes the answerer of ledger requests for a snapshot (which outlives it).
    using FabricaRazao = std::function<std::unique_ptr<Razao>(db::Transacao& snapshot)>;

    // Starts the print's read-only snapshot on `conexao`, which must outlive the context.
    // Ledger requests go to `fabrica`'s answerer; by default to `fabricaPadrao()`'s.
    ContextoImpressao(db::Conexao& conexao, Periodo periodo, const FabricaRazao& fabrica = {});

    // The installation's answerer: one read of the ledger per print (RazaoEmUmaLeitura), or
    // one statement per request (RazaoSql) when the setting ENSINO_RAZAO is "sql". Any other
    // value of the setting is refused with a message.
    static FabricaRazao fabricaPadrao();
    // How many attachments read the ledger of a print at once: the setting
    // ENSINO_LEITURA_PARALELA (1 to 12; 1 is the one statement), by default the number of cores
    // less one, at most 12; against a server, 1 unless set. Any other value of the setting is
    // refused with a message.
    static int partesDaLeitura();
    // Which way this print reads its ledger and why (a debug line, never the user's).
    const std::string& modoDaLeitura() const { return modoDaLeitura_; }
    ~ContextoImpressao();
    ContextoImpressao(const ContextoImpressao&) = delete;
    ContextoImpressao& operator=(const ContextoImpressao&) = delete;

    const Periodo& periodo() const { return periodo_; }
    // Moves the print to another period of the same snapshot (the month ends of one year's
    // evolution): the rows and results kept for the previous period are dropped; the snapshot,
    // the answerer and its plan stay. Allowed inside a rehearsal, which then plans every period's
    // requests together.
    void trocarPeriodo(Periodo periodo);
    Razao& razao() { return ensaio_ ? *ensaio_ : *razao_; }

    // Runs `gerar` as a rehearsal: every ledger request is answered with no rows and only
    // recorded, then handed to the answerer as the print's plan; everything the rehearsal kept
    // (rows, results) is dropped. A rehearsal that fails is not an error: the real run
    // reports what went wrong, and requests the plan lacks are still answered.
    void ensaiar(const std::function<void(ContextoImpressao&)>& gerar);
    // The requests of the last rehearsal (the print's plan): what the print reads of the ledger.
    const std::vector<PedidoRazao>& plano() const { return plano_; }
    // The snapshot itself, for the few reads that are not ledger sums (catalogues, registers).
    db::Transacao& transacao() { return transacao_; }

    // The Quadro 2 forecast option of this print (`Tdm.TIPOQ2`: "O" by budget, "C" by the
    // collection schedule), handed to the Quadro 2 generator by every caller.
    const std::string& TIPOQ2() const { return tipoQ2_; }

    // Whether this print records where each figure came from (framework/calculo/origem.h); off
    // unless asked, before anything is computed. Tables the context makes follow it; a
    // generator that makes its own tables turns them on with `TabelaLinhas::ligarOrigens`.
    bool registraOrigens() const { return registraOrigens_; }
    void registrarOrigens() { registraOrigens_ = true; }
    void definirTIPOQ2(std::string tipo) { tipoQ2_ = std::move(tipo); }

    // The rows `gerar` produces for this print, computed on the first request under `chave` and
    // kept: Quadros that read another Quadro's rows share one run of its generator. The key
    // names the generator and any argument it takes ("TEnsinoQ1", "TEnsinoQ2:O"). A generator
    // that fails leaves nothing behind; asking for a key while it is being computed is a
    // programming error (std::logic_error).
    const TabelaLinhas& memorizar(const std::string& chave, const Gerador& gerar);

    // The same for a result that is more than one table (the rows of a table and the totals it
    // leaves for the next one): computed once per print under `chave`, then shared read-only.
    template <class T>
    const T& memorizarResultado(const std::string& chave,
                                const std::function<T(ContextoImpressao&)>& gerar) {
        if (auto it = resultados_.find(chave); it != resultados_.end())
            return std::any_cast<const T&>(it->second);
        ComputoEmCurso emCurso(*this, chave);
        T r = gerar(*this);
        return std::any_cast<const T&>(resultados_.emplace(chave, std::move(r)).first->second);
    }

    // The revenue name a row prints for the ledger code `codre`: the name the catalogue join
    // `R.CODRENUMERO = (P.CODRE||'0000')` found (`nomeDaJuncao`, Null when it found none). That
    // join can only name 6-digit codes, so where it finds no catalogue row and the code has 7 to
    // 10 characters, the name is that of the first catalogue row (by its dotted code) whose
    // numeric code is the ledger code padded on the right with '0' to 10 characters; a code no
    // row matches keeps an empty name. The catalogue is read once per print, in its snapshot.
    std::string nomeReceita(const std::optional<std::string>& codre,
                            const std::optional<std::string>& nomeDaJuncao);

  private:
    // Marks `chave` as being computed for the lifetime of the object; a second mark of the same
    // key is a generator asking for its own result.
    class ComputoEmCurso {
      public:
        ComputoEmCurso(ContextoImpressao& ctx, const std::string& chave);
        ~ComputoEmCurso();
        ComputoEmCurso(const ComputoEmCurso&) = delete;
        ComputoEmCurso& operator=(const ComputoEmCurso&) = delete;

      private:
        ContextoImpressao& ctx_;
        std::string chave_;
    };

    Periodo periodo_;
    std::string modoDaLeitura_;
    db::Transacao transacao_;
    std::unique_ptr<Razao> razao_;
    std::unique_ptr<Razao> ensaio_;
    std::vector<PedidoRazao> plano_;
    std::string tipoQ2_ = "O";
    bool registraOrigens_ = false;
    std::map<std::string, TabelaLinhas, std::less<>> memoria_;
    std::map<std::string, std::any, std::less<>> resultados_;
    std::set<std::string, std::less<>> emCurso_;
    struct CatalogoReceitas {
        std::set<std::string, std::less<>> numeros;                    // every CODRENUMERO
        std::map<std::string, std::string, std::less<>> primeiroNome;  // CODRENUMERO -> NOMRE
    };
    std::optional<CatalogoReceitas> catalogo_;
};

}  // namespace ensino::framework
