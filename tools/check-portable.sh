#!/bin/sh
# The build that macOS and the BSDs take, made on Linux with
# -DCARTLOG_PORTABLE=ON: its whole suite passes, and its tool, over the
# sample images with -cdhp, makes no copy in the kernel (copy_file_range,
# sendfile) and reads no byte of an image twice, as strace sees it.
#   tools/check-portable.sh BUILD_DIR
set -eu
me=check-portable
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
[ $# -eq 1 ] || { echo "usage: tools/check-portable.sh BUILD_DIR" >&2; exit 2; }
build=$1
jobs=$(cores)
cmake -S "$root" -B "$build" -DCARTLOG_WERROR=ON -DCARTLOG_PORTABLE=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --no-tests=error --output-on-failure -j"$jobs"

scratch portable
mkdir "$scratch/samples"
"$build/mksamples" "$scratch/samples" >/dev/null
tool=$(cd "$build" && pwd)/cartlog
(
	cd "$scratch/samples"
	held 64 60 strace -f -qq -o "$scratch/calls" \
	    -e trace=openat,read,pread64,lseek,close,copy_file_range,sendfile \
	    "$tool" -cdhp ./*.nes >/dev/null
)
kernel=$(grep -E '(^|[0-9] +)(copy_file_range|sendfile)\(' "$scratch/calls" || true)
[ -z "$kernel" ] || fail "the portable build moved bytes in the kernel:
$kernel"

# Every stretch of an image that a read brought, as "file from to", for
# each process and descriptor from the open of a .nes file to its close.
awk '
{
	pid = 0
	if (match($0, /^[0-9]+ +/)) { pid = substr($0, 1, RLENGTH) + 0; $0 = substr($0, RLENGTH + 1) }
	call = $0; sub(/\(.*/, "", call)
	n = split($0, part, "= "); r = part[n] + 0
	if (call == "openat") {
		name = $0; sub(/^[^"]*"/, "", name); sub(/".*/, "", name)
		if (r >= 0 && name ~ /\.nes$/) { file[pid, r] = name; at[pid, r] = 0 }
		next
	}
	args = $0; sub(/^[a-z0-9_]+\(/, "", args)
	fd = args + 0
	if (!((pid, fd) in file)) next
	if (call == "read" && r > 0) { print file[pid, fd], at[pid, fd], at[pid, fd] + r; at[pid, fd] += r }
	else if (call == "pread64" && r > 0) { k = split(args, a, ", "); print file[pid, fd], a[k] + 0, a[k] + r }
	else if (call == "lseek" && r >= 0) at[pid, fd] = r
	else if (call == "close") delete file[pid, fd]
}' "$scratch/calls" | sort -k1,1 -k2,2n >"$scratch/reads"
twice=$(awk '$1 == last && $2 < end { print } { if ($1 != last) end = 0; last = $1; if ($3 > end) end = $3 }' \
    "$scratch/reads")
[ -z "$twice" ] || fail "the portable build read these bytes of an image again (file, from, to):
$twice"
[ -s "$scratch/reads" ] || fail "strace saw no read of an image"
count=$(wc -l <"$scratch/reads")
echo "$me: -cdhp over the samples makes no copy in the kernel, and its $count reads of the images bring no byte twice"
