#!/bin/sh
# Checks that the README tells the truth: its example table is the tool's
# own on the sample images, and every line of its recipes (each that begins
# with "$ ") runs, in order, in a folder of the sample images, with the
# status it says ("exit status N" in its comment, else 0).
#   tests/readme_check.sh README CARTLOG MKSAMPLES
set -eu
# absolute PATH: PATH from the root, its folder followed.
absolute() {
	folder=$(dirname "$1")
	folder=$(cd "$folder" && pwd)
	printf '%s/%s\n' "$folder" "${1##*/}"
}
readme=$(absolute "$1")
bin=$(absolute "$2")
mksamples=$(absolute "$3")
dir=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-readme.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin" "$dir/example" "$dir/images"
ln -s "$bin" "$dir/bin/cartlog"
"$mksamples" "$dir/example" >/dev/null
"$mksamples" "$dir/images" >/dev/null

fail() {
	echo "readme_check: $*" >&2
	exit 1
}

# run DIR LINE: LINE in DIR as a user's shell would run it there, held, as
# every run of the suite is, to 64 MB a file (131072 blocks of 512 bytes)
# and 60 seconds: a line that writes or waits without end fails.
run() {
	(cd "$1" && ulimit -f 131072 &&
	    timeout -k 5 60 env -i PATH="$dir/bin:/usr/bin:/bin" sh -c "$2")
}

# The example: its command, then the table under it, up to the fence.
example=$(grep -m 1 '^\$ ' "$readme" | sed 's/^\$ //')
sed -n '/^\$ /,/^```/p' "$readme" | sed '1d;$d' | sed '/^```/,$d' >"$dir/want"
# shellcheck disable=SC2310 # the table is what is checked, not the status
run "$dir/example" "$example" >"$dir/got" || true
if ! cmp -s "$dir/want" "$dir/got"; then
	difference=$(diff "$dir/want" "$dir/got" || true)
	fail "the README's example table is not what '$example' prints:
$difference"
fi

# The recipes: every later "$ " line.
n=0
grep '^\$ ' "$readme" | sed '1d; s/^\$ //' >"$dir/recipes"
while IFS= read -r line; do
	want=$(printf '%s\n' "$line" | sed -n 's/.*# .*exit status \([0-9]*\).*/\1/p')
	status=0
	# shellcheck disable=SC2310 # its status is what is checked
	run "$dir/images" "$line" >"$dir/out" 2>"$dir/err" </dev/null || status=$?
	said=$(cat "$dir/err")
	[ "$status" -eq "${want:-0}" ] || fail "'$line' gave status $status, not ${want:-0}: $said"
	n=$((n + 1))
done <"$dir/recipes"
[ "$n" -gt 0 ] || fail "the README has no recipes"
echo "readme_check: the example table holds, and $n recipes ran"
