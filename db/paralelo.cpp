#include "db/paralelo.h"

#include <atomic>
#include <mutex>
#include <set>

namespace ensino::db {

namespace {

std::atomic<int> ponteirosMinimos{kPonteirosMinimos};
std::mutex mGancho;
std::function<void()>& gancho() {
    static std::function<void()> g;
    return g;
}

// The attachment's id and, on a server, its server process (the monitoring tables cost a
// gathering from every attachment: read only where needed).
std::pair<int64_t, int64_t> identidade(Conexao& c, bool processo) {
    auto t = c.iniciar();
    Comando q(t, processo ? "SELECT MON$ATTACHMENT_ID, MON$SERVER_PID FROM MON$ATTACHMENTS "
                            "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"
                          : "SELECT CURRENT_CONNECTION, 0 FROM RDB$DATABASE");
    q.executar();
    if (!q.proxima()) return {-1, -1};
    return {q.inteiro(0).value_or(-1), q.inteiro(1).value_or(-1)};
}

}  // namespace

std::string condicaoDaParte(std::string_view apelido, int i, int partes) {
    const std::string byte = "MOD(ASCII_VAL(SUBSTRING(" + std::string(apelido) +
                             ".RDB$DB_KEY FROM 5 FOR 1)), " + std::to_string(partes) + ")";
    if (i < partes - 1) return byte + " = " + std::to_string(i);
    return "NOT (" + byte + " < " + std::to_string(partes - 1) + ")";
}

void definirPonteirosMinimos(int paginas) {
    ponteirosMinimos = paginas;
}

void definirGanchoDoInicio(std::function<void()> g) {
    std::lock_guard l(mGancho);
    gancho() = std::move(g);
}

InicioInstantaneo iniciarInstantaneo(Conexao& conexao, int partes, std::string_view tabela) {
    auto sozinha = [&](std::string motivo) {
        return InicioInstantaneo{conexao.iniciar(Isolamento::InstantaneoSomenteLeitura),
                                 "um comando: " + std::move(motivo)};
    };
    if (partes <= 1) return sozinha("uma parte pedida");
    const bool remoto = ehRemoto(conexao.parametros().banco);
    auto par = std::make_shared<LeituraParalela>();
    par->modo = remoto ? "" : modoDoMotorEmbutido();
    if (!remoto && par->modo != "Classic") return sozinha("motor embutido " + par->modo);
    std::set<int64_t> nossas;
    try {
        {
            auto t = conexao.iniciar();
            Comando q(t,
                      "SELECT COUNT(*) FROM RDB$PAGES G JOIN RDB$RELATIONS R ON "
                      "R.RDB$RELATION_ID = G.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = ? AND "
                      "G.RDB$PAGE_TYPE = 4");
            q.parametros({std::string(tabela)});
            q.executar();
            if (!q.proxima() || q.inteiro(0).value_or(0) < ponteirosMinimos)
                return sozinha("tabela pequena");
            // Only the administrator and the owner see every attachment in the monitoring
            // tables; anyone else sees their own alone, and cannot tell that no one else is on.
            Comando quem(t,
                         "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                         "'RDB$DATABASE' AND (CURRENT_USER IN ('SYSDBA', RDB$OWNER_NAME) OR "
                         "CURRENT_ROLE = 'RDB$ADMIN')");
            quem.executar();
            if (!quem.proxima() || quem.inteiro(0).value_or(0) == 0)
                return sozinha("usuário que não vê as outras conexões");
        }
        const auto [id, pid] = identidade(conexao, remoto);
        nossas.insert(id);
        std::set<int64_t> processos{pid};
        for (int i = 0; i < partes; ++i) {
            auto p = conexao.parametros();
            p.interfaces = true;
            p.paginasCache = kPaginasCacheParceira;
            p.escritaForcada.reset();  // the database's setting is the print's connection's
            par->conexoes.push_back(std::make_unique<Conexao>(std::move(p)));
            const auto [idp, pidp] = identidade(*par->conexoes.back(), remoto);
            nossas.insert(idp);
            processos.insert(pidp);
        }
        // A server with a process per attachment is Classic; one process for all is SuperServer
        // (or SuperClassic, which cannot be told apart from here), where attachments reading at
        // once share one cache and gain nothing.
        if (remoto) {
            par->modo = processos.size() == nossas.size() ? "Classic" : "SuperServer";
            if (par->modo != "Classic") return sozinha("servidor " + par->modo);
        }
        {
            auto t = conexao.iniciar();
            std::string sql =
                "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                "MON$ATTACHMENT_ID NOT IN (";
            std::vector<Parametro> ids;
            for (int64_t n : nossas) {
                sql += ids.empty() ? "?" : ", ?";
                ids.emplace_back(n);
            }
            Comando q(t, sql + ")");
            q.parametros(ids);
            q.executar();
            const int64_t outras = q.proxima() ? q.inteiro(0).value_or(1) : 1;
            if (outras != 0) return sozinha("outra conexão aberta no banco");
        }
    } catch (const ErroBanco& e) {
        return sozinha(std::string("preparo recusado: ") + e.what());
    }
    // From here the reservation is held: no writer commits the table until every snapshot
    // has started.
    Transacao reserva;
    try {
        reserva = conexao.reservarParaLeitura(tabela);
    } catch (const ErroBanco&) {
        return sozinha("reserva recusada (escrita em curso)");
    }
    Transacao principal = conexao.iniciar(Isolamento::InstantaneoSomenteLeitura);
    try {
        {
            std::lock_guard l(mGancho);
            if (gancho()) gancho()();
        }
        for (auto& c : par->conexoes)
            par->transacoes.push_back(c->iniciar(Isolamento::InstantaneoSomenteLeitura));
        reserva.commit();
    } catch (const ErroBanco& e) {
        // The print's snapshot is good on its own.
        par.reset();
        reserva = Transacao();
        return {std::move(principal), std::string("um comando: parceiras recusadas: ") + e.what()};
    }
    const std::string motivo = std::to_string(partes) + " partes (" + par->modo + ", " +
                               std::to_string(partes) + " conexões)";
    principal.definirParalela(std::move(par));
    return {std::move(principal), motivo};
}

}  // namespace ensino::db
