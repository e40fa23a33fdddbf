// Decimal rounding of the money values every generator stores.
#pragma once

namespace ensino::framework {

// Rounds `valor` to `casas` decimals the way the stored figures have always been rounded: the
// double is written as fixed-point decimal text with 18 significant digits, that text is rounded
// to `casas` decimals with halves away from zero, and the text is read back. So 2.675 gives 2.67
// (its double lies just below the half) and 0.125 gives 0.13 (an exact half goes away from zero).
// A zero result is +0. Infinities and NaN come back unchanged.
double Arredonda(int casas, double valor);

}  // namespace ensino::framework
