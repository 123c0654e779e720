#!/usr/bin/env bash
# Kills the real program with SIGKILL at random moments of its shut-down, KILLS times (default 200), and
# reports the files checked, torn or lost (see bench/killtest.cpp). Builds the program first.
#   bench/killtest.sh [KILLS] [more killtest options, e.g. --seed 7]
# An import into the open book killed 100 times (the shut-down not at all):
#   bench/killtest.sh 0 --import-kills 100
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KAEDEBOX_BUILD_DIR:-$here/build}"
kills="${1:-200}"
shift || true
for p in xvfb xdotool; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends xvfb xauth xdotool
    break
done
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))" --target kaedebox killtest >/dev/null
exec "$build/bench/killtest" --program "$build/app/kaedebox" --kills "$kills" "$@"
