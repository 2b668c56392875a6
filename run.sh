#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main job on the embedded
# defaults in ZT_ROOT.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/bootstrap"
"$here/scripts/build"
bin=${ZT_BUILD_DIR:-$here/build}/bin
root=${ZT_ROOT:-$HOME/.local/share/zt-rezoruvi}

# The demo installation: the embedded central database with the demo company,
# loaded once.
if [ -x "$bin/zt-centraldb-demo" ] && [ ! -e "$root/centraldb/central.db" ]; then
  echo "Loading the demo company into the central database in $root ..."
  ZT_ROOT="$root" "$bin/zt-centraldb-demo" "$here/data/demo/usuarios.txt"
fi
echo
echo "Built in $bin:"
for d in liblumeta.so Vendaro Tabrin Bolvar Gavrin Horlan; do
  if [ -e "$bin/$d" ]; then echo "  $d: built"; else echo "  $d: not built yet"; fi
done
if [ ! -x "$bin/Vendaro" ]; then
  echo
  echo "The till (Vendaro) is not built yet: there is no main job to start."
  exit 0
fi
