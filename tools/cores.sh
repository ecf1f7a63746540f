#!/bin/sh
# Prints how many jobs to run at once here: the CPUs that this process may
# use, where the system can say.
#   tools/cores.sh
set -eu
me=cores.sh
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
cores
