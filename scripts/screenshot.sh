#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot.png: the program under Xvfb with the demo set-up, while Database > Voters
# loads the sample voter list from the simulated booth unit (paced at 9,600 baud, so that the
# picture catches the load under way); and docs/grids.png: the voter grid at its first records once
# the load has ended (columns fitted to their text, each voter's ward and booth in front).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
for p in xdotool imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || \
    { [ "$(id -u)" -eq 0 ] && apt-get install -y --no-install-recommends "$p" || sudo apt-get install -y "$p"; }
done
build="${KT_BUILD_DIR:-$root/build}"
KT_BUILD_DIR="$build" "$root/scripts/build.sh" -DKT_BENCH=OFF -DKT_SANITIZE=OFF -DKT_WERROR=OFF >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
trap "exit 130" INT TERM
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$work/demo" "$HOME"
"$build/tools/sampledb/kt-make-sample-db" --out "$work/demo/election1.mdb" --voters 300 --candidates 12 --booths 4
socat "pty,raw,echo=0,link=$work/host" "pty,raw,echo=0,link=$work/unit" & pids+=($!)
for _ in $(seq 50); do [ -e "$work/host" ] && [ -e "$work/unit" ] && break; sleep 0.1; done
"$build/tools/settings/kt-settings" --set "Ports/Com1=$work/host"
"$build/tools/boothsim/kt-boothsim" --device "$work/unit" --mode voters --demo --pace 9600 --out "$work/got.csv" \
    </dev/null >"$work/sim.log" 2>&1 & pids+=($!)

Xvfb :77 -screen 0 1100x640x24 >/dev/null 2>&1 & pids+=($!)
export DISPLAY=:77 QT_QPA_PLATFORM=xcb
sleep 1
(cd "$work/demo" && "$build/src/app/kestrun-terminal") & pids+=($!)
win=""
for _ in $(seq 50); do win=$(xdotool search --onlyvisible --name "Kestrun Terminal" 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.2; done
sleep 1
# Database > Voters through the keyboard: Alt+D opens the menu, V is the first item.
# No window manager runs under Xvfb, so "maximised" is done by hand.
xdotool windowmove "$win" 0 0 windowsize "$win" 1100 640; sleep 0.5
xdotool windowfocus --sync "$win"; sleep 0.3; xdotool key alt+d; sleep 0.5; xdotool key Return
sleep "${KT_SHOT_DELAY:-8}"
mkdir -p "$root/docs"
import -window root "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
# The end of the load (300 records at 9,600 baud take a little over two minutes), then the grid's
# first rows: a click into the grid and Ctrl+Home.
for _ in $(seq 300); do grep -q "Loading finished" "$work/sim.log" 2>/dev/null && break; sleep 1; done
sleep 1
xdotool mousemove --window "$win" 400 300 click 1; sleep 0.3; xdotool key ctrl+Home; sleep 1
import -window root -crop 1100x400+0+0 "$root/docs/grids.png"
echo "wrote $root/docs/grids.png"
