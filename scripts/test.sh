#!/usr/bin/env bash
# Installs what is missing, builds Parquell with its tests and runs them all:
#   1. the test suite in a normal build, and the TDS wire model's self-test,
#   2. the Debian package: built, installed with apt-get, its `parquell
#      --version` and `--check-database` run on the demo database, removed,
#   3. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#   4. the libFuzzer targets, each for a bounded time (PARQUELL_FUZZ_SECONDS, 45),
#   5. the Windows build (scripts/build-windows.sh): Qt for Windows (cached),
#      the program and every suite cross-built with mingw-w64, the suites run
#      under Wine, the zip and the installer made and the installer checked
#      under Wine.
# --quick runs step 1 only; --no-windows leaves out step 5; any other argument
# is refused (exit status 2).
# The builds treat warnings as errors (PARQUELL_WERROR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

usage() {
    echo "usage: $0 [--quick] [--no-windows]" >&2
}

quick=0
windows=1
for arg in "$@"; do
    case "$arg" in
    --quick) quick=1 ;;
    --no-windows) windows=0 ;;
    -h | --help)
        usage
        exit 0
        ;;
    *)
        echo "$0: unknown argument: $arg" >&2
        usage
        exit 2
        ;;
    esac
done

bash scripts/install-deps.sh
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai

echo "== Layers: no folder of src/ includes one above it"
python3 scripts/check-layers.py
echo "== Format: every C++ file as .clang-format lays it out"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== Tests"
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DPARQUELL_WERROR=ON >/dev/null
cmake --build build-tests -j"$jobs"
(cd build-tests && ctest --output-on-failure -j"$jobs")
echo "== TDS wire model self-test (the real FreeTDS client against the model)"
bash tests/tdsmodel/selftest.sh
[ "$quick" = 1 ] && exit 0

echo "== Debian package"
bash scripts/package.sh
deb="$(ls build-package/parquell_*_amd64.deb | head -n1)"
demo_db="$root/build-package/demo.db"
bash scripts/make-demo-db.sh "$demo_db"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "./$deb" >/dev/null
trap '$SUDO apt-get remove -y -q parquell >/dev/null || true' EXIT
# The installed program, not the build's: from the PATH, through its link.
[ "$(command -v parquell)" = /usr/bin/parquell ]
[ -f /usr/lib/parquell/MDI.BMP ] && [ -f /usr/share/applications/parquell.desktop ]
/usr/bin/parquell --version
/usr/bin/parquell --check-database "Provider=SQLite;Data Source=$demo_db" | tail -n1
# A database it cannot work with ends with 1.
status=0
/usr/bin/parquell --check-database "Provider=SQLite;Data Source=$demo_db.missing" >/dev/null || status=$?
[ "$status" = 1 ]
$SUDO apt-get remove -y -q parquell >/dev/null
trap - EXIT
echo "Package installed, checked and removed: $deb"

echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPARQUELL_SANITIZE=ON -DPARQUELL_BUILD_BENCH=OFF \
    -DPARQUELL_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
asan_ctest() {
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$jobs" "$@")
}
# A suite whose test functions all passed but whose leak check died because
# the sanitizer runtime's own tracer crashed is run again, twice at most;
# any other failure fails at once.
if ! asan_ctest; then
    passed=0
    for attempt in 1 2; do
        python3 scripts/lsan-tracer-crash-only.py build-asan || exit 1
        if asan_ctest --rerun-failed; then
            passed=1
            break
        fi
    done
    [ "$passed" = 1 ] || exit 1
fi

echo "== Fuzzing"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DPARQUELL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs"
seconds="${PARQUELL_FUZZ_SECONDS:-45}"
# Failing inputs of an earlier run would fail this one before it starts.
rm -f build-fuzz/crash-* build-fuzz/leak-* build-fuzz/timeout-*
for target in handoff connection_string idcard import_list; do
    corpus="build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    echo "-- fuzz_$target for ${seconds}s"
    ./build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ "$corpus" "tests/fuzz/corpus/$target" 2>&1 \
        | grep -E "^(Done|stat::number_of_executed_units|==.*ERROR|SUMMARY)" || true
    # Any one kind of artifact is a failure (ls of all three at once would
    # succeed only when every kind is there).
    found="$(compgen -G 'build-fuzz/crash-*'; compgen -G 'build-fuzz/leak-*'; compgen -G 'build-fuzz/timeout-*')" || true
    if [ -n "$found" ]; then
        echo "fuzz_$target found a failing input:" >&2
        echo "$found" >&2
        exit 1
    fi
done
if [ "$windows" = 1 ]; then
    echo "== Windows build, its suites under Wine, the zip and the installer"
    bash scripts/build-windows.sh
fi
if [ "$windows" = 1 ]; then
    echo "All tests, sanitizer tests, fuzzing and the Windows build under Wine passed."
else
    echo "All tests, sanitizer tests and fuzzing passed (the Windows build left out)."
fi
