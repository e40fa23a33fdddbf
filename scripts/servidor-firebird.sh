#!/usr/bin/env bash
# Starts (or stops) a private Firebird 3 server bound to 127.0.0.1 for the server-mode tests.
# It uses the installed server binary and security database but a private root folder, so the
# system configuration is left untouched. The SYSDBA password is read at run time from the
# Debian package's password file; it is never written anywhere else.
#   scripts/servidor-firebird.sh iniciar <pasta>   -> prints export lines for the environment
#   scripts/servidor-firebird.sh parar <pasta>
set -euo pipefail
acao="${1:?iniciar|parar}"
pasta="${2:?pasta de trabalho}"
raiz_sistema=/usr/lib/x86_64-linux-gnu/firebird/3.0
porta="${ENSINO_PORTA_FIREBIRD:-3050}"

case "$acao" in
iniciar)
  mkdir -p "$pasta/raiz/intl" "$pasta/bancos"
  chmod 777 "$pasta/bancos"
  for f in "$raiz_sistema"/*; do
    b=$(basename "$f")
    case "$b" in firebird.conf | databases.conf | intl) ;; *) ln -sfn "$f" "$pasta/raiz/$b" ;; esac
  done
  # A security database of its own: a server keeps the one it uses open, so two servers (this
  # one and a test's own, or the system's) cannot share it.
  cp /var/lib/firebird/3.0/system/security3.fdb "$pasta/raiz/security3.fdb"
  printf 'security.db = %s\n{\n\tRemoteAccess = false\n}\n' "$pasta/raiz/security3.fdb" >"$pasta/raiz/databases.conf"
  # Symlinked character-set modules are not found by the server: copy them.
  cp -L "$raiz_sistema/intl/libfbintl.so" "$raiz_sistema/intl/fbintl.conf" "$pasta/raiz/intl/"
  cp -L "$raiz_sistema/firebird.conf" "$pasta/raiz/firebird.conf"
  printf '\nRemoteBindAddress = 127.0.0.1\nRemoteServicePort = %s\nSecurityDatabase = %s\n' \
    "$porta" "$pasta/raiz/security3.fdb" >>"$pasta/raiz/firebird.conf"
  # ENSINO_MODO_FIREBIRD=Classic (or SuperClassic) runs the server in that mode.
  if [ -n "${ENSINO_MODO_FIREBIRD:-}" ]; then
    printf 'ServerMode = %s\n' "$ENSINO_MODO_FIREBIRD" >>"$pasta/raiz/firebird.conf"
  fi
  if ss -ltn 2>/dev/null | grep -q "127.0.0.1:$porta "; then
    echo "porta $porta já em uso; usando o servidor que a ocupa" >&2
  else
    # Lock files and shared memory of its own, too: a server a test freezes or kills must not
    # hold the machine-wide ones (/tmp/firebird) that every other Firebird process waits on.
    mkdir -p "$pasta/trava"
    FIREBIRD="$pasta/raiz" FIREBIRD_LOCK="$pasta/trava" setsid /usr/sbin/firebird \
      >"$pasta/servidor.log" 2>&1 &
    echo $! >"$pasta/servidor.pid"
    for _ in $(seq 1 50); do
      ss -ltn 2>/dev/null | grep -q "127.0.0.1:$porta " && break
      sleep 0.2
    done
    ss -ltn 2>/dev/null | grep -q "127.0.0.1:$porta " || { echo "servidor Firebird não iniciou" >&2; cat "$pasta/servidor.log" >&2; exit 1; }
  fi
  # shellcheck disable=SC1091
  . /etc/firebird/3.0/SYSDBA.password
  echo "export ISC_USER='$ISC_USER' ISC_PASSWORD='$ISC_PASSWORD' ENSINO_SERVIDOR_PASTA='$pasta/bancos'"
  ;;
parar)
  if [ -f "$pasta/servidor.pid" ]; then
    kill "$(cat "$pasta/servidor.pid")" 2>/dev/null || true
    rm -f "$pasta/servidor.pid"
  fi
  ;;
esac
