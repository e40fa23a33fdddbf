#include "shell/cifra.h"

#include <algorithm>

#include "base/erros.h"

namespace ensino::shell {

namespace {
int valorHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

TEvCriptografa::TEvCriptografa(std::string chave) : chave_(std::move(chave)) {
    if (chave_.empty())
        throw base::ErroUsuario("A chave de criptografia dos usuários não está configurada.");
}

// Positions count from 1, so a key of two or more bytes starts at its second. With key "AB", the
// text "a" gets mask 0x42 + 1 = 0x43, and 0x61 XOR 0x43 gives 0x22.
std::string TEvCriptografa::embaralhar(std::string_view bytes) const {
    std::string saida(bytes);
    const size_t n = chave_.size();
    for (size_t p = 1; p <= saida.size(); ++p) {
        const auto k = static_cast<unsigned char>(chave_[p % n]);
        const auto mascara = static_cast<unsigned char>((k + p) & 0xFF);
        saida[p - 1] = static_cast<char>(static_cast<unsigned char>(saida[p - 1]) ^ mascara);
    }
    return saida;
}

void TEvCriptografa::atualizarHexa() {
    static constexpr char digitos[] = "0123456789ABCDEF";
    hexa_.clear();
    hexa_.reserve(binario_.size() * 2);
    for (unsigned char c : binario_) {
        hexa_.push_back(digitos[c >> 4]);
        hexa_.push_back(digitos[c & 0x0F]);
    }
}

void TEvCriptografa::definirTexto(std::string_view texto) {
    texto_.assign(texto);
    std::string invertido(texto.rbegin(), texto.rend());
    binario_ = embaralhar(invertido);
    atualizarHexa();
}

void TEvCriptografa::definirBinario(std::string_view binario) {
    binario_.assign(binario);
    // The mask was laid over the reversed text, so it must come off before the bytes are turned
    // round; otherwise they would meet the masks of other positions.
    texto_ = embaralhar(binario);
    std::reverse(texto_.begin(), texto_.end());
    atualizarHexa();
}

void TEvCriptografa::definirHexa(std::string_view hexa) {
    if (hexa.size() % 2 != 0)
        throw base::ErroConversao("Texto hexadecimal com quantidade ímpar de dígitos.");
    std::string bytes;
    bytes.reserve(hexa.size() / 2);
    for (size_t i = 0; i < hexa.size(); i += 2) {
        const int alto = valorHexa(hexa[i]);
        const int baixo = valorHexa(hexa[i + 1]);
        if (alto < 0 || baixo < 0) throw base::ErroConversao("Texto hexadecimal inválido.");
        bytes.push_back(static_cast<char>(alto * 16 + baixo));
    }
    definirBinario(bytes);
}

std::string TEvCriptografa::cifrar(std::string_view texto) {
    definirTexto(texto);
    return binario_;
}

std::string TEvCriptografa::decifrar(std::string_view binario) {
    definirBinario(binario);
    return texto_;
}

}  // namespace ensino::shell
