// What a test gives a Quadro's print: a destination and a publication that keep what they are
// handed, and the print of the third trimester of a demo database in thousands, as the desktop
// program does it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/calculo/periodo.h"
#include "framework/impressao/interacao.h"
#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "quadros/catalogo.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace ensino::teste {

// Counts the wait windows and keeps every document it is handed.
class DestinoGuardado : public framework::Destino {
  public:
    void mostrarEspera() override { ++esperas; }
    void esconderEspera() override { ++esperasFechadas; }
    void entregar(const report::Documento& documento) override { documentos.push_back(documento); }
    int esperas = 0, esperasFechadas = 0;
    std::vector<report::Documento> documentos;
};

// Keeps what a print asks to publish.
class PublicacaoGuardada : public framework::Publicacao {
  public:
    void publicar(const framework::PedidoPublicacao& pedido, framework::Interacao&) override {
        pedidos.push_back(pedido);
    }
    std::vector<framework::PedidoPublicacao> pedidos;
};

// The print definition of a Quadro of the catalogue ("1", "5.1").
inline const framework::DefinicaoImpressao& impressaoDoCatalogo(const std::string& numero) {
    return quadros::localizarQuadro(numero)->impressao;
}

struct TerceiroTrimestreEmMilhares {
    TerceiroTrimestreEmMilhares(const std::filesystem::path& banco, const std::string& numero) {
        db::Conexao con = shell::abrirConexao(banco.string());
        shell::TCadCli cadcli(con, -1);
        modulo = std::make_unique<framework::ModuloRelatorio>(
            impressaoDoCatalogo(numero), con.parametros(), framework::lerDadosCliente(con, cadcli),
            framework::AmbienteImpressao{interacao, destino, nullptr, &publicacao});
        impresso = modulo->imprime(framework::Periodo::trimestre(2024, 3, 1000), 3);
    }
    TerceiroTrimestreEmMilhares(const TerceiroTrimestreEmMilhares&) = delete;
    TerceiroTrimestreEmMilhares& operator=(const TerceiroTrimestreEmMilhares&) = delete;

    framework::InteracaoTexto interacao;
    DestinoGuardado destino;
    PublicacaoGuardada publicacao;
    std::vector<framework::PedidoPublicacao>& publicados = publicacao.pedidos;
    std::unique_ptr<framework::ModuloRelatorio> modulo;
    bool impresso = false;
};

}  // namespace ensino::teste
