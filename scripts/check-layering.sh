#!/usr/bin/env bash
# Checks the engine's layering: the portable libraries and the null backends hold no SDL, OpenGL or X11
# symbol, and no source outside the platform backends includes a platform header: SDL, OpenGL, OpenGL ES,
# X11, emscripten's, or Win32's (windows.h, mmsystem.h, xinput.h, shlobj.h, io.h); the game's logic
# (game/) never reaches the program around it (program/). Usage: check-layering.sh <build directory>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: check-layering.sh <build directory>}
status=0

portable=(core/libzeb_core.a corefile/libzeb_corefile.a corefile/libzeb_corefile_null.a sound/libzeb_sound.a
          driver/libzeb_driver.a engine/libzeb_video.a sound/libzeb_sound_null.a driver/libzeb_driver_null.a engine/libzeb_video_null.a)
for lib in "${portable[@]}"; do
    # Undefined symbols a platform library would satisfy: SDL_*, gl*/glew*, X*.
    found=$(nm -u --format=posix "$build/$lib" | awk '{print $1}' | grep -E '^(SDL_|gl[A-Z_]|glew|__glew|X[A-Z])' || true)
    if [ -n "$found" ]; then
        echo "$lib: platform symbols: $(echo $found | tr '\n' ' ')"
        status=1
    fi
done

# The files allowed to include platform headers: the backends of each platform (SDL and OpenGL on Linux;
# HTML5, WebGL 2 and Web Audio in the browser; Win32, WGL and wave-out on Windows) and the file services'
# Win32 and page backends.
backends='driver/(driver|input|joystick)_(sdl|win32)\.cpp|driver/driver_web\.cpp'
backends+='|sound/audiodriver_(sdl|web|win32)\.cpp|engine/video_(gl|webgl|win32)\.cpp|engine/video_win32\.h'
backends+='|corefile/filesys_(win32|web)\.cpp'
allowed="^($backends)\$"
platform='^\s*#\s*include\s*[<"](SDL|GL/|GLES[23]/|X11/|emscripten[/.]|(windows|mmsystem|xinput|shlobj|io)\.h[>"])'
for f in $(git ls-files 'core/*' 'corefile/*' 'engine/*' 'driver/*' 'sound/*' 'game/*' 'program/*'); do
    case "$f" in *.cpp|*.h) ;; *) continue ;; esac
    if grep -qiE "$platform" "$f" && ! [[ "$f" =~ $allowed ]]; then
        echo "$f: includes a platform header"
        status=1
    fi
done

# The game, the program and the file module hold no POSIX-only header outside the file services' backends.
for f in $(git ls-files 'game/*.cpp' 'game/*.h' 'program/*.cpp' 'program/*.h' 'corefile/*.cpp' 'corefile/*.h'); do
    [[ "$f" =~ ^corefile/filesys_(posix|linux|web|win32)\.cpp$ ]] && continue
    if grep -qE '^\s*#\s*include\s*<(unistd\.h|fcntl\.h|sys/|pwd\.h|dirent\.h)' "$f"; then
        echo "$f: includes a POSIX-only header"
        status=1
    fi
done

# The game's logic never reaches the program around it: no file of game/ includes a header of program/, and
# the logic's library calls nothing the program's defines.
program_headers=$(git ls-files 'program/*.h' | xargs -n1 basename | sed 's/\./\\./g' | paste -sd'|')
for f in $(git ls-files 'game/*.cpp' 'game/*.h'); do
    if grep -qE "^\s*#\s*include\s*\"($program_headers)\"" "$f"; then
        echo "$f: includes a header of program/"
        status=1
    fi
done
found=$(comm -12 <(nm -u --format=posix "$build/game/libkazpi_game.a" | awk '{print $1}' | sort -u) \
                 <(nm --defined-only --format=posix "$build/program/libkazpi_program.a" | awk '$2 ~ /[TDBR]/ {print $1}' | sort -u))
if [ -n "$found" ]; then
    echo "game/libkazpi_game.a: calls into the program: $(echo $found | tr '\n' ' ')"
    status=1
fi

[ $status -eq 0 ] && echo "layering: portable libraries and sources are free of platform code; the game stands apart from the program"
exit $status
