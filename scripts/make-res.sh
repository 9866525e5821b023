#!/usr/bin/env bash
# Generates res/ with the asset generator when res/ is missing or older than the generator.
set -euo pipefail
build=${1:-build}
gen="$build/tools/kazgen"
stamp=res/.generated
[ -x "$gen" ] || exit 0
if [ ! -f "$stamp" ] || [ "$gen" -nt "$stamp" ]; then
    echo "generating res/"
    mkdir -p res
    "$gen" res
    touch "$stamp"
fi
