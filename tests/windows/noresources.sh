#!/usr/bin/env bash
# kazpi.exe with its resources in neither place under wine: a copy of the program in <dir>/bin started from
# <dir>/elsewhere. It prints exactly the one line naming both places and ends with status 2 before any
# window (DISPLAY is unset); then, with an empty res\ beside it, the line naming the first picture it lacks,
# status 2; with every picture there, the window that cannot be made: status 1.
# Usage: noresources.sh <wine.sh> <prefix> <kazpi.exe> <dir>
set -uo pipefail
wine=$1 prefix=$2 game=$3 dir=$4
rm -rf "$dir"
mkdir -p "$dir/bin" "$dir/elsewhere"
dir=$(cd "$dir" && pwd -P)
cp "$game" "$dir/bin/kazpi.exe"
cd "$dir/elsewhere"
output=$(env -u DISPLAY "$wine" "$prefix" "$dir/bin/kazpi.exe" 2>&1)
status=$?
# The Linux root is wine's drive Z:; the game writes its paths with '/'.
expected="kazpi: no game resources in Z:$dir/elsewhere/res or Z:$dir/bin/res;"
expected+=" run \"make res\" in the source tree, or install the game"
echo "status $status: $output"
[ "$status" -eq 2 ] || { echo "noresources: status $status, not 2"; exit 1; }
[ "$output" = "$expected" ] || { echo "noresources: expected: $expected"; exit 1; }
# A res\ beside the program that lacks a picture is named before any window, status 2, as on Linux.
mkdir "$dir/bin/res"
output=$(env -u DISPLAY "$wine" "$prefix" "$dir/bin/kazpi.exe" 2>&1)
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
output=$(env -u DISPLAY "$wine" "$prefix" "$dir/bin/kazpi.exe" 2>&1)
status=$?
echo "status $status: $output"
[ "$status" -eq 1 ] || { echo "noresources: status $status, not 1"; exit 1; }
[[ "$output" == "Window creation failed: "* ]] || { echo "noresources: no window line"; exit 1; }
