#!/usr/bin/env bash
# make package after the builds: the Debian packages and the archive with cpack in <build>, then the Windows
# zip in <build-windows>. Shows one line per file made; all of cpack's lines only when it fails.
# Usage: make-package.sh <build> <build-windows>
set -uo pipefail
build=$1 windows=$2
output=$(cd "$build" && cpack 2>&1) || { echo "$output"; exit 1; }
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$output"
bash scripts/windows-zip.sh "$windows" "$windows"
