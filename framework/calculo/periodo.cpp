/*
 * Turns a year plus a quarter or a pair of dates into a `Periodo`, and dates into quoted SQL
 * literals. `intervalo` takes dates from outside, so it passes them through `verificarPeriodo`,
 * which reads the year with `exercicioDoCliente`; `trimestre` derives its dates from the year and
 * checks only the quarter number. Bad input throws a user or conversion error, while an invalid
 * date reaching a literal is a `std::logic_error`.
 */
#include "framework/calculo/periodo.h"

#include <charconv>

#include <fmt/format.h>

#include "base/erros.h"
#include "base/texto.h"

namespace ensino::framework {

std::string literalData(const db::Data& d) {
    if (!d.valida()) throw std::logic_error("Data inválida na consulta ao diário");
    return fmt::format("'{:02}.{:02}.{:04}'", d.dia, d.mes, d.ano);
}

std::string literalDataTipada(const db::Data& d) {
    if (!d.valida()) throw std::logic_error("Data inválida na consulta ao diário");
    // Year first, with the type stated in the literal itself: 31/12/2024 gives DATE '2024-12-31',
    // where `literalData` gives '31.12.2024'.
    return fmt::format("DATE '{:04}-{:02}-{:02}'", d.ano, d.mes, d.dia);
}

std::string Periodo::vDataInicial() const {
    return literalData(dataInicial);
}
std::string Periodo::vDataFinal() const {
    return literalData(dataFinal);
}

Periodo Periodo::trimestre(int exercicio, int n, int divisor) {
    if (n < 1 || n > 4)
        throw base::ErroUsuario(
            fmt::format("Trimestre {} inválido: informe um trimestre de 1 a 4.", n));
    // Quarter 2 gives month 6, hence 1 April to 30 June.
    const int mesFinal = n * 3;
    Periodo p;
    p.vExercicio = std::to_string(exercicio);
    p.dataInicial = {exercicio, mesFinal - 2, 1};
    p.dataFinal = {exercicio, mesFinal, db::Data::diasNoMes(exercicio, mesFinal)};
    p.vDivisor = divisor;
    return p;
}

Periodo Periodo::intervalo(int exercicio, db::Data inicio, db::Data fim, int divisor) {
    // Must come before `verificarPeriodo`, which compares order and year but does not test that
    // each date is valid.
    if (!inicio.valida() || !fim.valida())
        throw base::ErroUsuario("É Necessário Informar um intervalo Válido!");
    verificarPeriodo(std::to_string(exercicio), inicio, fim);
    Periodo p;
    p.vExercicio = std::to_string(exercicio);
    p.dataInicial = inicio;
    p.dataFinal = fim;
    p.vDivisor = divisor;
    return p;
}

int exercicioDoCliente(std::string_view mexer) {
    const std::string_view ano = base::vistaAparada(mexer);
    if (ano.empty())
        throw base::ErroUsuario(
            "O exercício do cliente (CADCLI.MEXER) não está preenchido: informe no cadastro do "
            "cliente o ano do exercício deste banco (por exemplo 2024).");
    int n = 0;
    const auto [resto, ec] = std::from_chars(ano.data(), ano.data() + ano.size(), n);
    // `from_chars` stops at the first non-digit, so "202a" yields 202 and is refused because
    // `resto` falls short of the end. The lower bound also refuses "-999", which has four
    // characters.
    if (ano.size() != 4 || ec != std::errc() || resto != ano.data() + ano.size() || n < 1900)
        throw base::ErroUsuario(fmt::format(
            "O exercício do cliente (CADCLI.MEXER = \"{}\") não é um ano válido: informe no "
            "cadastro do cliente o ano do exercício deste banco, com quatro algarismos (por "
            "exemplo 2024).",
            std::string(ano)));
    return n;
}

void verificarPeriodo(std::string_view exercicio, const db::Data& inicio, const db::Data& fim) {
    const int ano = exercicioDoCliente(exercicio);
    // Equal dates pass: a period may be a single day.
    if (fim < inicio)
        throw base::ErroUsuario(fmt::format("A data inicial {} é posterior à data final {}.",
                                            inicio.ddmmaaaa(), fim.ddmmaaaa()));
    if (inicio.ano != ano || fim.ano != ano)
        throw base::ErroUsuario(fmt::format(
            "O período de {} a {} está fora do exercício de {}: informe datas entre 01/01/{} e "
            "31/12/{}.",
            inicio.ddmmaaaa(), fim.ddmmaaaa(), ano, ano, ano));
}

db::Data lerData(std::string_view texto) {
    auto erro = [&] {
        return base::ErroConversao(
            fmt::format("\"{}\" não é uma data válida; use o formato dd/mm/aaaa.",
                        std::string(texto)),
            base::ErroConversao::Tipo::Data);
    };
    int partes[3] = {0, 0, 0};
    std::size_t tamanhos[3] = {0, 0, 0};
    std::string_view resto = texto;
    for (int i = 0; i < 3; ++i) {
        // The last part takes all that remains, so in "1/2/2024/5" it is "2024/5" and fails below
        // for not being consumed whole.
        auto barra = i < 2 ? resto.find('/') : resto.size();
        if (barra == std::string_view::npos) throw erro();
        std::string_view parte = resto.substr(0, barra);
        auto [fim, ec] = std::from_chars(parte.data(), parte.data() + parte.size(), partes[i]);
        if (parte.empty() || ec != std::errc() || fim != parte.data() + parte.size() ||
            parte.front() == '-' || parte.front() == '+')
            throw erro();
        tamanhos[i] = parte.size();
        // No slash follows the last part; skipping one there would run past the end of the view.
        resto.remove_prefix(i < 2 ? barra + 1 : barra);
    }
    // "1/2/2024" passes, but "1/2/24" is refused rather than read as year 24.
    if (tamanhos[0] > 2 || tamanhos[1] > 2 || tamanhos[2] != 4) throw erro();
    db::Data d{partes[2], partes[1], partes[0]};
    if (!d.valida()) throw erro();
    return d;
}

}  // namespace ensino::framework
