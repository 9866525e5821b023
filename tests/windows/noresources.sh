#!/usr/bin/env bash
# kazpi.exe with its resources in neither place under wine: a copy of the program in <dir>/bin started from
# <dir>/elsewhere. It prints exactly the one line naming both places and ends with status 2 before any
# window (DISPLAY is unset). A copy with res\ beside it in a folder of a path too long for the ANSI file calls
# (260 characters or more) says so in one line, status 2. Usage: noresources.sh <wine.sh> <prefix> <kazpi.exe>
# <dir> [<res>]
set -uo pipefail
wine=$1 prefix=$2 game=$3 dir=$4 res=${5:-}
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
