// `TFDefineAssina`: the signature settings window. Per entity, three blocks (left, centre,
// right): whether each prints, and its name, position and CPF, which a role can fill from the
// entity's officials (TABEMPRESA). The logic is framework::DefinicaoAssinaturas.
#pragma once

#include <QDialog>
#include <array>

#include "framework/saidas/assinaturas.h"
#include "gui/formulario.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ensino::gui {

// Derives from the form base: showing it is reported to the usage analytics.
class TFDefineAssina : public TForm<QDialog> {
    Q_OBJECT
  public:
    // `cds` is the shared signature dataset (`Tdm.CdsAssinatura`).
    // `entidade`: the entity shown first (a print asked about it); empty or not in the list: the
    // first entity, "0 - CONSOLIDADO".
    TFDefineAssina(framework::CdsAssinatura& cds, db::Conexao& conexao, QWidget* pai = nullptr,
                   std::string entidade = {});
    ~TFDefineAssina() override;

    // "&Confirmar": stores the blocks of the chosen entity; says "Salvo com Sucesso!".
    void confirmar();
    const std::string& VarCodEMP() const { return def_.VarCodEMP(); }

  protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

  private:
    struct Painel {
        QCheckBox* mostrar = nullptr;
        QComboBox* papel = nullptr;
        QLineEdit* nome = nullptr;
        QLineEdit* cargo = nullptr;
        QLineEdit* cpf = nullptr;
    };
    void abrir();
    void entidadeEscolhida(int indice);
    void papelEscolhido(int bloco, int papel);
    void mostrarRegistro();
    void mostrarBloco(int bloco, const framework::BlocoAssinatura& b, bool comPapel);
    void mostrarErro();
    // Stores the window's values for the chosen entity; false (and said why) when it did not.
    bool gravar();
    framework::RegistroAssinatura lerPaineis() const;
    // Before the panels are left (another entity, the window closing) with edits not confirmed:
    // asks whether to store them. False when the user cancels or storing failed: stay.
    bool podeDeixarRegistro();

    framework::CdsAssinatura& cds_;
    framework::DefinicaoAssinaturas def_;
    QComboBox* cboEmp_ = nullptr;
    std::array<Painel, 3> paineis_{};
    std::string entidadeInicial_;
    // What the panels held when last shown or stored: any difference is an unconfirmed edit.
    framework::RegistroAssinatura mostrado_;
    int indiceAtual_ = -1;  // the entity the panels belong to
    bool preenchendo_ = false;
    bool aberto_ = false;
};

}  // namespace ensino::gui
