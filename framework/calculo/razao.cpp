#include "framework/calculo/razao.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <stdexcept>

#include "framework/calculo/periodo.h"

namespace ensino::framework {

namespace {

// Prefixes and texts are the program's own codes; anything that could change the meaning of the
// pattern or leave the literal is a programming error, not something to escape.
void conferirPrefixo(const std::string& p) {
    if (p.empty() || p.find_first_of("'%_\\") != std::string::npos)
        throw std::invalid_argument("Prefixo inválido em filtro do diário: " + p);
}

void conferirTexto(const std::string& t) {
    if (t.find('\'') != std::string::npos)
        throw std::invalid_argument("Texto inválido em filtro do diário: " + t);
}

std::string literal(const std::string& t) {
    return "'" + t + "'";
}

std::string entreParenteses(const Filtro& f) {
    bool composto = f.tipo() == Filtro::Tipo::Todos || f.tipo() == Filtro::Tipo::Algum;
    return composto ? "(" + f.sql() + ")" : f.sql();
}

std::string juntar(const std::vector<Filtro>& partes, std::string_view operador) {
    std::string r;
    for (const auto& p : partes) {
        if (p.vazio()) continue;
        if (!r.empty()) r += operador;
        r += entreParenteses(p);
    }
    return r;
}

}  // namespace

Filtro Filtro::comeca(Coluna c, std::string prefixo) {
    conferirPrefixo(prefixo);
    Filtro f;
    f.tipo_ = Tipo::Comeca;
    f.coluna_ = c;
    f.texto_ = std::move(prefixo);
    return f;
}

Filtro Filtro::naoComeca(Coluna c, std::string prefixo) {
    Filtro f = comeca(c, std::move(prefixo));
    f.tipo_ = Tipo::NaoComeca;
    return f;
}

Filtro Filtro::algumPrefixo(Coluna c, const std::vector<std::string>& prefixos) {
    std::vector<Filtro> partes;
    for (const auto& p : prefixos) partes.push_back(comeca(c, p));
    return algum(std::move(partes));
}

Filtro Filtro::igual(Coluna c, std::string texto) {
    conferirTexto(texto);
    Filtro f;
    f.tipo_ = Tipo::Igual;
    f.coluna_ = c;
    f.texto_ = std::move(texto);
    return f;
}

Filtro Filtro::emLista(Coluna c, const std::vector<std::string>& textos) {
    if (textos.empty()) throw std::invalid_argument("Lista vazia em filtro do diário");
    for (const auto& t : textos) conferirTexto(t);
    Filtro f;
    f.tipo_ = Tipo::EmLista;
    f.coluna_ = c;
    f.textos_ = textos;
    return f;
}

Filtro Filtro::naoComo(Coluna c, std::string texto) {
    Filtro f = comeca(c, std::move(texto));
    f.tipo_ = Tipo::NaoComo;
    return f;
}

Filtro Filtro::ateData(Coluna c, const db::Data& d) {
    if (!d.valida()) throw std::invalid_argument("Data inválida em filtro do diário");
    Filtro f;
    f.tipo_ = Tipo::AteData;
    f.coluna_ = c;
    f.data_ = d;
    return f;
}

Filtro Filtro::ateInteiro(Coluna c, int n) {
    Filtro f;
    f.tipo_ = Tipo::AteInteiro;
    f.coluna_ = c;
    f.inteiro_ = n;
    return f;
}

Filtro Filtro::desdeInteiro(Coluna c, int n) {
    Filtro f = ateInteiro(c, n);
    f.tipo_ = Tipo::DesdeInteiro;
    return f;
}

Filtro Filtro::todos(std::vector<Filtro> partes) {
    Filtro f;
    f.tipo_ = Tipo::Todos;
    f.partes_ = std::move(partes);
    return f;
}

Filtro Filtro::algum(std::vector<Filtro> partes) {
    if (partes.empty()) throw std::invalid_argument("Alternativa vazia em filtro do diário");
    Filtro f;
    f.tipo_ = Tipo::Algum;
    f.partes_ = std::move(partes);
    return f;
}

Filtro Filtro::nao(Filtro parte) {
    if (parte.vazio()) throw std::invalid_argument("Negação vazia em filtro do diário");
    Filtro f;
    f.tipo_ = Tipo::Nao;
    f.partes_.push_back(std::move(parte));
    return f;
}

std::string Filtro::sql() const {
    const std::string c = coluna_.sql();
    switch (tipo_) {
        case Tipo::Vazio:
            return {};
        case Tipo::Comeca:
            return c + " LIKE '" + texto_ + "%'";
        case Tipo::NaoComeca:
            return c + " NOT LIKE '" + texto_ + "%'";
        case Tipo::Igual:
            return c + " = " + literal(texto_);
        case Tipo::EmLista: {
            std::string r = c + " IN (";
            for (std::size_t i = 0; i < textos_.size(); ++i)
                r += (i ? ", " : "") + literal(textos_[i]);
            return r + ")";
        }
        case Tipo::NaoComo:
            return c + " NOT LIKE " + literal(texto_);
        case Tipo::AteData:
            // "+ 0" keeps the optimizer off the date index: the bound runs from the start of the
            // exercise, so that index selects most of the ledger and only slows the account and
            // revenue-code indexes down (0.45 s against 0.08 s per sum on a year of 1,000,000
            // postings). The comparison itself is unchanged.
            return c + " + 0 <= " + literalDataTipada(data_);
        case Tipo::AteInteiro:
            return c + " <= " + std::to_string(inteiro_);
        case Tipo::DesdeInteiro:
            return c + " >= " + std::to_string(inteiro_);
        case Tipo::Todos:
            return juntar(partes_, " AND ");
        case Tipo::Algum:
            return juntar(partes_, " OR ");
        case Tipo::Nao:
            return "NOT (" + partes_.front().sql() + ")";
    }
    return {};
}

Juncao Filtro::juncoes() const {
    Juncao j = coluna_.juncoes();
    for (const auto& p : partes_) j = j | p.juncoes();
    return j;
}

namespace {

using expr::coalesce, expr::daJuncao, expr::diario;

constexpr DefinicaoJuncao kJuncoes[] = {
    {Juncao::Fonte, "FONGRUPO", "F", {{{"FONGRUPO", diario("P.FONGRUPO")}}}},
    {Juncao::Aplicacao,
     "VINCODIGO",
     "V",
     {{{"VINGRUPO", diario("P.VINGRUPO")}, {"VINCODIGO", diario("P.VINCODIGO")}}}},
    {Juncao::Receita,
     "RECTAB",
     "R",
     {{{"CODRENUMERO", expr::concatenar(diario("P.CODRE"), expr::literal("0000"))}}}},
    {Juncao::Ficha, "DESDIS", "D", {{{"FICHA", diario("P.FICHA_DES")}}}},
    {Juncao::Empenho, "DESPES", "E", {{{"PKEMP", diario("P.PKEMP")}}}},
    {Juncao::Categoria,
     "TABCATEC",
     "T",
     {{{"CATEC",
        coalesce(diario("P.CDCATEC"), daJuncao("E.CATEC", Juncao::Empenho),
                 daJuncao("D.CATEC", Juncao::Ficha), daJuncao("E.CATEC_ANT", Juncao::Empenho))}}}},
    {Juncao::ContaBancaria, "DESCON", "C", {{{"CONTA", diario("P.CONTA")}}}},
    {Juncao::Empresa, "TABEMPRESA", "EM", {{{"EMPRESA", diario("P.UG")}}}},
    {Juncao::AplicacaoDaConta,
     "VINCODIGO",
     "VC",
     {{{"VINGRUPO", coalesce(diario("P.VINGRUPO"), daJuncao("C.VINGRUPO", Juncao::ContaBancaria),
                             expr::literal("000"))},
       {"VINCODIGO", coalesce(diario("P.VINCODIGO"), daJuncao("C.VINCODIGO", Juncao::ContaBancaria),
                              expr::literal("000"))}}}},
    // The sub-function found for a posting, as the function and category are found.
    {Juncao::Subfuncao,
     "TABSUBFUNCAO",
     "SF",
     {{{"SUBFUNCAO", coalesce(diario("P.CDSUBFUNCAO"), daJuncao("D.SUBFUNCAO", Juncao::Ficha),
                              expr::substring(daJuncao("E.CFPRO_ANT", Juncao::Empenho), 4, 3))}}}},
};

std::string textoJuncoes(Juncao j) {
    std::string r;
    for (const auto& d : kJuncoes)
        if (contem(j, d.juncao)) r += std::string(r.empty() ? "" : " ") + d.sql();
    return r;
}

std::string listar(const std::vector<Coluna>& colunas) {
    std::string r;
    for (const auto& c : colunas) {
        if (!r.empty()) r += ", ";
        r += c.sql();
    }
    return r;
}

std::string listar(const std::vector<std::string_view>& colunas) {
    std::string r;
    for (const auto& c : colunas) {
        if (!r.empty()) r += ", ";
        r += c;
    }
    return r;
}

// The ledger columns the groups and the joins read, each once, in the order first met.
std::vector<std::string_view> colunasDoDiario(const std::vector<Coluna>& grupos, Juncao j) {
    std::vector<std::string_view> r;
    auto juntar = [&](std::string_view c) {
        if (!c.empty() && std::find(r.begin(), r.end(), c) == r.end()) r.push_back(c);
    };
    for (const auto& g : grupos)
        for (auto c : g.expressao.diario()) juntar(c);
    for (const auto& d : kJuncoes)
        if (contem(j, d.juncao))
            for (auto c : d.diario()) juntar(c);
    return r;
}

std::string selecao(const std::string& colunas) {
    return colunas.empty() ? std::string("SELECT ") : "SELECT " + colunas + ", ";
}

// The summed expression over the debit and credit columns of the ledger (or of its sums).
std::string expressaoSoma(Sinal sinal, const std::string& debito, const std::string& credito) {
    const std::string d = "SUM(P." + debito + ")", c = "SUM(P." + credito + ")";
    switch (sinal) {
        case Sinal::DebitoMenosCredito:
            return d + "-" + c;
        case Sinal::CreditoMenosDebito:
            return c + "-" + d;
        case Sinal::Debitos:
            return d;
        case Sinal::Creditos:
            return c;
    }
    return d + "-" + c;
}

std::string agrupamento(const std::string& colunas) {
    return colunas.empty() ? std::string() : " GROUP BY " + colunas;
}

}  // namespace

std::string DefinicaoJuncao::sql() const {
    std::string r = "LEFT JOIN " + std::string(tabela) + " " + std::string(apelido) + " ON ";
    bool primeira = true;
    for (const auto& c : chaves) {
        if (c.coluna.empty()) continue;
        if (!primeira) r += " AND ";
        primeira = false;
        r += std::string(apelido) + "." + std::string(c.coluna) + " = " + c.expressao.sql();
    }
    return r;
}

std::vector<std::string_view> DefinicaoJuncao::diario() const {
    std::vector<std::string_view> r;
    for (const auto& c : chaves)
        for (auto d : c.expressao.diario())
            if (std::find(r.begin(), r.end(), d) == r.end()) r.push_back(d);
    return r;
}

std::span<const DefinicaoJuncao> definicoesJuncao() {
    return kJuncoes;
}

Juncao fechoJuncoes(Juncao j, std::span<const DefinicaoJuncao> juncoes) {
    for (auto it = juncoes.rbegin(); it != juncoes.rend(); ++it)
        if (contem(j, it->juncao)) j = j | it->requer();
    return j;
}

Juncao PedidoRazao::juncoes() const {
    Juncao j = filtro.juncoes();
    for (const auto& g : cabeca.grupos) j = j | g.juncoes();
    return fechoJuncoes(j);
}

std::string PedidoRazao::sqlJuntandoAntes() const {
    const std::string grupos = listar(cabeca.grupos);
    const std::string juncao = textoJuncoes(juncoes());
    const std::string soma = expressaoSoma(cabeca.sinal, "DEBIT", "CREDI");
    std::string r = selecao(grupos) + "CAST(" + soma + " AS NUMERIC(14,2)) AS \"" + cabeca.apelido +
                    "\" FROM CONDIA_TCE P" + (juncao.empty() ? "" : " " + juncao);
    if (!filtro.vazio()) r += " WHERE " + filtro.sql();
    r += agrupamento(grupos);
    if (cabeca.ordenado && !grupos.empty()) r += " ORDER BY " + grupos;
    return r;
}

std::string PedidoRazao::sql() const {
    const Juncao j = juncoes();
    if (j == Juncao::Nenhuma || filtro.juncoes() != Juncao::Nenhuma) return sqlJuntandoAntes();

    // Sums per group of every ledger column read (the derived table keeps the alias P, so the
    // joins read as written), then the joins, then the requested grouping.
    // Texts that differ only in trailing blanks are one group to GROUP BY but not to the joins
    // that concatenate them ("171151 "||'0000'): their lengths keep them apart.
    const std::string grupos = listar(cabeca.grupos);
    const auto diario = colunasDoDiario(cabeca.grupos, j);
    std::string internos = listar(diario), agrupados = internos;
    for (std::size_t i = 0; i < diario.size(); ++i) {
        const std::string comprimento = "CHAR_LENGTH(" + std::string(diario[i]) + ")";
        internos += ", " + comprimento + " AS COMPRIMENTO_" + std::to_string(i + 1);
        agrupados += ", " + comprimento;
    }
    const std::string soma = expressaoSoma(cabeca.sinal, "SOMA_DEBIT", "SOMA_CREDI");
    std::string r = selecao(grupos) + "CAST(" + soma + " AS NUMERIC(14,2)) AS \"" + cabeca.apelido +
                    "\" FROM (" + selecao(internos) +
                    "SUM(P.DEBIT) AS SOMA_DEBIT, SUM(P.CREDI) AS SOMA_CREDI FROM CONDIA_TCE P" +
                    (filtro.vazio() ? "" : " WHERE " + filtro.sql()) + agrupamento(agrupados) +
                    ") P " + textoJuncoes(j) + agrupamento(grupos);
    if (cabeca.ordenado && !grupos.empty()) r += " ORDER BY " + grupos;
    return r;
}

std::vector<LinhaRazao> RazaoSql::somar(const PedidoRazao& pedido) {
    db::Comando cmd(*t_, pedido.sql());
    cmd.executar();
    ++consultas_;
    const int n = static_cast<int>(pedido.cabeca.grupos.size());
    std::vector<LinhaRazao> linhas;
    while (cmd.proxima()) {
        LinhaRazao l;
        l.grupos.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) l.grupos.push_back(cmd.texto(i));
        l.valor = cmd.decimal(n);
        linhas.push_back(std::move(l));
    }
    return linhas;
}

const std::vector<std::string>& LancamentoRazao::kColunas() {
    static const std::vector<std::string> k = {"DATAE",    "BALCO",       "IE",       "UG",
                                               "CODRE",    "FONGRUPO",    "VINGRUPO", "VINCODIGO",
                                               "CONTA",    "FICHA_DES",   "PKEMP",    "CDCATEC",
                                               "CDFUNCAO", "CDSUBFUNCAO", "DEBIT",    "CREDI"};
    return k;
}

std::string PedidoRazao::sqlLancamentos(
    const std::vector<std::optional<std::string>>& grupo) const {
    if (grupo.size() != cabeca.grupos.size())
        throw std::logic_error("Grupo com " + std::to_string(grupo.size()) +
                               " valores para um pedido de " +
                               std::to_string(cabeca.grupos.size()) + " colunas");
    std::string colunas;
    for (const auto& c : LancamentoRazao::kColunas())
        colunas += (colunas.empty() ? "P." : ", P.") + c;
    for (const auto& g : cabeca.grupos) colunas += ", " + g.sql();
    // Each posting's share of the sum, exact, signed as the request sums.
    std::string parcela;
    switch (cabeca.sinal) {
        case Sinal::DebitoMenosCredito:
            parcela = "P.DEBIT - P.CREDI";
            break;
        case Sinal::CreditoMenosDebito:
            parcela = "P.CREDI - P.DEBIT";
            break;
        case Sinal::Debitos:
            parcela = "P.DEBIT";
            break;
        case Sinal::Creditos:
            parcela = "P.CREDI";
            break;
    }
    std::string condicao = filtro.vazio() ? std::string() : "(" + filtro.sql() + ")";
    for (std::size_t i = 0; i < grupo.size(); ++i) {
        if (!condicao.empty()) condicao += " AND ";
        condicao += "(" + cabeca.grupos[i].sql() + (grupo[i] ? " = ?)" : " IS NULL)");
    }
    const std::string juncao = textoJuncoes(juncoes());
    std::string r = "SELECT " + colunas + ", CAST(" + parcela +
                    " AS NUMERIC(18,2)) FROM CONDIA_TCE P" + (juncao.empty() ? "" : " " + juncao);
    if (!condicao.empty()) r += " WHERE " + condicao;
    return r + " ORDER BY P.DATAE, P.BALCO, P.IE, P.UG, P.CODRE";
}

std::vector<LancamentoRazao> Razao::lancamentos(const PedidoRazao&,
                                                const std::vector<std::optional<std::string>>&) {
    throw std::logic_error("Este respondedor do razão não lê lançamentos");
}

std::vector<LancamentoRazao> lerLancamentos(db::Transacao& transacao, const PedidoRazao& pedido,
                                            const std::vector<std::optional<std::string>>& grupo) {
    db::Comando cmd(transacao, pedido.sqlLancamentos(grupo));
    std::vector<db::Parametro> valores;
    for (const auto& g : grupo)
        if (g) valores.emplace_back(*g);  // the ledger's own values, never spliced
    if (!valores.empty()) cmd.parametros(valores);
    cmd.executar();
    const int n = static_cast<int>(LancamentoRazao::kColunas().size() + grupo.size());
    std::vector<LancamentoRazao> r;
    while (cmd.proxima()) {
        LancamentoRazao l;
        for (int i = 0; i < n; ++i) l.colunas.push_back(cmd.texto(i));
        l.valor = cmd.decimal(n).value_or(db::Decimal{0, 2});
        r.push_back(std::move(l));
    }
    return r;
}

double emReal(const db::Decimal& d) {
    // Both operands are exact doubles, so the one division is correctly rounded: the nearest
    // double to the amount. Amounts beyond 2^53 units go through the decimal text instead.
    static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                            1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                            1e14, 1e15, 1e16, 1e17, 1e18};
    static constexpr int64_t kExato = int64_t{1} << 53;
    if (d.escala >= 0 && d.escala <= 18 && d.valor < kExato && d.valor > -kExato)
        return static_cast<double>(d.valor) / kPotencias[d.escala];
    std::string t = d.texto();
    double r = 0;
    std::from_chars(t.data(), t.data() + t.size(), r);  // locale-free
    return r;
}

}  // namespace ensino::framework
