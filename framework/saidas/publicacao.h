// Publication to the transparency portal: the printed report, as a PDF, stored in the suite's
// table TAB_TRANSP_WEB (one row per report, exercise, entity and period), which the portal
// reads. Only clients enabled for the portal and users with the portal right publish.
//
// A publication stores the new PDF or leaves the earlier row as it was: the row is replaced or
// added in one transaction, and publishers of the same client wait for each other (the client
// row is locked for the moment of the change), so that two users publishing the same report
// and period at once end with one row.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/banco.h"
#include "diagnostics/log_db.h"
#include "framework/impressao/modulo_relatorio.h"
#include "report/documento.h"
#include "shell/cadcli.h"

namespace ensino::framework {

class Interacao;

// Group, subgroup and item of every education report.
inline constexpr const char* kGrupoPortal = "PRESTACAO";
inline constexpr const char* kSubgrupoPortal = "RELPRESTACAO";
inline constexpr const char* kItemPortal = "Anexos do Ensino - Audesp";

inline constexpr const char* kPerguntaPublicar =
    "Deseja publicar ou republicar esse relatório no Portal da Transparência?";
inline constexpr const char* kTituloPublicar = "PUBLICAR WEB ?";
inline constexpr const char* kSemNumeroDoBanco =
    "Este banco de dados guarda várias entidades: para publicar no Portal da Transparência é "
    "preciso o número do banco da entidade (VORA_DB). Nada foi publicado.";
inline constexpr const char* kAvisoGerador =
    "O sistema tentou corrigir o problema! Tente imprimir o relatório novamente!";

// The PDF document's metadata.
inline constexpr const char* kAutorPdf = "Brevant";
inline constexpr const char* kTituloPdf = "VORA";

// What publication takes from the shared data (`Tdm`).
struct ContextoPublicacao {
    db::Conexao* conexao = nullptr;      // `Tdm.Conexao`
    shell::TCadCli* cadcli = nullptr;    // client record
    diagnostics::TdmLog* log = nullptr;  // audit log; null = none written
    std::string codigoUsuario;           // user's code as the suite passes it ("%20" = blank)
    std::string usuario;                 // user name for the audit log (`getVORA_Usuario`)
    std::string chaveCifra;              // user-table cipher key (a setting)
    bool vPublicaPortal = false;         // publish without asking
    // How long a publication waits, in all, for rows another program or publisher holds (the
    // client record, the portal row) before it says they are in use.
    int esperaBloqueioSegundos = 30;
    // Called just before the change is confirmed; tests stop the server there.
    std::function<void()> antesDeConfirmar;
};

enum class ResultadoPublicacao {
    NaoPermitido,   // client not enabled, no such user or user without the right
    NaoConfirmado,  // the question was answered No
    Publicado,      // the PDF is stored
    SemArquivo,     // the export produced no file: nothing stored
    ErroAplicacao,  // the database refused the change (message shown; nothing changed)
    Erro,           // another failure (message shown; nothing changed)
    // The connection was lost while the change was being confirmed: the database may or may
    // not have stored it (message shown).
    Incerto,
};

// `PodePublicar`: CADCLI.TRANSP_WEB is "S" and the user's enciphered permissions in SENHA have
// "S" at position 20. False for a client not enabled, no such user (none can be recognised
// without the cipher key) or the right not granted; a failure of the database to answer (a lost
// connection, a missing grant) throws db::ErroBanco.
bool PodePublicar(db::Conexao& conexao, shell::TCadCli& cadcli, std::string_view codigoUsuario,
                  std::string_view chaveCifra);

// `ExportaPDF`: the laid-out report as a PDF file with author "Brevant" and title "VORA".
// Throws base::ErroUsuario when the file cannot be written.
void ExportaPDF(const report::Documento& relatorio, const std::filesystem::path& arquivo);

// `PublicaPortal`: exports the report to a private temporary PDF (deleted on every path) unless
// `arquivoPdf` names one, then replaces the row of the same report and period, takes over a row
// of the same report without a period, or adds a row. The applied row goes to the audit log.
// Database refusals show "Atenção: O seguinte erro ocorreu: ..." (and, for a duplicate number,
// repair the number generator and warn); other failures show "O seguinte erro ocorreu: ...".
ResultadoPublicacao PublicaPortal(ContextoPublicacao& ctx, Interacao& interacao,
                                  const std::string& exercicio, const std::string& entidade,
                                  const std::string& grupo, const std::string& item,
                                  const report::Documento* relatorio,
                                  const std::optional<std::filesystem::path>& arquivoPdf,
                                  const std::string& periodo, const std::string& titulo,
                                  const std::string& codigoRel, const std::string& subgrupo);

// `SALVA_WEB`: silent when publishing is not allowed (a failure of that check throws, as
// `PodePublicar` does); on a multi-entity database without the
// entity database number, refuses with kSemNumeroDoBanco (Erro); a portal table without a
// column a row needs (its keys, title, item, period, the PDF) is refused with a message naming
// them (Erro), before the question; asks "PUBLICAR WEB ?" unless
// `vPublicaPortal`; entity = `Entidade` or the client record's; then `PublicaPortal`.
ResultadoPublicacao SALVA_WEB(ContextoPublicacao& ctx, Interacao& interacao,
                              const std::string& Entidade, const std::string& SIGLA,
                              const std::string& Titulo, const std::string& PERIODO,
                              const report::Documento& ppreport,
                              const std::string& PGRUPO = kGrupoPortal,
                              const std::string& PSUBGRUPO = kSubgrupoPortal,
                              const std::string& ITEM = kItemPortal);

// The print pipeline's publication step (PublicacaoPortal): `SALVA_WEB` with the
// request's values.
ResultadoPublicacao publicarPedido(ContextoPublicacao& ctx, Interacao& interacao,
                                   const PedidoPublicacao& pedido);

// Several reports of one run published together: every row is stored or none is (one
// transaction, with the audit entry of each row). Refused silently as `SALVA_WEB` is when
// publishing is not allowed, and as it refuses an incomplete portal table; asks nothing (the
// caller's request to publish is the answer).
// A refusal of the database is shown as `PublicaPortal` shows it and stores nothing.
ResultadoPublicacao publicarJuntos(ContextoPublicacao& ctx, Interacao& interacao,
                                   const std::vector<PedidoPublicacao>& pedidos);

// The portal publication of the prints of one run: each trimester print's `SALVA_WEB`, or a
// package's reports all together. `ctx` must outlive it.
// Several prints published together, all or none (the trimester package).
class PublicacaoConjunta {
  public:
    virtual ~PublicacaoConjunta() = default;
    virtual ResultadoPublicacao publicarJuntos(const std::vector<PedidoPublicacao>& pedidos,
                                               Interacao& interacao) = 0;
};

class PublicacaoPortal : public Publicacao, public PublicacaoConjunta {
  public:
    explicit PublicacaoPortal(ContextoPublicacao& ctx) : ctx_(ctx) {}
    void publicar(const PedidoPublicacao& pedido, Interacao& interacao) override {
        resultado_ = publicarPedido(ctx_, interacao, pedido);
    }
    ResultadoPublicacao publicarJuntos(const std::vector<PedidoPublicacao>& pedidos,
                                       Interacao& interacao) override {
        return *(resultado_ = framework::publicarJuntos(ctx_, interacao, pedidos));
    }
    // The outcome of the last publication; nullopt before one.
    const std::optional<ResultadoPublicacao>& resultado() const { return resultado_; }
    ContextoPublicacao& contexto() { return ctx_; }

  private:
    ContextoPublicacao& ctx_;
    std::optional<ResultadoPublicacao> resultado_;
};

// The generator repair after a duplicate number: advances GEN_TAB_TRANSP_WEB_ID to the highest
// CODIGO when it is behind it (never backwards). Returns the step applied (0 = none).
int64_t corrigirGeradorPortal(db::Conexao& conexao);

}  // namespace ensino::framework
