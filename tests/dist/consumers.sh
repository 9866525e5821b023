#!/usr/bin/env bash
# Builds tools/demo against an installed engine twice, as an outside project would: with CMake's
# find_package(zeb), and with the flags of `pkg-config --cflags --libs zeb`. Then runs each on the X server
# and ends it with ESC through XTEST: status 0, the frame reached kept in zebdemo.dat (ZEB_SaveFile). Builds and runs tests/dist/nullapp, an outside project on
# the module targets and their null backends, too. Usage: consumers.sh <prefix> <source> <dir> [<flags>]
set -euo pipefail
prefix=$1 source=$2 dir=$3 flags=${4:-}
rm -rf "$dir"
mkdir -p "$dir"
for project in tools/demo tests/dist/nullapp; do
    build=$dir/${project##*/}
    cmake -S "$source/$project" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
    cmake --build "$build" >/dev/null
done
"$dir/nullapp/zebnullapp" >"$dir/nullapp.txt"
grep -q "^pixel FF123456$" "$dir/nullapp.txt"
# shellcheck disable=SC2046,SC2086 # the flags are words
c++ -std=c++17 -O1 $flags "$source/tools/demo/demo.cpp" -o "$dir/zebdemo-pkgconfig" \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs zeb)

# Presses ESC (held 300 ms, as a 15 ms pass needs) once a second until the program ends.
run() {
    rm -f "$dir/zebdemo.dat"
    (cd "$dir" && exec "$1") >"$dir/output.txt" 2>&1 &
    local pid=$! status=0
    for _ in $(seq 30); do
        sleep 1
        kill -0 "$pid" 2>/dev/null || break
        xdotool keydown Escape
        sleep 0.3
        xdotool keyup Escape
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        echo "consumers: $1 still runs after ESC"
    fi
    wait "$pid" || status=$?
    echo "$1: status $status"
    [ "$status" -eq 0 ] || { cat "$dir/output.txt"; return 1; }
    [ "$(wc -c <"$dir/zebdemo.dat")" -eq 4 ] || { echo "consumers: $1 kept no zebdemo.dat"; return 1; }
}
run "$dir/demo/zebdemo"
run "$dir/zebdemo-pkgconfig"
