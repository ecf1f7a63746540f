#!/bin/sh
# Runs every ARM binary of the release on a real kernel of 16 KiB pages, the
# shape of the Raspberry Pi 5's, where qemu-user, which runs binaries of
# any alignment, cannot tell: Debian's arm64-16k kernel booted under
# qemu-system-aarch64 on a Cortex-A76, the Pi 5's CPU, with an initramfs of
# busybox that holds the binaries, the sample images and, for the .deb
# files' binaries, Debian's C libraries of their kind.  There each binary
# lists the samples with -cdhp; its exit status, table and derived files
# must be those of the amd64 archive's binary on the same images.
#   tools/check-pages.sh PACKAGES_DIR
# The kernel and busybox come from Debian's arm64 packages, downloaded with
# apt-get into $XDG_CACHE_HOME/cartlog (~/.cache/cartlog) once.
set -eu
me=check-pages
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
[ $# -eq 1 ] || { echo "usage: tools/check-pages.sh PACKAGES_DIR" >&2; exit 2; }
pkgs=$(cd "$1" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/cartlog/arm64-16k
scratch pages
export LC_ALL=C

"$root/tools/deps.sh" qemu-system-arm cpio libc6:arm64 libc6:armhf

# The newest arm64-16k kernel and the static busybox, as packages of
# Debian's arm64 archive, unpacked.
if [ ! -e "$cache/busybox" ] || [ ! -e "$cache/Image" ]; then
	rm -rf "$cache"
	mkdir -p "$cache/debs"
	kernel=$(apt-cache search --names-only '^linux-image-[0-9.+a-z-]*-arm64-16k-unsigned$' |
	    cut -d' ' -f1 | sort -V | tail -n 1)
	[ -n "$kernel" ] || fail "Debian's archive offers no arm64-16k kernel here (apt-get update first)"
	(cd "$cache/debs" && apt-get download "$kernel:arm64" busybox-static:arm64 >/dev/null 2>&1) ||
	    fail "apt-get could not download $kernel and busybox-static for arm64"
	for deb in "$cache"/debs/*.deb; do
		dpkg-deb -x "$deb" "$cache/unpacked"
	done
	cp "$cache"/unpacked/boot/vmlinuz-* "$cache/Image"
	cp "$cache/unpacked/bin/busybox" "$cache/busybox"
	rm -rf "$cache/debs" "$cache/unpacked"
fi

# lists DIR BINARY: BINARY's run over the samples in DIR, as the init
# below prints it: its status, its table, each derived file's checksum.
images="plain.nes doubled.nes trainer.nes short.nes padded.nes norom.nes missing.nes"
[ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target mksamples >/dev/null
mkdir "$scratch/samples"
"$root/build/mksamples" "$scratch/samples" >/dev/null

# The binaries: each archive's, and each .deb's with its C library.
r=$scratch/initramfs
mkdir -p "$r/bin" "$r/lib" "$r/proc" "$r/samples" "$r/bins"
cp "$cache/busybox" "$r/bin/busybox"
cp "$scratch"/samples/*.nes "$r/samples/"
names=""
for tgz in "$pkgs"/cartlog-*-Linux-*.tar.gz; do
	kind=${tgz##*-Linux-}
	kind=${kind%.tar.gz}
	top=$(basename "$tgz" .tar.gz)
	tar -xzf "$tgz" -C "$scratch"
	cp "$scratch/$top/bin/cartlog" "$r/bins/tgz-$kind"
	names="$names tgz-$kind"
done
for deb in "$pkgs"/cartlog_*_arm64.deb "$pkgs"/cartlog_*_armhf.deb; do
	[ -e "$deb" ] || continue
	kind=${deb##*_}
	kind=${kind%.deb}
	case $kind in
	arm64) triplet=aarch64-linux-gnu loader=ld-linux-aarch64.so.1 ;;
	armhf) triplet=arm-linux-gnueabihf loader=ld-linux-armhf.so.3 ;;
	esac
	# A C library linked for 4 KiB pages alone loads on no kernel of 16:
	# no system of that kind runs there, whatever its programs.
	least=$(readelf -lW "/lib/$triplet/libc.so.6" | awk '$1 == "LOAD" { print $NF }' | sort -n | head -n 1)
	if [ $((least)) -lt 16384 ]; then
		echo "check-pages: deb-$kind not run: Debian's $kind C library has its LOAD segments aligned to $((least)) bytes, and loads on no kernel of 16 KiB pages; its own binary's alignment is check-arm.sh's to check"
		continue
	fi
	dpkg-deb -x "$deb" "$scratch/deb-$kind"
	cp "$scratch/deb-$kind/usr/bin/cartlog" "$r/bins/deb-$kind"
	mkdir -p "$r/lib/$triplet"
	cp -L "/lib/$loader" "$r/lib/$loader"
	cp -L "/lib/$triplet/libc.so.6" "$r/lib/$triplet/libc.so.6"
	names="$names deb-$kind"
done
[ -n "$names" ] || fail "$pkgs holds no ARM archive or package"

cat >"$r/init" <<INIT
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin LC_ALL=C
mount -t proc proc /proc
echo "=== kernel \$(uname -r) \$(uname -m)"
for name in $names; do
	mkdir "/\$name" && cp /samples/*.nes "/\$name/" && cd "/\$name"
	status=0
	/bins/\$name -cdhp $images >table 2>&1 || status=\$?
	echo "=== \$name"
	echo "status \$status"
	cat table
	md5sum *.hdr *.prm *.prg *.chr *.cut
	cd /
done
echo "=== end"
poweroff -f
INIT
chmod +x "$r/init" "$r"/bins/*
(cd "$r" && find . | cpio -o -H newc 2>/dev/null | gzip -1) >"$scratch/initramfs.gz"

# What each must print: the amd64 archive's binary over the same images.
reference=$(find "$pkgs" -maxdepth 1 -name 'cartlog-*-Linux.tar.gz' | head -n 1)
[ -n "$reference" ] || fail "$pkgs holds no amd64 archive to compare with"
top=$(basename "$reference" .tar.gz)
tar -xzf "$reference" -C "$scratch"
mkdir "$scratch/amd64"
cp "$scratch"/samples/*.nes "$scratch/amd64/"
(
	cd "$scratch/amd64"
	status=0
	# shellcheck disable=SC2086 # names without blanks, apart on purpose
	held 64 60 "$scratch/$top/bin/cartlog" -cdhp $images >table 2>&1 || status=$?
	echo "status $status"
	cat table
	md5sum ./*.hdr ./*.prm ./*.prg ./*.chr ./*.cut | sed 's|  \./|  |'
) >"$scratch/want"

# The machine: no network, no disk, the console on the first serial port.
# A binary that hangs is ended with the machine after two minutes.
status=0
timeout 300 qemu-system-aarch64 -M virt -cpu cortex-a76 -m 512 -smp 1 -nographic \
    -no-reboot -nic none -kernel "$cache/Image" -initrd "$scratch/initramfs.gz" \
    -append "console=ttyAMA0 rdinit=/init panic=-1 quiet" >"$scratch/console" 2>&1 || status=$?
tr -d '\r' <"$scratch/console" >"$scratch/log"
if [ "$status" -ne 0 ] || ! grep -q '^=== end$' "$scratch/log"; then
	said=$(tail -n 30 "$scratch/log")
	fail "the machine stopped before its end (status $status):
$said"
fi
kernel=$(sed -n 's/^=== kernel //p' "$scratch/log")
case $kernel in
*-16k*) ;;
*) fail "the machine ran $kernel, not a kernel of 16 KiB pages" ;;
esac
for name in $names; do
	sed -n "/^=== $name\$/,/^=== /p" "$scratch/log" | sed '1d;$d' >"$scratch/got-$name"
	if ! cmp -s "$scratch/want" "$scratch/got-$name"; then
		difference=$(diff "$scratch/want" "$scratch/got-$name" || true)
		fail "$name on $kernel does not give amd64's run:
$difference"
	fi
	echo "check-pages: $name on $kernel gives amd64's status, table and derived files"
done
