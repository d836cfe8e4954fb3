#!/usr/bin/env bash
# Builds Parquell for Windows (x86-64) on Debian 12 and tests it under Wine:
#   1. Qt 6 for Windows, cross-built once from Debian's own qt6-base source with
#      Debian's mingw-w64 and cached under ~/.cache/parquell/ (keyed by the
#      source version and the configure flags: the cache is only a cache),
#   2. the program and every suite, with warnings as errors,
#   3. the suites through ctest, each under Wine, in a private Wine prefix and
#      with the ANSI code page 936 that the users' machines have,
#   4. the zip and the NSIS installer under build-windows/dist/, the installer
#      checked under Wine: silent install, --version, --check-database, uninstall.
# --qt-only stops after step 1; --no-tests skips step 3 and the installer check.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

qt_only=0
run_tests=1
for arg in "$@"; do
    case "$arg" in
    --qt-only) qt_only=1 ;;
    --no-tests) run_tests=0 ;;
    -h | --help)
        echo "usage: $0 [--qt-only] [--no-tests]"
        exit 0
        ;;
    *)
        echo "$0: unknown argument: $arg" >&2
        exit 2
        ;;
    esac
done

jobs="$(nproc)"
cache="${PARQUELL_CACHE:-$HOME/.cache/parquell}"
build="$root/build-windows"
triple=x86_64-w64-mingw32
mingw_root="/usr/$triple"
modules=full
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
started=$SECONDS
step() { echo "== [$((SECONDS - started))s] $*"; }

# ---------------------------------------------------------------- tools
need=()
for pkg in g++-mingw-w64-x86-64-posix wine wine64 nsis ninja-build cmake dpkg-dev tcl locales zip unzip \
    qt6-translations-l10n python3 tdsodbc unixodbc sqlite3 fonts-wqy-microhei; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || need+=("$pkg")
done
if [ "${#need[@]}" -gt 0 ]; then
    step "Installing ${need[*]}"
    $SUDO apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
fi

# ------------------------------------------------ Debian source, privately
# A sources list and lists folder of our own: the system's apt settings stay
# as they are. The mirror is the one the system already uses.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
mirror="$(grep -hoE '^URIs:.*debian/?$' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1 | awk '{print $2}')"
[ -n "$mirror" ] || mirror="$(grep -hoE '^deb +[^ ]+/debian/? ' /etc/apt/sources.list 2>/dev/null | head -n1 | awk '{print $2}')"
[ -n "$mirror" ] || mirror="http://deb.debian.org/debian"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    >"$apt_dir/sources.list"
private_apt=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists")
if [ ! -f "$apt_dir/updated" ] || [ -n "$(find "$apt_dir/updated" -mmin +1440)" ]; then
    step "Reading Debian's source index ($mirror)"
    apt-get "${private_apt[@]}" update -q >/dev/null
    touch "$apt_dir/updated"
fi
source_version() {
    apt-cache "${private_apt[@]}" showsrc "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -n1
}
fetch_source() { # package version -> prints the unpacked folder
    local dir="$cache/src/$1-${2#*:}" # no epoch: a colon in a path upsets some tools
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        (cd "$dir" && apt-get "${private_apt[@]}" source -q "$1=$2" >/dev/null)
        touch "$dir/.unpacked"
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n1
}

qt_version="$(source_version qt6-base)"
sqlite_version="$(source_version sqlite3)"
zlib_version="$(source_version zlib)"
xlsxwriter_version="$(source_version libxlsxwriter)"

# ------------------------------------------------ SQLite amalgamation
# Debian's qt6-base source has no SQLite of its own; one amalgamation, made
# from Debian's sqlite3 source, serves as the copy Qt's plugin links in
# statically (as official Qt builds do) and as the program's sqlite3.dll.
sqlite_dir="$cache/sqlite-$sqlite_version"
if [ ! -f "$sqlite_dir/sqlite3.c" ]; then
    step "Making the SQLite $sqlite_version amalgamation"
    src="$(fetch_source sqlite3 "$sqlite_version")"
    rm -rf "$src/bld" && mkdir -p "$src/bld"
    (cd "$src/bld" && ../configure --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
    mkdir -p "$sqlite_dir"
    cp "$src/bld/sqlite3.c" "$src/bld/sqlite3.h" "$src/src/sqlite3ext.h" "$sqlite_dir/" 2>/dev/null ||
        cp "$src/bld/sqlite3.c" "$src/bld/sqlite3.h" "$sqlite_dir/"
fi

# ------------------------------------------------ the mingw toolchain file
mkdir -p "$cache"
toolchain="$cache/mingw-w64-x86_64.cmake"
cat >"$toolchain.new" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
# PARQUELL_FIND_ROOTS: the Qt install and the libraries built below, so that
# nothing of the host (its headers, its pkg-config paths) reaches the build.
set(CMAKE_FIND_ROOT_PATH \${PARQUELL_FIND_ROOTS} $mingw_root)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
EOF
cmp -s "$toolchain.new" "$toolchain" || mv "$toolchain.new" "$toolchain"
rm -f "$toolchain.new"

# ------------------------------------------------ Qt for Windows
qt_flags=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_icu=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_ssl=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=OFF -DFEATURE_zstd=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_sql=ON -DFEATURE_sql_odbc=ON
    -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF
    -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF -DFEATURE_testlib=ON
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_printsupport=ON -DFEATURE_jpeg=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_jpeg=OFF)
# The recipe's own revision: bump it when the steps below change.
recipe=1
key="$(printf '%s\n' "$qt_version" "$sqlite_version" "$recipe" "${qt_flags[@]}" | sha256sum | cut -c1-12)"
qt_prefix="$cache/qt-$qt_version-mingw64-$modules-$key"
export PARQUELL_QT_PREFIX="$qt_prefix"

if [ ! -f "$qt_prefix/.complete" ]; then
    step "Building Qt $qt_version for Windows ($modules) into $qt_prefix"
    src="$(fetch_source qt6-base "$qt_version")"
    # The +dfsg source carries no SQLite: give the plugin the amalgamation.
    mkdir -p "$src/src/3rdparty/sqlite"
    cp "$sqlite_dir/sqlite3.c" "$sqlite_dir/sqlite3.h" "$src/src/3rdparty/sqlite/"
    # Window code that touches OpenGL contexts must not compile without OpenGL.
    win="$src/src/plugins/platforms/windows/qwindowswindow.cpp"
    if [ -f "$win" ] && ! grep -q "parquell: dynamicgl needs opengl" "$win"; then
        sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl) \/\/ parquell: dynamicgl needs opengl/' "$win"
    fi
    qt_build="$cache/qt-build-$key"
    rm -rf "$qt_build"
    # Paths relative to the cache: a build under another key reuses what
    # ccache holds.
    CCACHE_BASEDIR="$cache" cmake -S "$src" -B "$qt_build" -G Ninja "${launcher[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_flags[@]}" >"$cache/qt-configure-$key.log" 2>&1 || {
        tail -n 40 "$cache/qt-configure-$key.log" >&2
        exit 1
    }
    CCACHE_BASEDIR="$cache" cmake --build "$qt_build" -j"$jobs" >"$cache/qt-build-$key.log" 2>&1 || {
        grep -B2 -A12 -m3 "FAILED:" "$cache/qt-build-$key.log" >&2 || tail -n 40 "$cache/qt-build-$key.log" >&2
        exit 1
    }
    cmake --install "$qt_build" >/dev/null
    touch "$qt_prefix/.complete"
    rm -rf "$qt_build"
    step "Qt built"
fi
echo "Qt for Windows: $qt_prefix"
[ "$qt_only" = 1 ] && exit 0

# ------------------------------------------------ SQLite for the program
# The program and the test tools link their own sqlite3.dll, built from the
# same amalgamation; Qt's plugin keeps its static copy.
sqlite_win="$sqlite_dir/mingw64"
if [ ! -f "$sqlite_win/sqlite3.dll" ]; then
    step "Building sqlite3.dll"
    mkdir -p "$sqlite_win"
    $triple-gcc-posix -O2 -shared -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_THREADSAFE=1 \
        -o "$sqlite_win/sqlite3.dll" "$sqlite_dir/sqlite3.c" -Wl,--out-implib,"$sqlite_win/libsqlite3.dll.a"
    $triple-strip "$sqlite_win/sqlite3.dll"
fi

# ------------------------------------------------ zlib, minizip, libxlsxwriter
# The Excel export (libxlsxwriter) and the .xlsx import (minizip over zlib),
# from Debian's own sources, as static libraries: nothing more to ship.
lib_cflags=(-O2 -DNOCRYPT -DNOUNCRYPT)
lib_recipe=1
lib_key="$(printf '%s\n' "$zlib_version" "$xlsxwriter_version" "$lib_recipe" "${lib_cflags[@]}" | sha256sum | cut -c1-12)"
winlibs="$cache/winlibs-$lib_key"
if [ ! -f "$winlibs/.complete" ]; then
    step "Building zlib $zlib_version, minizip and libxlsxwriter $xlsxwriter_version for Windows"
    zsrc="$(fetch_source zlib "$zlib_version")"
    xsrc="$(fetch_source libxlsxwriter "$xlsxwriter_version")"
    rm -rf "$winlibs" && mkdir -p "$winlibs/include/minizip" "$winlibs/lib"
    objs="$winlibs/obj"
    compile_lib() { # name include-dirs -- sources...
        local name="$1" incs="$2" c pids=()
        shift 3
        mkdir -p "$objs/$name"
        for c in "$@"; do
            # shellcheck disable=SC2086 # incs: several words on purpose
            $triple-gcc-posix "${lib_cflags[@]}" $incs -c "$c" -o "$objs/$name/$(basename "${c%.c}").o" &
            pids+=($!)
            if [ "${#pids[@]}" -ge "$jobs" ]; then
                wait "${pids[0]}"
                pids=("${pids[@]:1}")
            fi
        done
        for c in "${pids[@]}"; do wait "$c"; done
        $triple-ar rcs "$winlibs/lib/lib$name.a" "$objs/$name"/*.o
    }
    compile_lib z "-I$zsrc" -- "$zsrc"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
    cp "$zsrc/zlib.h" "$zsrc/zconf.h" "$winlibs/include/"
    mz="$zsrc/contrib/minizip"
    compile_lib minizip "-I$winlibs/include" -- "$mz"/{ioapi,iowin32,unzip,zip}.c
    cp "$mz"/{crypt,ioapi,iowin32,unzip,zip}.h "$winlibs/include/minizip/"
    compile_lib xlsxwriter "-DUSE_SYSTEM_MINIZIP -I$xsrc/include -I$winlibs/include" -- \
        "$xsrc"/src/*.c "$xsrc/third_party/md5/md5.c" "$xsrc/third_party/tmpfileplus/tmpfileplus.c"
    cp -r "$xsrc/include/." "$winlibs/include/"
    rm -rf "$objs"
    touch "$winlibs/.complete"
fi

# ------------------------------------------------ Wine: prefix, code page, runner
winepath_of() { echo "Z:${1//\//\\}"; }
mingw_dlls="$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")"
runtime_dirs=("$qt_prefix/bin" "$sqlite_win" "$mingw_dlls" "$mingw_root/lib")
wine_path=""
for dir in "${runtime_dirs[@]}"; do wine_path+="$(winepath_of "$dir");"; done
mkdir -p "$build"
locales="$cache/locale"
if [ ! -d "$locales/zh_CN.UTF-8" ]; then
    step "Building the zh_CN.UTF-8 locale (ANSI code page 936 under Wine)"
    mkdir -p "$locales"
    localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8"
fi
# Every Windows program of the build runs through this: tests (ctest's
# emulator), the packaged program and its installer.
runner="$build/wine-run"
cat >"$runner" <<RUNNER
#!/bin/sh
# Runs a Windows program of this build under Wine, as on a user's machine
# with the simplified-Chinese ANSI code page (936).
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPATH="$wine_path" LOCPATH="$locales" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
# A packaged copy runs on what it brought, nothing of the build.
[ -z "\${PARQUELL_NO_WINEPATH:-}" ] || export WINEPATH=
# Wine hands QT_* to Windows programs only under a WINE prefix.
export WINEQT_QPA_PLATFORM="\${QT_QPA_PLATFORM:-offscreen}" WINEQT_FORCE_STDERR_LOGGING=1
# The offscreen platform reads fonts from one folder: the host's Chinese font,
# as on Linux (without fonts every text measures 0 and the layouts shrink).
export WINEQT_QPA_FONTDIR='$(winepath_of /usr/share/fonts/truetype/wqy)'
# The wire model (a Python program) runs on the host.
export PARQUELL_PYTHON='Z:\\usr\\bin\\python3' PARQUELL_ODBC_DRIVER="\${PARQUELL_ODBC_DRIVER:-FreeTDS}"
exec wine "\$@"
RUNNER
chmod +x "$runner"
wine_env() { env WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" "$@"; }
if [ ! -f "$build/wineprefix/system.reg" ]; then
    step "Making the Wine prefix"
    wine_env wineboot --init >/dev/null 2>&1
fi
# FreeTDS for Wine's ODBC, which forwards to the host's unixODBC: by name.
odbcinst -q -d -n FreeTDS >/dev/null 2>&1 || {
    tds="$(ls /usr/lib/*/odbc/libtdsodbc.so 2>/dev/null | head -n1)"
    [ -n "$tds" ] && printf '[FreeTDS]\nDescription=FreeTDS\nDriver=%s\n' "$tds" | odbcinst -i -d -r >/dev/null
}

# ------------------------------------------------ the program and its suites
step "Building Parquell for Windows"
cmake -S "$root" -B "$build/build" -G Ninja "${launcher[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" -DPARQUELL_FIND_ROOTS="$winlibs;$qt_prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DPARQUELL_WERROR=ON -DPARQUELL_BUILD_BENCH=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$runner" \
    -DSQLite3_INCLUDE_DIR="$sqlite_dir" -DSQLite3_LIBRARY="$sqlite_win/libsqlite3.dll.a" >/dev/null
cmake --build "$build/build" -j"$jobs"

# ------------------------------------------------ the suites under Wine
if [ "$run_tests" = 1 ]; then
    step "Running the suites under Wine (code page 936)"
    # Wine's server and its services started apart, for the whole run: those
    # that the first suite started would hold that suite's output open (and
    # ctest waiting) until the last suite ends.
    wine_env wineserver -p </dev/null >/dev/null 2>&1
    wine_env wineboot </dev/null >/dev/null 2>&1
    status=0
    (cd "$build/build" && QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai ctest --output-on-failure -j"$jobs") ||
        status=$?
    wine_env wineserver -k || true
    [ "$status" = 0 ] || exit "$status"
fi
# ------------------------------------------------ what a Windows user installs
version="$(sed -n 's/^project(Parquell VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
dist="$build/dist"
stage="$dist/parquell-$version-windows-x64"
step "Packaging Parquell $version for Windows"
rm -rf "$dist" && mkdir -p "$stage"
cp "$build/build/parquell.exe" "$root/src/resources/MDI.BMP" "$stage/"
$triple-strip "$stage/parquell.exe"
for module in Core Gui Widgets Sql PrintSupport; do cp "$qt_prefix/bin/Qt6$module.dll" "$stage/"; done
for plugin in platforms/qwindows.dll sqldrivers/qsqlodbc.dll sqldrivers/qsqlite.dll styles/qwindowsvistastyle.dll; do
    mkdir -p "$stage/$(dirname "$plugin")"
    cp "$qt_prefix/plugins/$plugin" "$stage/$plugin"
done
for folder in printsupport imageformats; do
    [ -d "$qt_prefix/plugins/$folder" ] && cp -r "$qt_prefix/plugins/$folder" "$stage/"
done
for dll in libgcc_s_seh-1.dll libstdc++-6.dll; do cp "$mingw_dlls/$dll" "$stage/"; done
cp "$mingw_root/lib/libwinpthread-1.dll" "$stage/"
# sqlite3.dll only when the program itself links it.
if $triple-objdump -p "$build/build/parquell.exe" | grep -qi "DLL Name: sqlite3.dll"; then
    cp "$sqlite_win/sqlite3.dll" "$stage/"
fi
mkdir -p "$stage/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
# Qt finds its plugins and translations beside the program, not where it was built.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
# Every DLL any of these needs is here or part of Windows.
missing="$(for f in $(find "$stage" -name '*.exe' -o -name '*.dll'); do
    $triple-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'
done | sort -u | while read -r dll; do
    # Part of Windows: what mingw has an import library for (winspool.drv
    # included), and the api-ms-win-* API sets.
    system="$(echo "${dll%.*}" | tr 'A-Z' 'a-z')"
    [ -n "$(find "$stage" -iname "$dll" | head -n1)" ] || [ -f "$mingw_root/lib/lib$system.a" ] ||
        [[ "$system" == api-ms-win-* ]] || echo "$dll"
done)"
if [ -n "$missing" ]; then
    echo "The package lacks: $missing" >&2
    exit 1
fi
(cd "$dist" && rm -f "parquell-$version-windows-x64.zip" && zip -qr "parquell-$version-windows-x64.zip" "$(basename "$stage")")

# The uninstaller removes exactly what was installed.
{
    (cd "$stage" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|^|    Delete "$INSTDIR\\|; s|$|"|'
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|^|    RMDir "$INSTDIR\\|; s|$|"|'
} >"$dist/uninstall-files.nsh"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$dist/parquell-$version-setup.exe" \
    "$root/packaging/windows/parquell.nsi" >/dev/null
ls -l "$dist"/*.zip "$dist"/*.exe

# ------------------------------------------------ the installer, checked under Wine
if [ "$run_tests" = 1 ]; then
    step "Installing, running and removing the installer under Wine"
    prefix="$build/wineprefix"
    program_dir="$prefix/drive_c/Program Files/Parquell"
    wine_wait() { env WINEPREFIX="$prefix" wineserver -w; }
    rm -rf "$program_dir"
    "$runner" "$(winepath_of "$dist/parquell-$version-setup.exe")" /S
    wine_wait
    [ -f "$program_dir/parquell.exe" ] && [ -f "$program_dir/MDI.BMP" ] && [ -f "$program_dir/uninstall.exe" ]
    installed='C:\Program Files\Parquell\parquell.exe'
    # PARQUELL_NO_WINEPATH: nothing of the build on the path, so the
    # installed copy runs on what it brought.
    out="$(PARQUELL_NO_WINEPATH=1 "$runner" "$installed" --version | tr -d '\r')"
    echo "$out"
    [ "$out" = "parquell $version" ]
    check_db="$build/check"
    rm -rf "$check_db" && mkdir -p "$check_db"
    bash "$root/scripts/make-demo-db.sh" "$check_db/demo.db" >/dev/null
    PARQUELL_NO_WINEPATH=1 "$runner" "$installed" --check-database \
        "Provider=SQLite;Data Source=$(winepath_of "$check_db/demo.db")" | tr -d '\r' | tail -n1
    status=0
    PARQUELL_NO_WINEPATH=1 "$runner" "$installed" --check-database \
        "Provider=SQLite;Data Source=$(winepath_of "$check_db/missing.db")" >/dev/null || status=$?
    [ "$status" = 1 ] || { echo "a missing database gave exit status $status, not 1" >&2; exit 1; }
    # SQL Server's client path: Wine's ODBC, the host's FreeTDS, the wire model.
    python3 "$root/tests/tdsmodel/tds_model.py" --db "$check_db/demo.db" \
        --types "$root/db/schema-sqlserver.sql" --port-file "$check_db/port" --log "$check_db/model.jsonl" \
        2>"$check_db/model.err" &
    model=$!
    trap 'kill $model 2>/dev/null || true' EXIT
    for _ in $(seq 100); do [ -s "$check_db/port" ] && break; sleep 0.1; done
    PARQUELL_NO_WINEPATH=1 PARQUELL_ODBC_DRIVER=FreeTDS "$runner" "$installed" --check-database \
        "Provider=SQLOLEDB.1;Password=wire;Persist Security Info=False;User ID=parquell;Initial Catalog='parquell';Data Source='127.0.0.1,$(cat "$check_db/port")'" |
        tr -d '\r' | tail -n1
    kill $model 2>/dev/null || true
    trap - EXIT
    "$runner" 'C:\Program Files\Parquell\uninstall.exe' /S
    wine_wait
    if [ -e "$program_dir" ]; then
        echo "The uninstaller left: $(find "$program_dir")" >&2
        exit 1
    fi
    echo "Installer checked: installed silently, --version and --check-database ran, uninstalled without a trace"
fi
step "Windows build done: $dist"
