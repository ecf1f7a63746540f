#!/bin/sh
# Checks that the README tells the truth: its example table is the tool's
# own on the sample images, and every line of its recipes (each that begins
# with "$ ") runs, in order, in a folder like a real collection's (the
# sample images, names in upper and mixed case, a folder below, images
# whose banks are true copies, one of them with a trainer, a homebrew
# project's own files, zips that hold the same name and one that holds a
# folder), with the status it says ("exit status N" in its comment, else
# 0), and does what its comment says: each comment has its check below,
# and a recipe without one fails.
#   tests/readme_check.sh README CARTLOG MKSAMPLES
set -eu
me=readme_check
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
# absolute PATH: PATH from the root, its folder followed.
absolute() {
	folder=$(dirname "$1")
	folder=$(cd "$folder" && pwd)
	printf '%s/%s\n' "$folder" "${1##*/}"
}
readme=$(absolute "$1")
bin=$(absolute "$2")
mksamples=$(absolute "$3")
scratch readme
dir=$scratch
mkdir "$dir/bin" "$dir/example" "$dir/images" "$dir/zips"
ln -s "$bin" "$dir/bin/cartlog"
"$mksamples" "$dir/example" >/dev/null
"$mksamples" --collection "$dir/images" >/dev/null
mv "$dir/images/novrom" "$dir/novrom"
i=$dir/images
# A homebrew project's own files, which no recipe may move or change: its
# source, a .chr of tiles and a .prg of an older build, named like no image.
printf 'reset: sei\n' >"$i/homebrew.asm"
printf 'tiles of the homebrew project' >"$i/tiles.chr"
printf 'an older build' >"$i/homebrew_v2.prg"
# Two zips that hold the same name, and one that holds a folder.
mkdir -p "$dir/zips/usa" "$dir/zips/europe" "$dir/zips/pack/pack"
cp "$i/plain.nes" "$dir/zips/usa/game.nes"
cp "$i/trainer.nes" "$dir/zips/europe/game.nes"
cp "$i/padded.nes" "$dir/zips/pack/pack/inner.nes"
(cd "$dir/zips/usa" && zip -q "$i/Game (USA).zip" game.nes)
(cd "$dir/zips/europe" && zip -q "$i/Game (Europe).zip" game.nes)
(cd "$dir/zips/pack" && zip -q -r "$i/Pack.zip" pack)

# run DIR LINE: LINE in DIR as a user's shell would run it there, held, as
# every run of the suite is, to 64 MB a file and 60 seconds: a line that
# writes or waits without end fails.
run() {
	(cd "$1" && held 64 60 env -i PATH="$dir/bin:/usr/bin:/bin" sh -c "$2")
}

# The example: its command, then the table under it, up to the fence.
example=$(grep -m 1 '^\$ ' "$readme" | sed 's/^\$ //')
sed -n '/^\$ /,/^```/p' "$readme" | sed '1d;$d' | sed '/^```/,$d' >"$dir/want"
run "$dir/example" "$example" >"$dir/got" || true	# the table is what counts
if ! cmp -s "$dir/want" "$dir/got"; then
	difference=$(diff "$dir/want" "$dir/got" || true)
	fail "the README's example table is not what '$example' prints:
$difference"
fi

# rows FILE: the names of the table's rows in FILE, one a line, sorted.
rows() {
	sed -n 's/^| \([^|]*[^ |]\) *|.*/\1/p' "$1" | grep -v '^File$' | sort || true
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

# pick GREP-ARGS...: the lines of $here that grep picks, or none.
pick() {
	printf '%s\n' "$here" | grep "$@" || true
}

# nointro IMAGE: the SHA-1 of IMAGE's bytes after its header and its
# trainer, as far as its sections go, worked out here from the header.
nointro() {
	layout=$(od -An -tu1 -j4 -N3 "$1" |
	    awk '{ print 17 + ($3 % 8 >= 4 ? 512 : 0), $1 * 16384 + $2 * 8192 }')
	hash=$(tail -c +"${layout% *}" "$1" | head -c "${layout#* }" | sha1sum)
	printf '%s\n' "${hash%% *}"
}

# The images at the top of the collection, whatever the case of .nes.
top=$(cd "$i" && find . -maxdepth 1 -iname '*.nes' | sort)
homebrew="./homebrew_v2.prg
./tiles.chr"

# check COMMENT: what the recipe of that comment must have done, with its
# output in $dir/out.
check() {
	here=$(derived "$i")
	case $1 in
	"every image's length, one table, GAME.NES and Game.Nes too")
		got=$(rows "$dir/out")
		same "the rows" "$top" "$got"
		same "the derived files" "$homebrew" "$here"
		;;
	"a whole tree of folders, any case of .nes")
		got=$(rows "$dir/out")
		want=$(printf '%s\n./sub/Deep.NES\n' "$top" | sort)
		same "the rows" "$want" "$got"
		;;
	"cut and split, the table kept")
		got=$(rows "$i/table.txt")
		same "the rows of table.txt" "$top" "$got"
		got=$(pick '\.cut$')
		same "the cut images" "./COPY2.cut
./copy.cut
./doubled.cut" "$got"
		got=$(pick -c '\.prm$')
		want=$(printf '%s\n' "$top" | wc -l)
		same "the .prm files" "$want" "$got"
		;;
	"the images whose .cut is a true copy (those with a trainer get none)")
		got=$(rows "$dir/out")
		same "the rows" "./COPY2.NES
./copy.nes" "$got"
		[ ! -e "$i/trainedcopy.cut" ] || fail "$line: trainedcopy.nes, which has a trainer, has a .cut"
		;;
	"every other .cut gone")
		got=$(pick '\.cut$')
		same "the cut images" "./COPY2.cut
./copy.cut" "$got"
		;;
	"the cut images that are left, listed as images")
		got=$(grep -c '^| \./[^ ]*\.cut  *|   |H\.\.\.|  16kB|   8kB|$' "$dir/out" || true)
		same "the rows of the .cut files as clean 16 kB images" 2 "$got"
		got=$(rows "$dir/out")
		same "the rows" "./COPY2.cut
./copy.cut" "$got"
		;;
	"each image's SHA-1 without its header, as No-Intro's lists give it")
		want=""
		for f in $top; do
			hash=$(nointro "$i/$f")
			want="$want$hash  $f
"
		done
		want=$(printf '%s' "$want" | sort)
		got=$(sort "$dir/out")
		same "the hashes" "$want" "$got"
		;;
	"each image's split files gathered, and no other file")
		got=$(pick -v '\.cut$\|\.hdr$')
		same "the split files left behind" "$homebrew" "$got"
		got=$(derived "$dir/pasofami")
		want=$(grep '\.pr[mg]$\|\.chr$' "$dir/before" | grep -vxF "$homebrew" || true)
		same "the split files gathered" "$want" "$got"
		got=$(cat "$i/tiles.chr" "$i/homebrew_v2.prg" "$i/homebrew.asm")
		same "the homebrew files' bytes" "tiles of the homebrew projectan older buildreset: sei" "$got"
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
	"each zip unpacked into a folder of its own")
		cmp -s "$i/unzipped/Game (USA)/game.nes" "$dir/zips/usa/game.nes" ||
		    fail "$line: unzipped/Game (USA)/game.nes is not the USA zip's"
		cmp -s "$i/unzipped/Game (Europe)/game.nes" "$dir/zips/europe/game.nes" ||
		    fail "$line: unzipped/Game (Europe)/game.nes is not the Europe zip's"
		[ -f "$i/unzipped/Pack/pack/inner.nes" ] || fail "$line: no unzipped/Pack/pack/inner.nes"
		;;
	"and every image in them listed, in folders inside a zip too")
		got=$(rows "$dir/out")
		same "the rows" "unzipped/Game (Europe)/game.nes
unzipped/Game (USA)/game.nes
unzipped/Pack/pack/inner.nes" "$got"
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
echo "$me: the example table holds, and $n recipes ran and did what they say"
