// Helpers of the desktop-program tests: answering modal windows, a small suite database with
// its VORA.INI and session, and the windows' services bound to it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/servicos.h"
#include "shell/dados.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste {

// Runs `acao` on the next modal window that opens (other than the one already active when
// called), from inside its event loop. If none opens within `limiteMs`, the modal windows opened
// since are closed and `abriu()` stays false.
class AoAbrirModal {
  public:
    explicit AoAbrirModal(std::function<void(QWidget*)> acao, int limiteMs = 10000);
    bool abriu() const { return *abriu_; }
    // Stops watching (the watch outlives this object otherwise, until a window opens or the
    // limit passes): for a window that may rightly not open.
    void cancelar();

  private:
    std::shared_ptr<bool> abriu_ = std::make_shared<bool>(false);
    QPointer<QTimer> relogio_;
};

// Runs `acao` on the next modal window `aceita` takes, passing over the others that open first
// (a wait window); true in the result once it ran.
std::shared_ptr<bool> aoAbrirModalQue(std::function<bool(QWidget*)> aceita,
                                      std::function<void(QWidget*)> acao, int limiteMs = 60000);

// Reads a message box's text and presses its OK button (the HTML dialog's too).
struct CaixaLida {
    QString titulo;
    QString texto;
};
void fecharCaixa(QWidget* w, CaixaLida* lida = nullptr);

// A suite database with the tables the windows touch (client record, entities, ledger bank
// columns, bank-account register), the VORA.INI that points at it and a session.
class BaseSuite {
  public:
    explicit BaseSuite(int exercicio = 2024);
    // The demo database of `ensino-cli demo` (a small synthetic ledger) in place of the
    // hand-made tables.
    struct Demo {
        int64_t lancamentos = 8000;
    };
    BaseSuite(int exercicio, Demo demo);
    ~BaseSuite();

    const std::filesystem::path& pasta() const { return pasta_.caminho(); }
    std::filesystem::path arquivoIni() const { return pasta_ / "VORA.INI"; }
    std::filesystem::path arquivoBanco() const;
    db::Conexao& conexao() { return *conexao_; }

    // The start-up data and the services of the running program, on this database.
    shell::DadosCompartilhados& dados();
    // argv as the suite's main module passes it: argument 2 the user code, 3 the display name.
    gui::Servicos& servicos(const std::vector<std::string>& argv = {"ensino", "ENSINO", "DEMO",
                                                                    "Usuário Teste"});

  private:
    PastaTemporaria pasta_;
    int exercicio_;
    std::unique_ptr<db::Conexao> conexao_;
    std::unique_ptr<shell::DadosCompartilhados> dados_;
    std::unique_ptr<gui::Servicos> servicos_;
    std::string credenciais_;
};

// The tables of the bank-account reconciliation, for fixtures of their own.
void criarTabelasContas(db::Conexao& con);

}  // namespace ensino::teste
