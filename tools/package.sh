#!/bin/sh
# Makes the packages of the checked-out commit, each from a Release build
# of its own below OUT, and leaves them in OUT:
#   cartlog_VERSION_amd64.deb      the Debian package
#   cartlog-VERSION-Linux.tar.gz   the Linux archive, its binary static
#   cartlog-VERSION-win64.zip      the Windows archive (mingw-w64)
#
#   tools/package.sh OUT
#
# CARTLOG_MAINTAINER names the Debian package's maintainer ("Name
# <address>"); without it nothing is built.  SOURCE_DATE_EPOCH defaults to
# the last commit's time, so that the same commit gives the same bytes
# wherever, and under whatever umask, it is built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: tools/package.sh OUT" >&2; exit 2; }
[ -n "${CARTLOG_MAINTAINER:-}" ] || {
	echo "package.sh: set CARTLOG_MAINTAINER to the Debian package's maintainer, as \"Name <address>\"" >&2
	exit 2
}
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

# Given every time, so that no maintainer cached by an earlier run survives.
build deb "-DCARTLOG_MAINTAINER=$CARTLOG_MAINTAINER"
build static -DCARTLOG_STATIC=ON
build win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"

# pack DIR GENERATOR: the package of OUT/DIR, left in OUT.  The modes of
# what a package holds are set as it is packed; the .deb's outer ar
# archive takes each member's mode from the umask, so that is fixed here.
pack() {
	log=$(cd "$out/$1" && umask 022 && cpack -G "$2" -B "$out" 2>&1) || {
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
