#!/usr/bin/env bash
# Starts the desktop program on the demo database (demo-data/) with the demo session, as the
# suite's main module would: VORA.INI beside the executable, the session in the environment,
# user code and display name as arguments 2 and 3.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ENSINO_BUILD:-build-release}"
if [ ! -x "$build/gui/ensino" ] || [ ! -x "$build/cli/ensino-cli" ]; then
  scripts/dependencias.sh run
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DENSINO_TESTS=OFF
  cmake --build "$build" -j2 --target ensino ensino-cli
fi

dados="$PWD/demo-data"
ano="${ENSINO_DEMO_ANO:-2024}"
banco="$dados/ARQ$ano/VORA$ano.FDB"
if [ ! -f "$banco" ]; then
  mkdir -p "$dados/ARQ$ano"
  "$build/cli/ensino-cli" demo --banco "$banco" --exercicio "$ano"
fi
cp "$dados/VORA.INI" "$build/gui/VORA.INI"

export VORA_CODIGO=DEMO VORA_LOGIN=demo VORA_USUARIO="Usuário de Demonstração" VORA_DB=1
export ENSINO_CREDENCIAIS="$dados/ensino-demo.ini"
exec "$build/gui/ensino" ENSINO DEMO "Usuário de Demonstração" "$@"
