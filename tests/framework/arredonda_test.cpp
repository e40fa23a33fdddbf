#include "framework/calculo/arredonda.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ensino::framework {
namespace {

struct Caso {
    double valor;
    int casas;
    double esperado;
};

TEST(Arredonda, DecimalTextWith18DigitsThenHalvesAwayFromZero) {
    const Caso casos[] = {
        {12.345, 2, 12.35},  // double 12.34500000000000064: above the half
        {2.675, 2, 2.67},    // double 2.67499999999999982: below the half
        {1.005, 2, 1.00},    // double 1.00499999999999989
        {0.125, 2, 0.13},    // exact half, away from zero (printf would give 0.12)
        {-0.125, 2, -0.13},  // the same below zero
        {0.375, 2, 0.38},    // exact half with an odd last digit
        {1234567.89 / 1000, 2, 1234.57},
        {1234567.89, 2, 1234567.89},
        {-1234.565, 2, -1234.57},  // double -1234.56500000000005457
        {0.1 + 0.2, 2, 0.30},
        {99.995, 2, 100.00},  // carry through every digit
        {-0.004, 2, 0.0},     // rounds to zero: +0, not -0
        {0.0, 2, 0.0},
        {5.5, 0, 6.0},
        {-2.5, 0, -3.0},
        {1e15 + 0.5, 0, 1e15 + 1},
        {123456789012.345678, 2, 123456789012.35},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Arredonda(c.casas, c.valor), c.esperado)
            << "Arredonda(" << c.casas << ", " << c.valor << ")";
    }
    EXPECT_FALSE(std::signbit(Arredonda(2, -0.004)));
}

TEST(Arredonda, EighteenSignificantDigitsComeFirst) {
    // The double of 1000000000.005 is 1000000000.00499999523...: exact rounding would give .00,
    // but written with 18 significant digits it reads 1000000000.00500000, a half: .01.
    EXPECT_EQ(Arredonda(2, 1000000000.005), 1000000000.01);
    // 0.004999999999999999 keeps its nines within 18 digits and stays below the half.
    EXPECT_EQ(Arredonda(2, 0.004999999999999999), 0.0);
}

TEST(Arredonda, NonFiniteValuesComeBackUnchanged) {
    EXPECT_EQ(Arredonda(2, std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(Arredonda(2, std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace ensino::framework
