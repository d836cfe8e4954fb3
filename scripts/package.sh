#!/usr/bin/env bash
# Builds the Debian package build-package/parquell_<version>_amd64.deb.
# Install it with: apt-get install ./build-package/parquell_<version>_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DPARQUELL_BUILD_TESTS=OFF -DPARQUELL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-package -j"${PARQUELL_JOBS:-$(nproc)}" --target parquell
(cd build-package && cpack -G DEB >/dev/null)
ls "$root"/build-package/parquell_*_amd64.deb
