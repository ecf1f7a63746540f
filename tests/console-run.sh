#!/bin/sh
# Runs the Windows console tests under wine in a terminal that script(1)
# makes, and types Ctrl+C into that terminal whenever a test asks for it
# by creating the file named in CARTLOG_CTRL_C_FILE.
#   tests/console-run.sh WINE TEST-PROGRAM
set -eu
wine=$1
program=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-console.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/keys"
(
	exec 3>"$dir/keys"
	until [ -e "$dir/done" ]; do
		if [ -e "$dir/ctrl-c" ]; then
			rm -f "$dir/ctrl-c"
			printf '\003' >&3
		fi
		sleep 0.05
	done
) &
status=0
CARTLOG_CTRL_C_FILE=$dir/ctrl-c script -qfec "$wine $program" /dev/null <"$dir/keys" || status=$?
touch "$dir/done"
wait
exit "$status"
