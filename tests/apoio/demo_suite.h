// One demo database (ARQ2024/VORA2024.FDB, 20,000 postings) built once for all the tests of a
// suite and removed after them: the end-to-end tests of the Quadros read it through ensino-cli
// and through the report modules.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "demo/construcao.h"
#include "tests/apoio/apoio.h"

namespace ensino::teste {

class SuiteDoDemo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pasta = std::make_unique<PastaTemporaria>();
        demo::OpcoesBancoDemo o;
        o.banco = *pasta / "ARQ2024" / "VORA2024.FDB";
        o.lancamentos = 20'000;
        banco = demo::construirBancoDemo(o).banco;
    }
    static void TearDownTestSuite() { pasta.reset(); }

    inline static std::unique_ptr<PastaTemporaria> pasta;
    inline static std::filesystem::path banco;
};

}  // namespace ensino::teste
