// The ledger pass read by partitions: each partner of the print's snapshot (db/paralelo.h) reads
// the postings of one partition on its own attachment and thread, summing them as they arrive;
// the partitions' rows are then merged into the pass's, value by value. The partners see the
// very ledger the snapshot sees, so the rows are those of the one statement.
#include <exception>
#include <thread>

#include "db/paralelo.h"
#include "framework/calculo/razao_estado.h"

namespace ensino::framework {

using namespace leitura;

void RazaoEmUmaLeitura::Estado::lerEmPartes(const std::string& sql,
                                            const std::vector<std::string>& lidas,
                                            const std::vector<Fonte>& fontes, bool temCondicao) {
    auto& transacoes = t->paralela()->transacoes;
    const int partes = static_cast<int>(transacoes.size());
    struct Parte {
        TabelaLida tabela;
        Somas somas;
        std::exception_ptr erro;
    };
    std::vector<Parte> lidasPorParte(static_cast<std::size_t>(partes));
    std::vector<std::thread> linhas;
    for (int i = 0; i < partes; ++i) {
        linhas.emplace_back([&, i] {
            Parte& p = lidasPorParte[static_cast<std::size_t>(i)];
            try {
                db::OperacaoServidor operacao;
                // The partition's own test first: a posting of another partition costs
                // that test alone, not the pass's condition too.
                const std::string propria = db::condicaoDaParte("P", i, partes);
                const std::size_t onde = sql.find(" WHERE ");
                const std::string parte = temCondicao && onde != std::string::npos
                                              ? sql.substr(0, onde) + " WHERE " + propria +
                                                    " AND (" + sql.substr(onde + 7) + ")"
                                              : sql + " WHERE " + propria;
                db::Comando cmd(transacoes[static_cast<std::size_t>(i)], parte);
                cmd.executar();
                // The amounts follow the pass's columns.
                const int colunas = cmd.colunas() - 2;
                lerTabela(
                    cmd, lidas, p.tabela,
                    [&](db::Comando& c, std::size_t linha, bool nova) {
                        p.somas.somar(c, colunas, linha, nova, 1);
                    },
                    true, fontes);
            } catch (...) {
                p.erro = std::current_exception();
            }
        });
    }
    for (auto& l : linhas) l.join();
    for (auto& p : lidasPorParte)
        if (p.erro) std::rethrow_exception(p.erro);
    ++medidas.leiturasDoDiario;
    medidas.partes = partes;
    medidas.modoDoMotor = t->paralela()->modo;

    // The merge: each partition's values found once in the pass's dictionaries, its rows
    // grouped by those values.
    Somas somas;
    std::vector<Valores*> cols;
    for (const auto& nome : lidas) {
        auto& v = diario.colunas[nome];
        v.dic = std::make_shared<Dicionario>();
        v.dic->tipo = lidasPorParte[0].tabela.colunas.at(nome).dic->tipo;
        cols.push_back(&v);
    }
    std::unordered_map<std::string, std::size_t> linhaPorChave;
    std::string chave;
    std::vector<uint32_t> ids(lidas.size());
    for (auto& p : lidasPorParte) {
        std::vector<std::vector<uint32_t>> mapa;
        std::vector<const Valores*> locais;
        for (std::size_t c = 0; c < lidas.size(); ++c) {
            const Valores& v = p.tabela.colunas.at(lidas[c]);
            std::vector<uint32_t> m(v.dic->valores.size());
            for (std::size_t id = 0; id < m.size(); ++id)
                m[id] = cols[c]->dic->id(v.dic->valores[id]);
            mapa.push_back(std::move(m));
            locais.push_back(&v);
        }
        for (std::size_t l = 0; l < p.tabela.linhas; ++l) {
            for (std::size_t c = 0; c < lidas.size(); ++c) ids[c] = mapa[c][locais[c]->ids[l]];
            chave.assign(reinterpret_cast<const char*>(ids.data()), ids.size() * sizeof(uint32_t));
            auto [it, nova] = linhaPorChave.try_emplace(chave, diario.linhas);
            if (nova) {
                for (std::size_t c = 0; c < lidas.size(); ++c) cols[c]->ids.push_back(ids[c]);
                ++diario.linhas;
            }
            somas.juntar(p.somas, l, it->second, nova);
        }
        somas.lancamentos += p.somas.lancamentos;
        p.tabela = {};  // what is merged is no longer held twice
    }
    if (somas.lancamentos == 0) {
        diario.linhas = 0;
        for (auto* c : cols) c->ids.clear();
        somas.debitos.clear();
        somas.creditos.clear();
    }
    debitos = std::move(somas.debitos);
    creditos = std::move(somas.creditos);
    escala = somas.escalaLida ? somas.escala : escala;
}

}  // namespace ensino::framework
