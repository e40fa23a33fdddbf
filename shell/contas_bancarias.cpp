#include "shell/contas_bancarias.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace ensino::shell {

namespace {

bool emBranco(const std::optional<std::string>& s) {
    return !s || s->find_first_not_of(' ') == std::string::npos;
}

std::string ou(const std::optional<std::string>& s) {
    return s.value_or(std::string());
}

std::string maiusculas(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<ContaPendente> contasBancariasPendentes(db::Transacao& t) {
    db::Comando q(t,
                  "SELECT DISTINCT CONTA_XML, DVCONTA_XML FROM CONDIA_TCE P "
                  "LEFT JOIN TABEMPRESA E ON E.EMPRESA = P.UG "
                  "WHERE (NOT P.CONTA_XML IS NULL) AND (P.CONTA IS NULL) "
                  "AND COALESCE(E.INCORPORADO,'N') = 'N' AND P.BALCO LIKE '111%'");
    q.executar();
    std::vector<ContaPendente> lista;
    while (q.proxima()) lista.push_back({ou(q.texto(0)), q.texto(1)});
    return lista;
}

std::vector<ContaPendente> contasBancariasPendentes(db::Conexao& conexao) {
    auto t = conexao.iniciar();
    auto lista = contasBancariasPendentes(t);
    t.commit();
    return lista;
}

std::optional<std::pair<std::string, std::string>> codigoTribunal(const RegistroConta& r) {
    if (emBranco(r.conta)) return std::nullopt;
    if (!emBranco(r.contaXml))
        return std::pair{*r.contaXml, emBranco(r.dvContaXml) ? std::string() : *r.dvContaXml};
    const std::string& conta = *r.conta;
    std::string digitos;
    // The last character is held out as the check digit, even when it is a space: "1234-5 " gives
    // "12345" and an empty digit.
    for (size_t i = 0; i + 1 < conta.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(conta[i]))) digitos += conta[i];
    const char ultimo = conta.back();
    return std::pair{digitos, ultimo == ' ' ? std::string() : maiusculas(std::string(1, ultimo))};
}

// Each pass runs over the whole register before a looser one starts, so an exact match further
// down beats an earlier match by code alone. The pointer returned points into `registro`, which
// must stay unchanged while it is used.
const RegistroConta* localizaRegistro(const std::vector<RegistroConta>& registro,
                                      const ContaPendente& p) {
    for (const auto& r : registro)
        if (ou(r.contaXml) == p.contaXml && ou(r.dvContaXml) == ou(p.dvContaXml)) return &r;
    for (const auto& r : registro)
        if (ou(r.contaXml) == p.contaXml) return &r;
    for (const auto& r : registro)
        if (ou(r.conta).starts_with(p.contaXml)) return &r;
    return nullptr;
}

long ACERTA_CONTAS_BANCARIA(db::Transacao& t, const std::vector<ContaPendente>& pendentes) {
    t.executar("UPDATE TABEMPRESA SET BKP_TRAVADIARIO = TRAVADIARIO");
    t.executar("UPDATE TABEMPRESA SET TRAVADIARIO = NULL");

    std::vector<RegistroConta> registro;
    {
        db::Comando q(t, "select conta, conta_xml, dv_conta_xml from descon order by conta");
        q.executar();
        while (q.proxima()) registro.push_back({q.texto(0), q.texto(1), q.texto(2)});
    }

    // Each pending code stands for a register row, whose own code (c', d') selects the rows to
    // fill. Codes met again fill nothing more: the first one filled their rows.
    struct Acerto {
        std::string conta, codigo, digito;
    };
    std::vector<Acerto> acertos;
    std::set<std::pair<std::string, std::string>> vistos;
    for (const auto& p : pendentes) {
        const RegistroConta* r = localizaRegistro(registro, p);
        if (!r) continue;
        auto codigo = codigoTribunal(*r);
        if (!codigo) continue;  // a register row without an account number fills nothing
        if (vistos.insert(*codigo).second)
            acertos.push_back({*r->conta, codigo->first, codigo->second});
    }

    // A few accounts per statement: one statement per account read the whole ledger once per
    // account where the court code has no index.
    constexpr size_t kContasPorComando = 64;
    long alteradas = 0;
    for (size_t inicio = 0; inicio < acertos.size(); inicio += kContasPorComando) {
        const size_t fim = std::min(acertos.size(), inicio + kContasPorComando);
        std::string casos, filtro;
        std::vector<db::Parametro> valores;
        for (size_t i = inicio; i < fim; ++i) {
            casos += " WHEN CONTA_XML = ? AND DVCONTA_XML = ? THEN CAST(? AS VARCHAR(255))";
            valores.insert(valores.end(), {acertos[i].codigo, acertos[i].digito, acertos[i].conta});
        }
        for (size_t i = inicio; i < fim; ++i) {
            filtro += (i == inicio ? "" : " OR ");
            filtro += "(CONTA_XML = ? AND DVCONTA_XML = ?)";
            valores.insert(valores.end(), {acertos[i].codigo, acertos[i].digito});
        }
        db::Comando u(t, "UPDATE CONDIA_TCE SET CONTA = CASE" + casos +
                             " END WHERE CONTA IS NULL AND BALCO LIKE '111%' AND (" + filtro + ")");
        u.parametros(valores);
        u.executar();
        alteradas += u.linhasAfetadas();
    }

    t.executar("UPDATE TABEMPRESA SET TRAVADIARIO = BKP_TRAVADIARIO");
    return alteradas;
}

long ACERTA_CONTAS_BANCARIA(db::Conexao& conexao, const std::vector<ContaPendente>& pendentes) {
    // One transaction from the lifting of the locks to their restoring: a failure anywhere, or
    // a crash, rolls back to the locks as they were (the destructor of `t` rolls back).
    auto t = conexao.iniciar();
    const long alteradas = ACERTA_CONTAS_BANCARIA(t, pendentes);
    t.commit();
    return alteradas;
}

}  // namespace ensino::shell
