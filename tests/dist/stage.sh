#!/usr/bin/env bash
# Stages the build's installed files for the tests, from the finished build (nothing is rebuilt):
#   stage.sh install <build> <dir>  installs into <dir>/prefix
#   stage.sh packages <build> <dir> builds the Debian packages and the archive into <dir>/packages, shows
#                                   the game package's dependencies, unpacks it with dpkg-deb -x into
#                                   <dir>/root and the archive into <dir>/moved tree
set -euo pipefail
mode=$1 build=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir"
case $mode in
install)
    # The build's install manifest belongs to the user's last install (make uninstall reads it).
    manifest=$build/install_manifest.txt
    [ ! -f "$manifest" ] || cp -p "$manifest" "$dir/user_manifest.txt"
    status=0
    cmake --install "$build" --prefix "$dir/prefix" >/dev/null || status=$?
    cp "$manifest" "$dir/install_manifest.txt"
    if [ -f "$dir/user_manifest.txt" ]; then
        mv "$dir/user_manifest.txt" "$manifest"
    else
        rm -f "$manifest"
    fi
    exit $status
    ;;
packages)
    cpack -G "DEB;TGZ" --config "$build/CPackConfig.cmake" -B "$dir/packages" >/dev/null
    game=$(ls "$dir"/packages/kazpi_*.deb)
    dpkg-deb -I "$game"
    depends=$(dpkg-deb -f "$game" Depends)
    for lib in libsdl2-2.0-0 libglew2 libgl1 libx11-6 libc6; do
        case $depends in
        *"$lib"*) ;;
        *) echo "stage: $game does not depend on $lib: $depends"; exit 1 ;;
        esac
    done
    dpkg-deb -x "$game" "$dir/root"
    mkdir "$dir/moved tree"
    tar -xzf "$dir"/packages/kazpi-*.tar.gz -C "$dir/moved tree"
    ;;
*)
    echo "usage: stage.sh install|packages <build> <dir>"
    exit 2
    ;;
esac
