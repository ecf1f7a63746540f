#!/bin/sh
# Makes the packages of the checked-out commit, each from a Release build
# of its own below OUT, and leaves them in OUT:
#   cartlog_VERSION_amd64.deb      the Debian package
#   cartlog-VERSION-Linux.tar.gz   the Linux archive, its binary static
#   cartlog-VERSION-win64.zip      the Windows archive (mingw-w64)
#
#   tools/package.sh OUT
#
# CARTLOG_MAINTAINER, when set, names the Debian package's maintainer
# ("Name <address>").  SOURCE_DATE_EPOCH defaults to the last commit's
# time, so that the same commit gives the same bytes wherever it is built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: tools/package.sh OUT" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
	SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

# build DIR CMAKE-ARGS...: a Release build of the tool alone in OUT/DIR.
build() {
	dir=$out/$1
	shift
	cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCARTLOG_TESTS=OFF \
	    "$@" >/dev/null
	cmake --build "$dir" -j"$(nproc)" >/dev/null
}

if [ -n "${CARTLOG_MAINTAINER:-}" ]; then
	build deb "-DCARTLOG_MAINTAINER=$CARTLOG_MAINTAINER"
else
	build deb
fi
build static -DCARTLOG_STATIC=ON
build win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"

# pack DIR GENERATOR: the package of OUT/DIR, left in OUT.
pack() {
	log=$(cd "$out/$1" && cpack -G "$2" -B "$out" 2>&1) || {
		echo "$log" >&2
		exit 1
	}
}

rm -f "$out"/cartlog_*.deb "$out"/cartlog-*.tar.gz "$out"/cartlog-*.zip
pack deb DEB
pack static TGZ
pack win ZIP
rm -rf "$out/_CPack_Packages"
ls "$out"/cartlog_*.deb "$out"/cartlog-*.tar.gz "$out"/cartlog-*.zip
