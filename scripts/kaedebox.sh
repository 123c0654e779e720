#!/usr/bin/env bash
# Set-up, build and start, or set-up, build and test, on a Debian 12 machine:
#   scripts/kaedebox.sh run [FILE.DAD]   installs what is missing, builds, starts the program
#   scripts/kaedebox.sh test             installs what is missing, builds, runs every test
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KAEDEBOX_BUILD_DIR:-$here/build}"

packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libxcb1-dev qt6-base-dev
          fonts-ipafont-mincho fonts-ipafont-gothic poppler-utils)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${KAEDEBOX_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
    cmake --build "$build" -j"$(nproc)"
}

case "${1:-}" in
    run)
        shift
        install_missing
        configure_and_build
        exec "$build/app/kaedebox" "$@"
        ;;
    test)
        install_missing
        configure_and_build -DKAEDEBOX_WERROR=ON
        cd "$build"
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
        ;;
    *)
        echo "usage: $0 run [FILE] | test" >&2
        exit 2
        ;;
esac
