#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the pictures of the window in Hindi and Marathi under Xvfb at 1280x1024, to check that
# no text is cut in the longer translations:
#   docs/main-LANG.png        the main window (voter list with a name in Devanagari)
#   docs/properties-LANG.png  CommPort > Properties... over the window
#   docs/import-LANG.png      File > Import... with a voter list in Devanagari
#   docs/report-LANG.png      the first page of the results report (scripts/report-picture.sh)
# for LANG hi and mr (or the languages given as arguments). Needs a build (KT_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
langs=("$@")
[ ${#langs[@]} -eq 0 ] && langs=(hi mr)
for p in xvfb xdotool imagemagick poppler-utils socat; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || \
    { [ "$(id -u)" -eq 0 ] && apt-get install -y --no-install-recommends "$p" || sudo apt-get install -y "$p"; }
done

work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
trap "exit 130" INT TERM
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$root/docs"

cat >"$work/voters.csv" <<'CSV'
Ward No,Booth No,City,Sl No,First Name,Middle Name,Last Name,Gender,Age
7,3,पुणे,1,अमोल,,पाटील,M,42
7,3,पुणे,2,सुनीता,,देशमुख,F,38
7,3,पुणे,3,रवि,,जोशी,M,51
CSV

display=77
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
sleep 1
shot() { import -window root "$root/docs/$1"; echo "wrote $root/docs/$1"; }

for lang in "${langs[@]}"; do
  demo="$work/demo-$lang"
  mkdir -p "$demo"
  "$build/tools/sampledb/kt-make-sample-db" --database "$demo/election1.mdb" --voters 0 --candidates 12 --booths 4 >/dev/null
  (cd "$demo" && "$build/tools/import/kt-import" --table VotersList "$work/voters.csv" >/dev/null 2>&1)
  "$build/tools/settings/kt-settings" --set "View/Language=$lang"
  # The simulated unit loads the voter list over a pseudo-terminal pair.
  socat "pty,raw,echo=0,link=$work/host" "pty,raw,echo=0,link=$work/unit" & pids+=($!)
  pair=$!
  for _ in $(seq 50); do [ -e "$work/host" ] && [ -e "$work/unit" ] && break; sleep 0.1; done
  "$build/tools/settings/kt-settings" --set "Ports/Com1=$work/host"
  "$build/tools/boothsim/kt-boothsim" --device "$work/unit" --mode voters --demo --out "$work/got.csv" \
    </dev/null >"$work/sim.log" 2>&1 &
  sim=$!
  pids+=($sim)
  (cd "$demo" && exec "$build/src/app/kestrun-terminal") &
  app=$!
  win=""
  for _ in $(seq 50); do win=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.2; done
  sleep 1
  # No window manager runs under Xvfb, so "maximised" is done by hand.
  xdotool windowmove "$win" 0 0 windowsize "$win" 1280 1024; sleep 0.5
  # The dialog on top: the program's newest visible window other than the main one.
  focus_dialog() {
    local d
    d=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$win" | tail -1)
    [ -n "$d" ] && xdotool windowfocus --sync "$d"
    sleep 0.3
  }
  close_dialog() { focus_dialog; xdotool key Escape; sleep 1; }
  keys() { xdotool windowfocus --sync "$win"; sleep 0.3; for k in "$@"; do xdotool key "$k"; sleep 0.5; done; }
  # The menus keep their Latin access letters in every language.
  keys alt+d v
  for _ in $(seq 60); do grep -q "Loading finished" "$work/sim.log" 2>/dev/null && break; sleep 1; done
  sleep 2
  shot "main-$lang.png"
  keys alt+c o   # the port closed: an import waits for it
  keys alt+f i
  sleep 1
  focus_dialog
  xdotool type --delay 20 "$work/voters.csv"; xdotool key Tab; sleep 2
  shot "import-$lang.png"
  close_dialog
  # Last: the properties dialog stays open until the program ends.
  keys alt+c p
  sleep 1
  shot "properties-$lang.png"
  for p in "$app" "$sim" "$pair"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  KT_BUILD_DIR="$build" KT_LANG="$lang" KT_PICTURE="report-$lang.png" "$root/scripts/report-picture.sh"
done
