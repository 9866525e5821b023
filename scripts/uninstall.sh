#!/usr/bin/env bash
# Removes the files an install listed in its manifest, then the folders of the game and the engine that
# are left empty (share/kazpi, include/zeb, lib/cmake/zeb, share/doc/libzeb-dev, ...); shared folders such
# as games/ stay.
# Usage: uninstall.sh <install_manifest.txt>
set -euo pipefail
manifest=${1:-build/install_manifest.txt}
if [ ! -f "$manifest" ]; then
    echo "uninstall: $manifest not found: nothing was installed from this build"
    exit 1
fi
declare -A folders=()
# The manifest's last line has no line end.
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    rm -f -- "$file"
    dir=$(dirname -- "$file")
    while [[ $dir == */kazpi || $dir == */kazpi/* || $dir == */zeb || $dir == */zeb/* || $dir == */libzeb-dev ]]; do
        folders[$dir]=1
        dir=$(dirname -- "$dir")
    done
done <"$manifest"
# Deepest folders first, so a parent is empty when its turn comes.
printf '%s\n' "${!folders[@]}" | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2- |
    while IFS= read -r dir; do
        rmdir -- "$dir" 2>/dev/null || true
    done
echo "uninstall: removed the files of $manifest"
