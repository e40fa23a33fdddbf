#!/usr/bin/env bash
# Installs what the tests need, checks the formatting, builds with ASan+UBSan and warnings as
# errors, starts a Firebird server on loopback for the server-mode tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz="$PWD"

scripts/dependencias.sh test

echo "== formatação (clang-format)"
scripts/formato.sh --verificar

echo "== compilação (Debug, ASan+UBSan, -Werror)"
cmake -S . -B build-teste -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENSINO_SANITIZE=ON -DENSINO_WERROR=ON -DENSINO_BENCH=ON
cmake --build build-teste -j2

echo "== servidor Firebird em 127.0.0.1"
trabalho="$(mktemp -d /tmp/ensino-servidor-XXXXXX)"
trap 'scripts/servidor-firebird.sh parar "$trabalho"; rm -rf "$trabalho"' EXIT
# The embedded engine of every test keeps its shared locks in a folder of this run, not in the
# machine's /tmp/firebird: what another program left there can never stall the tests.
mkdir -p "$trabalho/trava-embutido"
export FIREBIRD_LOCK="$trabalho/trava-embutido"
eval "$(scripts/servidor-firebird.sh iniciar "$trabalho")"

echo "== testes"
export QT_QPA_PLATFORM=offscreen
# Leak checking stays off: LeakSanitizer's tracer crashes at exit in processes that still run
# the embedded Firebird engine's threads, failing tests that passed. Memory errors are still
# caught by ASan, and our own code holds every resource in RAII types.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-teste --output-on-failure -j2 --timeout 600
