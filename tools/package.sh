#!/bin/sh
# Makes the packages of the source tree, each from a Release build of its
# own below OUT, and leaves them in OUT:
#   deb        cartlog_VERSION_amd64.deb            the Debian package
#   tgz        cartlog-VERSION-Linux.tar.gz         the Linux archive, its
#                                                   binary static
#   zip        cartlog-VERSION-win64.zip            the Windows archive
#   deb-arm64  cartlog_VERSION_arm64.deb            the same two for 64-bit
#   tgz-arm64  cartlog-VERSION-Linux-arm64.tar.gz   ARM (Raspberry Pi OS)
#   deb-armhf  cartlog_VERSION_armhf.deb            and for 32-bit ARMv7
#   tgz-armhf  cartlog-VERSION-Linux-armhf.tar.gz   and later
#   tgz-armv6  cartlog-VERSION-Linux-armv6.tar.gz   the static archive for
#                                                   every 32-bit ARM, the
#                                                   ARMv6 Pi 1 and Zero too
#   src        cartlog-VERSION.tar.gz               the source archive, whose
#                                                   folder cartlog-VERSION/
#                                                   builds without git
# and SHA256SUMS, the checksums of every package in OUT, for sha256sum -c.
#
#   tools/package.sh OUT [KIND...]       (all nine by default)
#
# CARTLOG_MAINTAINER names the Debian packages' maintainer, as "Name
# <address>"; a .deb is made only with one.  SOURCE_DATE_EPOCH defaults
# to the last commit's time, or outside a git checkout (a release tarball,
# a tree from git archive) to the time of the newest file of the tree, so
# that the same sources give the same bytes wherever, and under whatever
# umask, they are built.  Nothing is made unless every tool that the kinds
# asked for need is there, and a run that fails leaves nothing in OUT.
set -eu
me=package.sh
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
all_kinds="deb tgz zip deb-arm64 tgz-arm64 deb-armhf tgz-armhf tgz-armv6 src"
usage() {
	echo "usage: tools/package.sh OUT [KIND...], KIND one of: $all_kinds" >&2
	exit 2
}
[ $# -ge 1 ] || usage
dest=$1
shift
# shellcheck disable=SC2086
[ $# -gt 0 ] || set -- $all_kinds
kinds=" "
for k in "$@"; do
	case " $all_kinds " in
	*" $k "*) kinds="$kinds$k " ;;
	*)
		echo "package.sh: no such kind of package: $k" >&2
		usage
		;;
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
# have FILE WHAT-FOR DEBIAN-PACKAGE: a file that a build needs.
have() {
	[ -e "$1" ] || need="$need
    $1, $2 (Debian package $3)"
}
# debs and tgzs: whether any .deb, or any archive, was asked for.
debs=false
tgzs=false
for k in $kinds; do
	case $k in
	deb*) debs=true ;;
	tgz*) tgzs=true ;;
	esac
done
require cmake "to build" cmake
require cpack "to pack" cmake
require c++ "to build" g++
if $debs || $tgzs; then
	require gzip "for the manual page" gzip
fi
if wants src; then
	require tar "for the source archive" tar
	require gzip "for the source archive" gzip
fi
if $debs; then
	require dpkg-shlibdeps "for the .deb's Depends" dpkg-dev
	require dpkg-deb "to check the .deb" dpkg
	require file "for the .deb's Depends" file
fi
if wants tgz; then
	machine=$(uname -m)
	have "/usr/lib/$machine-linux-gnu/libc.a" "the static C library" libc6-dev
fi
if wants zip; then
	require x86_64-w64-mingw32-g++-posix "for the Windows build" g++-mingw-w64-x86-64-posix
	require x86_64-w64-mingw32-windres "for the Windows build's manifest" binutils-mingw-w64-x86-64
	require groff "for the manual page as text" groff-base
fi
for arch in arm64 armhf armv6; do
	case $arch in
	arm64) triplet=aarch64-linux-gnu debian=arm64 ;;
	armhf) triplet=arm-linux-gnueabihf debian=armhf ;;
	armv6) triplet=arm-linux-gnueabi debian=armel ;;	# Debian's ARMv5TE
	esac
	if wants "deb-$arch" || wants "tgz-$arch"; then
		require "$triplet-g++" "for the $arch build" "g++-$triplet"
	fi
	if wants "deb-$arch"; then
		# dpkg-shlibdeps finds the package of the C library there.
		have "/lib/$triplet/libc.so.6" "for the $arch .deb's Depends" "libc6:$arch"
	fi
	if wants "tgz-$arch"; then
		have "/usr/$triplet/lib/libc.a" "the static C library for $arch" "libc6-dev-$debian-cross"
	fi
done
[ -z "$need" ] || die "missing, so nothing was made:$need
(tools/deps.sh PACKAGE... installs them on Debian)"

if $debs; then
	[ -n "${CARTLOG_MAINTAINER:-}" ] ||
	    die "set CARTLOG_MAINTAINER to the Debian packages' maintainer, as \"Name <address>\""
	# As a Debian Maintainer field takes it: one name, then one address
	# in <> with one @ and a host; nothing that CPack's configuration or
	# the field would read otherwise (quotes, $, backslashes, commas,
	# control characters).
	bad='"$\\,[:cntrl:]'
	printf '%s\n' "$CARTLOG_MAINTAINER" |
	    grep -Eq "^[^<>@$bad]*[^<>@ $bad] <[^<>@ $bad]+@[^<>@ $bad]+>\$" ||
	    die "CARTLOG_MAINTAINER must read \"Name <name@host>\", with no quote, \$, backslash, comma or control character: not \"$CARTLOG_MAINTAINER\""
fi

# The latest date that every package format holds: a ZIP file's, the end
# of 2107.
latest=4354819199
if [ -n "${SOURCE_DATE_EPOCH+set}" ]; then
	case $SOURCE_DATE_EPOCH in
	'' | *[!0-9]*)
		die "SOURCE_DATE_EPOCH must be a whole number of seconds, not \"$SOURCE_DATE_EPOCH\"" ;;
	esac
	if [ "${#SOURCE_DATE_EPOCH}" -gt 10 ] || [ "$SOURCE_DATE_EPOCH" -gt "$latest" ]; then
		die "SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH lies past the end of 2107 ($latest), which a ZIP file cannot hold"
	fi
	echo "package.sh: dating the packages by SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH, as given" >&2
elif [ -e "$root/.git" ]; then
	# A checkout is dated by its commit, read as its owner would, even
	# when git would otherwise refuse a checkout that someone else owns;
	# the system's git configuration is left alone.
	command -v git >/dev/null 2>&1 ||
	    die "$root is a git checkout, and git (Debian package git) is not on the PATH to date it by its commit; install it, or set SOURCE_DATE_EPOCH"
	if ! SOURCE_DATE_EPOCH=$(git -c safe.directory="$root" -C "$root" log -1 --format=%ct) ||
	    [ -z "$SOURCE_DATE_EPOCH" ]; then
		die "git cannot read the last commit of $root; set SOURCE_DATE_EPOCH"
	fi
	echo "package.sh: dating the packages by the last commit, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH" >&2
else
	# git archive gives every file the commit's time: the newest of them
	# stands for the commit.
	SOURCE_DATE_EPOCH=$(find "$root/CMakeLists.txt" "$root/README.md" \
	    "$root/LICENSE" "$root/cli" "$root/common" "$root/fileio" "$root/image" \
	    "$root/export" "$root/doc" "$root/cmake" -type f -printf '%T@\n' |
	    sort -n | tail -n 1 | cut -d. -f1)
	[ -n "$SOURCE_DATE_EPOCH" ] ||
	    die "no git checkout and no file times to date the packages by; set SOURCE_DATE_EPOCH"
	echo "package.sh: $root is no git checkout; dating the packages by its newest file, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH (set it to choose)" >&2
fi
export SOURCE_DATE_EPOCH

fresh=false
[ -d "$dest" ] || fresh=true
mkdir -p "$dest"
out=$(cd "$dest" && pwd)

jobs=$(cores)
# build DIR CMAKE-ARGS...: a Release build of the tool alone in OUT/DIR.
build() {
	dir=$out/$1
	shift
	log=$(cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCARTLOG_TESTS=OFF \
	    "$@" 2>&1 && cmake --build "$dir" -j"$jobs" 2>&1) || {
		printf '%s\n' "$log" >&2
		die "the build in $dir failed"
	}
}

# pack DIR GENERATOR ARCH: the package of OUT/DIR, for Debian's machine
# ARCH, left in OUT.  The modes of what a package holds are set as it is
# packed; the .deb's outer ar archive takes each member's mode from the
# umask, so that is fixed here.  dpkg-shlibdeps reads the libraries of the
# package's machine, which DEB_HOST_ARCH names.
pack() {
	log=$(cd "$out/$1" && umask 022 &&
	    env DEB_HOST_ARCH="$3" cpack -G "$2" -B "$out" 2>&1) || {
		printf '%s\n' "$log" >&2
		die "cpack -G $2 failed"
	}
	# CPack only warns when it cannot work out what the package needs.
	if printf '%s\n' "$log" | grep -q "CMake Warning\|CPack Warning"; then
		printf '%s\n' "$log" >&2
		die "cpack -G $2 warned; no package is left that may lack what it warned of"
	fi
}

# A run that fails leaves nothing in OUT: what it made is taken away, a
# path a line.
made=""
cleanup() {
	status=$?
	if [ "$status" -ne 0 ]; then
		printf '%s\n' "$made" | while IFS= read -r f; do
			[ -z "$f" ] || rm -rf "$f"
		done
		rm -rf "$out/_CPack_Packages"
		if $fresh; then
			rmdir "$out" 2>/dev/null || true
		fi
	fi
	exit "$status"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

# make_source FILE: the source archive of the tree, everything in a folder
# cartlog-VERSION/: in a checkout the files that git tracks, elsewhere (a
# tree that git archive or this archive made) every file less OUT and the
# build folders, so that both give the same list; every file dated by
# SOURCE_DATE_EPOCH, owned by root, 0644 or 0755, so that both give the
# same bytes.
make_source() {
	list=$out/source-files
	if [ -e "$root/.git" ]; then
		git -c safe.directory="$root" -C "$root" ls-files -z >"$list.all"
	else
		(cd "$root" && find . \( -path ./.git -o -path './build*' -o -path ./dist -o \
		    -path "./${out#"$root"/}" \) -prune -o -type f -print0) |
		    tr '\0' '\n' | sed 's|^\./||' | tr '\n' '\0' >"$list.all"
	fi
	LC_ALL=C sort -z "$list.all" >"$list"
	rm -f "$list.all"
	tar -C "$root" --null -T "$list" --transform "s|^|cartlog-$version/|" \
	    --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
	    --mode='a+rX,u+w,go-w' --format=gnu -cf - | gzip -n -9 >"$1"
	rm -f "$list"
}

# make_kind KIND: builds and packs one kind, and prints the package's path.
make_kind() {
	kind=$1
	arch=amd64
	toolchain=""
	case $kind in
	zip) toolchain=$root/cmake/mingw-w64-x86_64.cmake ;;
	*-arm64) arch=arm64 toolchain=$root/cmake/aarch64-linux-gnu.cmake ;;
	*-armhf) arch=armhf toolchain=$root/cmake/arm-linux-gnueabihf.cmake ;;
	*-armv6) arch=armv6 toolchain=$root/cmake/arm-linux-gnueabi.cmake ;;
	esac
	# Each kind's file, generator and options of its own; the maintainer
	# is given every time, so that none cached by an earlier run survives.
	case $kind in
	deb*)
		file=$out/cartlog_${version}_$arch.deb generator=DEB
		set -- "-DCARTLOG_MAINTAINER=$CARTLOG_MAINTAINER"
		;;
	tgz)
		file=$out/cartlog-$version-Linux.tar.gz generator=TGZ
		set -- -DCARTLOG_STATIC=ON
		;;
	tgz-*)
		file=$out/cartlog-$version-Linux-$arch.tar.gz generator=TGZ
		set -- -DCARTLOG_STATIC=ON
		;;
	zip)
		file=$out/cartlog-$version-win64.zip generator=ZIP
		set --
		;;
	src)
		file=$out/cartlog-$version.tar.gz
		made="$made
$file"
		make_source "$file"
		printf '%s\n' "$file"
		return
		;;
	esac
	rm -f "$file"
	made="$made
$out/build-$kind
$file"
	build "build-$kind" "$@" ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$toolchain"}
	pack "build-$kind" "$generator" "$arch"
	[ -f "$file" ] || die "cpack made no $file"
	if [ "$generator" = DEB ]; then
		depends=$(dpkg-deb -f "$file" Depends)
		[ -n "$depends" ] || die "the .deb came out with no Depends"
	fi
	printf '%s\n' "$file"
}

version=$(version)
for k in $kinds; do
	make_kind "$k"
done
# The checksums of every package here, this run's and any earlier one's.
(
	cd "$out"
	set -- cartlog*.deb cartlog*.tar.gz cartlog*.zip
	for f in "$@"; do
		[ ! -e "$f" ] || sha256sum -- "$f"
	done
) >"$out/SHA256SUMS"
made=""
rm -rf "$out/_CPack_Packages"
