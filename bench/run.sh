#!/usr/bin/env bash
# Measures cartlog against the plain tools doing the same I/O on a synthetic
# collection, alternating the two commands over several rounds, and prints
# the median of the per-round time ratios (cartlog / other tool).
#
#   bench/run.sh [BUILD_DIR] [COUNT] [ROUNDS]
#
# BUILD_DIR defaults to ./build (configured already), COUNT to 1000 images,
# ROUNDS to 9.  Derived files from one round are removed before the next.
#
# With CARTLOG_CALLS_CEILING naming a file (bench/calls.txt), the system
# calls of each mode are a gate as well: the run fails where a mode makes
# more than the file allows for COUNT images.  Calls are counted, not
# timed, so the same build gives the same figures on any machine of a kind.
# Beside them go the calls of the build that macOS and the BSDs take, made
# in BUILD_DIR/portable: every byte through the block.
set -euo pipefail

# No file that the tool or the tools it is measured against write may pass
# 256 MB (bash counts in kB): the largest image is 6 MB.
ulimit -f $((256 * 1024))
me=bench
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-1000}
if [ -n "${CARTLOG_CALLS_CEILING:-}" ]; then
	CARTLOG_CALLS_CEILING=$(cd "$(dirname "$CARTLOG_CALLS_CEILING")" && pwd)/${CARTLOG_CALLS_CEILING##*/}
	[ -r "$CARTLOG_CALLS_CEILING" ] || { echo "bench: cannot read $CARTLOG_CALLS_CEILING" >&2; exit 1; }
fi
rounds=${3:-9}

cmake --build "$build" --target cartlog mkcollection >/dev/null
bin=$build/cartlog
cmake -S "$root" -B "$build/portable" -DCARTLOG_PORTABLE=ON -DCARTLOG_TESTS=OFF >/dev/null
cmake --build "$build/portable" --target cartlog >/dev/null
portable=$build/portable/cartlog

work=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/col"
"$build/mkcollection" "$work/col" "$count"
cd "$work/col"
files=(g*.nes)
n_images=${#files[@]}

clean() {
	rm -f -- g*.hdr g*.prm g*.prg g*.chr g*.cut small.* big.hdr big.prm big.prg big.chr
	rm -rf -- "$work/copy"
	mkdir "$work/copy"
}

# Wall time of one run of a command, in nanoseconds, output discarded.
clock() {
	local t0 t1
	t0=$(date +%s%N)
	"$@" >/dev/null
	t1=$(date +%s%N)
	echo $((t1 - t0))
}

median() {
	sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# compare LABEL OTHER-LABEL TARGET -- CARTLOG-ARGS... -- OTHER-COMMAND...
compare() {
	local label=$1 other=$2 target=$3
	shift 4
	local ours=() theirs=()
	while [ "$1" != "--" ]; do ours+=("$1"); shift; done
	shift
	theirs=("$@")
	local r ratios=() a b
	for ((r = 0; r < rounds; r++)); do
		clean
		if ((r % 2)); then
			a=$(clock "$bin" "${ours[@]}")
			clean
			b=$(clock "${theirs[@]}")
		else
			b=$(clock "${theirs[@]}")
			clean
			a=$(clock "$bin" "${ours[@]}")
		fi
		ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
	done
	local m
	m=$(printf '%s\n' "${ratios[@]}" | median)
	if [ "$target" = "-" ]; then
		printf '%-28s %-34s %8.2f\n' "$label" "$other" "$m"
		return
	fi
	local verdict
	verdict=$(awk -v m="$m" -v t="$target" 'BEGIN { print (m <= t) ? "ok" : "OVER" }')
	printf '%-28s %-34s %8.2f   <= %-5s %s\n' "$label" "$other" "$m" "$target" "$verdict"
}

size=$(du -sh . | cut -f1)
cores=$(cores)
kernel=$(uname -sr)
fs=$(df -T . | awk 'NR == 2 { print $2 }')
echo "cartlog benchmark: $count images, $size in all, $rounds rounds"
echo "machine: $cores cores, $kernel, $fs file system; page cache warm"
echo
printf '%-28s %-34s %8s   %s\n' "cartlog" "compared with" "ratio" "target"
clean
cat -- "${files[@]}" >/dev/null	# warm the cache before the first round
compare "(listing)" "head -q -c 16" 1.10 -- "${files[@]}" -- head -q -c 16 -- "${files[@]}"
compare "-c" "cat > /dev/null" 0.50 -- -c "${files[@]}" -- cat -- "${files[@]}"
compare "-d" "cat > /dev/null" 1.00 -- -d "${files[@]}" -- cat -- "${files[@]}"
compare "-p" "cp into another directory" 1.25 -- -p "${files[@]}" -- cp -- "${files[@]}" "$work/copy/"
compare "-cdhp" "cp into another directory" 1.40 -- -cdhp "${files[@]}" -- cp -- "${files[@]}" "$work/copy/"

# The same I/O as cartlog does: cp for the bytes, plus touch for the other
# files that cartlog must create (every .prm, .chr, .hdr and .cut).  File
# creation dominates small images, so this is the floor for -p and -cdhp.
extra_names() {
	clean
	"$bin" "$1" "${files[@]}" >/dev/null
	extra=()
	for f in $2; do [ -e "$f" ] && extra+=("$work/copy/$f"); done
}
cp_touch() {
	cp -- "${files[@]}" "$work/copy/"
	touch -- "${extra[@]}"
}
echo
extra_names -p "g*.prm g*.chr"
compare "-p" "cp + touch of ${#extra[@]} files" "-" -- -p "${files[@]}" -- cp_touch
extra_names -cdhp "g*.prm g*.chr g*.hdr g*.cut"
compare "-cdhp" "cp + touch of ${#extra[@]} files" "-" -- -cdhp "${files[@]}" -- cp_touch

# System calls of one run over the collection, counted by strace.
calls() {
	strace -f -c -o "$work/strace" -- "$@" >/dev/null
	awk '$NF == "total" { print $4 }' "$work/strace"
}

# The least a run can do, per image: open, the header read and close.
# Where the length or the kind of file matters (-c, -d, -p), an fstat, and
# every byte of the trainer and the sections read or copied: what no file
# takes passed over in the kernel in one sendfile to the null device (which
# a run opens once), what a derived file takes copied to it in one write or
# copy_file_range, the two ROM banks of a 32 kB image under -d in one read;
# and where the size says that bytes follow the sections, one read of the
# first of them.  For each derived file a create and a close besides.
# Every run starts the process and writes the table in 4 kB pieces, which
# a run with no file argument measures.
least_calls() {	# OPTIONS: from the listing's columns, the cut images and
		# the images that are too long
	local opts=$1
	"$bin" -d "${files[@]}" >/dev/null
	for f in g*.cut; do
		[ -e "$f" ] && echo "${f%.cut}.nes"
	done >"$work/cuts"
	"$bin" -c "${files[@]}" | awk -F'|' '/too long/ { n = $2; gsub(/^ +| +$/, "", n); print n }' >"$work/long"
	"$bin" "${files[@]}" | awk -F'|' -v o="$opts" -v cuts="$work/cuts" -v long="$work/long" '
	BEGIN { while ((getline c < cuts) > 0) cut[c] = 1
		while ((getline l < long) > 0) toolong[l] = 1
		c = o ~ /c/; d = o ~ /d/; h = o ~ /h/; p = o ~ /p/ }
	$2 ~ /^ g/ {
		name = $2; gsub(/^ +| +$/, "", name)
		t = substr($4, 3, 1) == "T"
		rom = $5 + 0; vrom = $6 + 0
		n = 3 + 3 * h
		if (c || d || p) {
			n++				# fstat
			n += toolong[name] ? 1 : 0	# the byte past the sections
			cmp = d && rom == 32
			if (!p && !cmp) {
				pass = pass || t + rom + vrom > 0
				n += t + rom + vrom > 0	# one pass over all of it
			} else {
				if (t) { n++; pass = 1 }
				if (p) n += 3		# .prm
				if (rom) n += cmp ? 1 : 0	# both banks read
				if (rom && p) n += 3		# .prg
				if (cmp && cut[name]) n += 3 + (vrom > 0)	# .cut
				if (vrom && p) n += 3		# .chr
				else if (vrom && !(cmp && cut[name])) { n++; pass = 1 }
			}
		}
		total += n
	}
	END { print total + pass }'
}

# The ceiling of mode OPT's calls beyond the start of the process, over
# COUNT images, from the ceiling file; "" where it has none.
ceiling_of() {
	awk -v n="$count" -v o="${1:-(listing)}" '$1 == n && $2 == o { print $3 }' \
	    "$CARTLOG_CALLS_CEILING"
}

over_ceiling=0
syscalls() {
	local start opt least got bytes max per verdict other
	clean
	start=$(($(calls "$bin" -c) - 1))	# less the table it wrote
	printf '%-10s %8s %8s %8s %10s   %-12s %9s\n' "cartlog" "calls" "least" "over" "per image" "target" \
	    "portable"
	for opt in "" -c -d -h -p -cdhp; do
		clean
		least=$(least_calls "$opt")
		clean
		bytes=$("$bin" $opt "${files[@]}" | wc -c)
		least=$((least + start + (bytes + 4095) / 4096))
		clean
		got=$(calls "$bin" $opt "${files[@]}")
		clean
		other=$(calls "$portable" $opt "${files[@]}")
		per=$(awk -v g="$got" -v n="$n_images" 'BEGIN { print g / n }')
		verdict=OVER
		((got * 100 > least * 101)) || verdict=ok
		printf '%-10s %8d %8d %8d %10.2f   <= +1%% %-4s %9d\n' "${opt:-(listing)}" "$got" "$least" \
		    $((got - least)) "$per" "$verdict" "$other"
		[ -n "${CARTLOG_CALLS_CEILING:-}" ] || continue
		max=$(ceiling_of "$opt")
		if [ -z "$max" ]; then
			echo "bench: $CARTLOG_CALLS_CEILING has no ceiling for ${opt:-(listing)} over $count images" >&2
			over_ceiling=1
		elif ((got - start > max)); then
			echo "bench: ${opt:-(listing)} makes $((got - start)) calls beyond the start, over its ceiling of $max" >&2
			over_ceiling=1
		elif ((got - start < max)); then
			echo "bench: ${opt:-(listing)} makes $((got - start)) calls beyond the start, under its ceiling of $max: lower it in $CARTLOG_CALLS_CEILING" >&2
			over_ceiling=1
		fi
	done
}

echo
if command -v strace >/dev/null; then
	echo "system calls over the $n_images images, no derived file present beforehand:"
	syscalls
	if [ -n "${CARTLOG_CALLS_CEILING:-}" ]; then
		((over_ceiling == 0)) || exit 1
		echo "system calls: every mode at its ceiling in $CARTLOG_CALLS_CEILING"
	fi
elif [ -n "${CARTLOG_CALLS_CEILING:-}" ]; then
	echo "bench: the calls are a gate, and strace is missing (Debian package 'strace')" >&2
	exit 1
else
	echo "system calls: strace is missing (Debian package 'strace')"
fi

if [ -x /usr/bin/time ]; then
	clean
	small=$(/usr/bin/time -f %M "$bin" -cdhp small.nes 2>&1 >/dev/null)
	big=$(/usr/bin/time -f %M "$bin" -cdhp big.nes 2>&1 >/dev/null)
	echo
	printf 'peak memory of -cdhp: %s kB on a 24 kB image (<= 8192: %s), %s kB on a 6 MB one (%+d kB, <= +512: %s)\n' \
	    "$small" "$( ((small <= 8192)) && echo ok || echo OVER)" "$big" \
	    $((big - small)) "$( ((big - small <= 512)) && echo ok || echo OVER)"
else
	echo "peak memory: /usr/bin/time is missing (Debian package 'time')"
fi
