// The selection dialog's module for a Quadro of the catalogue: the engine's print with the
// program's dialogs for its messages and wait window and the preview as its destination. Its
// `imprime` is the dialog's six-argument form, turned into the engine's period and trimester.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/impressao/modulo_relatorio.h"
#include "framework/saidas/publicacao.h"
#include "gui/interacao_qt.h"
#include "gui/modulo_quadro.h"
#include "quadros/catalogo.h"

namespace ensino::gui {

class ModuloMotor : public ModuloQuadro {
  public:
    // `quadro`'s print on a connection of its own (`conexao`), for the client record `cliente`.
    // `assinaturas` and `publicacao` are the run's (null: none); `tipoQ2`, when given, is the
    // Quadro 2 option read at each print. All must outlive the module.
    ModuloMotor(const quadros::QuadroDoCatalogo& quadro, QWidget* janela,
                AbrirAssinaturas abrirAssinaturas, db::ParametrosConexao conexao,
                framework::DadosCliente cliente, framework::Assinaturas* assinaturas,
                framework::PublicacaoPortal* publicacao, const std::string* tipoQ2);
    ~ModuloMotor() override;

    QString nome() const override { return nome_; }
    // The dialog's texts are the dates as shown (dd/mm/yyyy); the engine prints from the dates.
    // `MesRef`, the trimester's text ("1 - Janeiro - ..."), gives the trimester by its first
    // character; empty: none.
    bool imprime(const QString& dataIniText, const QString& dataFimText,
                 const db::Data& dataIniDate, const db::Data& dataFimDate, bool imprimir,
                 const QString& MesRef) override;

    framework::ModuloRelatorio& motor() { return *modulo_; }

  private:
    // The print lands on screen: the preview, from which the user prints or saves a PDF.
    class Visualizacao : public framework::Destino {
      public:
        Visualizacao(QString titulo, QWidget* janela, InteracaoQt& interacao, ModuloMotor& dono)
            : titulo_(std::move(titulo)), janela_(janela), interacao_(interacao), dono_(dono) {}
        void mostrarEspera() override { interacao_.mostrarEspera(); }
        void esconderEspera() override { interacao_.esconderEspera(); }
        // Called from the engine's thread: the preview opens on the interface thread.
        void entregar(const report::Documento& documento) override;

      private:
        void mostrar(const report::Documento& documento);
        QString titulo_;
        QWidget* janela_;
        InteracaoQt& interacao_;
        ModuloMotor& dono_;  // its print's tables and connection explain the figures
    };

    // The portal's publication, noting whether this print stored its report.
    class PublicacaoAvisada : public framework::Publicacao {
      public:
        explicit PublicacaoAvisada(framework::PublicacaoPortal& portal) : portal_(portal) {}
        void publicar(const framework::PedidoPublicacao& pedido,
                      framework::Interacao& interacao) override {
            portal_.publicar(pedido, interacao);
            publicado = portal_.resultado() == framework::ResultadoPublicacao::Publicado;
        }
        bool publicado = false;

      private:
        framework::PublicacaoPortal& portal_;
    };

    QString nome_;
    QWidget* janela_;
    const std::string* tipoQ2_;
    std::optional<PublicacaoAvisada> publicacao_;
    InteracaoQt interacao_;  // declared before the module, which keeps a reference to it
    Visualizacao visualizacao_;
    std::unique_ptr<framework::ModuloRelatorio> modulo_;
};

}  // namespace ensino::gui
