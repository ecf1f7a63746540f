#!/bin/sh
# The release's source archive, as a newcomer without git takes it: made
# from this tree, it unpacks into cartlog-VERSION/, where the README's two
# commands, the demo and the whole suite, pass with no git on the PATH.
#   tools/check-source.sh
set -eu
me=check-source
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
cd "$root"
demo=$(readme_command 'tools/deps.sh --no-tests ')
test=$(readme_command 'tools/deps.sh && ')
version=$(version)
scratch source
tools/package.sh "$scratch/src" src >/dev/null 2>&1
mkdir "$scratch/unpacked"
tar -xzf "$scratch/src/cartlog-$version.tar.gz" -C "$scratch/unpacked"
top=$(ls "$scratch/unpacked")
[ "$top" = "cartlog-$version" ] || fail "the source archive unpacks into $top, not cartlog-$version/"
without_path "$scratch/nogit" git 'git-*'
(
	cd "$scratch/unpacked/$top"
	PATH=$scratch/nogit sh -euc "$demo"
	PATH=$scratch/nogit sh -euc "$test"
)
# The scratch folder is one that only its owner enters, as root's own is:
# there too no test may skip.
uid=$(id -u)
if [ "$uid" -eq 0 ]; then
	summary=$(tools/skipped.sh "$scratch/unpacked/$top/build" | tail -n 1)
	case $summary in
	"skipped.sh: 0 tests skipped,"*) ;;
	*) fail "as root, in a folder that only root enters, the suite skipped tests: $summary" ;;
	esac
	echo "$me: as root, in a folder that only root enters, the suite skipped no test"
fi
echo "$me: cartlog-$version.tar.gz unpacks into $top/, where the README's two commands pass without git"
