#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what running needs (when it is missing), builds the program and its tools (no tests, no
# benchmarks), prepares the demo folder and starts Kestrun Terminal there.
#
# The demo folder (demo/) gets a sample election1.mdb (only if it has none). A virtual serial pair
# is made with socat: the program's "Com1" is pointed at one end (demo/ttyHost), and the booth-unit
# simulator runs on the other end (demo/ttyUnit):
#
#   KT_DEMO_MODE=voters (the default)  it waits to load the voter list: choose Database > Voters
#   KT_DEMO_MODE=candidates            it waits to load the candidate list: Database > Candidates
#   KT_DEMO_MODE=results               it plays booth 2's counts once the program has opened the
#                                      port: choose Database > Results
#
# The demo keeps its own settings store in demo/config, so the user's own port settings are not
# touched. KT_NO_SIMULATOR=1 starts the program alone, with the user's own settings (for a real
# port: see the README).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --run
build="${KT_BUILD_DIR:-$root/build}"
# Every option is given: the build folder may have been configured by test.sh or CI before.
KT_BUILD_DIR="$build" "$root/scripts/build.sh" -DKT_TESTS=OFF -DKT_BENCH=OFF -DKT_SANITIZE=OFF -DKT_WERROR=OFF

demo="$root/demo"
mkdir -p "$demo"
if [ ! -e "$demo/election1.mdb" ]; then
  "$build/tools/sampledb/kt-make-sample-db" --database "$demo/election1.mdb" --voters 300 --candidates 12 --booths 4
fi

mode="${KT_DEMO_MODE:-voters}"
case "$mode" in
  voters) menu="Voters" ;;
  candidates) menu="Candidates" ;;
  results) menu="Results" ;;
  *) echo "KT_DEMO_MODE is voters, candidates or results, not \"$mode\"" >&2; exit 2 ;;
esac

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
trap "exit 130" INT TERM

simulate=0
[ "${KT_NO_SIMULATOR:-0}" != 1 ] && simulate=1
if [ "$simulate" = 1 ]; then
  rm -f "$demo/ttyHost" "$demo/ttyUnit" "$demo/start-unit"
  socat "pty,raw,echo=0,link=$demo/ttyHost" "pty,raw,echo=0,link=$demo/ttyUnit" &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$demo/ttyHost" ] && [ -e "$demo/ttyUnit" ] && break; sleep 0.1; done
  # The demo's own settings store, with Com1 pointed at the host end of the pair.
  export XDG_CONFIG_HOME="$demo/config"
  "$build/tools/settings/kt-settings" --set "Ports/Com1=$demo/ttyHost" --set "Properties/CommPort=1"
  if [ "$mode" = results ]; then
    # A unit sends its counts when it is told to, and the host takes what comes while its port is
    # open: the simulator starts once the program has opened demo/ttyHost.
    mkfifo "$demo/start-unit"
    "$build/tools/boothsim/kt-boothsim" --device "$demo/ttyUnit" --mode results --booth 2 \
        --counts 1=120,4=99,5=7 --start-on-stdin --out "$demo/received-results.csv" \
        <"$demo/start-unit" >"$demo/simulator.log" 2>&1 &
    pids+=($!)
  else
    "$build/tools/boothsim/kt-boothsim" --device "$demo/ttyUnit" --mode "$mode" --demo \
        --out "$demo/received-$mode.csv" </dev/null >"$demo/simulator.log" 2>&1 &
    pids+=($!)
  fi
  echo "Booth-unit simulator on $demo/ttyUnit (log: $demo/simulator.log)."
  echo "In Kestrun Terminal choose Database > $menu."
fi

cd "$demo"
"$build/src/app/kestrun-terminal" &
program=$!
pids+=($program)
if [ "$simulate" = 1 ] && [ "$mode" = results ]; then
  # Wait until the program holds the host end open (Database > Results opens the port), then let
  # the unit start.
  (
    host="$(readlink -f "$demo/ttyHost")"
    while kill -0 "$program" 2>/dev/null; do
      for fd in /proc/"$program"/fd/*; do
        if [ "$(readlink "$fd" 2>/dev/null)" = "$host" ]; then
          sleep 1
          echo go >"$demo/start-unit"
          exit 0
        fi
      done
      sleep 0.3
    done
  ) &
  pids+=($!)
fi
wait "$program"
