#!/usr/bin/env bash
# Formats the sources with the committed .clang-format, or (--verificar) fails if any differs.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t arquivos < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
  mapfile -t arquivos < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
[ "${#arquivos[@]}" -eq 0 ] && exit 0
if [ "${1:-}" = --verificar ]; then
  clang-format --dry-run --Werror "${arquivos[@]}"
else
  clang-format -i "${arquivos[@]}"
fi
