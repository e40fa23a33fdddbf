#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Usage: scripts/dependencias.sh [run|test]
set -euo pipefail
modo="${1:-run}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

pacotes=(
  build-essential cmake ninja-build ccache pkg-config
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libsimpleini-dev libpugixml-dev libcli11-dev nlohmann-json3-dev libfmt-dev
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev libcurl4-openssl-dev ca-certificates
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  fonts-dejavu-core fonts-liberation2 fonts-roboto-unhinted
  poppler-utils libxlsxwriter-dev libssl-dev
)
if [ "$modo" = test ]; then
  pacotes+=(libgtest-dev libgmock-dev libbenchmark-dev clang-format firebird3.0-server xvfb xauth locales openssl unzip)
fi

faltam=()
for p in "${pacotes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltam+=("$p")
  fi
done
if [ "${#faltam[@]}" -gt 0 ]; then
  echo "Instalando: ${faltam[*]}"
  $SUDO apt-get update -q
  # The server package asks no questions; its service is started by our own test script.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltam[@]}"
fi

if [ "$modo" = test ] && ! locale -a 2>/dev/null | grep -qi '^pt_BR.utf-\?8$'; then
  # Tests check that numbers and texts do not depend on the user's (Brazilian) locale.
  $SUDO localedef -i pt_BR -f UTF-8 pt_BR.UTF-8
fi
