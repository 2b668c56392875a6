#!/usr/bin/env bash
# Installs what is missing, builds, installs the till in ZT_ROOT on the
# embedded defaults (message texts, the simulated Bematech printer on COM1, the
# demo company in the embedded central database) and starts the till, where
# "Arquivo > Abrir Empresa..." opens the demo company: on this display, or, without one, on a VNC display of its own
# that listens on loopback only and asks for the password made at installation.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/bootstrap"
# One till per installation: a second ./run.sh on this installation says so
# and stops, before it builds over the running till or starts and stops its
# simulators (scripts/caixa-rodando: this user's Vendaro on this ZT_ROOT;
# another user's program or another installation's till is none of its
# business).
if "$here/scripts/caixa-rodando" >/dev/null; then
  echo "The till (Vendaro) of this installation is already running: close it first." >&2
  exit 1
fi
"$here/scripts/build" zt_programas
exec "$here/scripts/inicia-caixa"
