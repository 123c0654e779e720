#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 (AddressSanitizer and UBSan) and runs each for a fixed number
# of executions from the seed corpora in tests/data/fuzz/. Takes minutes; not part of the test command.
#   bench/fuzz.sh [RUNS] [TARGET...]     RUNS defaults to 1000000; no target names: all of them
# Crash inputs are left as build-fuzz/artifacts/<target>/crash-*; the growing corpus in
# build-fuzz/corpus/<target>/ (the seeds in the source tree are not changed).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KAEDEBOX_FUZZ_BUILD_DIR:-$here/build-fuzz}"
runs="${1:-1000000}"
shift || true

packages=(clang-14 libclang-rt-14-dev qt6-base-dev cmake make)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -DKAEDEBOX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))" >"$build/build.log" || { tail -30 "$build/build.log"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for d in "$here"/tests/data/fuzz/*/; do targets+=("$(basename "$d")"); done
fi

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    artifacts="$build/artifacts/$t"
    mkdir -p "$corpus" "$artifacts"
    # The help text's section search reads the file again for every section: short inputs keep it quick.
    maxlen=8192
    [ "$t" = helptext ] && maxlen=1024
    echo "== fuzz_$t: $runs executions"
    set +e
    QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/fuzz_$t" -runs="$runs" -max_len="$maxlen" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "$here/tests/data/fuzz/$t" 2>"$build/fuzz_$t.log"
    rc=$?
    set -e
    grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE|cov: [0-9]+' "$build/fuzz_$t.log" | tail -2
    if [ $rc -ne 0 ]; then
        echo "fuzz_$t FAILED (exit $rc); see $build/fuzz_$t.log and $artifacts/"
        status=1
    fi
done
exit $status
