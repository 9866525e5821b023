#!/usr/bin/env bash
# Runs the game and counts a normal quit as success: the end screen and EXIT GAME end it with status 1,
# closing the window with 0. Any other status, a crash or a signal (128 + its number), is passed on.
# Usage: run-game.sh <program>
"$@"
status=$?
[ "$status" -eq 1 ] && exit 0
exit "$status"
