#!/usr/bin/env bash
# The game with its resources in neither place: a copy of the program in <dir>/bin started from
# <dir>/elsewhere. It prints exactly one line naming both places and what to run and ends with status 2
# before any window: DISPLAY is unset, so reaching the window would print that no display is set instead.
# Usage: noresources.sh <game> <dir>
set -uo pipefail
game=$1 dir=$2
rm -rf "$dir"
mkdir -p "$dir/bin" "$dir/elsewhere"
dir=$(cd "$dir" && pwd -P)
cp "$game" "$dir/bin/kazpi"
cd "$dir/elsewhere"
start=$(date +%s%N)
output=$(env -u DISPLAY -u XDG_RUNTIME_DIR "$dir/bin/kazpi" 2>&1)
status=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
expected="kazpi: no game resources in $dir/elsewhere/res or $dir/bin/../share/kazpi/res;"
expected+=" run \"make res\" in the source tree, or install the game"
echo "status $status after $elapsed ms: $output"
[ "$status" -eq 2 ] || { echo "noresources: status $status, not 2"; exit 1; }
[ "$output" = "$expected" ] || { echo "noresources: expected: $expected"; exit 1; }
