#!/usr/bin/env bash
# The build tree installs under a prefix, as the package is made of it: the programs and the postal
# dictionary the set-up built into it.
#   test_install.sh CMAKE BUILD_DIR PREFIX
set -eu
cmake="$1" build="$2" prefix="$3"
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" > /dev/null
for f in bin/kaedebox bin/kaedebox-yubin; do
    [ -x "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
echo "installed under $prefix"
