#!/usr/bin/env bash
# Regenerates the stored recordings with the autopilot and their event lists with kazreplay, for when the
# game's logic or resources change on purpose; the diff of tests/replays/*.events is what a reviewer reads.
# Usage: scripts/make-replays.sh [build directory] (from the source folder, res/ generated).
set -eu
build=${1:-build}
"$build/tools/autopilot" tests/replays
for recording in tests/replays/*.kazrec; do
    # The report names the recording without its folder, as tests/replays/check-replay.sh compares it.
    "$build/tools/kazreplay" "$recording" 2>/dev/null | sed 's|^kazreplay: [^:]*/|kazreplay: |' \
        >"${recording%.kazrec}.events"
done
git --no-pager diff --stat -- tests/replays 2>/dev/null || true
