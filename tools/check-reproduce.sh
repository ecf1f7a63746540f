#!/bin/sh
# The release's packages come out the same bytes however they are made:
# in another folder under a stricter umask, from a tree that git archive
# made, from a clone that another user owns, and the .deb without mingw on
# the PATH; and lintian passes the .deb made again.  The packages to match
# are those in PACKAGES_DIR, made from this tree unless they are its
# already.
#   tools/check-reproduce.sh PACKAGES_DIR      (as root, in a checkout)
set -eu
me=check-reproduce
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
[ $# -eq 1 ] || { echo "usage: tools/check-reproduce.sh PACKAGES_DIR" >&2; exit 2; }
uid=$(id -u)
[ "$uid" -eq 0 ] || fail "run it as root: it hands a clone to another user"
cd "$root"
base=$1
release "$base"
scratch reproduce

# same_as DIR PACKAGE...: each PACKAGE of base has the same bytes in DIR.
same_as() {
	dir=$1
	shift
	for p in "$@"; do
		cmp "$p" "$dir/${p##*/}" || fail "${p##*/} made again differs"
	done
}

(umask 077 && tools/package.sh "$scratch/again" >/dev/null)
same_as "$scratch/again" "$base"/cartlog*.deb "$base"/cartlog*.tar.gz "$base"/cartlog*.zip
lintian --pedantic --fail-on error,warning "$scratch"/again/cartlog*.deb
echo "$me: the packages made again in another folder under umask 077 are the same bytes; lintian passes the .deb files"

mkdir "$scratch/tree"
git archive HEAD | tar -x -C "$scratch/tree"
(cd "$scratch/tree" && tools/package.sh "$scratch/tree/out" >/dev/null 2>&1)
same_as "$scratch/tree/out" "$base"/cartlog*.deb "$base"/cartlog*.tar.gz "$base"/cartlog*.zip
echo "$me: and from a git archive tree"

# Dated by its commit all the same, with the system's git configuration
# left alone.
git clone -q . "$scratch/theirs"
chown -R nobody "$scratch/theirs"
(cd "$scratch/theirs" && tools/package.sh "$scratch/theirs-out" deb tgz >/dev/null 2>&1)
same_as "$scratch/theirs-out" "$base"/cartlog_*_amd64.deb "$base"/cartlog-*-Linux.tar.gz
echo "$me: and from a clone that another user owns"

without_path "$scratch/nomingw" 'x86_64-w64-mingw32-*'
PATH=$scratch/nomingw tools/package.sh "$scratch/deb" deb >/dev/null
same_as "$scratch/deb" "$base"/cartlog_*_amd64.deb
echo "$me: and the .deb without mingw"
