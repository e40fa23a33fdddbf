/*
 * Builds the session from environment variables and decodes the command-line arguments. A blank
 * required value yields no session, whereas a malformed database number throws.
 */
#include "shell/sessao.h"

#include <charconv>

#include "base/texto.h"

namespace ensino::shell {

namespace {
bool emBranco(const std::string& s) {
    return base::vistaAparada(s).empty();
}

}  // namespace

std::optional<Sessao> obterSessao(const Ambiente& ambiente) {
    Sessao s;
    s.codigo = ambiente.variavel("VORA_CODIGO");
    s.login = ambiente.variavel("VORA_LOGIN");
    s.usuario = ambiente.variavel("VORA_USUARIO");
    if (emBranco(s.codigo) || emBranco(s.login) || emBranco(s.usuario)) return std::nullopt;
    // Read only once the three required values are present, so here a bad VORA_DB cannot mask a
    // missing session.
    s.db = numeroBancoEntidade(ambiente);
    return s;
}

std::optional<int> numeroBancoEntidade(const Ambiente& ambiente) {
    const std::string db = base::aparado(ambiente.variavel("VORA_DB"));
    if (db.empty()) return std::nullopt;
    int n = 0;
    auto [p, ec] = std::from_chars(db.data(), db.data() + db.size(), n);
    // Parsing must consume the whole text: "3a" yields 3 but stops at "a" and is refused, as are
    // "-5" by its sign and a number too large for int by the error code.
    if (ec != std::errc() || p != db.data() + db.size() || n < 0)
        throw base::ErroUsuario(
            "O número do banco da entidade recebido do Módulo Principal (VORA_DB = \"" + db +
            "\") não é um número inteiro de 0 em diante: confira a variável VORA_DB (ou deixe-a "
            "vazia num banco de uma só entidade). Nada foi feito.");
    return n;
}

std::string decodificarEspacos(std::string texto) {
    // The search resumes after the inserted blank, so consecutive escapes each become one:
    // "a%20%20b" keeps two blanks.
    for (size_t pos = 0; (pos = texto.find("%20", pos)) != std::string::npos; ++pos)
        texto.replace(pos, 3, " ");
    return texto;
}

ArgumentosSuite argumentosSuite(const std::vector<std::string>& argv) {
    ArgumentosSuite a;
    if (argv.size() > 2) a.codigoUsuario = decodificarEspacos(argv[2]);
    if (argv.size() > 3) a.nomeUsuario = argv[3];
    return a;
}

}  // namespace ensino::shell
