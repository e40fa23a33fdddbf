#include "demo/usuario.h"

#include <random>

#include "base/erros.h"
#include "demo/aleatorio.h"
#include "shell/cifra.h"

namespace ensino::demo {

namespace {

bool imprimivel(unsigned char c) {
    return c > 0x20 && c < 0x7F && c != '\'' && c != '"' && c != '\\';
}

bool todoImprimivel(const std::string& s) {
    for (unsigned char c : s)
        if (!imprimivel(c)) return false;
    return true;
}

// The cipher works on the reversed text, so the enciphered byte of a plain position depends on
// the whole length: try each right both ways and keep the first that stays printable.
bool tentar(const std::string& chave, UsuarioCifrado& u) {
    shell::TEvCriptografa cifra(chave);
    u.codigoCifrado = cifra.cifrar(kUsuarioDemo);
    if (!todoImprimivel(u.codigoCifrado)) return false;
    std::string perm(kTamanhoPermissoes, 'S');
    for (int i = 0; i < kTamanhoPermissoes; ++i) {
        bool ok = false;
        for (char opcao : {'S', 'N'}) {
            if (i + 1 == kPosicaoDireitoPortal && opcao == 'N') break;
            perm[i] = opcao;
            std::string cif = cifra.cifrar(perm);
            // Position i of the plain text is position n-1-i of the enciphered form.
            if (imprimivel(static_cast<unsigned char>(cif[kTamanhoPermissoes - 1 - i]))) {
                ok = true;
                break;
            }
        }
        if (!ok) return false;
    }
    u.permissoes = perm;
    u.permissaoCifrada = cifra.cifrar(perm);
    return todoImprimivel(u.permissaoCifrada);
}

}  // namespace

std::string novaChaveCifra() {
    static constexpr char kLetras[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device dispositivo;
    Aleatorio a((static_cast<uint64_t>(dispositivo()) << 32) ^ dispositivo());
    UsuarioCifrado u;
    for (int tentativa = 0; tentativa < 2'000'000; ++tentativa) {
        std::string chave;
        for (int i = 0; i < 4; ++i) chave += kLetras[a.inteiro(0, sizeof kLetras - 2)];
        if (tentar(chave, u)) return chave;
    }
    throw base::ErroUsuario("Não foi possível escolher uma chave de cifra para o usuário.");
}

UsuarioCifrado cifrarUsuarioDemo(const std::string& chave) {
    UsuarioCifrado u;
    if (chave.empty() || !tentar(chave, u))
        throw base::ErroUsuario(
            "A chave de cifra informada não serve para gravar o usuário de demonstração.");
    return u;
}

}  // namespace ensino::demo
