#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest.
# Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
"$here/scripts/bootstrap"
start=$(date +%s)
"$here/scripts/build"
built=$(date +%s)
echo "build: $((built - start)) s"
build=${ZT_BUILD_DIR:-$here/build}

# Services the tests need are started here and stopped on exit.
cleanup() { :; }
trap 'cleanup' EXIT
if [ -x "$here/scripts/test-services" ]; then
  # shellcheck source=/dev/null
  source "$here/scripts/test-services"
fi

status=0
ctest --test-dir "$build" --output-on-failure -j "${ZT_JOBS:-$(nproc)}" --timeout 300 || status=$?
echo "tests: $(( $(date +%s) - built )) s"
exit $status
