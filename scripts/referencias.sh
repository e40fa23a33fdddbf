#!/usr/bin/env bash
# Rewrites the reference outputs under tests/dados/referencias with the build's ensino-cli: builds
# the demo database that casos.txt names in a temporary folder, runs every Quadro, period and unit
# it lists with --json and --csv, and puts the files in place of the old ones. Review the change
# with `git diff tests/dados` before committing it.
#   scripts/referencias.sh [<pasta do build>]      (default: build-teste)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$raiz/build-teste}"
cli="$build/cli/ensino-cli"
referencias="$raiz/tests/dados/referencias"
casos="$referencias/casos.txt"
[ -x "$cli" ] || {
  echo "ensino-cli não encontrado em $build/cli: compile o programa (cmake --build $build) ou informe a pasta do build." >&2
  exit 1
}

demo=() quadros=() periodos=() unidades=()
declare -A argumentos
while read -r chave resto; do
  case "$chave" in
  '' | '#'*) ;;
  demo) read -ra demo <<<"$resto" ;;
  quadros) read -ra quadros <<<"$resto" ;;
  periodo)
    read -r nome args <<<"$resto"
    periodos+=("$nome")
    argumentos[$nome]="$args"
    ;;
  unidades) read -ra unidades <<<"$resto" ;;
  *)
    echo "$casos: linha desconhecida: $chave $resto" >&2
    exit 1
    ;;
  esac
done <"$casos"

temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT
banco="$temporaria/ARQ2024/VORA2024.FDB"
"$cli" demo --banco "$banco" "${demo[@]}" --silencioso >/dev/null
novas="$temporaria/referencias"
for q in "${quadros[@]}"; do
  mkdir -p "$novas/quadro$q"
  for p in "${periodos[@]}"; do
    read -ra periodo <<<"${argumentos[$p]}"
    for u in "${unidades[@]}"; do
      base="$novas/quadro$q/$p-u$u"
      "$cli" quadro "$q" --banco "$banco" "${periodo[@]}" --unidade "$u" \
        --json "$base.json" --csv "$base.csv" >/dev/null
    done
  done
done

# Everything but casos.txt and .gitattributes is replaced: a Quadro, period or unit taken out leaves no stale file.
find "$referencias" -mindepth 1 -maxdepth 1 ! -name casos.txt ! -name .gitattributes -exec rm -rf {} +
cp -R "$novas"/. "$referencias"/
echo "Referências regravadas em tests/dados/referencias ($(find "$novas" -type f | wc -l) arquivos)."
echo "Revise a mudança com: git diff --stat tests/dados; git diff tests/dados"
