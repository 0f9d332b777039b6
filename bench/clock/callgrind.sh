#!/usr/bin/env bash
# Instructions per Render, and per tick in which only the seconds moved,
# under callgrind: bench_render twice with different run counts, collecting
# only inside the function; the difference divided by the extra runs leaves
# out the set-up.
#   callgrind.sh [build-dir]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
W=$(mktemp -d /tmp/tocsal-callgrind.XXXXXX)
trap 'rm -rf "$W"' EXIT
dials=$(QT_QPA_PLATFORM=offscreen "$build/bench/clock/bench_render" 1 2>/dev/null | grep -c '^render')
ir() {
  QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$W/out.$2.$1" \
    --toggle-collect="$2" "$build/bench/clock/bench_render" "$1" >/dev/null 2>"$W/log.$2.$1"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$W/log.$2.$1"
}
for what in 'TTocsal::Render(int, int, bool)' 'TTocsal::TimerTick()'; do
  low=$(ir 10 "$what") high=$(ir 60 "$what")
  echo "instructions per call of $what at 100 %: $(( (high - low) / (dials * 50) )) (mean of $dials dials)"
done
