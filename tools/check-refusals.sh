#!/bin/sh
# tools/package.sh stops with a message, before anything is made, where it
# must: no maintainer or a malformed one, a date it cannot use, an unknown
# kind, a tool or a cross compiler missing, a checkout without git.  And
# tools/check-arm.sh refuses ARM binaries that ask more than their kind
# promises.
#   tools/check-refusals.sh
set -eu
me=check-refusals
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
cd "$root"
scratch refusals
out=$scratch/none

# refuses WHAT COMMAND...: COMMAND, which is to make packages in $out,
# fails with a message and makes nothing.
refuses() {
	what=$1
	shift
	if "$@" 2>"$scratch/err" || [ -e "$out" ] || [ ! -s "$scratch/err" ]; then
		fail "package.sh went ahead $what"
	fi
	said=$(head -n 1 "$scratch/err")
	echo "$me: package.sh refuses $what: $said"
}

without_path "$scratch/nomingw" 'x86_64-w64-mingw32-*'
without_path "$scratch/noshlibdeps" dpkg-shlibdeps
without_path "$scratch/nogit" git 'git-*'
without_path "$scratch/noarm" 'aarch64-linux-gnu-*'
without_path "$scratch/noarmel" 'arm-linux-gnueabi-*'
refuses "without CARTLOG_MAINTAINER" env -u CARTLOG_MAINTAINER tools/package.sh "$out"
refuses "with a junk maintainer" env CARTLOG_MAINTAINER=junk tools/package.sh "$out" deb
refuses "without dpkg-shlibdeps" env PATH="$scratch/noshlibdeps" tools/package.sh "$out"
refuses "without mingw for the zip" env PATH="$scratch/nomingw" tools/package.sh "$out" zip
refuses "with quotes in the maintainer" \
    env CARTLOG_MAINTAINER='Pat "Q" <pat@example.org>' tools/package.sh "$out" deb
refuses "with a comma in the maintainer" \
    env CARTLOG_MAINTAINER='P, Q <pat@example.org>' tools/package.sh "$out" deb-arm64
refuses "with a date that is no number" env SOURCE_DATE_EPOCH='1700000000 ' tools/package.sh "$out"
refuses "with a date past what a ZIP holds" env SOURCE_DATE_EPOCH=99999999999 tools/package.sh "$out" zip
refuses "an unknown kind" tools/package.sh "$out" rpm
refuses "in a checkout without git" env PATH="$scratch/nogit" tools/package.sh "$out" deb
refuses "without the arm64 cross compiler" env PATH="$scratch/noarm" tools/package.sh "$out" tgz-arm64
refuses "without the armel cross compiler" env PATH="$scratch/noarmel" tools/package.sh "$out" tgz-armv6

# An ARMv7 binary taken for ARMv6, and ones for 4 KiB pages alone.
printf 'int main(void) { return 0; }\n' >"$scratch/small.c"
arm-linux-gnueabihf-gcc -static -Wl,-z,max-page-size=0x10000 -o "$scratch/armv7" "$scratch/small.c"
arm-linux-gnueabihf-gcc -static -Wl,-z,max-page-size=4096 -o "$scratch/armhf4k" "$scratch/small.c"
aarch64-linux-gnu-gcc -static -Wl,-z,max-page-size=4096 -o "$scratch/page4k" "$scratch/small.c"
for c in "armv6 armv7" "armhf armhf4k" "arm64 page4k"; do
	kind=${c% *}
	bin=$scratch/${c#* }
	if tools/check-arm.sh "$kind" "$bin" 2>"$scratch/err"; then
		fail "check-arm.sh passes $bin as $kind"
	fi
	said=$(cat "$scratch/err")
	echo "$me: check-arm.sh refuses: $said"
done
