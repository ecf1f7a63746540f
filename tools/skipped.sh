#!/bin/sh
# Says which tests of the last ctest run in BUILD_DIR were skipped, and
# which cases of the tests that ran this build left out, each with the
# reason that the test gave, as ctest's own summary does not.
#   tools/skipped.sh BUILD_DIR
set -eu
[ $# -eq 1 ] || { echo "usage: tools/skipped.sh BUILD_DIR" >&2; exit 2; }
log=$1/Testing/Temporary/LastTest.log
[ -r "$log" ] || { echo "skipped.sh: $log: no ctest run to read" >&2; exit 1; }
tr -d '\r' <"$log" | awk '
/^\[ RUN      \] / { test = $0; sub(/^\[ RUN      \] /, "", test) }
/: Skipped$/ { reason = ""; grab = 1; next }
grab && /^\[  SKIPPED \] / { print "skipped: " test ": " reason; skipped++; grab = 0; next }
grab { reason = reason (reason == "" ? "" : " ") $0; next }
/^\[ LEFT OUT \] / { sub(/^\[ LEFT OUT \] /, ""); print "left out: " $0; left++ }
END {
	printf "skipped.sh: %d test%s skipped, %d case%s left out\n",
	    skipped, skipped == 1 ? "" : "s", left, left == 1 ? "" : "s"
}'
