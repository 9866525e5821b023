#!/usr/bin/env bash
# The soak: the real game driven through XTEST on an X server of its own for MINUTES minutes (default 30),
# saved from the pause menu every minute. Prints the resident memory at the start of play, after the first
# minute and at the end, and checks every save. Usage: scripts/soak.sh [build directory]; make soak MINUTES=30.
set -eu
build=${1:-build}
minutes=${MINUTES:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/$build/tests/game/test_endtoend"
if [ ! -x "$program" ] || [ ! -x "$root/$build/kazpi" ]; then
    echo "soak: $program or the game is not built (make res)"
    exit 1
fi
cd "$root/$build/tests/game"
SOAK_MINUTES="$minutes" timeout $((minutes * 60 + 300)) "$root/tests/own-xserver.sh" "$program" \
    --gtest_also_run_disabled_tests --gtest_filter=EndToEnd.DISABLED_Soak
