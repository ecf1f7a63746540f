#!/bin/sh
# Installs a configured, built tree into a scratch prefix, checks that the
# tool runs from there and that its manual page renders without a warning;
# then makes the packages (tools/package.sh, with the caller's
# CARTLOG_MAINTAINER) in BUILD_DIR/packages and checks each: what it holds
# and with which modes, each Debian package's Depends against its binary,
# lintian's verdict and its hardening tags, each archive's static binary,
# the table that each Linux package's tool prints (under qemu-user for
# ARM, as the oldest CPU of its kind), the CPU level and page alignment
# that each ARM binary needs (tools/check-arm.sh), the armhf package's
# refusal of ARMv6 machines, the CR LF text of the Windows zip.
#   tools/check-install.sh BUILD_DIR
set -eu
me=check-install
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
[ $# -eq 1 ] || { echo "usage: tools/check-install.sh BUILD_DIR" >&2; exit 2; }
build=$1
scratch check

# fail_saying WHAT FILE: fails with WHAT and what FILE says.
fail_saying() {
	said=$(cat "$2")
	fail "$1: $said"
}

# same WHAT EXPECTED ACTUAL
same() {
	[ "$2" = "$3" ] || fail "$1 holds
$3
instead of
$2"
}

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/share/man/man1/cartlog.1.gz
held 64 60 "$prefix/bin/cartlog" -c >/dev/null
warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "$page: $warnings"
MANWIDTH=80 man -l "$page" >/dev/null
# Outside a Debian package the README and LICENSE go with the tool, and the
# package's own copyright and changelog do not.
docs=$(ls "$prefix/share/doc/cartlog")
same "$prefix/share/doc/cartlog" "LICENSE
README.md" "$docs"
echo "check-install: $prefix/bin/cartlog, $page and the README and LICENSE are in place; the page renders cleanly"

pkgs=$build/packages
"$root/tools/package.sh" "$pkgs" >/dev/null
# The version that project() set, as the build recorded it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "$build/CMakeCache.txt names no project version"

# The table of the sample images, as the installed tool prints it: what
# every packaged tool must print, on whatever machine it runs.
cmake --build "$build" --target mksamples >/dev/null
mkdir "$scratch/samples"
"$build/mksamples" "$scratch/samples" >/dev/null
# Names without blanks, split on purpose.
images="plain.nes doubled.nes trainer.nes short.nes padded.nes norom.nes missing.nes"
# shellcheck disable=SC2086
table=$(cd "$scratch/samples" && held 64 60 "$prefix/bin/cartlog" -c $images)

# runs ARCH BINARY: checks that BINARY prints that table, under qemu-user
# where it is for another machine, on the oldest CPU that its kind is for:
# the Cortex-A7 of the Pi 2 for armhf, the ARM1176 of the Pi 1 and Zero
# for armv6; and, for ARM, that its ELF headers ask no more than that.
runs() {
	case $1 in
	amd64) run="" ;;
	arm64) run="qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib" ;;
	armhf) run="qemu-arm -cpu cortex-a7 -L /usr/arm-linux-gnueabihf -E LD_LIBRARY_PATH=/usr/arm-linux-gnueabihf/lib" ;;
	armv6) run="qemu-arm -cpu arm1176 -L /usr/arm-linux-gnueabi -E LD_LIBRARY_PATH=/usr/arm-linux-gnueabi/lib" ;;
	esac
	[ "$1" = amd64 ] || "$root/tools/check-arm.sh" "$1" "$2"
	# shellcheck disable=SC2086 # words apart on purpose; its failure is handled here
	got=$(cd "$scratch/samples" && held 64 60 $run "$2" -c $images) ||
	    fail "$2 did not run"
	same "the table of $2" "$table" "$got"
}

# check_deb ARCH: the Debian package for machine ARCH.
check_deb() {
	deb=$pkgs/cartlog_${version}_$1.deb
	listing=$(dpkg-deb -c "$deb")
	names=$(printf '%s\n' "$listing" | awk '{ print $6 }' | sort)
	same "$deb" "./usr/
./usr/bin/
./usr/bin/cartlog
./usr/share/
./usr/share/doc/
./usr/share/doc/cartlog/
./usr/share/doc/cartlog/changelog.gz
./usr/share/doc/cartlog/copyright
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/cartlog.1.gz" "$names"
	# Whatever the builder's umask: directories and the binary 0755,
	# files 0644.
	odd=$(printf '%s\n' "$listing" | awk '
		$6 ~ /\/$/ || $6 ~ /bin\/cartlog$/ { if ($1 !~ /^.rwxr-xr-x$/) print $1, $6; next }
		$1 != "-rw-r--r--" { print $1, $6 }
		$2 != "root/root" { print $2, $6 }')
	same "$deb modes" "" "$odd"
	field=$(dpkg-deb -f "$deb" Architecture)
	same "$deb Architecture" "$1" "$field"
	# Depends must ask for the newest glibc symbol version the binary
	# uses.
	dpkg-deb -x "$deb" "$scratch/deb-$1"
	need=$(readelf -W --dyn-syms "$scratch/deb-$1/usr/bin/cartlog" |
	    sed -n 's/.*GLIBC_\([0-9][0-9.]*\).*/\1/p' | sort -V | tail -n 1)
	field=$(dpkg-deb -f "$deb" Depends)
	same "$deb Depends" "libc6 (>= $need)" "$field"
	lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian finds fault with $deb"
	hardening=$(lintian -I "$deb" 2>/dev/null | grep hardening- || true)
	[ -z "$hardening" ] || fail "$deb is not hardened: $hardening"
	runs "$1" "$scratch/deb-$1/usr/bin/cartlog"
	dpkg-deb -e "$deb" "$scratch/control-$1"
	if [ "$1" = armhf ]; then
		refuses_armv6 "$scratch/control-$1/preinst"
	else
		[ ! -e "$scratch/control-$1/preinst" ] || fail "$deb has a preinst"
	fi
	installs "$1" "$deb" x86_64 || fail_saying "dpkg -i of $deb failed" "$scratch/dpkg.out"
	echo "check-install: $deb holds the tool, its page, copyright and changelog; lintian passes it, hardening included; its tool prints the table; dpkg installs it and removes all of it"
}

# installs ARCH DEB MACHINE: dpkg -i of DEB, with uname -m saying MACHINE,
# into a root of its own (whose C library is the host's, hence the forced
# dependencies), its tool there printing the table, and then dpkg -r, which
# must leave nothing but dpkg's own records.  Fails when dpkg does.
installs() {
	r=$scratch/root-$1-$3
	rm -rf "$r"
	mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$scratch/uname-$3"
	: >"$r/var/lib/dpkg/status"
	printf '#!/bin/sh\necho %s\n' "$3" >"$scratch/uname-$3/uname"
	chmod +x "$scratch/uname-$3/uname"
	PATH="$scratch/uname-$3:$PATH" dpkg --root="$r" --force-depends --force-architecture \
	    --force-script-chrootless -i "$2" >"$scratch/dpkg.out" 2>&1 || return
	runs "$1" "$r/usr/bin/cartlog" >/dev/null
	dpkg --root="$r" --force-script-chrootless -r cartlog >"$scratch/dpkg.out" 2>&1 ||
	    fail_saying "dpkg -r of $2 failed" "$scratch/dpkg.out"
	left=$(cd "$r" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg*')
	[ -z "$left" ] || fail "dpkg -r of $2 left $left"
}

# refuses_armv6 PREINST: the armhf package's preinst stops an install on
# ARMv6 and older with one line, and lets it go on ARMv7, on ARMv8 in 32
# bits and under a 64-bit kernel, as each machine's uname -m names it.
refuses_armv6() {
	for machine in armv6l armv5tel armv7l armv8l aarch64; do
		mkdir -p "$scratch/uname-$machine"
		printf '#!/bin/sh\necho %s\n' "$machine" >"$scratch/uname-$machine/uname"
		chmod +x "$scratch/uname-$machine/uname"
		status=0
		PATH="$scratch/uname-$machine:$PATH" sh "$1" install \
		    >"$scratch/preinst.out" 2>"$scratch/preinst.err" || status=$?
		case $machine in
		armv6l | armv5tel)
			[ "$status" -ne 0 ] || fail "the armhf preinst lets an install go on $machine"
			lines=$(wc -l <"$scratch/preinst.err")
			if [ "$lines" -ne 1 ] ||
			    ! grep -q "$machine.*Linux-armv6.tar.gz" "$scratch/preinst.err"; then
				fail_saying "the armhf preinst says on $machine" "$scratch/preinst.err"
			fi
			said=$(cat "$scratch/preinst.err")
			;;
		*)
			[ "$status" -eq 0 ] || fail "the armhf preinst refuses $machine"
			[ ! -s "$scratch/preinst.err" ] ||
			    fail_saying "the armhf preinst says on $machine" "$scratch/preinst.err"
			;;
		esac
		[ ! -s "$scratch/preinst.out" ] || fail "the armhf preinst writes to standard output"
	done
	# And so does dpkg: nothing is unpacked on an ARMv6.
	deb=$pkgs/cartlog_${version}_armhf.deb
	if installs armhf "$deb" armv6l; then
		fail "dpkg installs $deb on armv6l"
	fi
	grep -q "Linux-armv6.tar.gz" "$scratch/dpkg.out" || fail_saying "dpkg on armv6l says" "$scratch/dpkg.out"
	[ ! -e "$scratch/root-armhf-armv6l/usr" ] || fail "dpkg unpacked $deb on armv6l"
	for machine in armv7l aarch64; do
		installs armhf "$deb" "$machine" ||
		    fail_saying "dpkg does not install $deb on $machine" "$scratch/dpkg.out"
	done
	echo "check-install: the armhf package stops its install on armv6l and armv5tel, with one line, and goes on on armv7l, armv8l and aarch64, with dpkg too; it says: $said"
}

# check_tgz ARCH: the Linux archive for machine ARCH.
check_tgz() {
	case $1 in
	amd64) top=cartlog-$version-Linux ;;
	*) top=cartlog-$version-Linux-$1 ;;
	esac
	tgz=$pkgs/$top.tar.gz
	listing=$(tar -tvzf "$tgz")
	names=$(tar -tzf "$tgz" | sort)
	same "$tgz" "$top/bin/
$top/bin/cartlog
$top/share/
$top/share/doc/
$top/share/doc/cartlog/
$top/share/doc/cartlog/LICENSE
$top/share/doc/cartlog/README.md
$top/share/man/
$top/share/man/man1/
$top/share/man/man1/cartlog.1.gz" "$names"
	odd=$(printf '%s\n' "$listing" | awk '
		$6 ~ /\/$/ || $6 ~ /bin\/cartlog$/ { if ($1 !~ /^.rwxr-xr-x$/) print $1, $6; next }
		$1 != "-rw-r--r--" { print $1, $6 }')
	same "$tgz modes" "" "$odd"
	tar -xzf "$tgz" -C "$scratch"
	if readelf -l "$scratch/$top/bin/cartlog" | grep -q INTERP; then
		fail "$tgz: bin/cartlog is linked dynamically"
	fi
	runs "$1" "$scratch/$top/bin/cartlog"
	echo "check-install: $tgz holds the static tool, its page, README and LICENSE; its tool prints the table"
}

for arch in amd64 arm64 armhf; do
	check_deb "$arch"
	check_tgz "$arch"
done
check_tgz armv6
# And the checks of the CPU level would see it wrong: the armhf binary is no
# ARMv6 one.
if "$root/tools/check-arm.sh" armv6 "$scratch/cartlog-$version-Linux-armhf/bin/cartlog" 2>/dev/null; then
	fail "check-arm.sh takes the armhf binary for an ARMv6 one"
fi
echo "check-install: check-arm.sh refuses the armhf binary as ARMv6"

zip=$pkgs/cartlog-$version-win64.zip
top=cartlog-$version-win64
names=$(unzip -Z1 "$zip" | sort)
same "$zip" "$top/LICENSE.txt
$top/README.txt
$top/cartlog.exe
$top/cartlog.txt" "$names"
magic=$(unzip -p "$zip" "$top/cartlog.exe" | head -c 2)
[ "$magic" = MZ ] || fail "$zip: cartlog.exe is not a Windows executable"
for f in LICENSE.txt README.txt cartlog.txt; do
	lines=$(unzip -p "$zip" "$top/$f" | wc -l)
	crlf=$(unzip -p "$zip" "$top/$f" | grep -c "$(printf '\r')\$" || true)
	if [ "$lines" -eq 0 ] || [ "$lines" -ne "$crlf" ]; then
		fail "$zip: $f does not end every line in CR LF"
	fi
done
echo "check-install: $zip holds cartlog.exe and its text files in CR LF"

# The source archive: one folder, named for the version, with the tree as
# git tracks it and nothing else.
src=$pkgs/cartlog-$version.tar.gz
names=$(tar -tzf "$src" | LC_ALL=C sort)
tracked=$(git -c safe.directory="$root" -C "$root" ls-files | sed "s|^|cartlog-$version/|" | LC_ALL=C sort)
same "$src" "$tracked" "$names"
echo "check-install: $src holds the tracked tree in cartlog-$version/"

# And the checksums name every package, and hold.
listed=$(cut -d' ' -f3 "$pkgs/SHA256SUMS" | sort)
present=$(cd "$pkgs" && find . -maxdepth 1 -name 'cartlog*' \( -name '*.deb' -o -name '*.tar.gz' -o \
    -name '*.zip' \) | sed 's|^\./||' | sort)
same "$pkgs/SHA256SUMS" "$present" "$listed"
(cd "$pkgs" && sha256sum -c --quiet SHA256SUMS) || fail "$pkgs/SHA256SUMS does not hold"
echo "check-install: SHA256SUMS names every package, and holds"

# And the README's checks for a system whose tools are BusyBox's: one
# file's checksum, and 64 bits told from 32 without getconf.
busybox=$(command -v busybox) || fail "busybox is missing (Debian package busybox)"
mkdir "$scratch/busybox"
for applet in sh grep sha256sum od tr; do
	ln -s "$busybox" "$scratch/busybox/$applet"
done
one=$(readme_command "grep -F '  cartlog-")
bits=$(readme_command 'od -An -tu1 -j4 -N1 ')
said=$(cd "$pkgs" && PATH=$scratch/busybox sh -c "$one") ||
    fail "the README's check of one file fails under BusyBox: $said"
class=$(PATH=$scratch/busybox sh -c "$bits" | tr -d ' ')
[ "$class" = 2 ] || fail "the README's test of 64 bits says '$class' under BusyBox on x86-64, not 2"
echo "check-install: under BusyBox, the README's check of one file says '$said', and its test of 64 bits says 2"
