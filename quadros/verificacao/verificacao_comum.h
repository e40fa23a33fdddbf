// What the checks of the verification share: the findings' codes, amounts in words, the
// Quadros' tables and rows as figures, and the checks themselves (verificacao_razao.cpp reads the
// ledger and the registers, verificacao_quadros.cpp the Quadros computed). Internal to the
// verification.
#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/texto.h"
#include "db/banco.h"
#include "quadros/comum.h"
#include "quadros/linhas_lidas.h"
#include "quadros/verificacao/verificacao.h"
#include "report/formato.h"

namespace ensino::quadros::verificacao {

using framework::ContextoImpressao;
using framework::QuadroCalculado;
using framework::TabelaLinhas;

inline constexpr const char* kForaDoExercicio = "LANCAMENTO_FORA_DO_EXERCICIO";
inline constexpr const char* kSemDados = "LANCAMENTO_SEM_DADOS";
inline constexpr const char* kReceitaSemCadastro = "RECEITA_SEM_CADASTRO";
inline constexpr const char* kCodigoSemCadastro = "CODIGO_SEM_CADASTRO";
inline constexpr const char* kDespesaForaDosQuadros = "DESPESA_EDUCACAO_FORA_DOS_QUADROS";
inline constexpr const char* kEstagios = "ESTAGIOS_FORA_DE_ORDEM";
inline constexpr const char* kSaldoNegativo = "SALDO_BANCARIO_NEGATIVO";
inline constexpr const char* kMinimo = "MINIMO_NAO_ATINGIDO";
inline constexpr const char* kFundeb = "FUNDEB_NAO_APLICADO";
inline constexpr const char* kPercentual = "PERCENTUAL_SEM_BASE";
inline constexpr const char* kTrimestreAnterior = "TRIMESTRE_ANTERIOR_NAO_PUBLICADO";
inline constexpr const char* kNaoExecutada = "VERIFICACAO_NAO_EXECUTADA";

// An amount in the unit of the verification: "R$ 1.234,56", or "R$ 1.234,56 mil" in thousands.
inline std::string reais(int divisor, double v) {
    return "R$ " + report::formatarNumero(v, kFormatoValor) + (divisor == 1000 ? " mil" : "");
}

inline bool temValor(double v) {
    return std::fabs(v) >= 0.005;
}

inline const QuadroCalculado* quadro(const std::vector<QuadroCalculado>& qs,
                                     std::string_view numero) {
    for (const auto& q : qs)
        if (q.numero == numero) return &q;
    return nullptr;
}

inline const TabelaLinhas* tabela(const std::vector<QuadroCalculado>& qs, std::string_view numero,
                                  std::string_view nome) {
    const QuadroCalculado* q = quadro(qs, numero);
    if (!q) return nullptr;
    for (const auto& t : q->tabelas)
        if (t.nome() == nome) return &t;
    return nullptr;
}

// A field of a row as a key's text: integers as numbers, Null as empty.
inline std::string textoDoCampo(const TabelaLinhas& t, std::size_t pos, const std::string& campo) {
    if (t.campos()[static_cast<std::size_t>(t.campo(campo))].tipo == framework::TipoCampo::Inteiro)
        if (const auto i = t.inteiro(pos, campo)) return std::to_string(*i);
    if (t.campos()[static_cast<std::size_t>(t.campo(campo))].tipo == framework::TipoCampo::Real)
        if (const auto r = t.real(pos, campo)) return report::formatarNumero(*r, "0.00");
    return lidas::texto(t.linha(pos), campo);
}

inline ReferenciaFigura figura(const std::string& numero, const TabelaLinhas& t, std::size_t pos,
                               const std::vector<std::string>& chaves, std::string campo) {
    ReferenciaFigura f;
    f.quadro = numero;
    f.tabela = t.nome();
    for (const auto& c : chaves)
        if (t.temCampo(c)) f.linha.emplace_back(c, textoDoCampo(t, pos, c));
    f.campo = std::move(campo);
    if (t.temCampo("TITULO")) f.descricao = base::aparado(t.linha(pos).textoOuVazio("TITULO"));
    return f;
}

inline Verificacao naoExecutada(std::vector<Achado>& achados, const std::string& codigo,
                                const std::string& oQue, const db::ErroBanco& e) {
    Achado a;
    a.codigo = kNaoExecutada;
    a.gravidade = Gravidade::Alerta;
    a.mensagem = "A verificação " + codigo + " não pôde ser feita: " + oQue +
                 " (o banco respondeu: " + e.causa() +
                 "). Sem ela, o que essa verificação procura passa despercebido; confira a "
                 "estrutura do banco com o suporte antes de publicar.";
    achados.push_back(std::move(a));
    return {codigo, SituacaoCheck::NaoExecutada, oQue};
}

inline bool faltaNoBanco(const db::ErroBanco& e) {
    return e.tabelaDesconhecida() || e.colunaDesconhecida();
}

// The registers the checks name codes against; a register the database lacks is none (its
// check did not run, and a finding says so).
struct Catalogos {
    std::optional<std::set<std::string>> fontes, aplicacoes, subfuncoes;
    std::map<std::string, std::string> nomesSubfuncao;
};

// On the ledger and the registers, in the snapshot of `ctx`.
void verificarDiario(ContextoImpressao& ctx, ResultadoVerificacao& r);
Catalogos lerCatalogos(db::Transacao& t, ResultadoVerificacao& r);
void despesasForaDosQuadros(ContextoImpressao& ctx, const Catalogos& cat, ResultadoVerificacao& r);
// The ledger requests the checks send through the context's answerer.
void pedidosDoRazao(ContextoImpressao& ctx);
void trimestresAnteriores(ContextoImpressao& ctx, const std::vector<QuadroCalculado>& qs,
                          const OpcoesVerificacao& o, ResultadoVerificacao& r);

// On the Quadros computed (and the indicators of `r`).
void receitasSemCadastro(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r);
void codigosSemCadastro(const std::vector<QuadroCalculado>& qs, const Catalogos& cat,
                        ResultadoVerificacao& r);
void estagiosForaDeOrdem(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r);
void saldosNegativos(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r);
void minimos(ResultadoVerificacao& r);
void fundebNaoAplicado(ResultadoVerificacao& r);
void percentuaisSemBase(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r);

}  // namespace ensino::quadros::verificacao
