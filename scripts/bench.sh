#!/usr/bin/env bash
# Installs what is missing, builds the program and its benchmark (optimised)
# and runs the benchmark on generated SQLite databases.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target parquell-bench parquell-roster-bench
status=0
QT_QPA_PLATFORM=offscreen ./build-bench/parquell-bench || status=1
QT_QPA_PLATFORM=offscreen ./build-bench/parquell-roster-bench || status=1
exit $status
