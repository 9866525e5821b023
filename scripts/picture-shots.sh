#!/usr/bin/env bash
# Screenshots of the real game on an X server of its own: the title menu (with its controls box and the
# logo cut out, the box enlarged), the menu moved down, the settings page, a city scene from a saved game
# that puts a wrecked enemy car beside a live one near the player's car (and that scene enlarged), the
# pause menu and its map page. ZEB_VIDEO=gl|soft chooses the renderer as for every program of the engine.
# Keys are pressed with XTEST (xdotool), the screen is read with ImageMagick's import.
# Usage: scripts/picture-shots.sh OUTDIR [PREFIX]   (needs build/kazpi and res/; HD=1 plays the HD city)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: screenshots.sh OUTDIR [PREFIX]}
prefix=${2:-}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ ! -x "$root/build/kazpi" ] || [ ! -d "$root/res" ]; then
    echo "screenshots: build/kazpi or res/ missing"
    exit 1
fi

work=$(mktemp -d)
numberfile=$work/display
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$numberfile" 2>/dev/null &
server=$!
game=
finish() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
for _ in $(seq 100); do
    [ -s "$numberfile" ] && break
    sleep 0.1
done
number=$(head -n1 "$numberfile")
[ -n "$number" ] || { echo "screenshots: Xvfb did not start"; exit 1; }
export DISPLAY=":$number"

# The saved game: the car at the hospital, facing left; on the road to its left enemy 0 wrecked and enemy 1
# alive but standing (no step), so that the two stay side by side; the others far off.
enemy() { perl -e 'print pack("f<f<f<f<f<l<l<l<l<", @ARGV)' "$@"; }
{
    perl -e 'print pack("f<f<f<f<f<f<l<l<", 5888, 3350, 0, 0, 0, 270, 0, 100)'
    enemy 5740 3336 0 0 1 0 0 90 0
    enemy 5680 3336 0 0 1 1 0 90 0
    for i in 2 3 4 5 6 7 8 9; do
        enemy $((250 + 50 * i)) 165 1 0 1 1 0 90 0
    done
} >"$work/savedata.dat"
ln -s "$root/res" "$work/res"

press() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
    sleep "${2:-0.5}"
}
shot() { import -window root "$out/$prefix$1.png"; }
# The colour of one screen pixel as "r,g,b".
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/^0,0: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'; }
# Waits up to 60 s until the title menu is shown (yes) or gone (no): its panel's orange border at (1550, 331).
title_shown() {
    for _ in $(seq 240); do
        if [ "$(pixel 1550 331)" = "255,176,40" ]; then shown=yes; else shown=no; fi
        [ "$shown" = "$1" ] && return 0
        sleep 0.25
    done
    echo "screenshots: the title menu is not $([ "$1" = yes ] && echo shown || echo gone)"
    exit 1
}

(cd "$work" && exec "$root/build/kazpi" >"$work/output.txt" 2>&1) &
game=$!
title_shown yes
sleep 1
shot title
convert "$out/${prefix}title.png" -crop 700x530+1200+320 +repage "$out/${prefix}menu.png"
convert "$out/${prefix}title.png" -crop 340x180+1380+335 +repage -filter point -resize 300% \
    "$out/${prefix}controls.png"
convert "$out/${prefix}title.png" -crop 1200x600+0+0 +repage "$out/${prefix}logo.png"
press Down
shot load
press Down
press Return 0.6
shot settings
if [ "${HD:-0}" = 1 ]; then
    press Return
fi
press Escape
title_shown yes
press Up
press Return 0
title_shown no
sleep 2
shot city
convert "$out/${prefix}city.png" -crop 480x200+700+500 +repage -filter point -resize 300% \
    "$out/${prefix}cars.png"
press Escape 0.6
shot pause
press Return 0.8
shot map
echo "screenshots in $out"
