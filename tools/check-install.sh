#!/bin/sh
# Installs a configured, built tree into a scratch prefix, checks that the
# tool runs from there and that its manual page renders without a warning,
# then builds the Debian package and checks what it holds.
#   tools/check-install.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/share/man/man1/cartlog.1
"$prefix/bin/cartlog" -c >/dev/null
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
	echo "check-install: $page: $warnings" >&2
	exit 1
fi
MANWIDTH=80 man -l "$page" >/dev/null
echo "check-install: $prefix/bin/cartlog and $page are in place; the page renders cleanly"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/cartlog_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/cartlog ./usr/share/man/man1/cartlog.1; do
	case "$contents" in
	*" $f"*) ;;
	*) echo "check-install: $deb lacks $f" >&2; exit 1 ;;
	esac
done
echo "check-install: $deb holds the tool and its page"
