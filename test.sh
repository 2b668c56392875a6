#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest.
# Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
"$here/scripts/bootstrap"
# Compiler-cache hits and misses so far (all builds on this machine count).
cache_stats() {
  if [ -z "${CCACHE_DISABLE:-}" ] && command -v ccache >/dev/null; then
    ccache --print-stats 2>/dev/null |
      awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 }
           $1 == "cache_miss" { m += $2 } END { print h + 0, m + 0 }'
  fi
}
read -r hits0 misses0 < <(cache_stats; echo)
start=$(date +%s)
"$here/scripts/build"
built=$(date +%s)
read -r hits1 misses1 < <(cache_stats; echo)
if [ -n "${hits1:-}" ]; then
  echo "build: $((built - start)) s (compiler cache: $((hits1 - hits0)) hits, $((misses1 - misses0)) compiled)"
else
  echo "build: $((built - start)) s (no compiler cache)"
fi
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
