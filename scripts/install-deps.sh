#!/usr/bin/env bash
# Installs what building, running and testing Parquell needs on Debian 12.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake clang clang-format libclang-rt-14-dev git
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
    libsqlite3-dev sqlite3 libxlsxwriter-dev libminizip-dev pkg-config python3-openpyxl
    tdsodbc unixodbc unixodbc-dev python3 openssl
    fonts-wqy-microhei qt6-translations-l10n
    xvfb xauth imagemagick poppler-utils
    dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
