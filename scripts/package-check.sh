#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks it the way a user gets it:
#  - a Release build of its own in build-package/ (or $KT_PACKAGE_BUILD_DIR) with Debian's
#    hardening flags, no tests or benchmarks; CPack strips the programs;
#  - lintian on the .deb (no errors; its warnings are printed);
#  - apt-get install of the .deb, then desktop-file-validate, appstreamcli validate --no-net and
#    man --warnings on what it installed, and --version of every program;
#  - the installed program started by its menu entry's command under Xvfb, in a scratch HOME:
#    once without a database (it must make and enter its data folder) and once with a sample one
#    (its main window must show);
#  - apt-get remove of the package, also when a check failed (KT_PACKAGE_KEEP=1 keeps it).
# Needs root (or sudo). Prints the path of the .deb at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${KT_PACKAGE_BUILD_DIR:-$root/build-package}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=300 "$@"; }
fail() {
  echo "package-check: $*" >&2
  [ -n "${work:-}" ] && tail -n 20 "$work"/*.log >&2 2>/dev/null
  exit 1
}

# --- build and package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKT_TESTS=OFF -DKT_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))"
rm -f "$build"/kestrun-terminal_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/kestrun-terminal_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || fail "cpack made no package"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
echo "== $deb"
dpkg-deb --field "$deb"

# --- lintian: errors fail the check, warnings are listed
echo "== lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian found errors"

# --- install, and undo it whatever happens next
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  if [ "${KT_PACKAGE_KEEP:-0}" != 1 ] && dpkg-query -W -f='${Status}' kestrun-terminal 2>/dev/null | grep -q "ok installed"; then
    apt_get remove -y kestrun-terminal >/dev/null && echo "== removed kestrun-terminal"
  fi
}
trap cleanup EXIT
trap "exit 130" INT TERM
echo "== apt-get install $deb"
apt_get install -y --reinstall "$deb"

echo "== desktop entry, metainfo, manual pages"
desktop-file-validate /usr/share/applications/kestrun-terminal.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.kestrun.Terminal.metainfo.xml
pages=$(dpkg -L kestrun-terminal | grep '^/usr/share/man/man1/.*\.1\.gz$' || true)
programs=$(dpkg -L kestrun-terminal | grep '^/usr/bin/' || true)
for prog in $programs; do
  echo "$pages" | grep -qx "/usr/share/man/man1/$(basename "$prog").1.gz" || fail "no manual page for $prog"
done
for page in $pages; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
done

echo "== --version"
got=$(kestrun-terminal --version)
echo "$got"
[ "$got" = "Kestrun Terminal $version" ] || fail "kestrun-terminal --version says \"$got\", not \"Kestrun Terminal $version\""
for prog in $programs; do
  name=$(basename "$prog")
  [ "$name" = kestrun-terminal ] && continue
  got=$("$prog" --version)
  [ "$got" = "$name $version" ] || fail "$name --version says \"$got\""
  "$prog" --help >/dev/null || fail "$name --help failed"
done

# --- the installed program, started as the menu starts it, in a scratch HOME under Xvfb
echo "== start from the menu entry under Xvfb"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
unset XDG_DATA_DIRS XDG_CONFIG_DIRS
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
read -r -a menu_command <<<"$(sed -n 's/^Exec=//p' /usr/share/applications/kestrun-terminal.desktop)"
folder="$XDG_DATA_HOME/Kestrun Terminal"

# Waits up to 20 s for a visible window of process $1 titled "Kestrun Terminal" whose _NET_WM_STATE
# names $2 (MODAL: the start-up message box; MAXIMIZED_VERT: the main window, shown maximised).
wait_window() {
  local pid=$1 state=$2 w
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    for w in $(xdotool search --all --pid "$pid" --onlyvisible --name '^Kestrun Terminal$' 2>/dev/null); do
      if xprop -id "$w" _NET_WM_STATE | grep -q "_NET_WM_STATE_$state"; then
        echo "$w"; return 0
      fi
    done
    sleep 0.2
  done
  fail "no window titled \"Kestrun Terminal\" with state $state within 20 s"
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# 1. No data folder yet: the program makes it, works in it, and reports the missing database in a
#    message box titled "Kestrun Terminal" (the main window follows once it is answered).
(cd "$work" && exec "${menu_command[@]}") >"$work/first.log" 2>&1 &
pid=$!; pids+=($pid)
wait_window "$pid" MODAL >/dev/null
[ -d "$folder" ] || fail "the data folder $folder was not made"
[ "$(readlink "/proc/$pid/cwd")" = "$folder" ] || fail "the program works in $(readlink "/proc/$pid/cwd"), not $folder"
stop "$pid"
echo "started without a database: made and entered $folder"

# 2. A sample database there: the main window shows, maximised, and no message box.
kt-make-sample-db --out "$folder/election1.mdb" --voters 20 --candidates 4 >/dev/null
(cd "$work" && exec "${menu_command[@]}") >"$work/second.log" 2>&1 &
pid=$!; pids+=($pid)
win=$(wait_window "$pid" MAXIMIZED_VERT)
for w in $(xdotool search --all --pid "$pid" --onlyvisible --name . 2>/dev/null); do
  ! xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "a message box at start-up with a sample database"
done
echo "main window: \"$(xdotool getwindowname "$win")\", $(xprop -id "$win" WM_CLASS _NET_WM_STATE | tr '\n' ' ')"
stop "$pid"

echo "package-check: passed ($deb)"
