// The one read of the ledger and of the catalogues and registers the plan joins.
#include <string_view>
#include <unordered_map>

#include "framework/calculo/razao_estado.h"

namespace ensino::framework {

using namespace leitura;

namespace {

// Looks texts up by view, without copying the row's bytes.
struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Whether a unique index of `tabela` on `coluna` alone keeps two rows from sharing a key.
bool chaveUnica(db::Transacao& t, std::string_view tabela, std::string_view coluna) {
    db::Comando c(t,
                  "SELECT COUNT(*) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON "
                  "S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = ? AND "
                  "I.RDB$UNIQUE_FLAG = 1 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 AND "
                  "S.RDB$FIELD_NAME = ? AND I.RDB$SEGMENT_COUNT = 1");
    c.parametros({std::string(tabela), std::string(coluna)});
    c.executar();
    return c.proxima() && c.inteiro(0).value_or(0) > 0;
}

}  // namespace

namespace leitura {

void lerTabela(db::Comando& cmd, const std::vector<std::string>& nomes, TabelaLida& t,
               const std::function<void(db::Comando&, std::size_t, bool)>& maisPorLinha,
               bool agrupar, std::vector<Fonte> fontes) {
    const std::size_t n = nomes.size();
    if (fontes.empty())
        for (std::size_t i = 0; i < n; ++i)
            fontes.push_back({static_cast<int>(i), {}, std::nullopt});
    std::vector<Valores*> cols;
    std::vector<bool> texto;
    std::vector<std::unordered_map<std::string, uint32_t, HashTexto, std::equal_to<>>> brutos(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& v = t.colunas[nomes[i]];
        v.dic = std::make_shared<Dicionario>();
        v.dic->tipo = fontes[i].tipo.value_or(tipoDe(cmd.tipo(fontes[i].coluna)));
        texto.push_back(cmd.tipo(fontes[i].coluna) == db::TipoColuna::Texto);
        cols.push_back(&v);
    }
    std::unordered_map<std::string, std::size_t> linhas;
    std::string chave;
    std::vector<uint32_t> ids(n);
    while (cmd.proxima()) {
        for (std::size_t i = 0; i < n; ++i) {
            const Fonte& f = fontes[i];
            uint32_t id = 0;
            if (auto b = cmd.valorBruto(f.coluna)) {
                auto it = brutos[i].find(*b);
                if (it == brutos[i].end()) {
                    const std::string bruto(*b);
                    const uint32_t novo =
                        cols[i]->dic->id(f.converter ? f.converter(cmd)
                                         : texto[i]  ? std::optional(db::win1252ParaUtf8(bruto))
                                                     : cmd.texto(f.coluna));
                    it = brutos[i].emplace(bruto, novo).first;
                }
                id = it->second;
            }
            ids[i] = id;  // a Null stays Null: no band, no register row
        }
        std::size_t linha = t.linhas;
        bool nova = true;
        if (agrupar) {
            chave.assign(reinterpret_cast<const char*>(ids.data()), ids.size() * sizeof(uint32_t));
            auto [it, inserida] = linhas.try_emplace(chave, t.linhas);
            linha = it->second;
            nova = inserida;
        }
        if (nova) {
            for (std::size_t i = 0; i < n; ++i) cols[i]->ids.push_back(ids[i]);
            ++t.linhas;
        }
        if (maisPorLinha) maisPorLinha(cmd, linha, nova);
    }
}

void Somas::somar(const db::Comando& c, int k, std::size_t linha, bool nova, int64_t quantos) {
    lancamentos += quantos;
    if (nova) {
        debitos.emplace_back();
        creditos.emplace_back();
        contagem.push_back(0);
    }
    contagem[linha] += quantos;
    for (int soma = 0; soma < 2; ++soma) {
        auto v = c.decimal(k + soma);
        if (!v) continue;
        if (!escalaLida) {
            escala = v->escala;
            escalaLida = true;
        }
        auto& total = (soma == 0 ? debitos : creditos)[linha];
        total = total.value_or(0) + v->valor;
    }
}

void Somas::juntar(const Somas& outra, std::size_t de, std::size_t linha, bool nova) {
    if (nova) {
        debitos.emplace_back();
        creditos.emplace_back();
        contagem.push_back(0);
    }
    contagem[linha] += outra.contagem[de];
    if (!escalaLida && outra.escalaLida) {
        escala = outra.escala;
        escalaLida = true;
    }
    for (int soma = 0; soma < 2; ++soma) {
        const auto& v = (soma == 0 ? outra.debitos : outra.creditos)[de];
        if (!v) continue;
        auto& total = (soma == 0 ? debitos : creditos)[linha];
        total = total.value_or(0) + *v;
    }
}

}  // namespace leitura

void RazaoEmUmaLeitura::Estado::lerDiario(const std::string& sql,
                                          const std::vector<std::string>& lidas,
                                          std::vector<Fonte> fontes, bool temCondicao, int k) {
    Somas somas;
    // A pass for postings keeps few of the postings it tests: each partner would scan the
    // whole ledger for its share, which on the machines measured cost more than it saved.
    if (!somarNoBanco && !porLancamento && t->paralela()) {
        lerEmPartes(sql, lidas, fontes, temCondicao);
        return;
    }
    db::Comando cmd(*t, sql);
    cmd.executar();
    ++medidas.leiturasDoDiario;
    lerTabela(
        cmd, lidas, diario,
        [&](db::Comando& c, std::size_t linha, bool nova) {
            somas.somar(c, k, linha, nova, somarNoBanco ? c.inteiro(k + 2).value_or(0) : 1);
        },
        !somarNoBanco && !porLancamento, std::move(fontes));
    if (somas.lancamentos == 0) diario.linhas = 0;
    debitos = somas.lancamentos == 0 ? decltype(debitos){} : std::move(somas.debitos);
    creditos = somas.lancamentos == 0 ? decltype(creditos){} : std::move(somas.creditos);
    contagem = somas.lancamentos == 0 ? decltype(contagem){} : std::move(somas.contagem);
    escala = somas.escalaLida ? somas.escala : escala;
}

std::optional<std::string> RazaoEmUmaLeitura::Estado::Registro::valor(
    const Valores& v, const std::optional<std::string>& chave) const {
    if (!chave) return std::nullopt;
    auto l = linhaPorChave.find(normalizado(*chave, tipoChave));
    if (l == linhaPorChave.end()) return std::nullopt;
    return v.dic->valores[v.ids[l->second]];
}

TabelaLida RazaoEmUmaLeitura::Estado::lerCatalogo(const DefinicaoJuncao& d,
                                                  const std::set<std::string>& nomes) {
    const std::vector<std::string> cols(nomes.begin(), nomes.end());
    std::string s;
    for (const auto& c : cols) s += (s.empty() ? "" : ", ") + std::string(d.apelido) + "." + c;
    db::Comando c(*t,
                  "SELECT " + s + " FROM " + std::string(d.tabela) + " " + std::string(d.apelido));
    c.executar();
    ++medidas.leiturasDeCatalogo;
    TabelaLida r;
    lerTabela(c, cols, r);
    return r;
}

// The registers the plan joins that can be joined in the pass itself: grouping by their
// columns instead of their keys (one per commitment) keeps the pass small. Only a register
// whose key no two rows share: a repeated key would repeat postings for the requests that
// do not join it. Summed by the database, the pass joins them in its statement. Summed
// here, each is read whole first and the pass reads the postings' keys: joined by the
// database, they took 2 of the 5.8 s of Quadro 8's pass over 1,000,000 postings. A register
// whose key repeats is then the catalogue it was read as. For the postings of parts, a
// register whose key a unique index guarantees is joined by the statement: the database looks
// up the few postings the parts can select (Quadro 8's over 1,000,000 postings: 10,000) instead
// of the whole register being read first.
void RazaoEmUmaLeitura::Estado::escolherRegistrosNaLeitura() {
    Juncao usadas = Juncao::Nenhuma;
    for (const auto& p : plano) usadas = usadas | juncoesDe(p);
    const auto refs = referenciasDoPlano();
    for (const auto& d : juncoes) {
        if (!d.registro() || !contem(usadas, d.juncao) || !d.chaves[1].coluna.empty()) continue;
        const std::string apelido(d.apelido), chave(d.chaves[0].coluna);
        if (porLancamento && chaveUnica(*t, d.tabela, chave)) {
            ++medidas.leiturasDeCatalogo;
            naLeitura.insert(apelido);
            continue;
        }
        if (somarNoBanco) {
            db::Comando c(*t, "SELECT COUNT(" + chave + "), COUNT(DISTINCT " + chave + ") FROM " +
                                  std::string(d.tabela));
            c.executar();
            ++medidas.leiturasDeCatalogo;
            if (c.proxima() && c.inteiro(0) == c.inteiro(1)) naLeitura.insert(apelido);
            continue;
        }
        const auto& lado = d.chaves[0].expressao.no(d.chaves[0].expressao.raiz());
        if (lado.tipo != Expressao::Tipo::Diario) continue;
        Registro r;
        r.tabela = lerCatalogo(d, refs.at(apelido));
        r.chaveDiario = std::string(lado.texto);
        const Valores& k = r.tabela.colunas.at(chave);
        r.tipoChave = k.dic->tipo;
        bool unica = true;
        for (std::size_t i = 0; i < r.tabela.linhas && unica; ++i)
            if (const auto& v = k.dic->valores[k.ids[i]])
                unica =
                    r.linhaPorChave.emplace(normalizado(*v, r.tipoChave), static_cast<uint32_t>(i))
                        .second;
        if (!unica) {
            catalogos[apelido] = std::move(r.tabela);
            continue;
        }
        naLeitura.insert(apelido);
        registros.emplace(apelido, std::move(r));
    }
}

void RazaoEmUmaLeitura::Estado::ler() {
    lido = true;
    escolherRegistrosNaLeitura();
    auto refs = referenciasDoPlano();
    std::vector<std::string> colunas;
    for (const auto& [alias, nomes] : refs)
        if (daLeitura(alias))
            for (const auto& n : nomes) colunas.push_back(alias + "." + n);

    const auto usos = usosDoDiario();
    // The statement's columns, each once, and where each column of the pass comes from.
    std::vector<std::string> selecao;
    std::map<std::string, int> posicao;
    auto selecionar = [&](const std::string& expr) {
        auto [it, novo] = posicao.try_emplace(expr, static_cast<int>(selecao.size()));
        if (novo) selecao.push_back(expr);
        return it->second;
    };
    std::string limites;
    std::vector<std::string> lidas;  // the columns of the pass, in order
    std::vector<Fonte> fontes;
    std::map<std::string, std::string> constantes;
    for (const auto& c : colunas) {
        const std::string alias = c.substr(0, c.find('.'));
        if (auto r = registros.find(alias); r != registros.end()) {
            const Registro& reg = r->second;
            const Valores& v = reg.tabela.colunas.at(c.substr(alias.size() + 1));
            const int k = selecionar(reg.chaveDiario);
            lidas.push_back(c);
            fontes.push_back(
                {k, [&reg, &v, k](const db::Comando& cmd) { return reg.valor(v, cmd.texto(k)); },
                 v.dic->tipo});
            continue;
        }
        const auto it = usos.find(c);
        if (it != usos.end()) {
            const std::string cond = it->second.condicao(c);
            if (!cond.empty()) limites += " AND " + cond;
            if (auto v = it->second.constante()) {
                constantes[c] = *v;
                continue;
            }
        }
        lidas.push_back(c);
        if (it == usos.end() || !it->second.emFaixas()) {
            fontes.push_back({selecionar(c), {}, std::nullopt});
        } else if (somarNoBanco) {
            fontes.push_back({selecionar(it->second.expressao(c)), {}, std::nullopt});
        } else {
            // The database would evaluate the bands for every posting; here they are
            // worked out once per distinct value.
            const Uso& u = it->second;
            const int k = selecionar(c);
            fontes.push_back(
                {k, [&u, k](const db::Comando& cmd) { return u.faixa(cmd, k); }, std::nullopt});
        }
    }
    if (porLancamento)
        for (const auto& c : LancamentoRazao::kColunas()) {
            lidas.push_back(identidade(c));
            fontes.push_back({selecionar("P." + c), {}, std::nullopt});
        }
    std::string lista;
    for (const auto& e : selecao) lista += e + ", ";
    std::string grupos = lista.empty() ? "" : lista.substr(0, lista.size() - 2);
    // Texts that differ only in trailing blanks are one group to GROUP BY but not to LIKE
    // nor to ||: where the plan can tell them apart, their lengths keep them apart.
    std::size_t k = selecao.size();
    for (const auto& c : lidas) {
        const auto it = usos.find(c);
        // Summed here, the postings' own bytes keep such texts apart already.
        if (!somarNoBanco || it == usos.end() || !it->second.comprimento) continue;
        lista += "CHAR_LENGTH(" + c + "), ";
        grupos += (grupos.empty() ? "" : ", ") + ("CHAR_LENGTH(" + c + ")");
        ++k;
    }
    std::string onde = condicaoDaLeitura();
    if (!limites.empty()) onde = onde.empty() ? limites.substr(5) : onde + limites;
    // Tested after the cheaper bounds above, on the postings they let through.
    if (!condicaoDasPartes.empty())
        onde = onde.empty() ? condicaoDasPartes : onde + " AND (" + condicaoDasPartes + ")";
    // Summed by the database (GROUP BY sorts every posting it selects) or here, as the
    // postings arrive. Without groups the statement gives one row even over no posting:
    // the count tells.
    std::string sql = "SELECT " + lista +
                      (somarNoBanco ? "SUM(P.DEBIT), SUM(P.CREDI), COUNT(*)" : "P.DEBIT, P.CREDI") +
                      " FROM CONDIA_TCE P";
    // Registers joined in the pass and not read here are joined by the statement.
    for (const auto& d : juncoes)
        if (naLeitura.contains(std::string(d.apelido)) &&
            !registros.contains(std::string(d.apelido)))
            sql += " " + d.sql();
    if (!onde.empty()) sql += " WHERE " + onde;
    if (somarNoBanco && !grupos.empty()) sql += " GROUP BY " + grupos;

    medidas.sqlDaLeitura = sql;
    lerDiario(sql, lidas, std::move(fontes), !onde.empty(), static_cast<int>(k));
    for (const auto& [c, v] : constantes) {
        Valores& col = diario.colunas[c];
        col.dic = std::make_shared<Dicionario>();
        col.dic->tipo = usos.at(c).data ? Tipo::Data : Tipo::Numero;
        col.ids.assign(diario.linhas, col.dic->id(v));
    }
    medidas.linhasLidas = diario.linhas;

    for (const auto& d : juncoes) {
        const std::string apelido(d.apelido);
        auto it = refs.find(apelido);
        if (it == refs.end() || naLeitura.contains(apelido) || catalogos.contains(apelido))
            continue;
        catalogos[apelido] = lerCatalogo(d, it->second);
    }
}

}  // namespace ensino::framework
