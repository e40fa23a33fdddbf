#include "quadros/verificacao/verificacao.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

#include "base/texto.h"
#include "framework/calculo/arredonda.h"
#include "quadros/catalogo.h"
#include "quadros/comum.h"
#include "quadros/linhas_lidas.h"
#include "quadros/pacote.h"
#include "quadros/quadro3/quadro3.h"
#include "quadros/quadro4/quadro4.h"
#include "quadros/quadro6/quadro6.h"
#include "report/formato.h"

namespace ensino::quadros {

using framework::Cabeca;
using framework::ContextoImpressao;
using framework::Filtro;
using framework::QuadroCalculado;
using framework::TabelaLinhas;

namespace {

constexpr const char* kForaDoExercicio = "LANCAMENTO_FORA_DO_EXERCICIO";
constexpr const char* kSemDados = "LANCAMENTO_SEM_DADOS";
constexpr const char* kReceitaSemCadastro = "RECEITA_SEM_CADASTRO";
constexpr const char* kCodigoSemCadastro = "CODIGO_SEM_CADASTRO";
constexpr const char* kDespesaForaDosQuadros = "DESPESA_EDUCACAO_FORA_DOS_QUADROS";
constexpr const char* kEstagios = "ESTAGIOS_FORA_DE_ORDEM";
constexpr const char* kSaldoNegativo = "SALDO_BANCARIO_NEGATIVO";
constexpr const char* kMinimo = "MINIMO_NAO_ATINGIDO";
constexpr const char* kFundeb = "FUNDEB_NAO_APLICADO";
constexpr const char* kPercentual = "PERCENTUAL_SEM_BASE";
constexpr const char* kTrimestreAnterior = "TRIMESTRE_ANTERIOR_NAO_PUBLICADO";
constexpr const char* kNaoExecutada = "VERIFICACAO_NAO_EXECUTADA";

// An amount in the unit of the verification: "R$ 1.234,56", or "R$ 1.234,56 mil" in thousands.
std::string reais(int divisor, double v) {
    return "R$ " + report::formatarNumero(v, kFormatoValor) + (divisor == 1000 ? " mil" : "");
}

bool temValor(double v) {
    return std::fabs(v) >= 0.005;
}

const QuadroCalculado* quadro(const std::vector<QuadroCalculado>& qs, std::string_view numero) {
    for (const auto& q : qs)
        if (q.numero == numero) return &q;
    return nullptr;
}

const TabelaLinhas* tabela(const std::vector<QuadroCalculado>& qs, std::string_view numero,
                           std::string_view nome) {
    const QuadroCalculado* q = quadro(qs, numero);
    if (!q) return nullptr;
    for (const auto& t : q->tabelas)
        if (t.nome() == nome) return &t;
    return nullptr;
}

// A field of a row as a key's text: integers as numbers, Null as empty.
std::string textoDoCampo(const TabelaLinhas& t, std::size_t pos, const std::string& campo) {
    if (t.campos()[static_cast<std::size_t>(t.campo(campo))].tipo == framework::TipoCampo::Inteiro)
        if (const auto i = t.inteiro(pos, campo)) return std::to_string(*i);
    if (t.campos()[static_cast<std::size_t>(t.campo(campo))].tipo == framework::TipoCampo::Real)
        if (const auto r = t.real(pos, campo)) return report::formatarNumero(*r, "0.00");
    return lidas::texto(t.linha(pos), campo);
}

ReferenciaFigura figura(const std::string& numero, const TabelaLinhas& t, std::size_t pos,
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

Verificacao naoExecutada(std::vector<Achado>& achados, const std::string& codigo,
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

bool faltaNoBanco(const db::ErroBanco& e) {
    return e.tabelaDesconhecida() || e.colunaDesconhecida();
}

// ------------------------------------------------------------------ the ledger itself

// The ledger's columns the checks read and whether the table declares them Not Null.
std::map<std::string, bool> colunasDoDiario(db::Transacao& t) {
    db::Comando c(t,
                  "SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                  "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                  "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ?");
    c.parametro(0, std::string("CONDIA_TCE"));
    c.executar();
    std::map<std::string, bool> r;
    while (c.proxima()) r[c.texto(0).value_or("")] = c.inteiro(1).value_or(0) != 0;
    return r;
}

// The part of a request's condition that reads the account alone, the rest taken as true: a
// posting it keeps is one the request could have summed had its other columns been there.
// None: the request reads every account.
std::optional<Filtro> soConta(const Filtro& f) {
    using T = Filtro::Tipo;
    switch (f.tipo()) {
        case T::Comeca:
        case T::NaoComeca:
        case T::Igual:
        case T::EmLista:
        case T::NaoComo:
            if (f.coluna() == framework::col::BALCO) return f;
            return std::nullopt;
        case T::Todos: {
            std::vector<Filtro> partes;
            for (const auto& p : f.partes())
                if (auto r = soConta(p)) partes.push_back(std::move(*r));
            if (partes.empty()) return std::nullopt;
            return Filtro::todos(std::move(partes));
        }
        case T::Algum: {
            std::vector<Filtro> partes;
            for (const auto& p : f.partes()) {
                auto r = soConta(p);
                if (!r) return std::nullopt;
                partes.push_back(std::move(*r));
            }
            return Filtro::algum(std::move(partes));
        }
        default:
            return std::nullopt;
    }
}

// Whether the account `balco` satisfies an account-only condition, as the database compares
// (LIKE sees trailing blanks, = ignores them).
bool contaAtende(const Filtro& f, const std::string& balco) {
    using T = Filtro::Tipo;
    const std::string semBrancos = base::semBrancosFinais(balco);
    switch (f.tipo()) {
        case T::Comeca:
            return balco.rfind(f.texto(), 0) == 0;
        case T::NaoComeca:
            return balco.rfind(f.texto(), 0) != 0;
        case T::Igual:
            return semBrancos == base::semBrancosFinais(f.texto());
        case T::EmLista:
            return std::any_of(f.textos().begin(), f.textos().end(), [&](const std::string& s) {
                return semBrancos == base::semBrancosFinais(s);
            });
        case T::NaoComo:
            return balco != f.texto();
        case T::Todos:
            return std::all_of(f.partes().begin(), f.partes().end(),
                               [&](const Filtro& p) { return contaAtende(p, balco); });
        case T::Algum:
            return std::any_of(f.partes().begin(), f.partes().end(),
                               [&](const Filtro& p) { return contaAtende(p, balco); });
        default:
            return true;
    }
}

// The accounts the print's requests read: none means every account.
struct ContasLidas {
    bool todas = false;
    std::vector<Filtro> condicoes;
    bool le(const std::string& balco) const {
        return todas || std::any_of(condicoes.begin(), condicoes.end(),
                                    [&](const Filtro& f) { return contaAtende(f, balco); });
    }
};

ContasLidas contasLidas(const std::vector<framework::PedidoRazao>& plano) {
    ContasLidas r;
    std::set<std::string> vistas;
    for (const auto& p : plano) {
        auto f = soConta(p.filtro);
        if (!f) {
            r.todas = true;
            return r;
        }
        if (vistas.insert(f->sql()).second) r.condicoes.push_back(std::move(*f));
    }
    return r;
}

double emUnidadeDecimal(const std::optional<db::Decimal>& v, int divisor) {
    return emUnidade(v, divisor);
}

// An exact ledger amount in whole cents (the ledger keeps two decimals).
int64_t emCentavos(const db::Decimal& d) {
    int64_t v = d.valor;
    for (int e = d.escala; e < 2; ++e) v *= 10;
    for (int e = d.escala; e > 2; --e) v = (v + (v >= 0 ? 5 : -5)) / 10;
    return v;
}

double centavosEmUnidade(int64_t c, int divisor) {
    return framework::Arredonda(2, static_cast<double>(c) / 100 / divisor);
}

std::vector<LancamentoExemplo> exemplos(db::Transacao& t, const std::string& condicao,
                                        const std::vector<db::Parametro>& parametros, int divisor) {
    db::Comando c(t, "SELECT FIRST " + std::to_string(kExemplos) +
                         " P.BALCO, P.CODRE, P.DATAE, P.IE, P.DEBIT, P.CREDI FROM CONDIA_TCE P "
                         "WHERE " +
                         condicao + " ORDER BY P.DATAE, P.BALCO");
    c.parametros(parametros);
    c.executar();
    std::vector<LancamentoExemplo> r;
    while (c.proxima()) {
        LancamentoExemplo l;
        l.balco = c.texto(0).value_or("");
        l.codre = c.texto(1).value_or("");
        l.data = c.data(2);
        l.ie = c.inteiro(3);
        if (const auto d = c.decimal(4)) l.debito = emUnidadeDecimal(d, divisor);
        if (const auto d = c.decimal(5)) l.credito = emUnidadeDecimal(d, divisor);
        r.push_back(std::move(l));
    }
    return r;
}

// LANCAMENTO_FORA_DO_EXERCICIO and LANCAMENTO_SEM_DADOS from one read of the ledger.
void verificarDiario(ContextoImpressao& ctx, ResultadoVerificacao& r) {
    auto& t = ctx.transacao();
    const int divisor = ctx.periodo().vDivisor;
    const int exercicio = framework::exercicioDoCliente(ctx.periodo().vExercicio);
    const auto colunas = colunasDoDiario(t);
    auto anulavel = [&](const char* c) {
        const auto it = colunas.find(c);
        return it != colunas.end() && !it->second;
    };
    std::vector<std::string> nulos;
    if (anulavel("DATAE")) nulos.push_back("P.DATAE IS NULL");
    if (anulavel("IE")) nulos.push_back("P.IE IS NULL");
    if (anulavel("DEBIT") && anulavel("CREDI"))
        nulos.push_back("(P.DEBIT IS NULL AND P.CREDI IS NULL)");
    std::string semDados;
    for (const auto& n : nulos) semDados += (semDados.empty() ? "" : " OR ") + n;
    if (!semDados.empty()) semDados = "(" + semDados + ")";

    const db::Data inicio{exercicio, 1, 1}, fim{exercicio, 12, 31};
    std::string sql =
        "SELECT P.BALCO, EXTRACT(YEAR FROM P.DATAE), " +
        (semDados.empty() ? std::string("0") : "CASE WHEN " + semDados + " THEN 1 ELSE 0 END") +
        ", COUNT(*), SUM(P.DEBIT), SUM(P.CREDI) FROM CONDIA_TCE P WHERE P.DATAE < ? OR P.DATAE > "
        "?" +
        (semDados.empty() ? std::string() : " OR " + semDados) + " GROUP BY 1, 2, 3";
    struct Soma {
        int64_t n = 0, debito = 0, credito = 0;  // cents
    };
    std::map<int, Soma> porAno;
    Soma sem;
    std::set<std::string> contasSemDados;
    std::optional<ContasLidas> lidas;
    {
        db::Comando c(t, sql);
        c.parametros({inicio, fim});
        c.executar();
        while (c.proxima()) {
            const std::string balco = c.texto(0).value_or("");
            const auto ano = c.inteiro(1);
            const bool nulo = c.inteiro(2).value_or(0) != 0;
            const int64_t n = c.inteiro(3).value_or(0);
            const auto d = c.decimal(4), cr = c.decimal(5);
            auto acumular = [&](Soma& s) {
                s.n += n;
                if (d) s.debito += emCentavos(*d);
                if (cr) s.credito += emCentavos(*cr);
            };
            if (ano && (*ano < exercicio || *ano > exercicio)) acumular(porAno[int(*ano)]);
            if (nulo) {
                if (!lidas) lidas = contasLidas(ctx.plano());
                if (lidas->le(balco)) {
                    acumular(sem);
                    contasSemDados.insert(balco);
                }
            }
        }
    }

    for (const auto& [ano, s] : porAno) {
        Achado a;
        a.codigo = kForaDoExercicio;
        a.gravidade = Gravidade::Impeditivo;
        const double deb = centavosEmUnidade(s.debito, divisor),
                     cre = centavosEmUnidade(s.credito, divisor);
        a.valor = std::max(std::fabs(deb), std::fabs(cre));
        a.valores = {
            {"lancamentos", static_cast<double>(s.n)}, {"debitos", deb}, {"creditos", cre}};
        a.mensagem = std::to_string(s.n) +
                     (s.n == 1 ? " lançamento do diário está datado"
                               : " lançamentos do diário estão datados") +
                     " de " + std::to_string(ano) + ", fora do exercício de " +
                     std::to_string(exercicio) + " (CADCLI.MEXER): débitos de " +
                     reais(r.periodo.vDivisor, deb) + " e créditos de " +
                     reais(r.periodo.vDivisor, cre) +
                     ". Os Quadros somam todo lançamento até a data final, e estes entram nos "
                     "saldos e na execução como se fossem do exercício. Corrija as datas no "
                     "sistema de contabilidade ou exclua os lançamentos antes de publicar.";
        a.lancamentos = exemplos(t, "P.DATAE BETWEEN ? AND ?",
                                 {db::Data{ano, 1, 1}, db::Data{ano, 12, 31}}, divisor);
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kForaDoExercicio, SituacaoCheck::Executada, {}});

    if (semDados.empty()) {
        r.verificacoes.push_back({kSemDados, SituacaoCheck::SemObjeto,
                                  "O diário (CONDIA_TCE) declara DATAE, IE, DEBIT e CREDI Not "
                                  "Null: não há lançamento sem data, tipo ou valores a procurar."});
        return;
    }
    r.verificacoes.push_back({kSemDados, SituacaoCheck::Executada, {}});
    if (sem.n == 0) return;
    Achado a;
    a.codigo = kSemDados;
    a.gravidade = Gravidade::Alerta;
    const double deb = centavosEmUnidade(sem.debito, divisor),
                 cre = centavosEmUnidade(sem.credito, divisor);
    a.valor = std::max(std::fabs(deb), std::fabs(cre));
    a.valores = {{"lancamentos", static_cast<double>(sem.n)}, {"debitos", deb}, {"creditos", cre}};
    a.mensagem = std::to_string(sem.n) + (sem.n == 1 ? " lançamento" : " lançamentos") +
                 " nas contas que os Quadros do trimestre leem têm data, tipo de lançamento (IE) "
                 "ou os dois valores em branco (débitos de " +
                 reais(r.periodo.vDivisor, deb) + ", créditos de " +
                 reais(r.periodo.vDivisor, cre) +
                 "). Nenhuma soma dos Quadros os considera, e o que eles movimentam falta nos "
                 "valores. Complete os lançamentos no sistema de contabilidade antes de publicar.";
    std::vector<db::Parametro> p;
    std::string contas;
    for (const auto& c : contasSemDados) {
        if (p.size() >= 50) break;
        contas += (contas.empty() ? "?" : ", ?");
        p.emplace_back(c);
    }
    a.lancamentos = exemplos(t, semDados + " AND P.BALCO IN (" + contas + ")", p, divisor);
    r.achados.push_back(std::move(a));
}

// ------------------------------------------------------------------ catalogues

struct Catalogos {
    std::optional<std::set<std::string>> fontes, aplicacoes, subfuncoes;
    std::map<std::string, std::string> nomesSubfuncao;
};

std::optional<std::set<std::string>> lerCatalogo(
    db::Transacao& t, const std::string& sql, const std::string& nome, ResultadoVerificacao& r,
    std::map<std::string, std::string>* nomes = nullptr) {
    try {
        db::Comando c(t, sql);
        c.executar();
        std::set<std::string> s;
        while (c.proxima()) {
            std::string chave = base::semBrancosFinais(c.texto(0).value_or(""));
            if (c.colunas() > 2) chave += "/" + base::semBrancosFinais(c.texto(1).value_or(""));
            if (nomes && c.colunas() == 2) (*nomes)[chave] = c.texto(1).value_or("");
            s.insert(std::move(chave));
        }
        return s;
    } catch (const db::ErroBanco& e) {
        if (!faltaNoBanco(e)) throw;
        r.verificacoes.push_back(
            naoExecutada(r.achados, kCodigoSemCadastro, "o banco não tem o cadastro " + nome, e));
        return std::nullopt;
    }
}

Catalogos lerCatalogos(db::Transacao& t, ResultadoVerificacao& r) {
    Catalogos c;
    c.fontes = lerCatalogo(t, "SELECT FONGRUPO FROM FONGRUPO", "FONGRUPO", r);
    // A third column tells the reader that the key has two parts.
    c.aplicacoes = lerCatalogo(t, "SELECT VINGRUPO, VINCODIGO, 1 FROM VINCODIGO", "VINCODIGO", r);
    c.subfuncoes = lerCatalogo(t, "SELECT SUBFUNCAO, NOME FROM TABSUBFUNCAO", "TABSUBFUNCAO", r,
                               &c.nomesSubfuncao);
    return c;
}

// The largest amount of a row among `campos`.
double maiorValor(const TabelaLinhas& t, std::size_t pos, const std::vector<std::string>& campos) {
    double m = 0;
    for (const auto& c : campos)
        if (t.temCampo(c)) m = std::max(m, std::fabs(t.realOuZero(pos, c)));
    return m;
}

// ------------------------------------------------------------------ on the Quadros

void receitasSemCadastro(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    struct Fonte {
        const char* quadro;
        const char* tabela;
        const char* codigo;
        std::vector<std::string> chaves, valores;
        // The name the row prints: empty when the catalogue had none.
        std::function<bool(const framework::LinhaTabela&)> semNome;
    };
    const std::vector<Fonte> fontes = {
        {"1",
         "cdsQ1",
         "RECEITA",
         {"QUADRO", "SEQ", "RECEITA"},
         {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO"},
         [](const framework::LinhaTabela& l) {
             // Quadro 1 captions a row "<code> - <name>".
             const std::string titulo = base::semBrancosFinais(l.textoOuVazio("TITULO"));
             return titulo.size() >= 2 && titulo.compare(titulo.size() - 2, 2, " -") == 0;
         }},
        {"2",
         "cdsQ2",
         "CODRE",
         {"QUADRO", "SEQ", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CODRE"},
         {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO", "ACUMULADOF"},
         [](const framework::LinhaTabela& l) { return lidas::texto(l, "NOMRE").empty(); }},
    };
    std::map<std::string, Achado> porCodigo;
    for (const auto& f : fontes) {
        const TabelaLinhas* t = tabela(qs, f.quadro, f.tabela);
        if (!t || !t->temCampo(f.codigo)) continue;
        for (std::size_t pos : t->ordem()) {
            const auto l = t->linha(pos);
            const std::string codigo = lidas::texto(l, f.codigo);
            const double v = maiorValor(*t, pos, f.valores);
            if (codigo.empty() || !temValor(v) || !f.semNome(l)) continue;
            Achado& a = porCodigo[codigo];
            a.codigo = kReceitaSemCadastro;
            a.gravidade = Gravidade::Alerta;
            a.valor = std::max(a.valor, v);
            a.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, "TITULO"));
        }
    }
    for (auto& [codigo, a] : porCodigo) {
        std::set<std::string> quadros;
        for (const auto& f : a.figuras) quadros.insert(f.quadro);
        std::string nos;
        for (const auto& q : quadros) nos += (nos.empty() ? "Quadro " : " e ") + q;
        a.valores = {{"valor", a.valor}};
        a.mensagem = "A receita " + codigo + " tem valores (até " +
                     reais(r.periodo.vDivisor, a.valor) + ") no " + nos +
                     ", mas o cadastro de receitas (RECTAB) não a nomeia: ela sai com o nome em "
                     "branco e o leitor não sabe de que receita se trata. Cadastre a receita "
                     "(ou corrija o código do lançamento) e gere de novo.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kReceitaSemCadastro, SituacaoCheck::Executada, {}});
}

void codigosSemCadastro(const std::vector<QuadroCalculado>& qs, const Catalogos& cat,
                        ResultadoVerificacao& r) {
    struct Fonte {
        const char* quadro;
        const char* tabela;
        std::vector<std::string> chaves, valores;
    };
    const std::vector<Fonte> fontes = {
        {"2",
         "cdsQ2",
         {"QUADRO", "SEQ", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CODRE"},
         {"PREV_INICIAL", "PREV_ATUAL", "ACUMULADO", "ACUMULADOF"}},
        {"3",
         "cdsQ3",
         {"QUADRO", "FUNCAO", "SUBFUNCAO", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CATEC"},
         {"INICIAL", "ATUALIZADO", "EMPENHADO", "LIQUIDADO", "PAGO"}},
        {"4",
         "cdsQ4",
         {"QUADRO", "SEQ", "UG", "ADM", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CONTA"},
         {"SALDO_ANT", "ENTRADAS", "SAIDAS", "SALDO"}},
    };
    struct Tipo {
        const char* nome;      // for the message
        const char* cadastro;  // the catalogue
        const std::optional<std::set<std::string>>* catalogo;
        std::function<std::string(const TabelaLinhas&, std::size_t)> codigo;
        const char* campo;
    };
    const std::vector<Tipo> tipos = {
        {"o grupo de fonte de recursos", "FONGRUPO", &cat.fontes,
         [](const TabelaLinhas& t, std::size_t pos) {
             return t.temCampo("FONGRUPO") ? lidas::texto(t.linha(pos), "FONGRUPO") : std::string();
         },
         "FONGRUPO"},
        {"o código de aplicação", "VINCODIGO", &cat.aplicacoes,
         [](const TabelaLinhas& t, std::size_t pos) {
             const auto l = t.linha(pos);
             const std::string g = lidas::texto(l, "VINGRUPO"), c = lidas::texto(l, "VINCODIGO");
             return g.empty() && c.empty() ? std::string() : g + "/" + c;
         },
         "VINCODIGO"},
        {"a subfunção", "TABSUBFUNCAO", &cat.subfuncoes,
         [](const TabelaLinhas& t, std::size_t pos) {
             return t.temCampo("SUBFUNCAO") ? lidas::texto(t.linha(pos), "SUBFUNCAO")
                                            : std::string();
         },
         "SUBFUNCAO"},
    };
    std::map<std::pair<std::string, std::string>, Achado> achados;
    for (const auto& f : fontes) {
        const TabelaLinhas* t = tabela(qs, f.quadro, f.tabela);
        if (!t) continue;
        for (std::size_t pos : t->ordem()) {
            const double v = maiorValor(*t, pos, f.valores);
            if (!temValor(v)) continue;
            for (const auto& tipo : tipos) {
                if (!*tipo.catalogo) continue;
                const std::string codigo = tipo.codigo(*t, pos);
                if (codigo.empty() || (*tipo.catalogo)->count(codigo)) continue;
                Achado& a = achados[{tipo.cadastro, codigo}];
                a.codigo = kCodigoSemCadastro;
                a.gravidade = Gravidade::Alerta;
                a.valor += v;
                a.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, tipo.campo));
            }
        }
    }
    for (auto& [chave, a] : achados) {
        const auto& [cadastro, codigo] = chave;
        const Tipo& tipo = *std::find_if(tipos.begin(), tipos.end(),
                                         [&](const Tipo& t) { return cadastro == t.cadastro; });
        std::set<std::string> quadros;
        for (const auto& f : a.figuras) quadros.insert(f.quadro);
        std::string nos;
        for (const auto& q : quadros) nos += (nos.empty() ? "Quadro " : ", ") + q;
        a.valores = {{"valor", a.valor}};
        a.mensagem = "O código " + codigo + " (" + tipo.nome + ") tem valores (" +
                     reais(r.periodo.vDivisor, a.valor) + " nas linhas) no " + nos +
                     ", mas o cadastro " + cadastro +
                     " não o tem: a linha sai sem descrição e não se sabe a que recurso ou "
                     "despesa ela pertence. Cadastre o código (ou corrija os lançamentos) e gere "
                     "de novo.";
        r.achados.push_back(std::move(a));
    }
    if (cat.fontes && cat.aplicacoes && cat.subfuncoes)
        r.verificacoes.push_back({kCodigoSemCadastro, SituacaoCheck::Executada, {}});
}

// The rows that sum the execution itself: every row of Quadro 3 and the total expenses of
// Quadros 5 and 6. Their deductions and net rows (and Quadro 8's table B, which copies net rows)
// subtract column by column what each stage deducts, and may read out of order without a fault.
void estagiosForaDeOrdem(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    struct Fonte {
        const char* quadro;
        const char* tabela;
        std::vector<std::string> chaves;
        const char* grupo;  // the rows of this GRUPO only; null: every row
    };
    const std::vector<Fonte> fontes = {
        {"3",
         "cdsQ3",
         {"QUADRO", "FUNCAO", "SUBFUNCAO", "FONGRUPO", "VINGRUPO", "VINCODIGO", "CATEC"},
         nullptr},
        {"5", "cdsQ5C", {"ORDEM"}, kQ6Totais},
        {"6", "cdsQ6C", {"ORDEM"}, kQ6Totais},
    };
    for (const auto& f : fontes) {
        const TabelaLinhas* t = tabela(qs, f.quadro, f.tabela);
        if (!t || !t->temCampo("PAGO")) continue;
        for (std::size_t pos : t->ordem()) {
            if (f.grupo && lidas::texto(t->linha(pos), "GRUPO") != f.grupo) continue;
            const int64_t emp = centavos(t->realOuZero(pos, "EMPENHADO")),
                          liq = centavos(t->realOuZero(pos, "LIQUIDADO")),
                          pago = centavos(t->realOuZero(pos, "PAGO"));
            auto achado = [&](const char* maior, const char* menor, int64_t a, int64_t b,
                              const char* estagioMaior, const char* estagioMenor) {
                Achado x;
                x.codigo = kEstagios;
                x.gravidade = Gravidade::Alerta;
                x.valor = static_cast<double>(a - b) / 100;
                x.valores = {{"empenhado", static_cast<double>(emp) / 100},
                             {"liquidado", static_cast<double>(liq) / 100},
                             {"pago", static_cast<double>(pago) / 100},
                             {"excesso", x.valor}};
                x.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, maior));
                x.figuras.push_back(figura(f.quadro, *t, pos, f.chaves, menor));
                const std::string linha = x.figuras.front().descricao.empty()
                                              ? std::string()
                                              : " (" + x.figuras.front().descricao + ")";
                x.mensagem = std::string("No Quadro ") + f.quadro + ", a linha" + linha +
                             " tem despesa " + estagioMaior + " de " +
                             reais(r.periodo.vDivisor, static_cast<double>(a) / 100) +
                             ", maior que a " + estagioMenor + " de " +
                             reais(r.periodo.vDivisor, static_cast<double>(b) / 100) +
                             " no mesmo período. Uma despesa só se paga depois de liquidada e só "
                             "se liquida depois de empenhada: o tribunal lê isso como erro de "
                             "lançamento. Confira os lançamentos dessas contas e a classificação "
                             "das despesas.";
                r.achados.push_back(std::move(x));
            };
            if (pago > liq) achado("PAGO", "LIQUIDADO", pago, liq, "paga", "liquidada");
            if (liq > emp) achado("LIQUIDADO", "EMPENHADO", liq, emp, "liquidada", "empenhada");
        }
    }
    r.verificacoes.push_back({kEstagios, SituacaoCheck::Executada, {}});
}

void saldosNegativos(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    const TabelaLinhas* t = tabela(qs, "4", "cdsQ4");
    if (t)
        for (std::size_t pos : t->ordem()) {
            if (t->inteiro(pos, "QUADRO") != kQ4SecaoBancos) continue;
            const double saldo = t->realOuZero(pos, "SALDO");
            if (centavos(saldo) >= 0) continue;
            const auto l = t->linha(pos);
            Achado a;
            a.codigo = kSaldoNegativo;
            a.gravidade = Gravidade::Alerta;
            a.valor = std::fabs(saldo);
            a.valores = {{"saldoAnterior", t->realOuZero(pos, "SALDO_ANT")},
                         {"entradas", t->realOuZero(pos, "ENTRADAS")},
                         {"saidas", t->realOuZero(pos, "SAIDAS")},
                         {"saldo", saldo}};
            a.figuras.push_back(
                figura("4", *t, pos,
                       {"QUADRO", "SEQ", "UG", "ADM", "VINGRUPO", "VINCODIGO", "CONTA"}, "SALDO"));
            const std::string conta =
                "banco " + lidas::texto(l, "BANCO") + ", agência " + lidas::texto(l, "AGENCIA") +
                ", conta " + lidas::texto(l, "CONTA") +
                (lidas::texto(l, "CONTANOME").empty() ? std::string()
                                                      : " (" + lidas::texto(l, "CONTANOME") + ")");
            a.mensagem = "A conta da educação " + conta +
                         " fecha o período com saldo negativo de " +
                         reais(r.periodo.vDivisor, saldo) +
                         " no Quadro 4. Uma conta bancária não tem saldo negativo: faltam "
                         "entradas ou sobram saídas lançadas nela, e o saldo financeiro da "
                         "educação sai errado. Concilie a conta com o extrato antes de publicar.";
            r.achados.push_back(std::move(a));
        }
    r.verificacoes.push_back({kSaldoNegativo, SituacaoCheck::Executada, {}});
}

// An indicator's source ("Quadro 6, cdsQ6C, ORDEM 30 + 31 + 32 (...), LIQUIDADO") as a figure:
// its parts are separated by ", " outside parentheses.
ReferenciaFigura figuraDaFonte(const std::string& fonte) {
    std::vector<std::string> partes(1);
    int nivel = 0;
    for (std::size_t i = 0; i < fonte.size(); ++i) {
        const char c = fonte[i];
        if (c == '(') ++nivel;
        if (c == ')') --nivel;
        if (nivel == 0 && c == ',' && i + 1 < fonte.size() && fonte[i + 1] == ' ') {
            partes.emplace_back();
            ++i;
            continue;
        }
        partes.back() += c;
    }
    ReferenciaFigura f;
    if (partes[0].rfind("Quadro ", 0) == 0) f.quadro = partes[0].substr(7);
    if (partes.size() >= 4) {
        f.tabela = partes[1];
        // "ORDEM 30 + 31 + 32 (DESPESAS LÍQUIDAS)": the key, its rows, their caption.
        std::string linha = partes[2];
        if (const auto p = linha.find(" ("); p != std::string::npos && linha.back() == ')') {
            f.descricao = linha.substr(p + 2, linha.size() - p - 3);
            linha.erase(p);
        }
        const std::size_t sp = linha.find(' ');
        f.linha.emplace_back(linha.substr(0, sp),
                             sp == std::string::npos ? std::string() : linha.substr(sp + 1));
        f.campo = partes.back();
    } else if (partes.size() >= 2) {
        const std::size_t sp = partes[1].find(' ');
        f.campo = partes[1].substr(0, sp);
        if (sp != std::string::npos) f.descricao = partes[1].substr(sp + 1);
    } else {
        f.descricao = fonte;
    }
    return f;
}

void minimos(const ResultadoVerificacao& base, ResultadoVerificacao& r) {
    for (const auto& i : base.indicadores) {
        if (i.atingido) continue;
        Achado a;
        a.codigo = kMinimo;
        a.gravidade = Gravidade::Alerta;
        a.valor = i.falta;
        a.valores = {
            {"aplicado", i.valor}, {"base", i.base}, {"minimo", i.minimo}, {"falta", i.falta}};
        a.figuras = {figuraDaFonte(i.fonteValor), figuraDaFonte(i.fonteBase)};
        a.mensagem = i.titulo + ": aplicado " + reais(r.periodo.vDivisor, i.valor) +
                     " de uma base de " + reais(r.periodo.vDivisor, i.base) + "; o mínimo de " +
                     std::to_string(i.percentualMinimo) + " % pede " +
                     reais(r.periodo.vDivisor, i.minimo) + " e faltam " +
                     reais(r.periodo.vDivisor, i.falta) +
                     " até o período. Não atingir o mínimo está entre as primeiras causas de "
                     "rejeição das contas: planeje a aplicação do que falta nos próximos meses "
                     "(ou confira a classificação das despesas e receitas dessas linhas).";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kMinimo, SituacaoCheck::Executada, {}});
}

void fundebNaoAplicado(ResultadoVerificacao& r) {
    if (r.trimestre != 4) {
        r.verificacoes.push_back({kFundeb, SituacaoCheck::SemObjeto,
                                  "Só o 4º trimestre fecha a aplicação do exercício."});
        return;
    }
    const auto it =
        std::find_if(r.indicadores.begin(), r.indicadores.end(),
                     [](const Indicador& i) { return i.codigo == "fundebAplicacao90"; });
    r.verificacoes.push_back({kFundeb, SituacaoCheck::Executada, {}});
    if (it == r.indicadores.end()) return;
    const int64_t receita = centavos(it->base), aplicado = centavos(it->valor);
    const int64_t naoAplicado = receita - aplicado;
    if (naoAplicado <= 0) return;
    const int64_t dez = avaliarMinimo(0, receita, 10).minimo;
    const int64_t diferivel = std::min(naoAplicado, dez);
    auto real = [](int64_t c) { return static_cast<double>(c) / 100; };
    Achado a;
    a.codigo = kFundeb;
    a.gravidade = naoAplicado > dez ? Gravidade::Alerta : Gravidade::Aviso;
    a.valor = real(naoAplicado);
    a.valores = {{"receita", real(receita)},
                 {"aplicado", real(aplicado)},
                 {"naoAplicado", real(naoAplicado)},
                 {"aplicavelAte30DeAbril", real(diferivel)}};
    a.figuras = {figuraDaFonte(it->fonteValor), figuraDaFonte(it->fonteBase)};
    const std::string ano = std::to_string(framework::exercicioDoCliente(r.periodo.vExercicio) + 1);
    a.mensagem = "Dos recursos do FUNDEB do exercício (" +
                 reais(r.periodo.vDivisor, real(receita)) + "), " +
                 reais(r.periodo.vDivisor, real(naoAplicado)) +
                 " não foram aplicados. A lei permite aplicar até 10 % (" +
                 reais(r.periodo.vDivisor, real(dez)) + ") até 30 de abril de " + ano +
                 ", por crédito adicional; desse valor não aplicado, " +
                 reais(r.periodo.vDivisor, real(diferivel)) + " ainda podem ser aplicados assim" +
                 (naoAplicado > dez ? ", e " + reais(r.periodo.vDivisor, real(naoAplicado - dez)) +
                                          " passam do limite e deixam de ser aplicação regular."
                                    : ".") +
                 " Abra o crédito adicional e programe a aplicação até 30 de abril.";
    r.achados.push_back(std::move(a));
}

// A column of shares is empty all the way down when its base is zero: rows that have no base by
// design (the "other" expenses) print empty beside rows that have one, and are no finding.
void percentuaisSemBase(const std::vector<QuadroCalculado>& qs, ResultadoVerificacao& r) {
    for (const auto& q : qs) {
        Achado a;
        a.codigo = kPercentual;
        a.gravidade = Gravidade::Aviso;
        for (const auto& t : q.tabelas) {
            for (const auto& campo : t.campos()) {
                const std::string per = campo.nome + "_PER";
                if (campo.tipo != framework::TipoCampo::Real || !t.temCampo(per)) continue;
                std::vector<std::size_t> vazias;
                bool algumPercentual = false;
                for (std::size_t pos : t.ordem()) {
                    if (!t.nulo(pos, per)) algumPercentual = true;
                    if (temValor(t.realOuZero(pos, campo.nome)) && t.nulo(pos, per))
                        vazias.push_back(pos);
                }
                if (algumPercentual) continue;
                for (std::size_t pos : vazias) {
                    a.valor += std::fabs(t.realOuZero(pos, campo.nome));
                    a.figuras.push_back(
                        figura(q.numero, t, pos, {"QUADRO", "ORDEM", "GRUPO"}, per));
                }
            }
        }
        if (a.figuras.empty()) continue;
        a.valores = {{"valor", a.valor}};
        a.mensagem = "O Quadro " + q.numero + " imprime " + std::to_string(a.figuras.size()) +
                     (a.figuras.size() == 1 ? " percentual em branco" : " percentuais em branco") +
                     " porque a base (a receita sobre a qual a coluna se mede) é zero: há "
                     "valores (" +
                     reais(r.periodo.vDivisor, a.valor) +
                     " nas linhas) sem a receita que os mede. Confira se as receitas dessa base "
                     "foram lançadas no período.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kPercentual, SituacaoCheck::Executada, {}});
}

// ------------------------------------------------------------------ Quadro 3's blocks

struct DespesaForaDosBlocos {
    std::string subfuncao;
    double empenhado = 0, liquidado = 0, pago = 0;
};

// Expenses of function 12 in the accounts Quadro 3 reads whose sub-function neither block
// lists, by sub-function (the Quadro's own selections, its lists negated).
std::vector<DespesaForaDosBlocos> despesasForaDosBlocos(ContextoImpressao& ctx) {
    std::vector<std::string> listadas = TEnsinoQ3::Tipicas();
    listadas.insert(listadas.end(), TEnsinoQ3::Atipicas().begin(), TEnsinoQ3::Atipicas().end());
    const auto f = TEnsinoQ3::Bloco(Filtro::nao(Filtro::emLista(TEnsinoQ3::Subfuncao(), listadas)),
                                    "", ctx.periodo());
    std::map<std::string, DespesaForaDosBlocos> r;
    const double divisor = ctx.periodo().vDivisor;
    struct Passo {
        const Filtro* filtro;
        const char* apelido;
        double DespesaForaDosBlocos::*campo;
    };
    const Passo passos[] = {{&f.empenhada, "EMPENHADO", &DespesaForaDosBlocos::empenhado},
                            {&f.liquidada, "LIQUIDADO", &DespesaForaDosBlocos::liquidado},
                            {&f.paga, "PAGO", &DespesaForaDosBlocos::pago}};
    for (const auto& p : passos)
        for (const auto& l : ctx.razao().somar({Cabeca{.grupos = {TEnsinoQ3::Subfuncao()},
                             .sinal = framework::Sinal::CreditoMenosDebito,
                             .apelido = p.apelido,
                             .ordenado = true},
                                                *p.filtro})) {
            const std::string s = l.grupos.empty() ? std::string() : l.grupos[0].value_or("");
            auto& d = r[s];
            d.subfuncao = s;
            d.*p.campo = emUnidade(l.valor, divisor);
        }
    std::vector<DespesaForaDosBlocos> v;
    for (auto& [s, d] : r)
        if (temValor(d.empenhado) || temValor(d.liquidado) || temValor(d.pago))
            v.push_back(std::move(d));
    return v;
}

void despesasForaDosQuadros(ContextoImpressao& ctx, const Catalogos& cat, ResultadoVerificacao& r) {
    for (const auto& d : despesasForaDosBlocos(ctx)) {
        Achado a;
        a.codigo = kDespesaForaDosQuadros;
        a.gravidade = Gravidade::Alerta;
        a.valor = std::max({std::fabs(d.empenhado), std::fabs(d.liquidado), std::fabs(d.pago)});
        a.valores = {{"empenhado", d.empenhado}, {"liquidado", d.liquidado}, {"pago", d.pago}};
        const auto nome = cat.nomesSubfuncao.find(d.subfuncao);
        const std::string sub =
            d.subfuncao.empty()
                ? std::string("sem subfunção")
                : d.subfuncao + (nome != cat.nomesSubfuncao.end() && !nome->second.empty()
                                     ? " - " + nome->second
                                     : std::string());
        ReferenciaFigura f;
        f.quadro = "3";
        f.tabela = "cdsQ3";
        f.linha = {{"FUNCAO", "12"}, {"SUBFUNCAO", d.subfuncao}};
        f.campo = "EMPENHADO";
        f.descricao = "Função 12, subfunção " + sub;
        a.figuras.push_back(std::move(f));
        a.mensagem = "Despesas da função 12 (educação) na subfunção " + sub +
                     ", que nenhum bloco do Quadro 3 lista: empenhado " +
                     reais(r.periodo.vDivisor, d.empenhado) + ", liquidado " +
                     reais(r.periodo.vDivisor, d.liquidado) + ", pago " +
                     reais(r.periodo.vDivisor, d.pago) +
                     " até o período. Elas não aparecem em Quadro nenhum nem contam na aplicação "
                     "em educação. Confira a classificação funcional dessas despesas.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kDespesaForaDosQuadros, SituacaoCheck::Executada, {}});
}

// ------------------------------------------------------------------ the portal

void trimestresAnteriores(ContextoImpressao& ctx, const std::vector<QuadroCalculado>& qs,
                          const OpcoesVerificacao& o, ResultadoVerificacao& r) {
    if (r.trimestre == 1) {
        r.verificacoes.push_back(
            {kTrimestreAnterior, SituacaoCheck::SemObjeto, "O 1º trimestre não tem anterior."});
        return;
    }
    std::set<std::pair<std::string, std::string>> publicados;  // (period, report code)
    try {
        std::string sql =
            "SELECT T.PERIODO, T.CODIGOREL FROM TAB_TRANSP_WEB T WHERE T.EXERCICIO = ?";
        std::vector<db::Parametro> p{r.periodo.vExercicio};
        if (!o.entidade.empty()) {
            sql += " AND T.ENTIDADE = ?";
            p.emplace_back(o.entidade);
        }
        db::Comando c(ctx.transacao(), sql + " " + o.filtroPortal);
        c.parametros(p);
        c.executar();
        while (c.proxima())
            publicados.emplace(c.texto(0).value_or(""),
                               base::semBrancosFinais(c.texto(1).value_or("")));
    } catch (const db::ErroBanco& e) {
        if (!faltaNoBanco(e)) throw;
        r.verificacoes.push_back(naoExecutada(
            r.achados, kTrimestreAnterior, "o banco não tem a tabela do portal TAB_TRANSP_WEB", e));
        return;
    }
    for (int n = 1; n < r.trimestre; ++n) {
        const std::string periodo = framework::kTrimestres[n - 1];
        std::vector<std::string> faltam;
        for (const auto& q : qs) {
            const auto* linha = localizarQuadro(q.numero);
            if (!linha) continue;
            if (!publicados.count({periodo, linha->calculo().sigla})) faltam.push_back(q.numero);
        }
        if (faltam.empty()) continue;
        Achado a;
        a.codigo = kTrimestreAnterior;
        a.gravidade = Gravidade::Aviso;
        std::string lista;
        for (std::size_t i = 0; i < faltam.size(); ++i)
            lista += (i == 0 ? "" : i + 1 == faltam.size() ? " e " : ", ") + faltam[i];
        a.valores = {{"trimestre", static_cast<double>(n)},
                     {"quadrosSemPublicacao", static_cast<double>(faltam.size())}};
        for (const auto& q : faltam) {
            ReferenciaFigura f;
            f.quadro = q;
            f.descricao = "Publicação do " + std::to_string(n) + "º trimestre";
            a.figuras.push_back(std::move(f));
        }
        a.mensagem = "O " + std::to_string(n) + "º trimestre de " + r.periodo.vExercicio +
                     " não tem publicação no Portal da Transparência (TAB_TRANSP_WEB) " +
                     (faltam.size() == qs.size()
                          ? std::string("de nenhum Quadro")
                          : (faltam.size() == 1 ? "do Quadro " : "dos Quadros ") + lista) +
                     ". Os trimestres são publicados em ordem: publique o anterior (ensino-cli "
                     "pacote --trimestre " +
                     std::to_string(n) + " --publicar) antes deste.";
        r.achados.push_back(std::move(a));
    }
    r.verificacoes.push_back({kTrimestreAnterior, SituacaoCheck::Executada, {}});
}

void ordenar(std::vector<Achado>& achados) {
    std::stable_sort(achados.begin(), achados.end(), [](const Achado& a, const Achado& b) {
        if (a.gravidade != b.gravidade) return a.gravidade < b.gravidade;
        return centavos(a.valor) > centavos(b.valor);
    });
}

std::string textoSituacao(SituacaoCheck s) {
    switch (s) {
        case SituacaoCheck::Executada:
            return "executada";
        case SituacaoCheck::SemObjeto:
            return "sem objeto";
        case SituacaoCheck::NaoExecutada:
            return "não executada";
    }
    return {};
}

std::string textoFigura(const ReferenciaFigura& f) {
    std::string t = "Quadro " + f.quadro;
    if (!f.tabela.empty()) t += ", " + f.tabela;
    for (const auto& [k, v] : f.linha) t += ", " + k + " " + v;
    if (!f.campo.empty()) t += ", " + f.campo;
    if (!f.descricao.empty() && f.descricao != t) t += " (" + f.descricao + ")";
    return t;
}

}  // namespace

std::string textoGravidade(Gravidade g) {
    switch (g) {
        case Gravidade::Impeditivo:
            return "impeditivo";
        case Gravidade::Alerta:
            return "alerta";
        case Gravidade::Aviso:
            return "aviso";
    }
    return {};
}

bool ResultadoVerificacao::impeditivo() const {
    return quantos(Gravidade::Impeditivo) > 0;
}

std::size_t ResultadoVerificacao::quantos(Gravidade g) const {
    return static_cast<std::size_t>(std::count_if(
        achados.begin(), achados.end(), [g](const Achado& a) { return a.gravidade == g; }));
}

void pedidosDaVerificacao(ContextoImpressao& ctx) {
    despesasForaDosBlocos(ctx);
}

ResultadoVerificacao verificarNoInstantaneo(ContextoImpressao& ctx,
                                            const framework::QuadrosCalculados& calculados,
                                            int trimestre, const OpcoesVerificacao& opcoes) {
    ResultadoVerificacao r;
    r.trimestre = trimestre;
    r.periodo = ctx.periodo();
    const auto& qs = calculados.quadros;
    r.indicadores = calcularIndicadores(qs);
    verificarDiario(ctx, r);
    const Catalogos cat = lerCatalogos(ctx.transacao(), r);
    receitasSemCadastro(qs, r);
    codigosSemCadastro(qs, cat, r);
    despesasForaDosQuadros(ctx, cat, r);
    estagiosForaDeOrdem(qs, r);
    saldosNegativos(qs, r);
    minimos(r, r);
    fundebNaoAplicado(r);
    percentuaisSemBase(qs, r);
    trimestresAnteriores(ctx, qs, opcoes, r);
    ordenar(r.achados);
    return r;
}

framework::TrabalhoNoInstantaneo trabalhoDeVerificacao(int trimestre, OpcoesVerificacao opcoes,
                                                       ResultadoVerificacao& resultado) {
    return {&pedidosDaVerificacao,
            [trimestre, opcoes = std::move(opcoes), &resultado](
                ContextoImpressao& ctx, const framework::QuadrosCalculados& calculados) {
                resultado = verificarNoInstantaneo(ctx, calculados, trimestre, opcoes);
            }};
}

ResultadoVerificacao verificarTrimestre(db::Conexao& conexao, const framework::Periodo& periodo,
                                        int trimestre, const OpcoesVerificacao& opcoes,
                                        const ContextoImpressao::FabricaRazao& fabrica) {
    std::vector<framework::CalculoQuadro> definicoes;
    for (const auto* q : quadrosDoPacote()) definicoes.push_back(q->calculo());
    ResultadoVerificacao r;
    framework::calcularQuadros(conexao, definicoes, periodo, {}, fabrica,
                               trabalhoDeVerificacao(trimestre, opcoes, r));
    return r;
}

nlohmann::ordered_json verificacaoJson(const ResultadoVerificacao& r) {
    using J = nlohmann::ordered_json;
    J j;
    j["exercicio"] = framework::exercicioDoCliente(r.periodo.vExercicio);
    j["trimestre"] = r.trimestre;
    j["periodo"] = {{"inicio", r.periodo.dataInicial.ddmmaaaa()},
                    {"fim", r.periodo.dataFinal.ddmmaaaa()}};
    j["unidade"] = r.periodo.vDivisor;
    j["impeditivos"] = r.quantos(Gravidade::Impeditivo);
    j["alertas"] = r.quantos(Gravidade::Alerta);
    j["avisos"] = r.quantos(Gravidade::Aviso);
    j["achados"] = J::array();
    for (const auto& a : r.achados) {
        J valores = J::object();
        for (const auto& [k, v] : a.valores) valores[k] = v;
        J figuras = J::array();
        for (const auto& f : a.figuras) {
            J linha = J::object();
            for (const auto& [k, v] : f.linha) linha[k] = v;
            figuras.push_back({{"quadro", f.quadro},
                               {"tabela", f.tabela},
                               {"linha", linha},
                               {"campo", f.campo},
                               {"descricao", f.descricao}});
        }
        J lancamentos = J::array();
        for (const auto& l : a.lancamentos) {
            auto opcional = [](const auto& v) { return v ? J(*v) : J(); };
            lancamentos.push_back({{"balco", l.balco},
                                   {"codre", l.codre},
                                   {"data", l.data ? J(l.data->ddmmaaaa()) : J()},
                                   {"ie", opcional(l.ie)},
                                   {"debito", opcional(l.debito)},
                                   {"credito", opcional(l.credito)}});
        }
        j["achados"].push_back(
            {{"codigo", a.codigo},
             {"gravidade", textoGravidade(a.gravidade)},
             {"mensagem", a.mensagem},
             {"valor", a.valor},
             {"valores", valores},
             {"referencias", {{"figuras", figuras}, {"lancamentos", lancamentos}}}});
    }
    j["verificacoes"] = J::array();
    for (const auto& v : r.verificacoes)
        j["verificacoes"].push_back({{"codigo", v.codigo},
                                     {"situacao", textoSituacao(v.situacao)},
                                     {"observacao", v.observacao}});
    return j;
}

TabelaLinhas tabelaVerificacao(const ResultadoVerificacao& r) {
    using framework::Campo;
    TabelaLinhas t("cdsVerificacao");
    t.prepararCampos({Campo::inteiro("ORDEM"), Campo::texto("GRAVIDADE", 20),
                      Campo::texto("CODIGO", 60), Campo::real("VALOR"),
                      Campo::texto("MENSAGEM", 2000), Campo::texto("REFERENCIAS", 4000)});
    int ordem = 0;
    for (const auto& a : r.achados) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "ORDEM", ++ordem);
        std::string g = textoGravidade(a.gravidade);
        g[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(g[0])));
        t.escrever(l, "GRAVIDADE", g);
        t.escrever(l, "CODIGO", a.codigo);
        t.escrever(l, "VALOR", a.valor);
        t.escrever(l, "MENSAGEM", a.mensagem);
        std::string refs;
        for (const auto& f : a.figuras) refs += (refs.empty() ? "" : "; ") + textoFigura(f);
        if (!a.lancamentos.empty()) {
            refs += std::string(refs.empty() ? "" : ". ") + "Lançamentos: ";
            for (std::size_t i = 0; i < a.lancamentos.size(); ++i) {
                const auto& p = a.lancamentos[i];
                refs += (i == 0 ? "" : "; ") + (p.data ? p.data->ddmmaaaa() : "sem data") +
                        " conta " + p.balco + (p.codre.empty() ? "" : " receita " + p.codre) +
                        " IE " + (p.ie ? std::to_string(*p.ie) : "-") + " D " +
                        (p.debito ? report::formatarNumero(*p.debito, kFormatoValor) : "-") +
                        " C " +
                        (p.credito ? report::formatarNumero(*p.credito, kFormatoValor) : "-");
            }
        }
        t.escrever(l, "REFERENCIAS", refs.substr(0, 4000));
    }
    if (r.achados.empty()) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "ORDEM", 1);
        t.escrever(l, "GRAVIDADE", std::string("-"));
        t.escrever(l, "MENSAGEM",
                   std::string("Nenhuma verificação encontrou problema no "
                               "trimestre."));
    }
    return t;
}

VerificacaoImpeditiva::VerificacaoImpeditiva(const ResultadoVerificacao& r)
    : base::ErroUsuario([&] {
          std::set<std::string> c;
          for (const auto& a : r.achados)
              if (a.gravidade == Gravidade::Impeditivo) c.insert(a.codigo);
          std::string lista;
          for (const auto& x : c) lista += (lista.empty() ? "" : ", ") + x;
          return "A publicação foi recusada: a verificação do trimestre encontrou " +
                 std::to_string(r.quantos(Gravidade::Impeditivo)) + " achado(s) impeditivo(s) (" +
                 lista +
                 "). Nada foi gravado nem publicado; corrija o que eles apontam (ensino-cli "
                 "verificar mostra os detalhes) e gere o pacote de novo.";
      }()) {
    for (const auto& a : r.achados)
        if (a.gravidade == Gravidade::Impeditivo &&
            std::find(codigos.begin(), codigos.end(), a.codigo) == codigos.end())
            codigos.push_back(a.codigo);
}

}  // namespace ensino::quadros
