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

# The files allowed platform code: the backends of each platform (SDL and OpenGL on Linux; HTML5, WebGL 2
# and Web Audio in the browser; Win32, WGL and wave-out on Windows), the platform's answers of the core and
# the file services' platform backends. Every other source is portable: no platform header, no POSIX-only
# header and no platform macro.
backends='driver/(driver|input|joystick)_(sdl|win32)\.cpp|driver/driver_web\.cpp'
backends+='|sound/audiodriver_(sdl|web|win32)\.cpp|engine/video_(gl|webgl|glentry)\.cpp|engine/video_glentry\.h'
backends+='|core/coreplatform_[a-z0-9]+\.cpp|corefile/filesys_(posix|linux|web|win32)\.cpp'
allowed="^($backends)\$"
platform='^\s*#\s*include\s*[<"](SDL|GL/|GLES[23]/|X11/|emscripten[/.]|(windows|mmsystem|xinput|shlobj|io)\.h[>"])'
posix='^\s*#\s*include\s*<(unistd|fcntl|pwd|dirent|malloc|pthread|dlfcn)\.h>|^\s*#\s*include\s*<sys/'
macros='_WIN32|_WIN64|__MINGW32__|__MINGW64__|__CYGWIN__|_MSC_VER|__linux__|__unix__|__APPLE__|__EMSCRIPTEN__'
macro="^\s*#\s*(if|elif|ifdef|ifndef)\b.*\b($macros)\b"
for f in $(git ls-files 'core/*' 'corefile/*' 'engine/*' 'driver/*' 'sound/*' 'game/*' 'program/*'); do
    case "$f" in *.cpp|*.h) ;; *) continue ;; esac
    [[ "$f" =~ $allowed ]] && continue
    for check in "platform header:$platform" "POSIX-only header:$posix" "platform macro:$macro"; do
        if grep -qiE "${check#*:}" "$f"; then
            echo "$f: holds a ${check%%:*}"
            status=1
        fi
    done
done

# The game's logic never reaches the program around it: no file of game/ includes a header of program/, and
# the logic's library calls nothing the program's defines.
program_headers=$(git ls-files 'program/*.h' | xargs -r -n1 basename | sed 's/\./\\./g' | paste -sd'|')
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
