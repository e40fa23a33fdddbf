// The demo ledger's random numbers: splitmix64, written out here so that the same seed gives the
// same ledger on every compiler and standard library (the std distributions do not promise that).
#pragma once

#include <cstdint>

namespace ensino::demo {

class Aleatorio {
  public:
    explicit Aleatorio(uint64_t semente) : estado_(semente) {}

    uint64_t proximo() {
        uint64_t z = (estado_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), 53 bits.
    double real() { return static_cast<double>(proximo() >> 11) * 0x1.0p-53; }

    // Uniform in [a, b).
    double entre(double a, double b) { return a + (b - a) * real(); }

    // Uniform integer in [a, b] (b >= a). The tiny modulo bias does not matter here.
    int64_t inteiro(int64_t a, int64_t b) {
        return a + static_cast<int64_t>(proximo() % static_cast<uint64_t>(b - a + 1));
    }

    // An independent stream for a sub-task, so that adding draws to one part of the ledger does
    // not shift every number after it.
    Aleatorio derivado(uint64_t rotulo) const {
        Aleatorio a(estado_ ^ (rotulo * 0xD6E8FEB86659FD93ULL));
        a.proximo();
        return a;
    }

  private:
    uint64_t estado_;
};

}  // namespace ensino::demo
