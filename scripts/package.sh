#!/usr/bin/env bash
# Builds the Debian package tappora_<version>_<arch>.deb into ./build-package and checks it with
# lintian. The build uses Debian's hardening flags (dpkg-buildflags) and leaves the tests out.
# Extra arguments go to CMake (for example -DTAPPORA_BUILD_NUMBER=123).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
CFLAGS=$(dpkg-buildflags --get CFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAPPORA_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build build-package
rm -f build-package/tappora_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/tappora_*.deb)

echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "lintian found errors" >&2; exit 1; }
echo "$deb"
