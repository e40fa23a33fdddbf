/*
 * Turns the options given on the command line into what a command works on: an open connection,
 * the client record, a checked period and the environment of a print. The connection comes first,
 * the client is read through it, and the period is built from the client's exercise. A command
 * that prints then creates ImpressaoCli, which keeps references to all but the period and must not
 * outlive them. Malformed period options raise ErroDeUso, while a missing database file or session
 * raises base::ErroUsuario. Messages and answered questions go to standard error, leaving standard
 * output to the commands.
 */
#include "cli/comum.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "base/erros.h"
#include "framework/impressao/layout_comum.h"
#include "framework/saidas/arquivos_xml.h"
#include "shell/ambiente.h"
#include "shell/conexao.h"
#include "shell/credenciais.h"

namespace ensino::cli {

namespace fs = std::filesystem;

// The options are bound to the fields of `o`, which must still exist when the command line is
// parsed. `sim` is not registered here and stays false unless the command sets it.
void registrarOpcoesImpressao(CLI::App& cmd, OpcoesImpressao& o) {
    cmd.add_option("--banco", o.banco);
    cmd.add_option("--ini", o.ini);
    cmd.add_option("--assinaturas", o.assinaturas);
    cmd.add_flag("--publicar", o.publicar);
    cmd.add_option("--usuario", o.usuario);
}

// The VORA.INI wins if both names arrive; requiring exactly one is left to the caller.
db::Conexao abrirBanco(const std::string& banco, const std::string& ini) {
    if (!ini.empty()) {
        shell::Configuracao configuracao = shell::configuracaoCli(ini);
        return shell::abrirConexao(shell::caminhoBancoDoAno(configuracao),
                                   configuracao.credenciais());
    }
    // With the error code, a path that cannot be examined counts as not found instead of throwing
    // a filesystem exception. Remote names are exempt, since they do not name a local file.
    std::error_code ec;
    if (!db::ehRemoto(banco) && !fs::is_regular_file(banco, ec))
        throw base::ErroUsuario("Banco de dados não encontrado: " + banco);
    return shell::abrirConexao(banco);
}

// -1 is passed when the environment names no entity.
shell::TCadCli lerCliente(db::Conexao& con) {
    return shell::TCadCli(con,
                          shell::numeroBancoEntidade(shell::Ambiente::doProcesso()).value_or(-1));
}

// On return either `trimestre` is set or both dates are, never a mixture; periodoDoPedido relies
// on this to choose the kind of period.
PeriodoDaLinha lerPeriodoDaLinha(const std::string& trimestre, const std::string& inicio,
                                 const std::string& fim, const std::string& unidade) {
    PeriodoDaLinha p;
    // One date is enough to count as a request by dates, so a lone --inicio gets the message that
    // asks for both.
    const bool porDatas = !inicio.empty() || !fim.empty();
    // True when neither form is given (true == true) and when both are (false == false).
    if (trimestre.empty() == !porDatas)
        throw ErroDeUso{
            "Informe o período com --trimestre <1-4> ou com --inicio dd/mm/aaaa "
            "--fim dd/mm/aaaa (um dos dois)."};
    if (!trimestre.empty()) {
        if (trimestre.size() != 1 || trimestre[0] < '1' || trimestre[0] > '4')
            throw ErroDeUso{"--trimestre deve ser 1, 2, 3 ou 4 (recebido \"" + trimestre + "\")."};
        p.trimestre = trimestre[0] - '0';
    } else {
        if (inicio.empty() || fim.empty())
            throw ErroDeUso{
                "Informe as duas datas do período: --inicio dd/mm/aaaa --fim "
                "dd/mm/aaaa."};
        // Each date has its own try block so that the message can name the option at fault.
        try {
            p.inicio = framework::lerData(inicio);
        } catch (const base::ErroConversao& e) {
            throw ErroDeUso{std::string("--inicio: ") + e.what()};
        }
        try {
            p.fim = framework::lerData(fim);
        } catch (const base::ErroConversao& e) {
            throw ErroDeUso{std::string("--fim: ") + e.what()};
        }
        // Equal dates pass and make a period of one day.
        if (p.fim < p.inicio)
            throw ErroDeUso{"A data inicial " + inicio + " é posterior à data final " + fim + "."};
    }
    if (unidade != "1" && unidade != "1000")
        throw ErroDeUso{"--unidade deve ser 1 ou 1000 (recebido \"" + unidade + "\")."};
    p.divisor = unidade == "1000" ? 1000 : 1;
    return p;
}

// A trimester takes precedence and the dates are then ignored.
framework::Periodo periodoDoPedido(const shell::TCadCli& cliente, std::optional<int> trimestre,
                                   const db::Data& inicio, const db::Data& fim, int divisor) {
    const int exercicio = framework::exercicioDoCliente(cliente.Exercicio);
    if (trimestre) return framework::Periodo::trimestre(exercicio, *trimestre, divisor);
    return framework::Periodo::intervalo(exercicio, inicio, fim, divisor);
}

namespace {

// On a terminal a lone carriage return would send the cursor back and overwrite the line. A "\r\n"
// pair becomes two line breaks.
std::string semRetornos(std::string t) {
    std::replace(t.begin(), t.end(), '\r', '\n');
    return t;
}

// The data folder where a signature document may wait to be imported: folder code "D" of the
// VORA.INI, or the embedded database's own folder.
std::string pastaDados(const OpcoesImpressao& o) {
    // Same precedence as abrirBanco: the VORA.INI first.
    if (!o.ini.empty()) return shell::configuracaoCli(o.ini).PastaPorCodigo("D");
    // A remote database has no local folder, so the result is empty.
    if (db::ehRemoto(o.banco)) return {};
    // The path is made absolute first because a bare file name has an empty parent. A "dados.db"
    // opened from /tmp/x gives "/tmp/x/".
    const fs::path pasta = fs::absolute(o.banco).parent_path();
    return pasta.string() + "/";
}

}  // namespace

void InteracaoCli::mensagem(const std::string& texto, const std::string& titulo, framework::Icone) {
    std::cerr << semRetornos(framework::linhaDeMensagem(titulo, texto)) << "\n";
}

// Without options (`o_` null) every question gets its default. For the signature question, "sim"
// means yes and any other non-empty value means no. Apart from the silent case, question and
// answer are both echoed, so the output shows what was decided.
bool InteracaoCli::pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) {
    bool resposta = padraoSim;
    if (o_ && titulo == framework::kTituloDefinirAssinaturas) {
        if (o_->assinaturas.empty()) return false;
        resposta = o_->assinaturas == "sim";
    }
    std::cerr << titulo << ": " << semRetornos(texto) << " -> " << (resposta ? "Sim" : "Não")
              << "\n";
    return resposta;
}

// Members are initialised in the order the class declares them, not the order written here.
// `cliente_` reads through `cadcli_`, so it must stay declared after it.
ImpressaoCli::ImpressaoCli(db::Conexao& con, shell::TCadCli& cadcli, const OpcoesImpressao& o)
    : con_(con),
      o_(o),
      sessao_(shell::obterSessao(shell::Ambiente::doProcesso())),
      cadcli_(cadcli),
      interacao_(&o),
      cliente_(framework::lerDadosCliente(con, cadcli_)) {
    // Without the option, a database that keeps no signature documents prints without them.
    if (o.assinaturas == "sim" || (o.assinaturas.empty() && framework::tabelaXmlExiste(con)))
        assinaturas_.emplace(con, framework::arquivoAssinaturas(pastaDados(o)));

    // Publication after the trimester print: the user's right, the question, the audit log.
    if (o.publicar) {
        // The audit log names the session's user, as the desktop program's does: without the
        // session nothing is printed nor published.
        if (!sessao_)
            throw base::ErroUsuario(
                "A publicação no Portal da Transparência pede a sessão do sistema (VORA_CODIGO, "
                "VORA_LOGIN e VORA_USUARIO), que o Módulo Principal fornece: o log de auditoria "
                "registra o nome do usuário. Nada foi publicado.");
        // With --ini, VORA.INI also gives the connection kind (key `Tipo`) of the audit context.
        if (!o.ini.empty()) configuracao_.emplace(shell::configuracaoCli(o.ini));
        // With --banco there is no configuration, and the installation's credentials are used.
        const shell::Credenciais cred =
            configuracao_ ? configuracao_->credenciais() : shell::credenciaisInstalacao();
        const std::string usuario = sessao_->usuario;
        // The log receives pointers to `cadcli_` and `configuracao_`, so the configuration must be
        // in place before this line. It is also declared before `log_`, and so is destroyed after
        // it.
        log_.emplace(diagnostics::DependenciasLog{&con, &cadcli_,
                                                  configuracao_ ? &*configuracao_ : nullptr,
                                                  usuario, diagnostics::ProcessoLog::atual()});
        // Filled after the log is created, because it keeps a pointer to it.
        portal_.conexao = &con;
        portal_.cadcli = &cadcli_;
        portal_.log = &*log_;
        // The user code comes from the --usuario option, but the name on the next line comes from
        // the session.
        portal_.codigoUsuario = o.usuario;
        portal_.usuario = usuario;
        portal_.chaveCifra = cred.chaveCifra;
        portal_.vPublicaPortal = o.sim;
    }
}

ImpressaoCli::~ImpressaoCli() = default;

// A null pointer tells the print to go without signatures or without publication. The pointers
// lead to members of this object, so it must outlive the print.
framework::AmbienteImpressao ImpressaoCli::ambiente(framework::Destino& destino) {
    return {interacao_, destino, assinaturas(), o_.publicar ? &publicacao_ : nullptr};
}

}  // namespace ensino::cli
