#!/usr/bin/env bash
# make run: builds the game and the generator of res/ (not the tests, benchmarks or other tools), generates
# res/ when it is missing or stale, and runs the game with the given options. The build shows its lines only
# when it builds something or fails (quiet-build.sh). The game's output passes through as it comes and ends
# on a new line, so the shell's prompt starts on its own line. A normal quit counts as success: the end screen
# and EXIT GAME end the game with status 1, closing the window with 0. Any other status, a crash or a signal
# (128 + its number), is passed on.
# Usage: run-game.sh <build-dir> <jobs> [game options...]
set -uo pipefail
build=$1
jobs=$2
shift 2

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
bash scripts/quiet-build.sh cmake --build "$build" -j"$jobs" --target kazpi kazgen -- --no-print-directory || exit 1
bash scripts/make-res.sh "$build" || exit 1

"$build/kazpi" "$@" | perl -e '$| = 1; $SIG{INT} = "IGNORE"; my $last = "\n";
    while (sysread(STDIN, my $chunk, 4096)) { print $chunk; $last = substr($chunk, -1); }
    print "\n" if $last ne "\n";'
status=${PIPESTATUS[0]}
[ "$status" -eq 1 ] && exit 0
exit "$status"
