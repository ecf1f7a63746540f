#!/bin/sh
# Runs the Windows console tests under wine in a terminal that script(1)
# makes.  When a test writes the start of a command line into the file
# named in CARTLOG_CTRL_C_FILE, the process of that command line, found by
# its process ID among those of the terminal's session alone, gets the
# SIGINT that a Ctrl+C at the terminal gives, which wine turns into the
# console's Ctrl+C event; typed into the terminal, it would reach the test
# program as well.
#   tests/console-run.sh WINE TEST-PROGRAM
set -eu
wine=$1
program=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/cartlog-console.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The terminal's input: a fifo that the helper below holds open, so that
# the terminal never sees its input end while the tests run.
mkfifo "$dir/keys"
(
	exec 3>"$dir/keys"
	until [ -e "$dir/done" ]; do
		if [ -s "$dir/ctrl-c" ] && [ -s "$dir/session" ]; then
			line=$(cat "$dir/ctrl-c")
			session=$(cat "$dir/session")
			for pid in $(pgrep -s "$session" -f "^$line" || true); do
				kill -INT "$pid" 2>/dev/null || true
			done
			rm -f "$dir/ctrl-c"
		fi
		sleep 0.05
	done
) &
# The tests' verdict is the report they write: wine's own exit status
# says little.  The shell that script(1) starts leads the terminal's
# session, whose ID is its own.
CARTLOG_CTRL_C_FILE=$dir/ctrl-c script -qfec \
    "echo \$\$ >'$dir/session' && exec $wine $program --gtest_output=xml:Z:$dir/report.xml" \
    /dev/null <"$dir/keys" || true
touch "$dir/done"
wait
head=$(grep -m 1 '<testsuites ' "$dir/report.xml" 2>/dev/null || true)
case $head in
*' tests="0"'* | '') echo "console-run.sh: the tests ran to no report" >&2; exit 1 ;;
esac
case $head in
*' failures="0"'*' errors="0"'*) echo "console-run.sh: $head"; exit 0 ;;
esac
echo "console-run.sh: $head" >&2
grep -A 3 '<failure' "$dir/report.xml" >&2
exit 1
