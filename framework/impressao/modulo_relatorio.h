// The print of a Quadro (`TdmQuadroEnsino1` and its siblings): built from the Quadro's print
// definition and the environment of the front door that prints it, `imprime` runs every step —
// ledger check, preparation, the generators inside one snapshot behind the wait window, period
// caption, the laid-out report with its signatures handed to its destination, then, for a
// trimester, the trimester check and the publication. The front doors only choose the
// destination, the signatures and the publication; they wire nothing of the pipeline.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "db/banco.h"
#include "framework/calculo/calculo_quadro.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/layout_comum.h"
#include "report/documento.h"
#include "report/formato.h"

namespace ensino::framework {

// How a Quadro prints: its computation, its layout and the pipeline's options.
struct DefinicaoImpressao {
    CalculoQuadro quadro;  // generators, preparation, report code (`sigla`), portal title
    // The report definition; the pipeline fills the captions named in layout_comum.h.
    report::Relatorio (*layout)() = nullptr;
    // Quadro 1: the wait window opens before the ledger check (the catalogue rewrite that
    // follows the check runs behind it).
    bool esperaAntesDaVerificacao = false;
    // Quadro 5.1: a ledger not posted up to the end month makes `imprime` answer false without
    // a word instead of raising the ledger message.
    bool recusaSilenciosa = false;
    // Quadros 6 and 8: when the entity's signatures were verified and no region is shown, the
    // summary band is hidden.
    bool ocultaResumoSemAssinaturas = false;
};

// What publication receives after a trimester print passed the trimester check (`SALVA_WEB`).
struct PedidoPublicacao {
    std::string entidade;  // `VORA_EMPRESA`
    std::string sigla;     // report code, "QUADRO 1_ENSINO"
    std::string titulo;    // portal title, "QUADRO 1 - RECEITAS DE IMPOSTOS"
    std::string periodo;   // `MesRef`, kTrimestres[n - 1]
    const report::Documento* documento = nullptr;
    std::string grupo = "PRESTACAO";
    std::string subgrupo = "RELPRESTACAO";
    std::string item = "Anexos do Ensino - Audesp";
};

// Where a print goes: the desktop shows the preview, ensino-cli writes PDF and PNG files, the
// package writes into its folder.
class Destino {
  public:
    virtual ~Destino() = default;
    // The wait window ("Aguarde...") around the generators: shown and hidden in pairs, also
    // when the work fails.
    virtual void mostrarEspera() {}
    virtual void esconderEspera() {}
    // The laid-out report, once per print.
    virtual void entregar(const report::Documento& documento) = 0;
};

// The entity's signatures (`RelatorioBeforePrint` step 2); framework/saidas/assinaturas.h.
class Assinaturas {
  public:
    virtual ~Assinaturas() = default;
    // Binds the signature regions of `relatorio` to the signatures of `entidade`, asking through
    // `interacao` where it must; answers whether they were verified (`VerificaAssinatura`).
    virtual bool vincular(report::Relatorio& relatorio, const std::string& entidade,
                          Interacao& interacao) = 0;
};

// The portal publication after a trimester print; framework/saidas/publicacao.h.
class Publicacao {
  public:
    virtual ~Publicacao() = default;
    virtual void publicar(const PedidoPublicacao& pedido, Interacao& interacao) = 0;
};

// What a front door gives a print. Every object must outlive the module; without signatures
// the report prints without them, without publication a trimester print publishes nothing.
struct AmbienteImpressao {
    Interacao& interacao;
    Destino& destino;
    Assinaturas* assinaturas = nullptr;
    Publicacao* publicacao = nullptr;
};

// The message of a failed trimester check.
inline constexpr const char* kMensagemTrimestre =
    "Atenção!\rO relatório não será publicado no Portal Transparência Web.\rAs datas informadas "
    "não estão em acordo com o trimestre selecionado.";

// `VerificaTrimestre`: trimester `n` (1 to 4; anything else fails) of the period's exercise
// must run exactly from its first to its last day.
bool VerificaTrimestre(int n, const Periodo& periodo);

// A Quadro's report laid out on one page as long as the report, for the workbook: the page
// header once on top, groups that start a new page on paper following on, no page footer (its
// captions in `rodape`) and no signatures.
struct RelatorioContinuo {
    report::Documento documento;
    double fimCabecalho = 0;  // mm from the top where the page header ends
    std::string rodape;       // the footer's captions: layout line and version
    bool paisagem = true;     // the orientation of the printed report
};
inline constexpr double kAlturaContinua = 100'000;  // mm: longer than any report
// Throws std::logic_error for a definition without a layout.
RelatorioContinuo montarContinuo(const DefinicaoImpressao& definicao, const QuadroCalculado& quadro,
                                 const DadosCliente& cliente,
                                 const report::Separadores& separadores = {});

class ModuloRelatorio {
  public:
    // Connects `_Conn` with `strConn` (the shared connection's parameters); `VORA_EMPRESA` is
    // the entity of `cliente`. Throws db::ErroBanco when the database cannot be reached.
    ModuloRelatorio(DefinicaoImpressao definicao, db::ParametrosConexao strConn,
                    DadosCliente cliente, AmbienteImpressao ambiente);
    // The same on `conexao` instead of a connection of its own: the package's, one attachment
    // for all its Quadros. `conexao` must outlive the module.
    ModuloRelatorio(DefinicaoImpressao definicao, db::Conexao& conexao, DadosCliente cliente,
                    AmbienteImpressao ambiente);
    ~ModuloRelatorio();
    ModuloRelatorio(const ModuloRelatorio&) = delete;
    ModuloRelatorio& operator=(const ModuloRelatorio&) = delete;

  private:
    std::unique_ptr<db::Conexao> propria_;  // before `_Conn`, which refers to it

  public:
    db::Conexao& _Conn;        // the module's own connection, or the one it was given
    std::string VORA_EMPRESA;  // entity code of the client record (DadosCliente::EMPRESA)
    // The footer line's version suffix (" - Planilha Ensino - Versão " + MEXER), appended by the
    // selection dialog; set from the client's exercise year by default.
    std::string versao;
    report::Separadores separadores;  // of the display formats
    // The Quadro 2 forecast option (`Tdm.TIPOQ2`) handed to the Quadro 2 generator; empty: "O".
    std::string TIPOQ2;

    // The print of `periodo` (its exercise, dates and unit) with the tables computed in the
    // module's own snapshot, after the ledger check and the Quadro's preparation; `trimestre`
    // (1-4) asks for the trimester check and the publication. Answers false when Quadro 5.1
    // refuses a ledger without a word.
    // Throws base::ErroUsuario (period outside the exercise, ledger not posted), db::ErroBanco
    // (database), base::AbortoSilencioso (trimester check failed, after its message).
    bool imprime(const Periodo& periodo, std::optional<int> trimestre = std::nullopt);
    // The print of tables a caller already computed for `periodo` in its own snapshot (the
    // package: ledger checked and Quadros prepared once for them all).
    bool imprime(const Periodo& periodo, std::optional<int> trimestre, QuadroCalculado calculado);
    // Steps up to the period caption without printing (nothing is delivered nor published).
    bool calcula(const Periodo& periodo);

    // The report definition with the captions of the last print and `RelatorioBeforePrint`
    // applied (signatures bound), and its layout. Throws std::logic_error before the first print.
    report::Relatorio relatorio();
    report::Documento montarRelatorio();

    const DefinicaoImpressao& definicao() const { return definicao_; }
    const DadosCliente& cliente() const { return cliente_; }
    // The period, tables and document of the last print; null before one.
    const Periodo* periodo() const { return periodo_ ? &*periodo_ : nullptr; }
    const QuadroCalculado* quadro() const { return quadro_.get(); }
    const report::Documento* documento() const { return documento_.get(); }
    const std::string& ppPeriodo() const { return ppPeriodo_; }

  private:
    ModuloRelatorio(DefinicaoImpressao definicao, std::unique_ptr<db::Conexao> propria,
                    db::Conexao* dada, DadosCliente cliente, AmbienteImpressao ambiente);
    bool executar(const Periodo& periodo, std::optional<int> trimestre,
                  std::optional<QuadroCalculado> calculado, bool imprimir);

    DefinicaoImpressao definicao_;
    DadosCliente cliente_;
    AmbienteImpressao ambiente_;
    std::optional<Periodo> periodo_;
    std::unique_ptr<QuadroCalculado> quadro_;
    std::unique_ptr<report::Documento> documento_;
    std::string ppPeriodo_;
};

}  // namespace ensino::framework
