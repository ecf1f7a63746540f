#!/bin/sh
# Makes sure that what building and testing need is there: CMake at the
# version that CMakeLists.txt asks for, a build tool for it, a C++17
# compiler and GoogleTest (found as the build finds it).  Does nothing when
# all of them are.  On Debian, as root, installs what is missing; anywhere
# else names it and fails.
#   tools/deps.sh [DEBIAN-PACKAGE...]
# The packages named are installed as well (Debian only); with clang among
# them, so is the sanitizer and fuzzer runtime of clang's own major version.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
want=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)).*/\1/p' "$root/CMakeLists.txt")

debian() {
	command -v dpkg >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1
}

# apt_get PACKAGE...: installs those of them that are missing.
apt_get() {
	absent=""
	for p in "$@"; do
		dpkg -s "$p" >/dev/null 2>&1 || absent="$absent $p"
	done
	[ -z "$absent" ] && return 0
	if [ "$(id -u)" -ne 0 ]; then
		echo "deps.sh: missing packages:$absent; as root, run:" >&2
		echo "    apt-get update && apt-get install -y$absent" >&2
		exit 1
	fi
	apt-get update -qq
	# Split on purpose: package names hold no blanks and no patterns.
	set -f
	# shellcheck disable=SC2086
	DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $absent
	set +f
}

# version_at_least HAVE WANT: true when dotted version HAVE >= WANT.
version_at_least() {
	[ "$(printf '%s\n%s\n' "$2" "$1" | sort -t. -k1,1n -k2,2n -k3,3n | head -n 1)" = "$2" ]
}

# Prints what is missing, as "what (Debian package)" lines.
missing_tools() {
	have=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
	if [ -z "$have" ] || ! version_at_least "$have" "$want"; then
		echo "CMake $want or newer${have:+ (found $have)}|cmake"
		return
	fi
	# The rest as the build itself would look: a configure of a small
	# project that needs each of them.
	probe=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-deps.XXXXXX")
	cat >"$probe/CMakeLists.txt" <<PROBE
cmake_minimum_required(VERSION $want)
project(probe LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <optional>
int main() { std::optional<int> o; if constexpr (true) return o.value_or(0); }" CXX17)
if(NOT CXX17)
  message(FATAL_ERROR "missing: a C++17 compiler|g++")
endif()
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
		elif printf '%s\n' "$log" | grep -q "CMAKE_MAKE_PROGRAM"; then
			echo "make, for CMake's default generator|make"
		elif printf '%s\n' "$log" | grep -q "CMAKE_CXX_COMPILER"; then
			echo "a C++17 compiler|g++"
		else
			echo "a working CMake set-up (configure said: $(printf '%s\n' "$log" | grep -i error | head -n 1))|cmake g++ make"
		fi
	}
	rm -rf "$probe"
}

for _ in 1 2 3 4; do
	missing=$(missing_tools)
	[ -z "$missing" ] && break
	if ! debian || [ "$(id -u)" -ne 0 ]; then
		echo "deps.sh: missing: $(printf '%s\n' "$missing" | cut -d'|' -f1)" >&2
		if debian; then
			echo "deps.sh: as root, run: apt-get update && apt-get install -y $(printf '%s\n' "$missing" | cut -d'|' -f2)" >&2
		fi
		exit 1
	fi
	set -f
	# shellcheck disable=SC2046
	apt_get $(printf '%s\n' "$missing" | cut -d'|' -f2)
	set +f
done
[ -z "$missing" ] || { echo "deps.sh: still missing after installing: $(printf '%s\n' "$missing" | cut -d'|' -f1)" >&2; exit 1; }

[ $# -eq 0 ] && exit 0
if ! debian; then
	echo "deps.sh: $*: these are Debian packages, and this system has no dpkg and apt-get; install their equivalents by hand" >&2
	exit 1
fi
apt_get "$@"
for p in "$@"; do
	if [ "$p" = clang ]; then
		major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
		apt_get "libclang-rt-$major-dev"
	fi
done
