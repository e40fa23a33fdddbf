#!/usr/bin/env bash
# Pictures of the desktop program for people to look at: the main window, the catalogue, the
# Quadro 1 dialog and its print preview, on a small demo database, under a real X server
# (Xvfb). Writes screenshots/*.png (or the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
pasta="${1:-$PWD/screenshots}"

scripts/dependencias.sh test
build="${ENSINO_BUILD:-build-capturas}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build" -j2 --target gui_capturas

rm -f "$pasta"/*.png
xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/gui/gui_capturas" "$pasta"
ls -1 "$pasta"/*.png
