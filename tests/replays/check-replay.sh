#!/usr/bin/env bash
# Replays a stored recording headless and compares kazreplay's report (the story events at their passes,
# the end and the final save's hash; a version 1 file's note first) with the event list stored beside it,
# NAME.events; with a third argument, also checks that the recording's LOAD GAME reads the final save of that
# earlier recording. Runs in the folder holding res/. Usage: check-replay.sh KAZREPLAY NAME.kazrec
# [EARLIER.kazrec]. KAZREPLAY may be a command with its arguments (a Windows program under wine).
set -u
read -r -a kazreplay <<<"$1"
recording=$2
earlier=${3:-}
events=${recording%.kazrec}.events
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect=$(sed -n 's/^end id: //p' "$events")
"${kazreplay[@]}" "$recording" --expect "$expect" >"$work/raw" 2>"$work/log"
status=$?
# The report's own lines name the recording by its folder; the stored list names it alone. A Windows
# program's lines end in CR LF.
tr -d '\r' <"$work/raw" | sed 's|^kazreplay: [^:]*[/\\]|kazreplay: |' >"$work/report"
if ! diff -u "$events" "$work/report"; then
    echo "check-replay: $recording: the report differs from $events (make replays regenerates both when the"
    echo "game's logic or resources change on purpose)"
    exit 1
fi
[ "$status" -eq 0 ] || { echo "check-replay: kazreplay ended with status $status"; exit 1; }

if [ -n "$earlier" ]; then
    "${kazreplay[@]}" "$earlier" --save "$work/earlier.dat" >/dev/null 2>&1 || { echo "check-replay: $earlier"; exit 1; }
    # The saved game LOAD GAME reads follows the ids: at offset 27 in format version 2; in version 1 after
    # the magic, the version, the build id and the ids' 11 bytes.
    start=27
    if [ "$(od -An -tu4 -j8 -N4 "$recording" | tr -d ' ')" = 1 ]; then
        start=$((14 + $(od -An -tu2 -j12 -N2 "$recording" | tr -d ' ') + 11))
    fi
    tail -c +$((start + 1)) "$recording" | head -c 392 >"$work/load.dat"
    cmp "$work/earlier.dat" "$work/load.dat" || { echo "check-replay: $recording does not load $earlier's save"; exit 1; }
fi
echo "check-replay: $recording: $(grep -c '^pass ' "$events") events as stored, end $expect"
