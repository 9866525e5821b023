#!/usr/bin/env bash
# kazpi.exe with its resources in neither place under wine: a copy of the program in <dir>/bin started from
# <dir>/elsewhere, and from its own folder. Each prints exactly one line naming the places (its own folder
# once) with a player's advice, and ends with status 2 before any window (DISPLAY is unset); then, with an
# empty res\ beside it, the line naming the first picture it lacks, status 2; with every picture there,
# the window that cannot be made: status 1. A copy with res\ beside it in a folder of a path too long for
# the ANSI file calls (260 characters or more) says so in one line, status 2.
# Usage: noresources.sh <wine.sh> <prefix> <kazpi.exe> <dir> [<res>]
set -uo pipefail
wine=$1 prefix=$2 game=$3 dir=$4 res=${5:-}
rm -rf "$dir"
mkdir -p "$dir/bin" "$dir/elsewhere"
dir=$(cd "$dir" && pwd -P)
cp "$game" "$dir/bin/kazpi.exe"
advice='unzip the whole folder, res\ beside kazpi.exe'
# The Linux root is wine's drive Z:; the game writes its paths with '/'.
for from in elsewhere bin; do
    if [ "$from" = bin ]; then
        expected="kazpi: no game resources in Z:$dir/bin/res; $advice"
    else
        expected="kazpi: no game resources in Z:$dir/elsewhere/res or Z:$dir/bin/res; $advice"
    fi
    output=$(cd "$dir/$from" && env -u DISPLAY "$wine" "$prefix" "$dir/bin/kazpi.exe" 2>&1)
    status=$?
    echo "from $from: status $status: $output"
    [ "$status" -eq 2 ] || { echo "noresources: status $status, not 2"; exit 1; }
    [ "$output" = "$expected" ] || { echo "noresources: expected: $expected"; exit 1; }
done
# A res\ beside the program that lacks a picture is named before any window, status 2, as on Linux.
mkdir "$dir/bin/res"
output=$(cd "$dir/elsewhere" && env -u DISPLAY "$wine" "$prefix" "$dir/bin/kazpi.exe" 2>&1)
status=$?
expected="kazpi: the game's resources in Z:$dir/bin/res lack arrow.tga; unpack or install the game again"
echo "status $status: $output"
[ "$status" -eq 2 ] || { echo "noresources: status $status, not 2"; exit 1; }
[ "$output" = "$expected" ] || { echo "noresources: expected: $expected"; exit 1; }
# With every picture beside it the game goes on to its window, which cannot be made without a display:
# one line and status 1, a failure.
for name in arrow background1 background1_hd background2 background2_hd black buildingred bullet cartop1 \
    cartop2 cartop2des characters crash dotg dotr finish font_heat font_kaz halogreen halored kmteller \
    level1building100 level1building50 livesbalkgreen livesbalkred logo menu_kaz minimap missiondialog \
    teller title watercrash; do
    : >"$dir/bin/res/$name.tga"
done
output=$(cd "$dir/elsewhere" && env -u DISPLAY "$wine" "$prefix" "$dir/bin/kazpi.exe" 2>&1)
status=$?
echo "status $status: $output"
[ "$status" -eq 1 ] || { echo "noresources: status $status, not 1"; exit 1; }
[[ "$output" == "Window creation failed: "* ]] || { echo "noresources: no window line"; exit 1; }

[ -n "$res" ] || exit 0
long="$dir/$(printf 'f%.0s' {1..120})/$(printf 'g%.0s' {1..120})/bin"
mkdir -p "$long"
cp "$game" "$long/kazpi.exe"
ln -s "$res" "$long/res"
output=$(env -u DISPLAY "$wine" "$prefix" "$long/kazpi.exe" 2>&1)
status=$?
expected="kazpi: the game's folder cannot be used: the path is longer than this system's file calls take; move"
expected+=" the game to a folder with a shorter path"
echo "long path: status $status: $output"
[ "$status" -eq 2 ] || { echo "noresources: long path: status $status, not 2"; exit 1; }
[ "$output" = "$expected" ] || { echo "noresources: long path: expected: $expected"; exit 1; }
