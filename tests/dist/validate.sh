#!/usr/bin/env bash
# The installed desktop entry and metainfo pass their validators. Usage: validate.sh <prefix>
set -euo pipefail
prefix=$1
desktop-file-validate "$prefix"/share/applications/*.desktop
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/kazpi.png
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA"
done
man --warnings -l "$prefix/share/man/man6/kazpi.6.gz" >/dev/null
