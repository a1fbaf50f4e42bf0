#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Extra arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${KT_BUILD_DIR:-$root/build}"
KT_BUILD_DIR="$build" "$root/scripts/build.sh" "$@"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))"
