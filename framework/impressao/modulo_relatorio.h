// The report data module every Quadro prints through (`TdmQuadroEnsino1` and its siblings):
// its own connection, the unit of values, the entity, and `imprime` — ledger check, period,
// generators inside one snapshot behind the wait window, period caption, the laid-out report
// handed to its destination (preview, PDF, PNG), then, for a trimester, the trimester check
// and the publication.
#pragma once

#include <functional>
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

// What a module has of its own.
struct DescricaoModulo {
    DefinicaoQuadro quadro;  // generators, preparation, report code (`sigla`), portal title
    // The report definition; the pipeline fills the captions named in layout_comum.h.
    std::function<report::Relatorio()> layout;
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
    std::string periodo;   // `MesRef`
    const report::Documento* documento = nullptr;
    std::string grupo = "PRESTACAO";
    std::string subgrupo = "RELPRESTACAO";
    std::string item = "Anexos do Ensino - Audesp";
};

// The message of a failed trimester check.
inline constexpr const char* kMensagemTrimestre =
    "Atenção!\rO relatório não será publicado no Portal Transparência Web.\rAs datas informadas "
    "não estão em acordo com o trimestre selecionado.";

// `VerificaTrimestre`: the first character of `MesRef` ("1" to "4") selects the trimester;
// the dates (dd/mm/yyyy, as typed) must be exactly its first and last day in `exercicio`.
bool VerificaTrimestre(const std::string& MesRef, const std::string& dataIniText,
                       const std::string& dataFimText, const std::string& exercicio);

class ModuloRelatorio {
  public:
    // Connects `_Conn` with `strConn` (the shared connection's parameters) and reads
    // `VORA_EMPRESA` (`select empresa from cadcli`). `interacao` must outlive the module.
    // Throws db::ErroBanco when the database cannot be reached.
    ModuloRelatorio(DescricaoModulo descricao, db::ParametrosConexao strConn, DadosCliente cliente,
                    Interacao& interacao);
    // The same on `conexao` instead of a connection of its own: the package's, one attachment
    // for all its Quadros. `conexao` must outlive the module.
    ModuloRelatorio(DescricaoModulo descricao, db::Conexao& conexao, DadosCliente cliente,
                    Interacao& interacao);
    virtual ~ModuloRelatorio();
    ModuloRelatorio(const ModuloRelatorio&) = delete;
    ModuloRelatorio& operator=(const ModuloRelatorio&) = delete;

  private:
    std::unique_ptr<db::Conexao> propria_;  // before `_Conn`, which refers to it

  public:
    db::Conexao& _Conn;        // the module's own connection, or the one it was given
    int grUnidIndex = 0;       // 0 = "R$ 1", 1 = "R$ 1000"
    std::string VORA_EMPRESA;  // entity code of the client record
    // The footer line's version suffix (" - Planilha Ensino - Versão " + MEXER), appended by the
    // selection dialog; set from the client's exercise year by default.
    std::string versao;
    report::Separadores separadores;  // of the display formats
    // The Quadro 2 forecast option (`Tdm.TIPOQ2`), read at each print and handed to the
    // Quadro 2 generator. Unset: "O".
    std::function<std::string()> TIPOQ2;

    // The wait window ("Aguarde...") around the generators: shown and hidden in pairs, also
    // when the work fails. Unset: nothing is shown.
    std::function<void()> mostrarEspera;
    std::function<void()> esconderEspera;
    // Where a print goes: the preview, a PDF or PNG file. Unset: the document is only kept.
    std::function<void(const report::Documento&)> aoImprimir;
    // `RelatorioBeforePrint` step 2: binds the signatures; answers whether the entity's
    // signatures were verified (`VerificaAssinatura`), the regions being shown by the hook.
    std::function<bool(report::Relatorio&)> vincularAssinaturas;
    // After a trimester print whose dates match it: the portal publication.
    std::function<void(const PedidoPublicacao&)> publicar;
    // Where the tables come from. Unset: the module's own snapshot, after its ledger check and
    // its preparation. Set by a caller that computed several Quadros in one snapshot (ledger
    // checked and Quadros prepared once for them all): the module takes the tables it gives.
    std::function<QuadroCalculado(const Periodo&)> calcular;

    // Steps 1-8. `dataIniText`/`dataFimText` as shown (dd/mm/yyyy), the dates as values,
    // `imprimir` whether to print, `MesRef` the trimester text ("1 - Janeiro - ...") or empty.
    // Throws base::ErroUsuario (ledger not posted), db::ErroBanco (database),
    // base::AbortoSilencioso (trimester check failed, after its message).
    bool imprime(const std::string& dataIniText, const std::string& dataFimText,
                 const db::Data& dataIniDate, const db::Data& dataFimDate, bool imprimir,
                 const std::string& MesRef);

    // The report definition with the captions of the last print and `RelatorioBeforePrint`
    // applied, and its layout. Throws std::logic_error before the first print.
    report::Relatorio relatorio();
    report::Documento montarRelatorio();

    const DescricaoModulo& descricao() const { return descricao_; }
    const DadosCliente& cliente() const { return cliente_; }
    // The tables and the document of the last print; null before one.
    const QuadroCalculado* quadro() const { return quadro_.get(); }
    const report::Documento* documento() const { return documento_.get(); }
    const std::string& ppPeriodo() const { return ppPeriodo_; }

  protected:
    // Data sources besides "Dados" (the first table) and "Cliente": the module's other tables
    // by their names ("ppsub" ...). Default: every table under its own name.
    virtual report::Conjuntos conjuntos(const QuadroCalculado& q,
                                        std::vector<std::unique_ptr<report::FonteDados>>& donos);

  private:
    ModuloRelatorio(DescricaoModulo descricao, std::unique_ptr<db::Conexao> propria,
                    db::Conexao* dada, DadosCliente cliente, Interacao& interacao);

    DescricaoModulo descricao_;
    DadosCliente cliente_;
    Interacao& interacao_;
    std::unique_ptr<QuadroCalculado> quadro_;
    std::unique_ptr<report::Documento> documento_;
    std::string ppPeriodo_;
};

}  // namespace ensino::framework
