#!/usr/bin/env bash
# Runs a build command and shows its lines only when it builds something or fails: make's directory lines,
# the per-target "Built target" lines and the dependency bookkeeping are left out. The command's status is
# the script's.
# Usage: quiet-build.sh <command> [arguments...]
set -uo pipefail
"$@" 2>&1 | grep --line-buffered -v -E \
    '^\[ *[0-9]+%\] Built target |^Consolidate compiler generated dependencies|^g?make(\[[0-9]+\])?: (Entering|Leaving) directory'
exit "${PIPESTATUS[0]}"
