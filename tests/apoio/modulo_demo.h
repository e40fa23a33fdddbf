// A Quadro's report module printing the third trimester of a demo database in thousands, as the
// desktop program does, with what it asks to publish kept for the test.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "framework/impressao/interacao.h"
#include "framework/impressao/layout_comum.h"
#include "framework/impressao/modulo_relatorio.h"
#include "shell/cadcli.h"
#include "shell/conexao.h"

namespace ensino::teste {

template <class Modulo>
struct TerceiroTrimestreEmMilhares {
    explicit TerceiroTrimestreEmMilhares(const std::filesystem::path& banco) {
        db::Conexao con = shell::abrirConexao(banco.string());
        shell::TCadCli cadcli(con, -1);
        modulo = std::make_unique<Modulo>(con.parametros(), framework::lerDadosCliente(con, cadcli),
                                          interacao);
        modulo->publicar = [this](const framework::PedidoPublicacao& p) {
            publicados.push_back(p);
        };
        modulo->grUnidIndex = 1;
        impresso = modulo->imprime("01/07/2024", "30/09/2024", {2024, 7, 1}, {2024, 9, 30}, true,
                                   "3 - Julho - Agosto - Setembro");
    }
    TerceiroTrimestreEmMilhares(const TerceiroTrimestreEmMilhares&) = delete;
    TerceiroTrimestreEmMilhares& operator=(const TerceiroTrimestreEmMilhares&) = delete;

    framework::InteracaoTexto interacao;
    std::vector<framework::PedidoPublicacao> publicados;
    std::unique_ptr<Modulo> modulo;
    bool impresso = false;
};

}  // namespace ensino::teste
