#!/usr/bin/env bash
# The Windows game as a zip for players: kazpi-<version>-windows-x86_64.zip in <out>, holding one folder of
# that name with kazpi.exe (statically linked, stripped), res\ (as installed: without the generator's mark),
# README.txt (dist/windows/README.txt) and LICENSE.txt, the text files with CR LF line ends.
# Usage: windows-zip.sh <build-windows> <out>
set -euo pipefail
build=$1 out=$2
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "windows-zip: no project version in $build/CMakeCache.txt"; exit 1; }
[ -f "$root/res/.generated" ] || { echo "windows-zip: res/ is not generated (make res)"; exit 1; }
name=kazpi-$version-windows-x86_64
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/kazpi.exe" "$build/kazpi.exe"
cp -rL "$root/res" "$stage/$name/res"
rm -f "$stage/$name/res/.generated"
sed 's/$/\r/' "$root/dist/windows/README.txt" >"$stage/$name/README.txt"
sed 's/$/\r/' "$root/LICENSE" >"$stage/$name/LICENSE.txt"
rm -f "$out/$name.zip"
(cd "$stage" && find "$name" | LC_ALL=C sort | zip -qX "$out/$name.zip" -@)
echo "$out/$name.zip: $(stat -c %s "$out/$name.zip") bytes, kazpi.exe $(stat -c %s "$stage/$name/kazpi.exe") bytes"
