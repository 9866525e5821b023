#!/usr/bin/env bash
# Runs a command on an X server of its own, so that its windows and key presses meet no other test's.
# Xvfb chooses a free display number itself (-displayfd). -noreset keeps the server up when its last client
# leaves: a reset then would refuse the next test's connection while it runs.
# Usage: own-xserver.sh <command> [args...]
set -u
numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$numberfile" 2>/dev/null &
server=$!
for _ in $(seq 100); do
    [ -s "$numberfile" ] && break
    sleep 0.1
done
number=$(head -n1 "$numberfile")
rm -f "$numberfile"
if [ -z "$number" ]; then
    echo "own-xserver: Xvfb did not start"
    kill "$server" 2>/dev/null
    exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
