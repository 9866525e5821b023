#!/usr/bin/env bash
# Makes the README's two screenshots from the real game on an X server of its own: the title screen, and the
# city with the HUD after START NEW GAME and a moment of driving. Keys go in through XTEST (xdotool). The
# game runs in a temporary working directory that links the project's res/.
# Usage: screenshots.sh [<build> [<output dir>]]   (defaults: build, docs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
out=${2:-$root/docs}
if [ -z "${SCREENSHOTS_XSERVER:-}" ]; then
    SCREENSHOTS_XSERVER=1 exec "$root/tests/own-xserver.sh" "$0" "$build" "$out"
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
(cd "$work" && exec "$build/kazpi" >"$work/output.txt" 2>&1) &
game=$!

# A key held for 300 ms, as the game's 15 ms passes need, or for the given seconds.
hold() {
    xdotool keydown "$1"
    sleep "${2:-0.3}"
    xdotool keyup "$1"
}
# The whole screen, reduced to 800 × 500 and 256 colours.
shot() {
    import -window root -resize 800x500 -strip -colors 256 "PNG8:$out/$1"
    echo "screenshots: $out/$1"
}

sleep 8
shot title.png
hold Return
sleep 8
hold Up 1.5
sleep 1
shot city.png
