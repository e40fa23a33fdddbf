// The trimester package: every available Quadro of the catalogue for one trimester, computed in
// one read-only snapshot with one read of the ledger, each printed by its own report module and
// written to a new folder — per Quadro its PDF, JSON and CSV, the indicators page, optionally a
// workbook — with a manifest (pacote.json) of what the folder holds and the SHA-256 of each file;
// optionally every Quadro published, all or none.
//
// The folder is written under a temporary name beside the target and takes the target's name
// before anything is published, never over anything there (of several packages to one folder,
// one gets it and only that one publishes): a run that fails, is cancelled or whose publication
// is refused leaves no folder and has published nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/banco.h"
#include "framework/calculo/periodo.h"
#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/publicacao.h"
#include "quadros/catalogo.h"
#include "quadros/indicadores/indicadores.h"
#include "quadros/verificacao/verificacao.h"
#include "report/documento.h"

namespace ensino::quadros {

struct PedidoPacote {
    int trimestre = 1;            // 1-4, of the period's exercise
    std::filesystem::path pasta;  // must not exist; its parent must
    std::string planilha;         // workbook file name inside the folder; empty: none
    bool publicar = false;
    // The numbers of the Quadros to hold (the catalogue's selection); empty: every one.
    std::vector<std::string> quadros = {};
    // Adds origens.json: per Quadro, the references of every figure (parts with their rules
    // and amounts, terms) and the tables no report prints that they read.
    bool origens = false;
};

// Hears of each step of a package ("Quadro 1 (1/8): ..."), with the steps done and the steps in
// all; answering false cancels the package (base::AbortoSilencioso, nothing left).
class ProgressoPacote {
  public:
    virtual ~ProgressoPacote() = default;
    virtual bool avancou(const std::string& passo, std::size_t feitos, std::size_t total) = 0;
};

// What the front door gives the package.
struct AmbientePacote {
    framework::DadosCliente cliente;
    // The messages and questions of the prints; required.
    framework::Interacao* interacao = nullptr;
    // The entity's signatures, bound as the front door binds a print; null: printed without.
    framework::Assinaturas* assinaturas = nullptr;
    // Publishes every Quadro's print together, all or none; required with PedidoPacote::publicar.
    framework::PublicacaoConjunta* publicacao = nullptr;
    // Told of each step; null: nobody listens.
    ProgressoPacote* progresso = nullptr;
    // The minimum of the own-resources indicator (the installation's VORA.INI setting).
    shell::MinimoConfigurado minimoRecursosProprios = {};
    // The answerer of ledger requests; empty: the installation's (measurements replace it).
    framework::ContextoImpressao::FabricaRazao fabrica = {};
    // The client's rows of the portal table, for the verification (entity: the client's).
    std::string filtroPortal = {};
};

struct ResultadoPacote {
    bool gravado = false;  // false only when the publication was refused (nothing written)
    std::optional<framework::ResultadoPublicacao> publicacao;
    std::vector<std::string> quadros;  // numbers, in catalogue order
    std::vector<Indicador> indicadores;
    std::shared_ptr<const report::Documento> paginaIndicadores;  // as printed, for a preview
    ResultadoVerificacao verificacao;  // of the same snapshot (verificacao.pdf)
    // What the user should know of a package written all the same: the indicators page without
    // its month charts, and why. One line each.
    std::vector<std::string> avisos;
    // Seconds per stage, in order: computing (ledger check, preparation, the one ledger read,
    // generators), PDFs, JSON and CSV, the months of the indicators' charts (a read of their
    // own), indicators, verification, workbook, manifest, publication.
    std::vector<std::pair<std::string, double>> tempos;
};

// The Quadros a package can hold: every Quadro of the catalogue with a generator and a report.
std::vector<const QuadroDoCatalogo*> quadrosDoPacote();

// A workbook name the package accepts: a plain file name that is none of its other files.
bool nomeDePlanilhaValido(const std::string& nome);

// The trimester is verified in the package's snapshot (verificacao.pdf and the manifest's
// "verificacao"); a publication is refused with VerificacaoImpeditiva while an impeditivo
// finding stands, nothing written or published.
// Refuses (base::ErroUsuario) a selection naming a Quadro the package cannot hold, a
// target that exists or whose parent does not, a workbook
// name that is not a plain file name or would overwrite another file of the package; throws as
// framework::calcularQuadros does; a file that cannot be written raises ErroUsuario.
ResultadoPacote gerarPacote(db::Conexao& conexao, const framework::Periodo& periodo,
                            const PedidoPacote& pedido, AmbientePacote& ambiente);

}  // namespace ensino::quadros
