#!/bin/sh
# Makes the packages of the source tree, each from a Release build of its
# own below OUT, and leaves them in OUT:
#   deb  cartlog_VERSION_amd64.deb      the Debian package
#   tgz  cartlog-VERSION-Linux.tar.gz   the Linux archive, its binary static
#   zip  cartlog-VERSION-win64.zip      the Windows archive (mingw-w64)
#
#   tools/package.sh OUT [deb] [tgz] [zip]       (all three by default)
#
# CARTLOG_MAINTAINER names the Debian package's maintainer, as "Name
# <address>"; the .deb is made only with one.  SOURCE_DATE_EPOCH defaults
# to the last commit's time, or outside a git checkout that git can read
# (a release tarball, a tree from git archive) to the time of the newest
# file of the tree, so that the same sources give the same bytes wherever,
# and under whatever umask, they are built.  Nothing is made unless every
# tool that the kinds asked for need is there.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
	echo "usage: tools/package.sh OUT [deb] [tgz] [zip]" >&2
	exit 2
}
[ $# -ge 1 ] || usage
dest=$1
shift
[ $# -gt 0 ] || set -- deb tgz zip
kinds=" "
for k in "$@"; do
	case $k in
	deb|tgz|zip) kinds="$kinds$k " ;;
	*) usage ;;
	esac
done
wants() {
	case $kinds in *" $1 "*) return 0 ;; esac
	return 1
}
die() {
	echo "package.sh: $*" >&2
	exit 2
}

# Every tool first, so that a missing one stops the run before anything
# is built, and never leaves a package that lacks what it would have given.
need=""
require() {	# COMMAND WHAT-FOR DEBIAN-PACKAGE
	command -v "$1" >/dev/null 2>&1 || need="$need
    $1, $2 (Debian package $3)"
}
require cmake "to build" cmake
require cpack "to pack" cmake
require c++ "to build" g++
if wants deb || wants tgz; then
	require gzip "for the manual page" gzip
fi
if wants deb; then
	require dpkg-shlibdeps "for the .deb's Depends" dpkg-dev
	require dpkg-deb "to check the .deb" dpkg
	require file "for the .deb's Depends" file
fi
if wants zip; then
	require x86_64-w64-mingw32-g++-posix "for the Windows build" g++-mingw-w64-x86-64-posix
	require x86_64-w64-mingw32-windres "for the Windows build's manifest" binutils-mingw-w64-x86-64
	require groff "for the manual page as text" groff-base
fi
[ -z "$need" ] || die "missing, so nothing was made:$need
(tools/deps.sh PACKAGE... installs them on Debian)"

if wants deb; then
	[ -n "${CARTLOG_MAINTAINER:-}" ] ||
	    die "set CARTLOG_MAINTAINER to the Debian package's maintainer, as \"Name <address>\""
	# As Debian's Maintainer field has it: a name, then an address in <>.
	printf '%s\n' "$CARTLOG_MAINTAINER" | grep -Eq '^[^<>@]*[^<>@ ] <[^<> ]+@[^<> ]+>$' ||
	    die "CARTLOG_MAINTAINER must read \"Name <address>\", not \"$CARTLOG_MAINTAINER\""
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
	if SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) &&
	    [ -n "$SOURCE_DATE_EPOCH" ]; then
		:
	else
		# git archive gives every file the commit's time: the newest
		# of them stands for the commit.
		SOURCE_DATE_EPOCH=$(find "$root/CMakeLists.txt" "$root/README.md" \
		    "$root/LICENSE" "$root/cli" "$root/common" "$root/image" \
		    "$root/export" "$root/doc" "$root/cmake" -type f -printf '%T@\n' |
		    sort -n | tail -n 1 | cut -d. -f1)
		[ -n "$SOURCE_DATE_EPOCH" ] ||
		    die "no git history and no file times to date the packages by; set SOURCE_DATE_EPOCH"
		echo "package.sh: no git history to read in $root; dating the packages by its newest file, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH (set it to choose)" >&2
	fi
fi
export SOURCE_DATE_EPOCH

mkdir -p "$dest"
out=$(cd "$dest" && pwd)

# build DIR CMAKE-ARGS...: a Release build of the tool alone in OUT/DIR.
build() {
	dir=$out/$1
	shift
	log=$(cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCARTLOG_TESTS=OFF \
	    "$@" 2>&1 && cmake --build "$dir" -j"$(nproc)" 2>&1) || {
		printf '%s\n' "$log" >&2
		die "the build in $dir failed"
	}
}

# pack DIR GENERATOR: the package of OUT/DIR, left in OUT.  The modes of
# what a package holds are set as it is packed; the .deb's outer ar
# archive takes each member's mode from the umask, so that is fixed here.
pack() {
	log=$(cd "$out/$1" && umask 022 && cpack -G "$2" -B "$out" 2>&1) || {
		printf '%s\n' "$log" >&2
		die "cpack -G $2 failed"
	}
	# CPack only warns when it cannot work out what the package needs.
	if printf '%s\n' "$log" | grep -q "CMake Warning\|CPack Warning"; then
		printf '%s\n' "$log" >&2
		die "cpack -G $2 warned; no package is left that may lack what it warned of"
	fi
}

if wants deb; then
	rm -f "$out"/cartlog_*.deb
	# Given every time, so that no maintainer cached by an earlier run survives.
	build deb "-DCARTLOG_MAINTAINER=$CARTLOG_MAINTAINER"
	pack deb DEB
	deb=$(ls "$out"/cartlog_*.deb)
	if [ -z "$(dpkg-deb -f "$deb" Depends)" ]; then
		rm -f "$deb"
		die "the .deb came out with no Depends; nothing was left"
	fi
	printf '%s\n' "$deb"
fi
if wants tgz; then
	rm -f "$out"/cartlog-*-Linux.tar.gz
	build static -DCARTLOG_STATIC=ON
	pack static TGZ
	printf '%s\n' "$out"/cartlog-*-Linux.tar.gz
fi
if wants zip; then
	rm -f "$out"/cartlog-*-win64.zip
	build win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
	pack win ZIP
	printf '%s\n' "$out"/cartlog-*-win64.zip
fi
rm -rf "$out/_CPack_Packages"
