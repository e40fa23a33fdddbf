// The windows' services bound to the shared start-up data of the running program.
#pragma once

#include <string>
#include <vector>

#include <memory>

#include "gui/portal.h"
#include "gui/servicos.h"
#include "shell/dados.h"

namespace ensino::gui {

// Section and key of VORA.INI that hold the address of the catalogue's link label, and the
// address used when they are absent.
inline constexpr const char* kSecaoEnsino = "ENSINO";
inline constexpr const char* kChaveEnderecoAudesp = "URL_AUDESP";
inline constexpr const char* kEnderecoAudespPadrao =
    "https://www.tce.sp.gov.br/audesp/documentacao";

// `argv` is the program's command line (the display name is its third item).
Servicos servicosDoShell(shell::DadosCompartilhados& dm, const std::vector<std::string>& argv);

// The report modules of the catalogue: the Quadros whose engine is in the program, and a module
// that says "not available yet" for the others.
FabricaModulo fabricaDoPrograma(shell::DadosCompartilhados& dm, AbrirAssinaturas assinaturas = {},
                                std::shared_ptr<RecursosPortal> portal = {});

}  // namespace ensino::gui
