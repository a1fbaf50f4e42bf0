#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Kestrun Terminal need.
# Runs apt-get only when something is missing. Needs root (or sudo).
#
#   install-deps.sh          everything: building, running, the tests, the benchmarks, the package checks
#   install-deps.sh --run    only what building and running the program and its tools needs
#                            (scripts/run.sh): no PostgreSQL server, test tools, benchmark library or lintian
set -euo pipefail

# Building and running: the compilers, Qt, the libraries the programs link, the icons rendered at
# build time, the demo's virtual serial pair and the fonts of the report.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libsqlite3-dev
  libcsv-dev mdbtools-dev
  libpq-dev libqt6sql6-psql
  # The audit trail's signatures (Ed25519) and the checkpoint's QR code on the results report.
  libsodium-dev libqrencode-dev
  socat fontconfig fonts-dejavu-core
  # Devanagari: the Hindi and Marathi texts, names in the database, the report's embedded font.
  fonts-noto-core
  librsvg2-bin
  # The catalogues of the operator's languages, compiled at build time (lrelease; lupdate for
  # the test that every text is translated).
  qt6-l10n-tools
  # Qt's own catalogues, loaded beside the program's where Qt has the language.
  qt6-translations-l10n
)
if [ "${1:-}" != "--run" ]; then
  packages+=(
    # The tests: PDF text, the SQLite shell, private PostgreSQL servers, a screen for the window;
    # the exports validated against NIST's published schemas (JSON Schema, XML Schema).
    poppler-utils sqlite3 postgresql xvfb xauth
    python3-jsonschema libxml2-utils
    # The benchmarks.
    libbenchmark-dev
    # The Debian package and its checks (scripts/package-check.sh).
    dpkg-dev lintian desktop-file-utils appstream man-db xdotool x11-utils
  )
fi

# The tests run private PostgreSQL servers, which refuse to run as root: as root, they run them as
# this unprivileged system user.
if [ "${1:-}" != "--run" ] && [ "$(id -u)" -eq 0 ] && ! id ktpg >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin ktpg
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
