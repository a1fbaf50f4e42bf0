#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, prepares the demo folder and starts Kestrun Terminal there.
#
# The demo folder (demo/) gets a sample election1.mdb (only if it has none). A virtual serial pair
# is made with socat: the program's "Com1" is pointed at one end (demo/ttyHost), and the booth-unit
# simulator runs on the other end (demo/ttyUnit), waiting to load the voter list: choose
# Database > Voters in the program and watch it load.
#
# The demo keeps its own settings store in demo/config, so the user's own port settings are not
# touched. KT_DEMO_MODE=candidates has the simulator wait to load the candidate list instead
# (choose Database > Candidates). KT_NO_SIMULATOR=1 starts the program alone, with the user's own
# settings (for a real port: see the README). The README shows how to play a results collection
# on demo/ttyUnit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${KT_BUILD_DIR:-$root/build}"
# Every option is given: the build folder may have been configured by test.sh or CI before.
KT_BUILD_DIR="$build" "$root/scripts/build.sh" -DKT_BENCH=OFF -DKT_SANITIZE=OFF -DKT_WERROR=OFF

demo="$root/demo"
mkdir -p "$demo"
"$build/tools/sampledb/kt-make-sample-db" --out "$demo/election1.mdb" --voters 300 --candidates 12 --booths 4

mode="${KT_DEMO_MODE:-voters}"
case "$mode" in
  voters) menu="Voters" ;;
  candidates) menu="Candidates" ;;
  *) echo "KT_DEMO_MODE is voters or candidates, not \"$mode\"" >&2; exit 2 ;;
esac

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
trap "exit 130" INT TERM

if [ "${KT_NO_SIMULATOR:-0}" != 1 ]; then
  rm -f "$demo/ttyHost" "$demo/ttyUnit"
  socat "pty,raw,echo=0,link=$demo/ttyHost" "pty,raw,echo=0,link=$demo/ttyUnit" &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$demo/ttyHost" ] && [ -e "$demo/ttyUnit" ] && break; sleep 0.1; done
  # The demo's own settings store, with Com1 pointed at the host end of the pair.
  export XDG_CONFIG_HOME="$demo/config"
  "$build/tools/settings/kt-settings" --set "Ports/Com1=$demo/ttyHost" --set "Properties/CommPort=1"
  "$build/tools/boothsim/kt-boothsim" --device "$demo/ttyUnit" --mode "$mode" --demo \
      --out "$demo/received-$mode.csv" </dev/null > "$demo/simulator.log" 2>&1 &
  pids+=($!)
  echo "Booth-unit simulator waiting on $demo/ttyUnit (log: $demo/simulator.log)."
  echo "In Kestrun Terminal choose Database > $menu to load the sample $mode list."
fi

cd "$demo"
"$build/src/app/kestrun-terminal"
