#!/bin/sh
# Installs what building and testing need, where it is missing (Debian);
# does nothing when everything is there.  Extra package names given as
# arguments are installed too; with clang among them, so is the sanitizer
# and fuzzer runtime of clang's own major version.
set -eu

# install PACKAGE...: apt-get install those of them that are missing.
install() {
	missing=""
	for p in "$@"; do
		dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
	done
	[ -z "$missing" ] && return 0
	if [ "$(id -u)" -ne 0 ]; then
		echo "deps.sh: missing packages:$missing; as root, run:" >&2
		echo "    apt-get update && apt-get install -y$missing" >&2
		exit 1
	fi
	apt-get update -qq
	DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

install cmake g++ make libgtest-dev "$@"
for p in "$@"; do
	if [ "$p" = clang ]; then
		major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
		install "libclang-rt-$major-dev"
	fi
done
