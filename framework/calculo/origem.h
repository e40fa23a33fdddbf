// Where a figure comes from. A ledger figure is made of parts: the ledger requests that fed it,
// each with the group values its row took, the sign it entered with and its exact sum; its
// postings are read only when asked. A calculated figure (a formula row, a total, a share, a
// figure copied from another Quadro) names its operation in words and its terms, each a
// reference to another figure whose own origin can be asked in turn.
//
// Origins are recorded while a Quadro computes, in the same snapshot as its figures, and only
// when the print asks for them (`ContextoImpressao::registrarOrigens`): a table that does not
// record them keeps nothing, and the annotations below cost a test of a flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/erros.h"
#include "db/banco.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/contexto.h"
#include "framework/calculo/razao.h"
#include "framework/calculo/tabela_linhas.h"

namespace ensino::framework {

// One ledger request behind a figure, for one group.
struct Parcela {
    PedidoRazao pedido;
    std::vector<std::optional<std::string>> grupo;  // the values of cabeca.grupos the row took
    int sinal = 1;                                  // +1 or -1: how the part enters the figure
    std::optional<db::Decimal> valor;               // the request's exact sum for that group
    std::int64_t lancamentos = 0;                   // postings in that sum, as LinhaRazao's
};

// A reference to another figure: its Quadro, table, row (by its key, `chaveDaLinha`), field
// and value as that table holds it. Empty `quadro` and `tabela`: the figure's own table, whose
// row is kept by position (`posicao`) and named once the table is complete.
struct Termo {
    std::string quadro;
    std::string tabela;
    std::string linha;
    std::optional<std::size_t> posicao;
    std::string campo;
    Valor valor;
    bool semArredondar = false;  // taken before its own rounding (the value it had unrounded)
    std::string operacao;        // how it enters the operation, when it says: "+", "-", "×", "÷"
};

struct Origem {
    std::string calculo;              // the operation in words
    std::vector<Parcela> parcelas;    // ledger parts
    std::vector<Termo> termos;        // other figures
    std::vector<PedidoRazao> buscas;  // requests looked for that found nothing for this row
    // How the parts add up: each part in the unit rounded before the sum (true), or the sum
    // rounded once (false).
    bool arredondaCadaParcela = false;
};

// ---------------------------------------------------------------------- the rule in words

// A request's condition as a Brazilian accountant reads it, from its filter: "contas 6212x,
// receitas 11120111x ou 11130311x, lançamentos até 31/12/2024, tipos de lançamento até 32".
std::string regraEmPalavras(const Filtro& filtro);
// The request in words: what it sums ("créditos menos débitos"), its condition and its groups.
std::string regraEmPalavras(const PedidoRazao& pedido);

// ---------------------------------------------------------------------- annotating figures

// Annotates the origin `fazer` builds on a cell of `t`, only when `t` records origins (`fazer`
// is not called otherwise). Annotate after writing the figure: a write forgets the origin.
void anotar(TabelaLinhas& t, std::size_t linha, std::string_view campo,
            const std::function<Origem()>& fazer);
// The origin annotated on a cell (empty when none).
Origem origemDe(const TabelaLinhas& t, std::size_t linha, std::string_view campo);

// The usual annotations: a figure of one ledger part (the sum in the unit, rounded to cents), a
// figure whose request found nothing for its row, and one calculated from terms.
void anotarParcela(TabelaLinhas& t, std::size_t linha, std::string_view campo,
                   const PedidoRazao& pedido, const LinhaRazao& r, int sinal = 1);
void anotarSemLancamentos(TabelaLinhas& t, std::size_t linha, std::string_view campo,
                          const PedidoRazao& pedido);
void anotarCalculo(TabelaLinhas& t, std::size_t linha, std::string_view campo, std::string calculo,
                   const std::function<std::vector<Termo>()>& termos);

// A figure the generator writes as zero with no request behind it (a row's other columns).
void anotarZero(TabelaLinhas& t, std::size_t linha, std::string_view campo);
// Adds `valor` (a request's sum in the unit, rounded; `r` the row it came from, null when the
// request found none) to the figure of the cell, the total rounded to cents again, and adds the
// part to the cell's origin, each part rounded before the sum.
void somarParcela(TabelaLinhas& t, std::size_t linha, std::string_view campo, double valor,
                  const PedidoRazao& pedido, const LinhaRazao* r, int sinal = 1);

// Adds `valor`, the term's figure, to the figure of the cell, the total rounded to cents again,
// and the term to the cell's origin.
void somarTermo(TabelaLinhas& t, std::size_t linha, std::string_view campo, double valor,
                Termo termo);

// `origem` with its terms of its own table `propria` named as table `tabela` of Quadro
// `quadro` (a figure copied into another table keeps pointing at the rows it was made from).
std::shared_ptr<const Origem> comTermosNomeados(std::shared_ptr<const Origem> origem,
                                                const TabelaLinhas& propria,
                                                const std::string& quadro,
                                                const std::string& tabela);

// A part from a request and one of the rows it answered.
Parcela parcela(const PedidoRazao& pedido, const LinhaRazao& linha, int sinal = 1);
// A term: the field `campo` of row `pos` of `t`, known to users as table `tabela` of Quadro
// `quadro` (both empty: the table being filled).
Termo termo(const TabelaLinhas& t, std::size_t pos, std::string_view campo, std::string quadro = {},
            std::string tabela = {}, bool semArredondar = false);
// The terms of every row of `t` that `p` selects (browse order), as `termo`.
std::vector<Termo> termos(const TabelaLinhas& t, const Predicado& p, std::string_view campo,
                          std::string quadro = {}, std::string tabela = {});

// ---------------------------------------------------------------------- naming rows

// The key that names row `pos` of `t` among its rows: "CAMPO=valor[,CAMPO=valor]", from the
// table's index fields and integer fields, then its text fields as far as needed to tell it
// apart; a text with a comma, quote, equals sign or blank ends is quoted ("…", quotes doubled).
// A row no key tells apart is named by its position in browse order: "#12" (from 1).
std::string chaveDaLinha(const TabelaLinhas& t, std::size_t pos);

// A value as a row key writes it: quoted ("…", quotes doubled) when it is empty, has blanks at
// its ends or holds a comma, a quote or an equals sign.
std::string valorDeChave(const std::string& valor);

// A row key or a field that names no figure: a usage error, the message listing the candidates.
class ChaveInvalida : public base::ErroUsuario {
  public:
    using base::ErroUsuario::ErroUsuario;
};

// The row a key names (as `chaveDaLinha` writes it, values optionally quoted, or "#n").
// Throws ChaveInvalida when it names none or several rows (listing the candidates with the
// keys that tell them apart) or is malformed.
std::size_t localizarLinha(const TabelaLinhas& t, std::string_view chave);
// The rows a key names for a sum, in browse order: every row the key's fields select (one or
// more), "#n", "#n-#m" (positions from 1, both included) or "*" (every row). Throws
// ChaveInvalida when it names none or is malformed.
std::vector<std::size_t> localizarLinhas(const TabelaLinhas& t, std::string_view chave);

// ---------------------------------------------------------------------- a computed Quadro
// explained

// A figure's origin with its address, its terms named in full.
struct OrigemDeValor {
    std::string quadro, tabela, linha, campo;
    Valor valor;
    Origem origem;
    bool registrada = true;  // false: this version records no origin for the figure
};

// A table of a computed Quadro by name: printed first, then internal ones. Throws ChaveInvalida
// naming them.
const TabelaLinhas& tabelaDoQuadro(const QuadroCalculado& q, std::string_view nome);
// The origin of a cell of a computed Quadro (computed with origins), its own-table terms named.
// Throws ChaveInvalida (unknown table, row or field: the message lists the candidates).
OrigemDeValor origemNoQuadro(const QuadroCalculado& q, std::string_view tabela, std::size_t posicao,
                             std::string_view campo);
// The same with the row by its key; table `kTabelaDosValores` names the figures printed outside
// the tables (`origemDoValorNomeado`), with no row.
OrigemDeValor origemNoQuadro(const QuadroCalculado& q, std::string_view tabela,
                             std::string_view linha, std::string_view campo);

// The sum of field `campo` over rows `posicoes` of a table (a report's group sum or total, an
// indicator's rows): each row a term ("+"), the sum rounded to cents. Names no row (`linha`
// empty: the caller says which rows). Throws ChaveInvalida for a table or field that is not.
OrigemDeValor origemDaSoma(const QuadroCalculado& q, std::string_view tabela,
                           const std::vector<std::size_t>& posicoes, std::string_view campo);

// What the Quadro's JSON calls the figures a report prints outside its tables ("valores").
inline constexpr std::string_view kTabelaDosValores = "valores";
// The origin of such a figure (`QuadroCalculado::valores`) by its name: table
// kTabelaDosValores, no row, the name as field. Throws ChaveInvalida naming the Quadro's values.
OrigemDeValor origemDoValorNomeado(const QuadroCalculado& q, std::string_view nome);

// A figure's origin with the origins of its terms in turn, down to the postings of every part,
// all from one snapshot.
struct ArvoreDeOrigem {
    OrigemDeValor figura;
    std::vector<std::vector<LancamentoRazao>> lancamentos;  // one list per part of `figura`
    std::vector<ArvoreDeOrigem> termos;  // one per term of `figura`, in its order; a term already
                                         // on the way down (a loop) is not followed again
};

// A Quadro computed with the origin of every figure, its snapshot kept open so that a part's
// postings are read from the ledger the figures were computed from. This is what a window that
// explains a figure calls: `origem` for a cell (table by its name, printed or internal; row by
// key, "#n" or position), `lancamentos` for one of its parts.
//
// Its reach (`alcance`: the Quadros its terms may lead to, the catalogue for a window) is
// prepared with it before the snapshot starts, and each of those Quadros is computed in the same
// snapshot when first asked for, so that a term followed into another Quadro reads the ledger
// its figure was made of, and the postings of parts of several Quadros are read together.
class QuadroExplicado {
  public:
    // Ledger check, preparation and computation as calcularQuadro; `conexao` outlives it.
    // `tipoQ2`: the Quadro 2 forecast option the print had ("O" or "C").
    QuadroExplicado(db::Conexao& conexao, const CalculoQuadro& quadro, const Periodo& periodo,
                    const ContextoImpressao::FabricaRazao& fabrica = {},
                    const std::string& tipoQ2 = "O", std::vector<CalculoQuadro> alcance = {});
    ~QuadroExplicado();
    QuadroExplicado(const QuadroExplicado&) = delete;
    QuadroExplicado& operator=(const QuadroExplicado&) = delete;

    const QuadroCalculado& calculado() const { return calculado_; }
    // This Quadro or one of its reach by number, computed in this snapshot on the first ask.
    // Throws ChaveInvalida for a Quadro outside the reach.
    const QuadroCalculado& quadro(std::string_view numero);
    // A table by name: printed first, then internal ones. Throws ChaveInvalida naming them.
    const TabelaLinhas& tabela(std::string_view nome) const;
    // Throws ChaveInvalida (unknown table, row or field: the message lists the candidates).
    OrigemDeValor origem(std::string_view tabela, std::string_view linha,
                         std::string_view campo) const;
    OrigemDeValor origem(std::string_view tabela, std::size_t posicao,
                         std::string_view campo) const;
    // The same in Quadro `numero` of the reach (or this one).
    OrigemDeValor origemEm(std::string_view numero, std::string_view tabela, std::string_view linha,
                           std::string_view campo);
    // The origin of a figure of Quadro `numero` (this one or one of the reach) and of its terms
    // in turn, every part's postings read at the end in one call.
    ArvoreDeOrigem arvore(std::string_view numero, std::string_view tabela, std::string_view linha,
                          std::string_view campo);
    // The same from a figure's origin already found (a sum of rows, as origemDaSoma gives it).
    ArvoreDeOrigem arvore(OrigemDeValor figura);
    // The postings of a part, read now in the print's snapshot.
    std::vector<LancamentoRazao> lancamentos(const Parcela& p);
    // The postings of each of a figure's parts, one list per part, the parts that join the same
    // catalogues read in one statement. Parts of several Quadros of the reach may be mixed.
    std::vector<std::vector<LancamentoRazao>> lancamentos(const std::vector<Parcela>& partes);

  private:
    std::unique_ptr<ContextoImpressao> ctx_;
    QuadroCalculado calculado_;
    std::vector<CalculoQuadro> alcance_;
    std::map<std::string, QuadroCalculado, std::less<>> outros_;
};

}  // namespace ensino::framework
