#!/usr/bin/env bash
# The Debian packages pass lintian with no error and no warning. The one warning left out is explained in
# dist/CMakeLists.txt: zeb.pc sits in lib/pkgconfig, the GNU layout every install of the tree shares, where
# the cross-compilation wrapper of pkg-config does not look. Usage: lintian.sh <dir of the .deb files>
set -euo pipefail
dir=$1
lintian --fail-on error,warning --suppress-tags pkg-config-unavailable-for-cross-compilation "$dir"/*.deb
