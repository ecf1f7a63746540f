#!/bin/sh
# Checks that an ARM binary needs no more of a machine than its kind
# promises, from what its ELF headers say, which qemu cannot show: qemu runs
# code of any level on its default CPU, and binaries of any alignment at any
# page size.
#   tools/check-arm.sh KIND BINARY
# KIND is one of
#   armv6  every 32-bit ARM from the ARMv6 of the Raspberry Pi 1 and Zero
#          on: an architecture of ARMv6 or below, no Thumb-2, no NEON, no
#          floating point beyond the Pi 1's VFPv2
#   armhf  Debian's armhf, ARMv7 and later: an architecture of ARMv7 or below
#   arm64  64-bit ARM at any page size up to the 16 KiB of the Pi 5's
#          kernel
# and for each, the page sizes of the kernels it may run under: every LOAD
# segment aligned to 64 KiB or more for 32-bit ARM (4, 16 and 64 KiB
# pages: a Pi 4 or 5 runs 32-bit systems on a 64-bit kernel), to 16 KiB or
# more for arm64.
# The build attributes of an ARM binary are those of everything linked
# into it, start files and static libraries included: the linker keeps the
# highest that any of them needs.
set -eu
[ $# -eq 2 ] || { echo "usage: tools/check-arm.sh armv6|armhf|arm64 BINARY" >&2; exit 2; }
kind=$1
bin=$2

fail() {
	echo "check-arm: $bin is no $kind binary: $*" >&2
	exit 1
}

[ -f "$bin" ] || fail "there is no such file"
# attribute NAME: the value of a build attribute, "" when it is not there.
attribute() {
	readelf -A "$bin" | sed -n "s/^ *$1: //p" | head -n 1
}

# aligned BYTES WHY: fails unless every LOAD segment is aligned to BYTES or
# more; aligns is then what they are aligned to.
aligned() {
	all=$(readelf -lW "$bin" | awk '$1 == "LOAD" { print $NF }')
	[ -n "$all" ] || fail "it has no LOAD segment"
	for a in $all; do
		[ $((a)) -ge "$1" ] || fail "a LOAD segment is aligned to $((a)) bytes, below $2"
	done
	aligns=$(printf '%s\n' "$all" | sort -u | paste -sd' ' -)
}

machine=$(readelf -h "$bin" | sed -n 's/^ *Machine: *//p')
case $kind in
armv6 | armhf)
	[ "$machine" = ARM ] ||
	    fail "it is not 32-bit ARM code"
	arch=$(attribute Tag_CPU_arch)
	thumb=$(attribute Tag_THUMB_ISA_use)
	[ -n "$arch" ] || fail "it says nothing of the architecture it needs"
	if [ "$kind" = armv6 ]; then
		case $arch in
		v4 | v4T | v5T | v5TE | v5TEJ | v6 | v6K | v6KZ) ;;
		*) fail "it needs $arch (Tag_CPU_arch)" ;;
		esac
		case $thumb in
		'' | Thumb-1) ;;
		*) fail "it uses $thumb (Tag_THUMB_ISA_use)" ;;
		esac
		simd=$(attribute Tag_Advanced_SIMD_arch)
		[ -z "$simd" ] || fail "it uses $simd (Tag_Advanced_SIMD_arch)"
		fp=$(attribute Tag_FP_arch)
		case $fp in
		'' | VFPv1 | VFPv2) ;;
		*) fail "it uses $fp (Tag_FP_arch)" ;;
		esac
	else
		case $arch in
		v4 | v4T | v5T | v5TE | v5TEJ | v6 | v6K | v6KZ | v6T2 | v7) ;;
		*) fail "it needs $arch (Tag_CPU_arch)" ;;
		esac
	fi
	aligned 65536 "the 64 KiB pages that some 32-bit ARM systems' kernels have, and the 16 KiB of a Raspberry Pi 5's"
	echo "check-arm: $bin needs $arch${thumb:+, $thumb}, its LOAD segments aligned to $aligns: $kind runs it at any page size up to 64 KiB"
	;;
arm64)
	[ "$machine" = AArch64 ] ||
	    fail "it is not 64-bit ARM code"
	aligned 16384 "the 16 KiB pages of the Raspberry Pi 5's kernel"
	echo "check-arm: $bin has its LOAD segments aligned to $aligns: any page size up to 16 KiB runs it"
	;;
*)
	echo "check-arm: no such kind: $kind" >&2
	exit 2
	;;
esac
