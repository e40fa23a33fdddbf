// What the commands that compute and print Quadros share: the database the options name, the
// period in the client's exercise, the answers a print's questions get without windows, and the
// environment of a print: its signatures and its publication, as the program gives them.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>

#include "db/banco.h"
#include "diagnostics/log_db.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/assinaturas.h"
#include "framework/saidas/publicacao.h"
#include "shell/cadcli.h"
#include "shell/configuracao.h"
#include "shell/sessao.h"

namespace ensino::cli {

// The options of a print from the command line.
struct OpcoesImpressao {
    std::string banco;
    std::string ini;
    std::string assinaturas;  // "", "sim" or "nao"
    bool publicar = false;
    bool sim = false;
    std::string usuario;
};

// Registers the options every print shares: --banco, --ini, --assinaturas, --publicar,
// --usuario.
void registrarOpcoesImpressao(CLI::App& cmd, OpcoesImpressao& o);

// The database the options name (--banco or --ini), connected with the installation's
// credentials. A missing embedded file is refused with a message.
db::Conexao abrirBanco(const std::string& banco, const std::string& ini);

// The client record of the command's database, read once per command: the entity the suite
// named (VORA_DB), when it named one.
shell::TCadCli lerCliente(db::Conexao& con);

// A mistake in the command line: shown with a pointer to the help, status 2.
struct ErroDeUso {
    std::string mensagem;
};

// The period options as given: --trimestre <1-4> or --inicio/--fim dd/mm/aaaa (one of the two),
// and --unidade 1|1000. Throws ErroDeUso.
struct PeriodoDaLinha {
    std::optional<int> trimestre;
    db::Data inicio{}, fim{};
    int divisor = 1;
};
PeriodoDaLinha lerPeriodoDaLinha(const std::string& trimestre, const std::string& inicio,
                                 const std::string& fim, const std::string& unidade);

// The trimester (1-4) or the dates of a request in the client's exercise (CADCLI.MEXER).
framework::Periodo periodoDoPedido(const shell::TCadCli& cliente, std::optional<int> trimestre,
                                   const db::Data& inicio, const db::Data& fim, int divisor);

// Without windows: messages go to stderr; a question gets the answer the command line gave
// for it, else its default (No in every question a print can ask). The signature question is
// answered silently unless --assinaturas asked for it.
class InteracaoCli : public framework::Interacao {
  public:
    explicit InteracaoCli(const OpcoesImpressao* o = nullptr) : o_(o) {}
    void mensagem(const std::string& texto, const std::string& titulo, framework::Icone) override;
    bool pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) override;

  private:
    const OpcoesImpressao* o_;
};

// The pieces every print of one command shares: the client record, the signatures and, with
// --publicar, the publication context (the user's right, the audit log).
class ImpressaoCli {
  public:
    // `con`, `cadcli` (the command's client record) and `o` must outlive the object.
    ImpressaoCli(db::Conexao& con, shell::TCadCli& cadcli, const OpcoesImpressao& o);
    ~ImpressaoCli();
    ImpressaoCli(const ImpressaoCli&) = delete;
    ImpressaoCli& operator=(const ImpressaoCli&) = delete;

    // What a print of this command is given: the answers without windows, the signatures and,
    // with --publicar, the publication; it goes to `destino`.
    framework::AmbienteImpressao ambiente(framework::Destino& destino);
    InteracaoCli& interacao() { return interacao_; }
    const framework::DadosCliente& cliente() const { return cliente_; }
    // The signatures; null when this print goes without them.
    framework::Assinaturas* assinaturas() { return assinaturas_ ? &*assinaturas_ : nullptr; }
    // The publication; only with --publicar.
    framework::PublicacaoPortal& portal() { return publicacao_; }

  private:
    db::Conexao& con_;
    const OpcoesImpressao& o_;
    std::optional<shell::Sessao> sessao_;
    shell::TCadCli& cadcli_;
    InteracaoCli interacao_;
    framework::DadosCliente cliente_;
    std::optional<framework::CdsAssinatura> assinaturas_;
    std::optional<shell::Configuracao> configuracao_;
    std::optional<diagnostics::TdmLog> log_;
    framework::ContextoPublicacao portal_;
    framework::PublicacaoPortal publicacao_{portal_};
};

}  // namespace ensino::cli
