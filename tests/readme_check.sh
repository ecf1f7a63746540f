#!/bin/sh
# Checks that the README tells the truth: its example table is the tool's
# own on the sample images, and every line of its recipes (each that begins
# with "$ ") runs, in order, in a folder like a real collection's (the
# sample images, names in upper and mixed case, a folder below, an image
# whose banks are true copies, a zip), with the status it says ("exit
# status N" in its comment, else 0), and does what its comment says: each
# comment has its check below, and a recipe without one fails.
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
mkdir "$dir/bin" "$dir/example" "$dir/images" "$dir/alone"
ln -s "$bin" "$dir/bin/cartlog"
"$mksamples" "$dir/example" >/dev/null
"$mksamples" --collection "$dir/images" >/dev/null
# A zipped image, and a set without VROM in a folder of its own.
"$mksamples" "$dir/alone" >/dev/null
mv "$dir/alone/plain.nes" "$dir/alone/ZIPPED.NES"
(cd "$dir/alone" && zip -q "$dir/images/games.zip" ZIPPED.NES)
mv "$dir/images/novrom" "$dir/novrom"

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
run "$dir/example" "$example" >"$dir/got" || true
if ! cmp -s "$dir/want" "$dir/got"; then
	difference=$(diff "$dir/want" "$dir/got" || true)
	fail "the README's example table is not what '$example' prints:
$difference"
fi

# rows FILE: the names of the table's rows in FILE, one a line.
rows() {
	sed -n 's/^| \([^|]*[^ |]\) *|.*/\1/p' "$1" | grep -v '^File$' || true
}

# same WHAT WANT GOT
same() {
	[ "$2" = "$3" ] || fail "$line: $1 are
$3
and not
$2"
}

# derived DIR: the derived files in DIR and the folders below, sorted.
derived() {
	(cd "$1" && find . \( -name '*.hdr' -o -name '*.prm' -o -name '*.prg' -o \
	    -name '*.chr' -o -name '*.cut' \) | sort)
}

# check COMMENT: what the recipe of that comment must have done, with its
# output in $dir/out.
lowercase="./copy.nes
./doubled.nes
./norom.nes
./padded.nes
./plain.nes
./short.nes
./trainer.nes"
# pick GREP-ARGS...: the lines of $here that grep picks, or none.
pick() {
	printf '%s\n' "$here" | grep "$@" || true
}

check() {
	i=$dir/images
	here=$(derived "$i")
	case $1 in
	"every image's length, one table")
		got=$(rows "$dir/out")
		same "the rows" "$lowercase" "$got"
		got=$(derived "$i")
		same "the derived files" "" "$got"
		;;
	"the same, GAME.NES and Game.Nes too")
		got=$(rows "$dir/out" | sort)
		want=$(printf '%s\n./GAME.NES\n./Mixed.Nes\n' "$lowercase" | sort)
		same "the rows" "$want" "$got"
		;;
	"a whole tree of folders, any case of .nes")
		got=$(rows "$dir/out" | sort)
		want=$(printf '%s\n./GAME.NES\n./Mixed.Nes\n./sub/Deep.NES\n' "$lowercase" | sort)
		same "the rows" "$want" "$got"
		;;
	"cut and split, the table kept")
		got=$(rows "$i/table.txt")
		same "the rows of table.txt" "$lowercase" "$got"
		got=$(pick '\.cut$')
		same "the cut images" "./copy.cut
./doubled.cut" "$got"
		got=$(pick -c '\.prm$')
		same "the .prm files" 7 "$got"
		;;
	"the images whose .cut is a true copy")
		got=$(rows "$dir/out")
		same "the rows" "./copy.nes" "$got"
		;;
	"every other .cut gone")
		got=$(pick '\.cut$')
		same "the cut images" "./copy.cut" "$got"
		;;
	"the cut images that are left, listed as images")
		got=$(grep -c '^| \./copy\.cut  *|   |H\.\.\.|  16kB|   8kB|$' "$dir/out" || true)
		same "the rows of ./copy.cut as a clean 16 kB image" 1 "$got"
		got=$(rows "$dir/out")
		same "the rows" "./copy.cut" "$got"
		;;
	"the split files gathered, .chr or none")
		got=$(pick -v '\.cut$\|\.hdr$')
		same "the split files left behind" "" "$got"
		got=$(derived "$dir/pasofami")
		want=$(grep '\.pr[mg]$\|\.chr$' "$dir/before" || true)
		same "the split files gathered" "$want" "$got"
		# And in a folder whose images have no VROM: no .chr to move.
		run "$dir/novrom" "cartlog -p ./*.nes" >/dev/null
		if ! run "$dir/novrom" "$line" >/dev/null 2>"$dir/err"; then
			said=$(cat "$dir/err")
			fail "$line: failed where no image has VROM: $said"
		fi
		here=$(derived "$dir/pasofami")
		got=$(pick -c '/first\.pr[mg]$\|/second\.pr[mg]$')
		same "the split files gathered from a set without VROM" 4 "$got"
		;;
	"zipped images unpacked into a folder of their own")
		[ -f "$i/unzipped/ZIPPED.NES" ] || fail "$line: no unzipped/ZIPPED.NES"
		;;
	"and listed")
		got=$(rows "$dir/out")
		same "the rows" "unzipped/ZIPPED.NES" "$got"
		;;
	"the usage text; exit status 1")
		grep -q '^Usage: cartlog' "$dir/err" || fail "$line: no usage text"
		;;
	*)
		fail "no check for the recipe '$line': add one to tests/readme_check.sh"
		;;
	esac
}

# The recipes: every later "$ " line.
n=0
grep '^\$ ' "$readme" | sed '1d; s/^\$ //' >"$dir/recipes"
while IFS= read -r line; do
	comment=$(printf '%s\n' "$line" | sed -n 's/.*  *# \(.*\)$/\1/p')
	want=$(printf '%s\n' "$comment" | sed -n 's/.*exit status \([0-9]*\).*/\1/p')
	status=0
	derived "$dir/images" >"$dir/before"
	run "$dir/images" "$line" >"$dir/out" 2>"$dir/err" </dev/null || status=$?
	said=$(cat "$dir/err")
	[ "$status" -eq "${want:-0}" ] || fail "'$line' gave status $status, not ${want:-0}: $said"
	check "$comment"
	n=$((n + 1))
done <"$dir/recipes"
[ "$n" -gt 0 ] || fail "the README has no recipes"
echo "readme_check: the example table holds, and $n recipes ran and did what they say"
