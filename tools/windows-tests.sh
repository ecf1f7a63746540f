#!/bin/sh
# Cross-builds cartlog.exe and the test suite with mingw-w64 and runs the
# suite under wine, in a wine prefix of its own inside the build directory.
#   tools/windows-tests.sh [BUILD_DIR]
set -eu
# wine passes non-ASCII file names only under a UTF-8 locale.
export LC_ALL=C.UTF-8
me=windows-tests
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
build=${1:-$root/build-win}
jobs=$(cores)

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCARTLOG_WERROR=ON
cmake --build "$build" -j"$jobs"

mkdir -p "$build/wineprefix"
WINEPREFIX=$(cd "$build/wineprefix" && pwd)
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="	# no Mono or Gecko installers
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# The wine server started here stops with the script, failed or not.  It
# stays up until then: left to itself it leaves whenever no test runs, and
# tests that start together would race to start it again.
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -k 2>/dev/null || true
wineserver -p
wineboot --init >/dev/null 2>&1 || true
ctest --test-dir "$build" --no-tests=error --output-on-failure -j"$jobs"
"$root/tools/skipped.sh" "$build"
