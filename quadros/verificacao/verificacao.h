// The verification of a trimester before it is published: what in the ledger or in the Quadros
// computed from it would make a figure wrong, and which minimum is at risk. The Quadros are
// computed in one snapshot, as the package computes them, and the ledger's own checks run in
// that same snapshot. Each rule a check needs that a Quadro applies (account lists, the
// sub-functions of Quadro 3, the indicators) is read from that Quadro's code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/erros.h"
#include "db/banco.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/modulo_relatorio.h"
#include "quadros/indicadores/indicadores.h"
#include "shell/minimos.h"

namespace ensino::quadros {

// In order of weight: an impeditivo stops a publication.
enum class Gravidade { Impeditivo, Alerta, Aviso };
std::string textoGravidade(Gravidade g);  // "impeditivo", "alerta", "aviso"

// A figure a finding concerns: the Quadro, its table, the keys of the row, the field.
struct ReferenciaFigura {
    std::string quadro;                                      // "3"
    std::string tabela;                                      // "cdsQ3"
    std::vector<std::pair<std::string, std::string>> linha;  // ("ORDEM", "41"), in key order
    std::string campo;                                       // "LIQUIDADO"
    std::string descricao;                                   // the row's caption, for people
};

// An indicator's source ("Quadro 6, cdsQ6C, ORDEM 30 + 31 + 32 (DESPESAS LÍQUIDAS), LIQUIDADO") as
// a figure; a figure printed outside the tables ("Quadro 5, PP_VAAT_ARRECADADO (…)") keeps no
// table and no row.
ReferenciaFigura figuraDaFonte(const std::string& fonte);

// A posting of the ledger shown as an example.
struct LancamentoExemplo {
    std::string balco, codre;
    std::optional<db::Data> data;
    std::optional<int64_t> ie;
    std::optional<double> debito, credito;  // in the unit of the verification
};

struct Achado {
    std::string codigo;  // stable: "LANCAMENTO_FORA_DO_EXERCICIO"
    Gravidade gravidade = Gravidade::Aviso;
    std::string mensagem;  // what is wrong, why it matters, what to do
    double valor = 0;      // the amount involved, in the unit of the verification (sort key)
    std::vector<std::pair<std::string, double>> valores;  // the amounts, named
    std::vector<ReferenciaFigura> figuras;
    std::vector<LancamentoExemplo> lancamentos;  // at most kExemplos
};

inline constexpr std::size_t kExemplos = 20;

// What became of each check.
enum class SituacaoCheck { Executada, SemObjeto, NaoExecutada };
struct Verificacao {
    std::string codigo;
    SituacaoCheck situacao = SituacaoCheck::Executada;
    std::string observacao;  // why it had nothing to look at or could not run
};

struct ResultadoVerificacao {
    int trimestre = 1;
    framework::Periodo periodo;
    std::vector<Achado> achados;  // by gravity, then by amount (largest first)
    std::vector<Verificacao> verificacoes;
    std::vector<Indicador> indicadores;
    bool impeditivo() const;
    std::size_t quantos(Gravidade g) const;
};

// What the checks need besides the snapshot.
struct OpcoesVerificacao {
    // Restricts the portal table to the client's rows (the client record's `FiltraDB` with
    // alias T and "AND"; empty for a single-client database).
    std::string filtroPortal;
    // The client's entity code in the portal table (`VORA_EMPRESA`).
    std::string entidade;
    // The own-resources minimum as the installation sets it (VORA.INI), with its source.
    shell::MinimoConfigurado minimoRecursosProprios = {};
};

// Every check on the Quadros `calculados` computed in `ctx` for `trimestre` and on the
// ledger of the same snapshot. `pedidosDaVerificacao` makes the ledger requests the checks
// send through the context's answerer (call it in the rehearsal, so they join the one read).
ResultadoVerificacao verificarNoInstantaneo(framework::ContextoImpressao& ctx,
                                            const framework::QuadrosCalculados& calculados,
                                            int trimestre, const OpcoesVerificacao& opcoes);
void pedidosDaVerificacao(framework::ContextoImpressao& ctx);

// The checks as the caller's work in calcularQuadros' snapshot: fills `resultado`.
framework::TrabalhoNoInstantaneo trabalhoDeVerificacao(int trimestre, OpcoesVerificacao opcoes,
                                                       ResultadoVerificacao& resultado);

// The trimester's package Quadros computed in one snapshot (calcularQuadros) and every check.
// Throws as framework::calcularQuadros does.
ResultadoVerificacao verificarTrimestre(
    db::Conexao& conexao, const framework::Periodo& periodo, int trimestre,
    const OpcoesVerificacao& opcoes,
    const framework::ContextoImpressao::FabricaRazao& fabrica = {});

nlohmann::ordered_json verificacaoJson(const ResultadoVerificacao& r);

// The findings as the report prints them: table "cdsVerificacao".
framework::TabelaLinhas tabelaVerificacao(const ResultadoVerificacao& r);

// The report: "Verificação do Trimestre" with the common header, one block per finding with its
// references. Its generator verifies the trimester of the print's period in the print's
// snapshot; the package and ensino-cli hand it the table already made.
framework::DefinicaoImpressao impressaoVerificacao();

// A publication refused while impeditivo findings stand; the message names them.
class VerificacaoImpeditiva : public base::ErroUsuario {
  public:
    explicit VerificacaoImpeditiva(const ResultadoVerificacao& r);
    std::vector<std::string> codigos;
};

}  // namespace ensino::quadros
