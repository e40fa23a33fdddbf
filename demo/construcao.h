// Builds a complete demo database file and the settings that point the program at it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "demo/razao.h"

namespace ensino::demo {

// Settings file written beside VORA.INI: section [ensino], keys usuario, senha, chave_cifra,
// readable by its owner only. Point ENSINO_CREDENCIAIS at it.
inline constexpr const char* kArquivoCredenciais = "ensino-demo.ini";

struct OpcoesBancoDemo {
    // The database file. The program finds its database as Caminho_Base_Dados + "ARQ" + year +
    // "/VORA" + year + ".FDB", so <folder>/ARQ2024/VORA2024.FDB is the path to give.
    std::filesystem::path banco;
    std::optional<int> exercicio;  // default: the year in the path, else 2024
    int64_t lancamentos = 100'000;
    uint64_t semente = 1;
    bool multiEntidade = false;
    bool logPorTriggers = false;
    bool substituir = false;  // replace an existing file (only once the new one is complete)
    std::function<void(std::string_view etapa, double fracao)> progresso;
};

struct ResultadoBancoDemo {
    std::filesystem::path banco;  // absolute
    std::filesystem::path voraIni;
    std::filesystem::path credenciais;
    int exercicio = 0;
    bool caminhoPadrao = true;  // the path has the shape the program looks for
    std::string aviso;          // set when it has not
    ResumoRazao resumo;
    double segundos = 0;
};

// Builds under a temporary name in the target folder and renames it at the end, so a failure
// leaves no file at the target (and an existing one untouched). Then writes VORA.INI (keys
// Caminho_Base_Dados, ano, SO_Servidor, Servidor; other lines kept) and the credentials file with
// a new cipher key. Refusals (bad path, existing file, bad options) are base::ErroUsuario;
// database failures db::ErroBanco.
ResultadoBancoDemo construirBancoDemo(const OpcoesBancoDemo& opcoes);

}  // namespace ensino::demo
