#!/usr/bin/env bash
# Windows programs of the cross build under wine, each test run in a wine prefix of its own under the build
# folder. Usage: wine.sh <prefix> <program.exe> [args...] runs the program with its status;
# wine.sh --create <prefix> makes the prefix afresh (wineboot -i once, about twelve seconds on two CPUs).
# The debug channels are off, Mono and Gecko are not asked for (no test needs .NET or a browser), and wine's
# ALSA and PulseAudio drivers stay unloaded: the machine has no sound card, wave-out answers that it has no
# device as it does then, and ALSA's own complaints stay off the game's console.
set -u
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
if [ "${1:-}" = "--create" ]; then
    prefix=$(realpath -m "$2")
    [ -x "$wine" ] || { echo "wine.sh: $wine is missing (scripts/install-deps.sh installs wine64)"; exit 1; }
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix "$server" -k 2>/dev/null
        rm -rf "$prefix"
    fi
    mkdir -p "$(dirname "$prefix")"
    start=$(date +%s%N)
    WINEPREFIX=$prefix "$wine" wineboot -i >/dev/null 2>&1
    status=$?
    # The registry reaches the prefix's files when the server ends.
    WINEPREFIX=$prefix "$server" -w
    echo "wine prefix $prefix made in $((($(date +%s%N) - start) / 1000000)) ms, status $status"
    exit $status
fi
prefix=$(realpath -m "$1")
shift
[ -f "$prefix/system.reg" ] || { echo "wine.sh: no wine prefix at $prefix (wine.sh --create)"; exit 1; }
WINEPREFIX=$prefix exec "$wine" "$@"
