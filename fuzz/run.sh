#!/usr/bin/env bash
# Runs each fuzz target for a while on a seed corpus that the project makes.
#
#   fuzz/run.sh [BUILD_DIR] [SECONDS_PER_TARGET]
#
# BUILD_DIR must be configured with clang and -DCARTLOG_FUZZ=ON (default
# ./build-fuzz, configured here when missing).  Crashes are left in
# BUILD_DIR/fuzz/crashes.
set -euo pipefail
me=fuzz/run.sh
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
build=$(mkdir -p "${1:-$root/build-fuzz}" && cd "${1:-$root/build-fuzz}" && pwd)
seconds=${2:-30}

if [ ! -f "$build/CMakeCache.txt" ]; then
	cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
	    -DCARTLOG_FUZZ=ON -DCARTLOG_TESTS=OFF -DCARTLOG_WERROR=ON >/dev/null
fi
jobs=$(cores)
cmake --build "$build" -j"$jobs" --target fuzz_image fuzz_args mksamples >/dev/null

corpus=$build/fuzz/corpus
crashes=$build/fuzz/crashes
mkdir -p "$corpus/image" "$corpus/args" "$crashes"
"$build/mksamples" "$corpus/image"
printf 'NES\032' >"$corpus/image/magic-only"
printf 'NES\032\002\001\000\000\000\000\000\000\000\000\000\000' >"$corpus/image/header-only"
printf -- '-cdhp\0a.nes\0b.nes\0c.nes\0d' >"$corpus/args/all"
printf -- 'a.nes\0-xa\0\0-\0c.nes\0a.nes' >"$corpus/args/mixed"
printf -- '-p\0a.nes\0a.prg\0-h\0a.hdr' >"$corpus/args/derived"

# Whatever the code under test writes is held to 64 MB a file, one input
# to 10 seconds, the whole run to its time and a minute; the targets' own
# scratch folders go into one of the run's, which goes with it.
scratch fuzz
export TMPDIR=$scratch
for target in fuzz_image fuzz_args; do
	dir=$corpus/${target#fuzz_}
	seeds=$(find "$dir" -type f | wc -l)
	echo "$target: ${seconds}s on $seeds seeds"
	(cd "$crashes" && held 64 $((seconds + 60)) "$build/fuzz/$target" \
	    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
	    -max_len=200000 -print_final_stats=1 "$dir" 2>&1 | tail -n 12)
done
left=$(find "$scratch" -mindepth 1 -maxdepth 1)
[ -z "$left" ] || fail "the fuzz targets left behind: $left"
