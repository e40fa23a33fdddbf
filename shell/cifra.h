// The user-table cipher `TEvCriptografa`: how the suite keeps user codes and rights in SENHA.
// One value in three views (plain, binary, hexadecimal); setting any view recomputes the others.
// Every view is a byte string in the database's character set (WIN1252), not UTF-8: convert
// with db::utf8ParaWin1252 / db::win1252ParaUtf8 at the edges.
// The key is the installation's setting shared with the suite's other modules; never a constant
// of the program, never logged or shown.
#pragma once

#include <string>
#include <string_view>

namespace ensino::shell {

class TEvCriptografa {
  public:
    // Throws base::ErroUsuario when the key is empty (nothing could be compared).
    explicit TEvCriptografa(std::string chave);

    void definirTexto(std::string_view texto);      // plain text
    void definirBinario(std::string_view binario);  // enciphered bytes (`CriptoBin`)
    // Two upper- or lower-case hexadecimal digits per byte, high digit first;
    // throws base::ErroConversao on an odd length or a non-hexadecimal digit.
    void definirHexa(std::string_view hexa);

    const std::string& texto() const { return texto_; }
    const std::string& binario() const { return binario_; }
    const std::string& hexa() const { return hexa_; }

    // One-shot helpers.
    std::string cifrar(std::string_view texto);      // plain -> binary
    std::string decifrar(std::string_view binario);  // binary -> plain

  private:
    // XOR of each byte with (key byte at (p mod length) + p) AND 255, p counted from 1.
    // It is its own inverse.
    std::string embaralhar(std::string_view bytes) const;
    void atualizarHexa();

    std::string chave_;
    std::string texto_;
    std::string binario_;
    std::string hexa_;
};

}  // namespace ensino::shell
