// The demo database's one user, "DEMO", with the right to publish on the transparency portal.
// SENHA keeps the code and the rights enciphered with the user-table cipher; the key is a setting
// that the demo chooses at build time and writes into its own settings file.
#pragma once

#include <string>

namespace ensino::demo {

inline constexpr const char* kUsuarioDemo = "DEMO";
// Position (1-based) of the right to maintain the portal's reports in SENHA.PERMISSAO.
inline constexpr int kPosicaoDireitoPortal = 20;
inline constexpr int kTamanhoPermissoes = 24;

struct UsuarioCifrado {
    std::string permissoes;        // plain: one "S" or "N" per right
    std::string codigoCifrado;     // SENHA.CODIGO
    std::string permissaoCifrada;  // SENHA.PERMISSAO
};

// A new random four-character key whose enciphered forms of the demo user are plain printable
// ASCII without quotes or backslashes, so that they survive any character-set conversion and
// any way of quoting them. Uses the system's random source, not the ledger's seed.
std::string novaChaveCifra();

// The demo user enciphered with `chave`. Every right is granted where its enciphered character
// stays printable; the portal right always is. Throws base::ErroUsuario when the key
// cannot give printable forms (choose it with novaChaveCifra).
UsuarioCifrado cifrarUsuarioDemo(const std::string& chave);

}  // namespace ensino::demo
