#!/usr/bin/env bash
# The picture-identity hashes of the Linux build's picture_hash and of picture_hash_windows.exe under wine,
# each scene (sd, hd, title) on an X server of its own: the two builds must draw the same pictures.
# Usage: picture-hash.sh <picture_hash> <wine.sh> <prefix> <picture_hash_windows.exe> (from the folder
# holding res/).
set -u
linux=$1 wine=$2 prefix=$3 windows=$4
here=$(dirname "$0")
failed=0
for scene in sd hd title; do
    a=$("$here/../own-xserver.sh" "$linux" "$scene" 2>/dev/null | grep '^picture ')
    b=$("$here/../own-xserver.sh" "$wine" "$prefix" "$windows" "$scene" 2>/dev/null | tr -d '\r' | grep '^picture ')
    echo "linux:   $a"
    echo "windows: $b"
    if [ -z "$a" ] || [ "$a" != "$b" ]; then
        echo "picture-hash: the $scene scene's pictures differ between Linux and Windows"
        failed=1
    fi
done
exit $failed
