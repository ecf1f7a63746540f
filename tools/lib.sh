# shellcheck shell=sh
# What the project's scripts share, for sh and bash alike; sourced, never
# run:
#   me=NAME root=$(cd "$(dirname "$0")/.." && pwd)
#   . "$root/tools/lib.sh"
# me is the name that the script's messages begin with, root the source
# tree's folder.
me=${me:-cartlog}
root=${root:?the script sets root, the source tree, before it sources tools/lib.sh}

# fail MESSAGE...: says so on standard error, and ends the script.
fail() {
	echo "$me: $*" >&2
	exit 1
}

# cores: how many jobs to run at once: the CPUs that this process may use
# (nproc honours taskset and cgroups), or where there is no nproc (macOS)
# all that are online.
cores() {
	nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1
}

# held MEGABYTES SECONDS COMMAND...: COMMAND, held to MEGABYTES a file
# written and SECONDS in all, as every run of the tool in a check is: a run
# that writes or waits without end fails instead of filling the disk.
held() {
	bytes=$(($1 * 1024 * 1024))
	limit=$2
	shift 2
	prlimit --fsize="$bytes" -- timeout -k 5 "$limit" "$@"
}

# scratch NAME: makes a scratch folder cartlog-NAME.XXXXXX in TMPDIR, sets
# the variable scratch to it, and removes it when the script exits.
scratch() {
	scratch=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-$1.XXXXXX")
	# shellcheck disable=SC2064 # the folder's name, fixed now
	trap "rm -rf '$scratch'" EXIT
}

# version: the project's version, as project() in CMakeLists.txt gives it.
version() {
	sed -n 's/^project(cartlog VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

# readme_command START: the one command of the README's that begins with
# START, as the README shows it, indented four spaces.  Fails, saying why,
# unless there is exactly one.
readme_command() {
	found=$(awk -v start="    $1" 'index($0, start) == 1 { n++ } END { print n + 0 }' \
	    "$root/README.md")
	[ "$found" -eq 1 ] ||
	    fail "the README shows $found commands that begin with '$1', not one"
	awk -v start="    $1" 'index($0, start) == 1 { print substr($0, 5) }' "$root/README.md"
}

# without_path DIR NAME...: makes DIR a PATH like the system's own, of
# links to its commands, without those that match the patterns NAME.
without_path() {
	dir=$1
	shift
	rm -rf "$dir"
	mkdir -p "$dir"
	for f in /usr/local/bin/* /usr/bin/* /bin/* /usr/sbin/* /sbin/*; do
		n=${f##*/}
		for skip in "$@"; do
			# shellcheck disable=SC2254 # a pattern, on purpose
			case $n in $skip) continue 2 ;; esac
		done
		[ -e "$dir/$n" ] || ln -s "$f" "$dir/$n"
	done
}

# release DIR: DIR holds the release's packages made from this very tree,
# as tools/package.sh makes them: those there already when their source
# archive is this tree's, byte for byte; otherwise all made anew.
release() {
	fresh=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-tree.XXXXXX")
	"$root/tools/package.sh" "$fresh" src >/dev/null 2>&1 ||
	    fail "tools/package.sh cannot make the source archive of this tree"
	archive=cartlog-$(version).tar.gz
	if [ -f "$1/SHA256SUMS" ] && cmp -s "$fresh/$archive" "$1/$archive"; then
		echo "$me: the packages in $1 are this tree's"
	else
		rm -rf "$1"
		(umask 022 && "$root/tools/package.sh" "$1" >/dev/null)
		echo "$me: the packages in $1 made from this tree"
	fi
	rm -rf "$fresh"
}
