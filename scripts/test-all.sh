#!/usr/bin/env bash
# make test, after the release build: the release tests, then the sanitizer tests, then the fuzz tests.
# The sanitizer and fuzz builds compile beside the release tests at the lowest CPU priority, on what the
# serial X-server tests leave idle, and go on at normal priority once those tests end (raising it again
# needs root; without it they go on as they are). Their output follows the release tests'.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
log=$(mktemp)

# The process <pid> and all its descendants, one a line.
tree() {
    echo "$1"
    local child
    for child in $(pgrep -P "$1"); do
        tree "$child"
    done
}

stop_builder() {
    local pids
    mapfile -t pids < <(tree "$builder")
    kill "${pids[@]}" 2>/dev/null
    wait "$builder" 2>/dev/null
}
trap 'rm -f "$log"' EXIT

nice -n 19 make --no-print-directory build-asan build-fuzz >"$log" 2>&1 &
builder=$!
trap 'stop_builder; exit 130' INT TERM
if ! make --no-print-directory test-release; then
    stop_builder
    exit 1
fi
mapfile -t pids < <(tree "$builder")
renice -n 0 -p "${pids[@]}" >/dev/null 2>&1
wait "$builder"
built=$?
echo "== the sanitizer and fuzz builds, made beside the release tests"
cat "$log"
[ "$built" -eq 0 ] || exit 1
make --no-print-directory test-asan && make --no-print-directory test-fuzz
