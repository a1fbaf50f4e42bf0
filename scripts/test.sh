#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs everything that is missing (the test tools, the PostgreSQL server, the benchmark library,
# the package checks), builds everything, and runs every test. Extra arguments go to cmake's
# configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${KT_BUILD_DIR:-$root/build}"
# Every option is given, so a build folder configured otherwise before (run.sh turns the tests
# and benchmarks off) builds everything again; options given to this script come last and win.
KT_BUILD_DIR="$build" "$root/scripts/build.sh" -DKT_TESTS=ON -DKT_BENCH=ON -DKT_SANITIZE=OFF -DKT_WERROR=OFF "$@"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))"
