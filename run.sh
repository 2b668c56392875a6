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
bin=${ZT_BUILD_DIR:-$here/build}/bin
root=${ZT_ROOT:-$HOME/.local/share/zt-rezoruvi}
export ZT_ROOT="$root"
# The installation is this user's alone: no other local account reads it.
mkdir -p "$root" && chmod 0700 "$root"
# Qt's private runtime folder (its sockets), mode 0700 as Qt requires; without
# one Qt warns on every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR="$root/xdg-runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 0700 "$XDG_RUNTIME_DIR"
fi

# The installation; a second run changes nothing. When this computer's date,
# or the last due date the demo's payment terms reach from it, lies outside
# 1927-2026 the installation runs on a simulated clock in 2026.
"$bin/zt-instala" "$here/data" --relogio-simulado

# The demo company, loaded into the configured central database (the embedded
# one, or the PostgreSQL database of zt-instala --base-central) only while it
# holds no company: the loader asks the database itself.
if [ -x "$bin/zt-centraldb-demo" ]; then
  "$bin/zt-centraldb-demo" --se-vazia "$here/data/demo/usuarios.txt"
fi

# The back-office master-data server, registered so clients start it on demand.
"$here/scripts/registra-tabrin" "$bin"
"$here/scripts/registra-bolvar" "$bin"
"$here/scripts/registra-gavrin" "$bin"
"$here/scripts/registra-horlan" "$bin"

# A back office that serves remote clients (its service certificate made with
# zt-instala --certificado-servico) runs its activation service meanwhile.
if [ -f "$root/pki/servico.pem" ]; then
  "$here/scripts/ativacao-com" start || echo "The till starts without serving remote clients (see above)."
fi
# The simulated TEF payment manager runs (approving) while the till runs.
"$here/scripts/tefsim-demo" start
# The simulated scale on a pseudo-terminal, for the sale with scales (F12).
"$here/scripts/balanca-demo" start
trap '"$here/scripts/tefsim-demo" stop; "$here/scripts/balanca-demo" stop; "$here/scripts/ativacao-com" stop' EXIT

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the till (Vendaro) on this display ..."
  "$bin/Vendaro"
  exit $?
fi

# No display: a VNC X server on loopback only.
read -r display port pid < <("$here/scripts/vnc-display" "$root")
trap 'kill "$pid" 2>/dev/null || true; "$here/scripts/tefsim-demo" stop; "$here/scripts/balanca-demo" stop; "$here/scripts/ativacao-com" stop' EXIT
cat <<INFO

No display: the till runs on a VNC display of its own.
  VNC server : 127.0.0.1 port $port (display $display), loopback only
  From another computer, tunnel it through SSH first:
      ssh -N -L $port:127.0.0.1:$port $(id -un)@$(hostname)
  then point a VNC viewer at 127.0.0.1:$port (display $display).
  Password   : the first line of $root/vnc/senha (mode 0600)
Close the till to stop the VNC server.

INFO
DISPLAY="$display" XAUTHORITY="$root/vnc/Xauthority" "$bin/Vendaro"
