/*
 * Evaluates a row formula from left to right, with no precedence between operators. An operator
 * closes the number before it, whose matching rows are summed per value field and combined into
 * running totals. The rounded totals and, when the table records origins, their terms are written
 * to the target row at the end.
 */
#include "framework/calculo/formula.h"

#include <charconv>
#include <stdexcept>

#include "framework/calculo/arredonda.h"
#include "framework/calculo/origem.h"

namespace ensino::framework {

namespace {

// Blanks around the number are dropped, but the rest must be digits to the end: " 10 " gives 10,
// while "1 0", "3a" or nothing between two operators throws with the whole formula in the message.
int numeroDoItem(std::string_view texto, std::string_view formula) {
    while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
    while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
    int n = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size())
        throw std::invalid_argument("Fórmula inválida: \"" + std::string(formula) + "\"");
    return n;
}

}  // namespace

void SomaFormula(std::string_view campoChave, int alvo, TabelaLinhas& cds, std::string_view formula,
                 const std::vector<std::string>& camposValor) {
    const int chave = cds.campo(campoChave);
    const std::size_t n = camposValor.size();
    std::vector<double> totais(n, 0.0);
    std::string numero;
    // With origins: each item's rows, as terms of every field.
    std::vector<std::vector<Termo>> termos(cds.registraOrigens() ? n : 0);

    for (char c : formula) {
        if (c != '+' && c != '-' && c != '*' && c != '/') {
            numero += c;
            continue;
        }
        // With rows 3, 10 and 20 summing to 5, 7 and 2, "3+10+20-" runs 0+5, 5+7, 12-2 and ends at
        // 10.
        const int item = numeroDoItem(numero, formula);
        numero.clear();
        std::vector<double> somas(n, 0.0);
        for (std::size_t pos = 0; pos < cds.tamanho(); ++pos) {
            const Valor& k = cds.valor(pos, chave);
            if (!std::holds_alternative<int>(k) || std::get<int>(k) != item) continue;
            for (std::size_t i = 0; i < n; ++i) somas[i] += cds.realOuZero(pos, camposValor[i]);
            for (std::size_t i = 0; i < termos.size(); ++i) {
                termos[i].push_back(termo(cds, pos, camposValor[i]));
                termos[i].back().operacao = c == '*' ? "×" : c == '/' ? "÷" : std::string(1, c);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            switch (c) {
                case '+':
                    totais[i] += somas[i];
                    break;
                case '-':
                    totais[i] -= somas[i];
                    break;
                case '*':
                    totais[i] *= somas[i];
                    break;
                // Totals {100, 50} divided by sums {0, 5} give {0, 0}; divided by {4, 0} they give
                // {25, 0}.
                case '/':
                    // No division by zero ever reaches a stored figure.
                    totais[i] = (somas[0] == 0 || somas[i] == 0) ? 0.0 : totais[i] / somas[i];
                    break;
            }
        }
    }

    // The target is written after the whole formula was read, so a formula naming its own row uses
    // the value held before.
    auto linha = cds.localizar({{campoChave, alvo}});
    if (!linha) return;
    for (std::size_t i = 0; i < n; ++i) {
        cds.escrever(*linha, camposValor[i], Arredonda(2, totais[i]));
        anotar(cds, *linha, camposValor[i], [&] {
            Origem o;
            o.calculo = "Fórmula " + std::string(formula) + " sobre as linhas de " +
                        std::string(campoChave) + " (cada número soma todas as linhas com esse " +
                        std::string(campoChave) + "; o resultado arredondado a centavos)";
            // Each list is moved out once. The lambda runs under the same condition that sized
            // termos, so termos[i] exists here.
            o.termos = std::move(termos[i]);
            return o;
        });
    }
}

}  // namespace ensino::framework
