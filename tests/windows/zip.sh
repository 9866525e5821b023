#!/usr/bin/env bash
# The players' zip of make package, made into <dir> and listed: one folder holding kazpi.exe, README.txt,
# LICENSE.txt and every file of res/ but the generator's mark, nothing else; kazpi.exe asks for no DLL but
# Windows' own; the text files end their lines with CR LF. Unpacked into <dir>/unpacked for the game's
# test. Usage: zip.sh <source dir> <build-windows> <dir>
set -uo pipefail
source=$1 build=$2 dir=$3
rm -rf "$dir"
bash "$source/scripts/windows-zip.sh" "$build" "$dir" || exit 1
zip=$(ls "$dir"/kazpi-*-windows-x86_64.zip)
name=$(basename "$zip" .zip)
failed=0
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
expected=$( (printf '%s\n' "$name/" "$name/kazpi.exe" "$name/README.txt" "$name/LICENSE.txt" "$name/res/"
    cd "$source" && find res -mindepth 1 ! -name .generated | while read -r f; do
        [ -d "$f" ] && echo "$name/$f/" || echo "$name/$f"
    done) | LC_ALL=C sort)
if [ "$listed" != "$expected" ]; then
    echo "zip: the listing differs (< listed, > expected):"
    diff <(echo "$listed") <(echo "$expected")
    failed=1
fi
echo "$(echo "$listed" | wc -l) entries in $zip ($(stat -c %s "$zip") bytes)"
unzip -q "$zip" -d "$dir/unpacked" || exit 1
game=$dir/unpacked/$name
dlls=$(x86_64-w64-mingw32-objdump -p "$game/kazpi.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort)
echo "kazpi.exe ($(stat -c %s "$game/kazpi.exe") bytes) imports:" $dlls
for dll in $dlls; do
    case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | OPENGL32.DLL | WINMM.DLL | SHELL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | \
        XINPUT*.DLL) ;;
    *) echo "zip: kazpi.exe needs $dll, which Windows does not have"; failed=1 ;;
    esac
done
for text in README.txt LICENSE.txt; do
    lines=$(wc -l <"$game/$text")
    crlf=$(grep -c $'\r$' "$game/$text")
    [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || { echo "zip: $text has $crlf CR LF ends of $lines lines"; failed=1; }
done
cmp -s "$game/res/title.tga" "$source/res/title.tga" || { echo "zip: res/title.tga differs"; failed=1; }
exit $failed
