#!/usr/bin/env bash
# Installs what the program needs, builds it (Release), creates the demo database under
# demo-data/ and runs the main job on it with a demo session: the client and ledger summary,
# then every Quadro of this version printed to PDF and published on the portal table.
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

echo "== resumo do cliente e do diário"
"$cli" resumo --ini "$dados/VORA.INI"

# Every Quadro this version prints, for the last trimester of the exercise (the whole year so
# far), to PDF and JSON, published on the portal table as the demo user.
saida="$dados/saida"
mkdir -p "$saida"
for quadro in 1 2 3 4 5 5.1 6 7 8; do
  echo "== Quadro $quadro, 4º trimestre de $ano"
  "$cli" quadro "$quadro" --ini "$dados/VORA.INI" --trimestre 4 \
    --pdf "$saida/quadro$quadro-4tri.pdf" --json "$saida/quadro$quadro-4tri.json" \
    --publicar --usuario DEMO --sim
  echo "   $saida/quadro$quadro-4tri.pdf (publicado no portal)"
done

# The whole trimester in one run: every Quadro, the indicators and the workbook, in a new folder
# (a package folder is never overwritten: the previous run's is replaced here by the script).
echo "== Pacote do 4º trimestre de $ano"
rm -rf "$saida/pacote-4tri"
"$cli" pacote --ini "$dados/VORA.INI" --trimestre 4 --pasta "$saida/pacote-4tri" --xlsx pacote.xlsx
echo "   $saida/pacote-4tri (pacote.json, indicadores.pdf, pacote.xlsx)"
