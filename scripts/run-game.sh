#!/usr/bin/env bash
# make run: builds, generates res/ when it is missing or stale, and runs the game with the given options.
# The build shows its lines only when it builds something or fails: make's directory lines and the
# per-target "Built target" lines are left out. The game's output passes through as it comes and ends on a
# new line, so the shell's prompt starts on its own line. A normal quit counts as success: the end screen
# and EXIT GAME end the game with status 1, closing the window with 0. Any other status, a crash or a signal
# (128 + its number), is passed on.
# Usage: run-game.sh <build-dir> <jobs> [game options...]
set -uo pipefail
build=$1
jobs=$2
shift 2

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build "$build" -j"$jobs" -- --no-print-directory 2>&1 |
    grep --line-buffered -v -E '^\[ *[0-9]+%\] Built target |^Consolidate compiler generated dependencies'
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1
bash scripts/make-res.sh "$build" || exit 1

"$build/kazpi" "$@" | perl -e '$| = 1; $SIG{INT} = "IGNORE"; my $last = "\n";
    while (sysread(STDIN, my $chunk, 4096)) { print $chunk; $last = substr($chunk, -1); }
    print "\n" if $last ne "\n";'
status=${PIPESTATUS[0]}
[ "$status" -eq 1 ] && exit 0
exit "$status"
