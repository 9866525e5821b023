#!/usr/bin/env bash
# The game's CPU at the tick, per thread: the real game on an X server of its own, CPU time of each of its
# threads (from /proc) over SECONDS_EACH seconds on the title, then in the city after START NEW GAME
# (keys through XTEST, the car at rest). Prints one line per thread and place, in cores (CPU seconds a
# second), and the X server's beside them.
# Usage: bench/cpu.sh [<build>]   (default build). Environment: PIN_CPUS (taskset list, default none),
# SECONDS_EACH (default 10), ZEB_VIDEO as for every zeb program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
if [ -z "${CPU_XSERVER:-}" ]; then
    pin=()
    [ -n "${PIN_CPUS:-}" ] && pin=(taskset -c "$PIN_CPUS")
    CPU_XSERVER=1 exec "${pin[@]}" "$root/tests/own-xserver.sh" "$0" "$build"
fi
seconds=${SECONDS_EACH:-10}
work=$(mktemp -d)
trap 'kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
(cd "$work" && exec "$build/kazpi" >"$work/output.txt" 2>&1) &
game=$!
server=$(pgrep -n -x Xvfb -P "$(ps -o ppid= $$ | tr -d ' ')" || true)
ticks=$(getconf CLK_TCK)

# Every thread's user and system ticks as "tid name ticks", and the X server's as "x Xvfb ticks".
sample() {
    for task in /proc/"$game"/task/*; do
        local stat name
        stat=$(cat "$task/stat" 2>/dev/null) || continue
        name=$(cat "$task/comm")
        # Fields after the name in parentheses: utime is the 12th, stime the 13th.
        set -- ${stat##*) }
        echo "$(basename "$task") ${name// /_} $((${12} + ${13}))"
    done
    if [ -n "$server" ]; then
        set -- $(sed 's/.*) //' /proc/"$server"/stat)
        echo "x Xvfb $((${12} + ${13}))"
    fi
}

# The cores each thread used over the seconds, under the place's name.
measure() {
    local place=$1
    sample >"$work/before"
    sleep "$seconds"
    sample >"$work/after"
    awk -v place="$place" -v s="$seconds" -v hz="$ticks" '
        NR == FNR { t[$1] = $3; next }
        { used = ($3 - ($1 in t ? t[$1] : 0)) / hz / s; total += ($1 == "x" ? 0 : used)
          printf "%-6s %-16s %6.3f core\n", place, $2, used }
        END { printf "%-6s %-16s %6.3f core\n", place, "game, all", total }' "$work/before" "$work/after"
}

hold() {
    xdotool keydown "$1"
    sleep "${2:-0.3}"
    xdotool keyup "$1"
}

sleep 8
measure title
hold Return
sleep 6
measure city
