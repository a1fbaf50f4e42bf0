#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Kestrun Terminal need.
# Runs apt-get only when something is missing. Needs root (or sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libsqlite3-dev
  libcsv-dev mdbtools-dev poppler-utils sqlite3
  libbenchmark-dev
  postgresql libpq-dev libqt6sql6-psql
  # The audit trail's signatures (Ed25519) and the checkpoint's QR code on the results report.
  libsodium-dev libqrencode-dev
  socat xvfb xauth fontconfig fonts-dejavu-core
  librsvg2-bin
  # The tests validate the exports against NIST's published schemas (JSON Schema, XML Schema).
  python3-jsonschema libxml2-utils
  # The Debian package and its checks (scripts/package-check.sh).
  dpkg-dev lintian desktop-file-utils appstream man-db xdotool x11-utils
)

# The tests run private PostgreSQL servers, which refuse to run as root: as root, they run them as
# this unprivileged system user.
if [ "$(id -u)" -eq 0 ] && ! id ktpg >/dev/null 2>&1; then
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
