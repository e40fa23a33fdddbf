// The period and unit a print runs for, carried explicitly from the caller to every generator.
#pragma once

#include <string>
#include <string_view>

#include "db/banco.h"

namespace ensino::framework {

// The trimester texts of the selection dialog (`MesRef`), 1 to 4.
inline constexpr const char* kTrimestres[4] = {
    "1 - Janeiro - Fevereiro - Março", "2 - Abril - Maio - Junho", "3 - Julho -  Agosto - Setembro",
    "4 - Outubro - Novembro - Dezembro"};

struct Periodo {
    std::string vExercicio;  // exercise year as text ("2024"), from the client record
    db::Data dataInicial;    // start and end as the user chose them
    db::Data dataFinal;
    int vDivisor = 1;  // 1 for "R$ 1", 1000 for "R$ 1000"

    // The dates as the ledger queries write them: quoted SQL literals "'31.03.2024'".
    std::string vDataInicial() const;
    std::string vDataFinal() const;

    // Trimester n (1-4) of the exercise year: 01/01-31/03, 01/04-30/06, 01/07-30/09, 01/10-31/12.
    // Throws base::ErroUsuario for a trimester outside 1-4.
    static Periodo trimestre(int exercicio, int n, int divisor = 1);
    // A typed interval. Throws base::ErroUsuario when a date is not a calendar date, the
    // start comes after the end or a date lies outside the exercise (verificarPeriodo).
    static Periodo intervalo(int exercicio, db::Data inicio, db::Data fim, int divisor = 1);
};

// The client's exercise year (`CADCLI.MEXER`, "2024") as a number: four digits, 1900 or later,
// blanks around them ignored. Anything else (empty, "24", "abcd") is refused with
// base::ErroUsuario, naming the value and what to do: every period, ledger check and
// header hangs on it. Whether the ledger holds that year is verificarDiario's to say.
int exercicioDoCliente(std::string_view mexer);

// A period to compute: its start must not come after its end and both must lie in the client's
// exercise year (`exercicio`, "2024": the ledger of a database holds that year alone), itself a
// plausible year (exercicioDoCliente). Throws base::ErroUsuario with the Portuguese
// message otherwise.
void verificarPeriodo(std::string_view exercicio, const db::Data& inicio, const db::Data& fim);

// "'dd.mm.yyyy'": a date as the period's values spell it.
std::string literalData(const db::Data& d);

// "DATE 'yyyy-mm-dd'": the only way a date enters ledger SQL text. Typed, the literal is read
// once per statement; an untyped one is converted again for every posting compared with it.
std::string literalDataTipada(const db::Data& d);

// Reads "dd/mm/aaaa" (one or two digits for day and month, four for the year) into a calendar
// date. Throws base::ErroConversao with a Portuguese message for anything else.
db::Data lerData(std::string_view texto);

}  // namespace ensino::framework
