#!/usr/bin/env bash
# Installs what the program needs, builds it (Release), creates the demo database under
# demo-data/ and runs the main job on it with a demo session.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencias.sh run

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENSINO_TESTS=OFF
cmake --build build-release -j2

cli="$PWD/build-release/cli/ensino-cli"
dados="$PWD/demo-data"
ano="${ENSINO_DEMO_ANO:-2024}"
banco="$dados/ARQ$ano/VORA$ano.FDB"
mkdir -p "$dados/ARQ$ano"
if [ ! -f "$banco" ] || [ "${ENSINO_DEMO_RECRIAR:-0}" = 1 ]; then
  rm -f "$banco"
  "$cli" demo --banco "$banco" --exercicio "$ano"
fi

# The demo session: what the suite's main module hands over at start-up.
export VORA_CODIGO=DEMO VORA_LOGIN=demo VORA_USUARIO="Usuário de Demonstração" VORA_DB=1
export ENSINO_CREDENCIAIS="$dados/ensino-demo.ini"

"$cli" resumo --ini "$dados/VORA.INI"
