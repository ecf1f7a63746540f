#!/bin/sh
# The README's install from source and its uninstall, run as the README
# shows them: as root (the lines without sudo, into a scratch prefix in
# place of /usr/local), then as an ordinary user (nobody) into ~/.local,
# from a clone and a home of its own.  Each uninstall must leave its prefix
# as it was: empty, or holding only the folders that were there before,
# however many installs from the same build folder came first.
#   tools/check-readme-install.sh      (as root, in a checkout)
set -eu
me=check-readme-install
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
uid=$(id -u)
[ "$uid" -eq 0 ] || fail "run it as root: it hands a clone to another user"
cd "$root"
build=$(readme_command 'cmake -S . -B build-release')
install=$(readme_command 'sudo cmake --install build-release --prefix /usr/local')
user=$(readme_command 'cmake --install build-release --prefix ~/.local')
uninstall=$(sed -n '/^    sudo xargs .*build-release\//s/^    sudo //p' README.md)
[ -n "$uninstall" ] || fail "the README's uninstall is empty"
install=${install#sudo }
case $install in
*/usr/local*) ;;
*) fail "the README's install as root names no /usr/local: $install" ;;
esac
scratch install

# into PREFIX: the README's install as root, into PREFIX for /usr/local.
into() {
	printf '%s\n' "${install%%/usr/local*}$1${install#*/usr/local}"
}

# left PREFIX WANT: fails unless what PREFIX holds is WANT, one path a line.
left() {
	got=$(cd "$1" && find . -mindepth 1 | sort)
	[ "$got" = "$2" ] || fail "$1 holds, after the README's uninstall:
$got
and not:
$2"
}

sh -euc "$build"
prefix=$scratch/prefix
mkdir "$prefix"
root_install=$(into "$prefix")
sh -euc "$root_install"
[ -x "$prefix/bin/cartlog" ] || fail "the README's install put no bin/cartlog in $prefix"
sh -euc "$uninstall"
left "$prefix" ""
echo "$me: the README's install and uninstall, as root, leave $prefix as empty as it was"
root_install=$(into "$prefix-again")
sh -euc "$root_install"
sh -euc "$uninstall"
left "$prefix" ""
[ ! -e "$prefix-again" ] || fail "an install into another prefix from the same build is not undone whole"
echo "$me: and so into another prefix from the same build"

# As an ordinary user, in a clone and a home of their own.  The second
# install finds ~/.local/share/man made by the user after the first one's
# uninstall: the second uninstall leaves it.
chmod 0755 "$scratch"
git clone -q . "$scratch/user"
mkdir "$scratch/home"
chown -R nobody "$scratch/user" "$scratch/home"
su nobody -s /bin/sh -c "cd '$scratch/user' && HOME='$scratch/home' && export HOME &&
    $build >/dev/null && $user >/dev/null &&
    ~/.local/bin/cartlog -c ~/.local/share/doc/cartlog/LICENSE >/dev/null && $uninstall &&
    mkdir -p ~/.local/share/man && $user >/dev/null && $uninstall"
left "$scratch/home" "./.local
./.local/share
./.local/share/man"
echo "$me: the README's install into ~/.local and its uninstall, as an ordinary user, twice, leave the home as it was, ~/.local/share/man made between the two included"
