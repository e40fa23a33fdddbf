// What the desktop program adds to every print: the entity's signatures in the summary band and,
// after a trimester print, the question "Deseja publicar ou republicar esse relatório no Portal
// da Transparência?" and the publication. Held once for the whole run, like `Tdm`'s signature
// dataset and `TdmLog`.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/log_db.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/assinaturas.h"
#include "framework/saidas/publicacao.h"
#include "shell/dados.h"

namespace ensino::gui {

class RecursosPortal {
  public:
    // `argv`: the program's command line (the user's code is its second item; without it, the
    // session's user code).
    RecursosPortal(shell::DadosCompartilhados& dm, const std::vector<std::string>& argv);

    // Opens `TFDefineAssina`, modal.
    void configurarAssinaturas(QWidget* pai, const std::string& entidade = {});

    // What every print of the run binds its signatures with and publishes through.
    framework::CdsAssinatura& assinaturas() { return *cds_; }
    framework::PublicacaoPortal& publicacao() { return publicacao_; }

  private:
    shell::DadosCompartilhados& dm_;
    std::unique_ptr<framework::CdsAssinatura> cds_;
    std::unique_ptr<diagnostics::TdmLog> log_;
    framework::ContextoPublicacao ctx_;
    framework::PublicacaoPortal publicacao_{ctx_};
};

}  // namespace ensino::gui
