#!/bin/sh
# Makes sure that what building and testing need is there: CMake at the
# version that CMakeLists.txt asks for, a build tool for it, a C++17
# compiler and, for the tests, GoogleTest (found as the build finds it),
# zip and unzip, and on Debian strace.  Does nothing when
# all of them are.  On Debian, as root, installs everything missing in one
# go; anywhere else names all of it at once and fails.
#   tools/deps.sh [--no-tests] [DEBIAN-PACKAGE...]
# --no-tests leaves GoogleTest out, for the tool and its demo alone.  The
# packages named are needed as well (Debian only; NAME:ARCH adds Debian's
# architecture ARCH first); with clang among them, so is the sanitizer and
# fuzzer runtime of clang's own major version.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
want=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)).*/\1/p' "$root/CMakeLists.txt")
tests=true
if [ "${1:-}" = --no-tests ]; then
	tests=false
	shift
fi

uid=$(id -u)
system=$(uname -s)

debian() {
	command -v dpkg >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1
}

# version_at_least HAVE WANT: true when dotted version HAVE >= WANT.
version_at_least() {
	lower=$(printf '%s\n%s\n' "$2" "$1" | sort -t. -k1,1n -k2,2n -k3,3n) || return
	[ "${lower%%
*}" = "$2" ]
}

# what_is_missing: the list of what is missing, for a message.
what_is_missing() {
	printf '%s\n' "$missing" | cut -d'|' -f1 | paste -sd';' - | sed 's/;/; /g'
}

# Prints what is missing, as "what|Debian packages" lines, each need looked
# at on its own so that all of them are named at once.
missing_tools() {
	cmake_ok=true
	have=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
	if [ -z "$have" ] || ! version_at_least "$have" "$want"; then
		echo "CMake $want or newer${have:+ (found $have)}|cmake"
		cmake_ok=false
	fi
	if ! command -v make >/dev/null 2>&1; then
		echo "make, for CMake's default generator|make"
		cmake_ok=false
	fi
	if ! printf '#include <optional>\nint main() { std::optional<int> o; if constexpr (true) return o.value_or(0); }\n' |
	    c++ -std=c++17 -x c++ -o /dev/null - >/dev/null 2>&1; then
		echo "a C++17 compiler|g++"
		cmake_ok=false
	fi
	$tests || return 0
	if ! command -v zip >/dev/null 2>&1 || ! command -v unzip >/dev/null 2>&1; then
		echo "zip and unzip, for the README's recipe of zipped images|zip unzip"
	fi
	# Some tests watch the tool's calls under strace, and are skipped
	# without it; on Debian it is one package away.
	if debian && [ "$system" = Linux ] && ! command -v strace >/dev/null 2>&1; then
		echo "strace, for the tests that watch the tool's calls|strace"
	fi
	if ! $cmake_ok; then
		# Until CMake can look, the files say whether it is there.
		[ -e /usr/include/gtest/gtest.h ] || [ -e /usr/src/googletest/CMakeLists.txt ] ||
		    echo "GoogleTest|libgtest-dev"
		return 0
	fi
	# GoogleTest as the build itself finds it: a configure of a small
	# project that needs it.
	probe=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-deps.XXXXXX")
	cat >"$probe/CMakeLists.txt" <<PROBE
cmake_minimum_required(VERSION $want)
project(probe LANGUAGES CXX)
find_package(GTest QUIET)
if(NOT GTest_FOUND AND NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(FATAL_ERROR "missing: GoogleTest|libgtest-dev libgmock-dev")
endif()
PROBE
	log=$(cmake -S "$probe" -B "$probe/build" 2>&1) || {
		what=$(printf '%s\n' "$log" | sed -n 's/.*missing: \(.*\)/\1/p' | head -n 1)
		if [ -n "$what" ]; then
			echo "$what"
		elif printf '%s\n' "$log" | grep -q "cmake/GTest/"; then
			# Debian 11's GoogleTest names GoogleMock's files in its
			# CMake package, and fails without them.
			echo "GoogleTest, whole as CMake finds it (with GoogleMock)|libgtest-dev libgmock-dev"
		else
			said=$(printf '%s\n' "$log" | grep -i error | head -n 1) || true
			echo "a working CMake set-up (configure said: $said)|cmake g++ make"
		fi
	}
	rm -rf "$probe"
}

# absent PACKAGE...: prints those of them that are not installed.
absent() {
	for p in "$@"; do
		dpkg -s "$p" >/dev/null 2>&1 || printf '%s\n' "$p"
	done
}

# install PACKAGE...: installs them together, adding first each foreign
# architecture that a NAME:ARCH asks for.  One line says what, one when it
# is done; what apt and dpkg say goes to a log, shown only if they fail.
install() {
	echo "deps.sh: installing $*"
	log=$(mktemp "${TMPDIR:-/tmp}/cartlog-deps.XXXXXX")
	if ! install_quietly "$@" >"$log" 2>&1; then
		cat "$log" >&2
		rm -f "$log"
		echo "deps.sh: installing failed; apt-get said the above" >&2
		exit 1
	fi
	rm -f "$log"
	echo "deps.sh: done"
}

install_quietly() {
	native=$(dpkg --print-architecture)
	for p in "$@"; do
		case $p in
		*:*)
			arch=${p##*:}
			if [ "$arch" != "$native" ] &&
			    ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
				dpkg --add-architecture "$arch" || return
			fi
			;;
		esac
	done
	apt-get update || return
	DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
	    -o Dpkg::Use-Pty=0 "$@"
}

# On macOS, how to get what is missing: Apple's command line tools for the
# compiler and make, Homebrew for the rest.
mac_way() {
	xcode=false
	brew=""
	for need in $(printf '%s\n' "$missing" | cut -s -d'|' -f2); do
		case $need in
		g++ | make) xcode=true ;;
		cmake) brew="$brew cmake" ;;
		libgtest-dev) brew="$brew googletest" ;;
		esac
	done
	way=""
	! $xcode || way="xcode-select --install"
	[ -z "$brew" ] || way="${way:+$way, then }brew install$brew"
	[ -z "$way" ] || echo "deps.sh: on macOS, run: $way" >&2
}

missing=$(missing_tools)
if ! debian; then
	if [ -n "$missing" ] || [ $# -gt 0 ]; then
		list=$(what_is_missing)
		[ -z "$missing" ] || echo "deps.sh: missing: $list" >&2
		[ "$system" != Darwin ] || mac_way
		[ $# -eq 0 ] ||
		    echo "deps.sh: $*: these are Debian packages, and this system has no dpkg and apt-get; install their equivalents by hand" >&2
		exit 1
	fi
	exit 0
fi

named=" $* "
# Everything to install, tools and packages named, in one list.
packages=$(printf '%s\n' "$missing" | cut -s -d'|' -f2)
not_installed=$(absent "$@")
set -f
# shellcheck disable=SC2086 # one word a package
set -- $packages $not_installed
set +f
if [ $# -gt 0 ]; then
	if [ "$uid" -ne 0 ]; then
		list=$(what_is_missing)
		[ -z "$missing" ] || echo "deps.sh: missing: $list" >&2
		echo "deps.sh: as root, run: apt-get update && apt-get install -y --no-install-recommends $*" >&2
		exit 1
	fi
	install "$@"
	missing=$(missing_tools)
	[ -z "$missing" ] || {
		list=$(what_is_missing)
		echo "deps.sh: still missing after installing: $list" >&2
		exit 1
	}
fi
# With clang named, its runtime, of its own major version, once clang is
# there.
if [ "${named#* clang }" != "$named" ]; then
	major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
	runtime=$(absent "libclang-rt-$major-dev")
	if [ -n "$runtime" ]; then
		[ "$uid" -eq 0 ] || {
			echo "deps.sh: as root, run: apt-get install -y --no-install-recommends libclang-rt-$major-dev" >&2
			exit 1
		}
		install "libclang-rt-$major-dev"
	fi
fi
