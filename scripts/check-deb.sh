#!/usr/bin/env bash
# Installs a built kaedebox_*.deb with apt-get, starts the program the way the desktop menu does (the
# Exec line of the installed .desktop entry) under Xvfb with a fresh home folder, checks that the main
# window comes up and that the settings file lands in the user's configuration folder, ends it with
# SIGTERM and removes the package again.   scripts/check-deb.sh [PATH/TO/kaedebox_*.deb]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deb="${1:-$(ls -1 "$here"/build-deb/kaedebox_*.deb | tail -1)}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends xvfb xauth xdotool >/dev/null
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$(realpath "$deb")" >/dev/null
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' kaedebox)"

work=$(mktemp -d)
xpid=
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
    rm -rf "$work"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq kaedebox >/dev/null && echo "removed"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" LANG=ja_JP.UTF-8
mkdir -p "$XDG_CONFIG_HOME/kaedebox" "$XDG_RUNTIME_DIR" "$HOME/addresses"
chmod 700 "$XDG_RUNTIME_DIR"
# A book of one member and a sender file, named by a settings file in the configuration folder.
printf '\0\0%s%-100s%-150s%-200s' 2026-12-20 M1 A1 '' > "$HOME/addresses/ADDR.DAD"
printf '\1\0%-200s' SENDER > "$HOME/addresses/ME.MYD"
printf '[myaddress]\r\n%s, 1\r\n\r\n[address]\r\n%s, 0\r\n' "$HOME/addresses/ME.MYD" "$HOME/addresses/ADDR.DAD" \
    > "$XDG_CONFIG_HOME/kaedebox/SUMIKADO.INI"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

cmd=$(sed -n 's/^Exec=//p' /usr/share/applications/kaedebox.desktop | sed 's/ *%[fFuU]//')
echo "starting from the menu entry: $cmd"
$cmd &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name ADDR | head -1)
echo "main window: $(xdotool getwindowname "$wid")"
kill -TERM "$pid"
wait "$pid"
grep -q "ADDR.DAD, 0" "$XDG_CONFIG_HOME/kaedebox/SUMIKADO.INI"
[ -f "$HOME/addresses/ADDR.pnt" ]
[ ! -e /usr/bin/SUMIKADO.INI ]
echo "ok: the settings file was written in $XDG_CONFIG_HOME/kaedebox, the list state beside the book"
