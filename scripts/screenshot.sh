#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the pictures of docs/ from the program under Xvfb (1280x800) with the demo set-up:
#   docs/screenshot.png     Database > Voters while the simulated unit loads the sample voter list
#                           (paced at 9,600 baud, so that the picture catches the load under way)
#   docs/grids.png          the voter grid at its first records once the load has ended
#   docs/results.png        Database > Results after booth 2 sent its counts (the README's demo)
#   docs/import-preview.png File > Import... with a voter list whose headers are not the table's
#   docs/properties.png     CommPort > Properties...
# and docs/results-report.png through scripts/report-picture.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
for p in xdotool imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || \
    { [ "$(id -u)" -eq 0 ] && apt-get install -y --no-install-recommends "$p" || sudo apt-get install -y "$p"; }
done
build="${KT_BUILD_DIR:-$root/build}"
KT_BUILD_DIR="$build" "$root/scripts/build.sh" -DKT_TESTS=OFF -DKT_BENCH=OFF -DKT_SANITIZE=OFF -DKT_WERROR=OFF >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
trap "exit 130" INT TERM
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$work/demo" "$HOME" "$root/docs"
"$build/tools/sampledb/kt-make-sample-db" --database "$work/demo/election1.mdb" --voters 300 --candidates 12 --booths 4
socat "pty,raw,echo=0,link=$work/host" "pty,raw,echo=0,link=$work/unit" & pids+=($!)
for _ in $(seq 50); do [ -e "$work/host" ] && [ -e "$work/unit" ] && break; sleep 0.1; done
"$build/tools/settings/kt-settings" --set "Ports/Com1=$work/host"
sim="$build/tools/boothsim/kt-boothsim"
"$sim" --device "$work/unit" --mode voters --demo --pace 9600 --out "$work/got.csv" </dev/null >"$work/sim.log" 2>&1 &
voters=$!
pids+=($voters)

# A display of its own: another program's windows must not come into the pictures (nor this
# script's keys into them).
display=77
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
sleep 1
(cd "$work/demo" && exec "$build/src/app/kestrun-terminal") & pids+=($!)
win=""
for _ in $(seq 50); do win=$(xdotool search --onlyvisible --name "^Kestrun Terminal" 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.2; done
sleep 1
# No window manager runs under Xvfb, so "maximised" is done by hand.
xdotool windowmove "$win" 0 0 windowsize "$win" 1280 800; sleep 0.5
keys() { xdotool windowfocus --sync "$win"; sleep 0.3; for k in "$@"; do xdotool key "$k"; sleep 0.5; done; }
shot() { import -window "${2:-root}" "$root/docs/$1"; echo "wrote $root/docs/$1"; }

# Database > Voters through its mnemonics: Alt+D, V.
keys alt+d v
sleep "${KT_SHOT_DELAY:-8}"
shot screenshot.png
# The end of the load (300 records at 9,600 baud take a little over two minutes), then the grid's
# first rows: a click into the grid and Ctrl+Home.
for _ in $(seq 300); do grep -q "Loading finished" "$work/sim.log" 2>/dev/null && break; sleep 1; done
sleep 1
xdotool mousemove --window "$win" 400 300 click 1; sleep 0.3; xdotool key ctrl+Home; sleep 1
import -window root -crop 1280x420+0+0 "$root/docs/grids.png"
echo "wrote $root/docs/grids.png"
wait "$voters" 2>/dev/null || true

# Database > Results, then booth 2's unit sends its counts.
keys alt+d r
sleep 3
"$sim" --device "$work/unit" --mode results --booth 2 --counts 1=120,4=99,5=7 >>"$work/sim.log" 2>&1 || true
sleep 2
xdotool mousemove --window "$win" 60 300; sleep 1
shot results.png

# File > Import... (the port closed first: an import waits for it), a list typed into Source.
cat >"$work/voters.csv" <<'CSV'
Ward No,Booth No,Serial No,First Name,Middle Name,Last Name,Gender,Age
7,3,1,Anil,Kumar,Patil,M,42
7,3,2,Sunita,,Deshmukh,F,38
7,3,x,Ravi,,Joshi,M,51
7,3,4,Venkatasubramanian,,Iyer,M,67
CSV
keys alt+c o
keys alt+f i
sleep 1
import_win=$(xdotool search --onlyvisible --name "^Import$" | head -1)
xdotool windowfocus --sync "$import_win"; sleep 0.3
xdotool type --delay 20 "$work/voters.csv"; xdotool key Tab; sleep 2
shot import-preview.png "$import_win"
xdotool key Escape; sleep 1

# CommPort > Properties...
keys alt+c p
sleep 1
props=$(xdotool search --onlyvisible --name "^CommPort Properties$" | head -1)
shot properties.png "$props"

KT_BUILD_DIR="$build" "$root/scripts/report-picture.sh"
