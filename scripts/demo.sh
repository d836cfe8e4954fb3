#!/usr/bin/env bash
# Installs what is missing, builds Parquell, creates the demo database and
# starts the program on it at the sign-in dialog.
#   --handoff   start as the suite's launcher would, signed in as 李娜
#   --reset     recreate the demo database
# Without a display the program runs under Xvfb and a screenshot is saved to
# $PARQUELL_SCREENSHOT (default: build/demo-screenshot.png).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

handoff=0 reset=0
for arg in "$@"; do
    case "$arg" in
        --handoff) handoff=1 ;;
        --reset) reset=1 ;;
        *) echo "unknown option: $arg" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPARQUELL_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target parquell

db="${PARQUELL_DEMO_DB:-${XDG_DATA_HOME:-$HOME/.local/share}/parquell/demo.db}"
if [ "$reset" = 1 ] || [ ! -f "$db" ]; then
    bash scripts/make-demo-db.sh "$db"
    echo "Demo database: $db"
fi
export PARQUELL_CONNECTION="Provider=SQLite;Data Source=$db"

args=()
if [ "$handoff" = 1 ]; then
    # Ten session values, the connection string, and the unused third part.
    args=("1002{}李娜{}0102{}物业一部{}0201{}物业经理{}02{}物业部门{}01{}管理岗【】$PARQUELL_CONNECTION【】demo")
fi

if [ -n "${DISPLAY:-}" ]; then
    exec ./build/parquell "${args[@]}"
fi

shot="${PARQUELL_SCREENSHOT:-$root/build/demo-screenshot.png}"
echo "No display: running under Xvfb; the screenshot goes to $shot"
xvfb-run -a -s "-screen 0 1366x850x24" bash -c '
    ./build/parquell "$@" &
    pid=$!
    sleep 4
    import -window root "'"$shot"'"
    kill $pid 2>/dev/null || true
' _ "${args[@]}"
echo "Screenshot: $shot"
