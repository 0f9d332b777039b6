#!/usr/bin/env bash
# bench_onsecond with a private HOME (the clock writes its data folders).
#   run.sh [seconds] [chimes]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${TOCSAL_BUILD_DIR:-$here/../../build}
source "$here/../lib.sh"
bench_workdir onsecond
mkdir -p -m 700 "$W/runtime"
HOME=$W XDG_RUNTIME_DIR=$W/runtime "$build/bench/onsecond/bench_onsecond" "$@"
