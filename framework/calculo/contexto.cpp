#include "framework/calculo/contexto.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "base/erros.h"
#include "base/texto.h"
#include "db/paralelo.h"
#include "framework/calculo/razao_memoria.h"

namespace ensino::framework {

namespace {

bool porComandos() {
    const char* v = std::getenv("ENSINO_RAZAO");
    return v && std::string_view(v) == "sql";
}

// The print's snapshot, with partners that read the ledger's partitions when the answerer is
// one that reads it once (the statements of ENSINO_RAZAO=sql read it each by itself).
// Against a server the partitions are read only when the setting asks for them: each partner is
// an attachment (under Classic, a process) of the server started for the print, which on the
// machines measured cost more than the partitions saved.
db::Transacao instantaneoDaImpressao(db::Conexao& conexao, bool umaLeitura, std::string& modo) {
    const bool servidor = db::ehRemoto(conexao.parametros().banco);
    const int partes = !umaLeitura || (servidor && !std::getenv("ENSINO_LEITURA_PARALELA"))
                           ? 1
                           : ContextoImpressao::partesDaLeitura();
    auto r = db::iniciarInstantaneo(conexao, partes, "CONDIA_TCE");
    modo = std::move(r.motivo);
    if (const char* d = std::getenv("ENSINO_DEPURACAO"); d && *d)
        std::clog << "leitura do razão: " << modo << std::endl;
    return std::move(r.transacao);
}

}  // namespace

ContextoImpressao::ContextoImpressao(db::Conexao& conexao, Periodo periodo,
                                     const FabricaRazao& fabrica)
    : periodo_(std::move(periodo)),
      transacao_(instantaneoDaImpressao(conexao, fabrica || !porComandos(), modoDaLeitura_)),
      razao_((fabrica ? fabrica : fabricaPadrao())(transacao_)) {
    if (!razao_) throw std::logic_error("Fábrica de razão sem resultado");
}

int ContextoImpressao::partesDaLeitura() {
    const char* v = std::getenv("ENSINO_LEITURA_PARALELA");
    const std::string escolha = v ? v : "";
    if (escolha.empty()) {
        const int nucleos = static_cast<int>(std::thread::hardware_concurrency());
        return std::clamp(nucleos - 1, 1, 12);
    }
    int n = 0;
    const bool numero =
        escolha.size() <= 2 &&
        std::all_of(escolha.begin(), escolha.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (numero) n = std::stoi(escolha);
    if (!numero || n < 1 || n > 12)
        throw base::ErroUsuario(
            "A configuração ENSINO_LEITURA_PARALELA aceita um número de 1 a 12 (1 lê o razão "
            "num só comando); valor encontrado: \"" +
            escolha + "\".");
    return n;
}

ContextoImpressao::FabricaRazao ContextoImpressao::fabricaPadrao() {
    const char* v = std::getenv("ENSINO_RAZAO");
    const std::string escolha = v ? v : "";
    if (escolha == "sql") return [](db::Transacao& t) { return std::make_unique<RazaoSql>(t); };
    if (!escolha.empty() && escolha != "memoria")
        throw base::ErroUsuario(
            "A configuração ENSINO_RAZAO aceita \"sql\" ou \"memoria\"; "
            "valor encontrado: \"" +
            escolha + "\".");
    return [](db::Transacao& t) { return std::make_unique<RazaoEmUmaLeitura>(t); };
}

namespace {

// Records each request and answers it as a statement would over an empty ledger.
class RazaoEnsaio final : public Razao {
  public:
    std::vector<LinhaRazao> somar(const PedidoRazao& pedido) override {
        pedidos.push_back(pedido);
        if (!pedido.cabeca.grupos.empty()) return {};
        return {LinhaRazao{}};
    }
    int consultas() const override { return 0; }
    std::vector<PedidoRazao> pedidos;
};

}  // namespace

void ContextoImpressao::ensaiar(const std::function<void(ContextoImpressao&)>& gerar) {
    if (ensaio_) throw std::logic_error("Ensaio dentro de outro ensaio");
    auto gravador = std::make_unique<RazaoEnsaio>();
    RazaoEnsaio& g = *gravador;
    ensaio_ = std::move(gravador);
    auto memoria = std::move(memoria_);
    auto resultados = std::move(resultados_);
    memoria_.clear();
    resultados_.clear();
    try {
        gerar(*this);
    } catch (const base::ErroUsuario&) {  // the real run reports what went wrong
    } catch (const base::ErroConversao&) {
    } catch (const db::ErroBanco&) {
    }
    std::vector<PedidoRazao> plano = std::move(g.pedidos);
    ensaio_.reset();
    memoria_ = std::move(memoria);
    resultados_ = std::move(resultados);
    emCurso_.clear();
    plano_ = plano;
    razao_->planejar(plano);
}

void ContextoImpressao::trocarPeriodo(Periodo periodo) {
    if (!emCurso_.empty()) throw std::logic_error("Troca de período durante um gerador");
    periodo_ = std::move(periodo);
    memoria_.clear();
    resultados_.clear();
}

// The snapshot only read: rolling it back on destruction is all that is left to do.
ContextoImpressao::~ContextoImpressao() = default;

ContextoImpressao::ComputoEmCurso::ComputoEmCurso(ContextoImpressao& ctx, const std::string& chave)
    : ctx_(ctx), chave_(chave) {
    if (!ctx_.emCurso_.insert(chave_).second)
        throw std::logic_error("Gerador " + chave_ + " pediu as próprias linhas");
}

ContextoImpressao::ComputoEmCurso::~ComputoEmCurso() {
    ctx_.emCurso_.erase(chave_);
}

const TabelaLinhas& ContextoImpressao::memorizar(const std::string& chave, const Gerador& gerar) {
    if (auto it = memoria_.find(chave); it != memoria_.end()) return it->second;
    ComputoEmCurso emCurso(*this, chave);
    TabelaLinhas cds(chave);
    cds.ligarOrigens(registraOrigens_);
    gerar(*this, cds);
    return memoria_.emplace(chave, std::move(cds)).first->second;
}

std::string ContextoImpressao::nomeReceita(const std::optional<std::string>& codre,
                                           const std::optional<std::string>& nomeDaJuncao) {
    if (nomeDaJuncao || !codre) return nomeDaJuncao.value_or("");
    if (!catalogo_) {
        CatalogoReceitas c;
        db::Comando cmd(transacao_,
                        "SELECT CODRENUMERO, NOMRE FROM RECTAB WHERE CODRENUMERO IS NOT NULL "
                        "ORDER BY CODRE");
        cmd.executar();
        while (cmd.proxima()) {
            std::string numero = base::semBrancosFinais(*cmd.texto(0));
            c.primeiroNome.emplace(numero, cmd.texto(1).value_or(""));  // keeps the first
            c.numeros.insert(std::move(numero));
        }
        catalogo_ = std::move(c);
    }
    // The join found a row whose name is Null: that row's (empty) name stands.
    if (catalogo_->numeros.count(base::semBrancosFinais(*codre + "0000"))) return {};
    if (codre->size() < 7 || codre->size() > 10) return {};
    std::string preenchido = *codre + std::string(10 - codre->size(), '0');
    auto it = catalogo_->primeiroNome.find(base::semBrancosFinais(preenchido));
    return it == catalogo_->primeiroNome.end() ? std::string() : it->second;
}

}  // namespace ensino::framework
