/*
 * Creates the signature dataset and the log once and fills the publication context from the shared
 * data and the command line, ready for each print to use.
 */
#include "gui/portal.h"

#include "gui/define_assina.h"
#include "shell/sessao.h"

namespace ensino::gui {

RecursosPortal::RecursosPortal(shell::DadosCompartilhados& dm, const std::vector<std::string>& argv)
    : dm_(dm) {
    cds_ = std::make_unique<framework::CdsAssinatura>(
        dm.Conexao(), framework::arquivoAssinaturas(dm.configuracao().PastaPorCodigo("D")));
    log_ = std::make_unique<diagnostics::TdmLog>(dm);
    const auto args = shell::argumentosSuite(argv);
    ctx_.conexao = &dm.Conexao();
    ctx_.cadcli = &dm.CADCLI();
    ctx_.log = log_.get();
    // The user code from the command line wins; the session's is used only when that one is empty.
    ctx_.codigoUsuario = args.codigoUsuario.empty() ? dm.getVORA_Codigo() : args.codigoUsuario;
    ctx_.usuario = dm.getVORA_Usuario();
    ctx_.chaveCifra = dm.credenciais().chaveCifra;
    ctx_.vPublicaPortal = dm.vPublicaPortal;
}

void RecursosPortal::configurarAssinaturas(QWidget* pai, const std::string& entidade) {
    TFDefineAssina janela(*cds_, dm_.Conexao(), pai, entidade);
    janela.exec();
}

}  // namespace ensino::gui
