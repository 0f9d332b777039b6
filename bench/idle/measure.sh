#!/usr/bin/env bash
# Measures what an idle X program costs: starts it on $DISPLAY, waits for
# its window, lets it settle, then samples /proc over the given seconds.
# Prints: name cpu_ms_per_minute wakeups_per_second rss_mb start_to_map_ms
#   measure.sh NAME SECONDS WINDOW-PATTERN COMMAND...
set -euo pipefail
name=$1 seconds=$2 pattern=$3
shift 3

clock_ms() { date +%s%3N; }

# CPU time of all threads in nanoseconds (user + system, from the
# scheduler's own accounting, which is not rounded to clock ticks), and
# context switches of all threads (voluntary and involuntary).
cpu_of() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
switches_of() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s + 0}'
}
rss_of() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# The first map of a top-level window as the X server reports it: xev on
# the root window's substructure (the server has no window manager, so
# every top-level window is the root's child), waited for without asking
# the server anything meanwhile. Without xev the window is looked for with
# xdotool every 20 ms, which adds some 10 to 30 ms and wanders with it.
watch=$(mktemp -d)
if command -v xev >/dev/null; then
  { xev -root -event substructure 2>/dev/null & echo $! >"$watch/xev"; wait; } |
    { grep -q MapNotify && clock_ms >"$watch/mapped"; } &
  sleep 0.3  # xev has selected the events
fi
start=$(clock_ms)
"$@" >/dev/null 2>&1 &
pid=$!
mapped=""
if [ -s "$watch/xev" ]; then
  for _ in $(seq 600); do
    [ -s "$watch/mapped" ] && break
    sleep 0.01
  done
  [ -s "$watch/mapped" ] && mapped=$(( $(cat "$watch/mapped") - start ))
  kill "$(cat "$watch/xev")" 2>/dev/null || true
else
  for _ in $(seq 300); do
    if xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || xdotool search --onlyvisible --class "$pattern" >/dev/null 2>&1; then
      mapped=$(( $(clock_ms) - start ))
      break
    fi
    sleep 0.02
  done
fi
rm -rf "$watch"
sleep 3
cpu0=$(cpu_of "$pid") sw0=$(switches_of "$pid") t0=$(clock_ms)
sleep "$seconds"
cpu1=$(cpu_of "$pid") sw1=$(switches_of "$pid") t1=$(clock_ms)
rss=$(rss_of "$pid")
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
elapsed_ms=$(( t1 - t0 ))
awk -v n="$name" -v c=$((cpu1 - cpu0)) -v s=$((sw1 - sw0)) -v e="$elapsed_ms" -v r="$rss" -v m="${mapped:-NA}" \
  'BEGIN { printf "%s %.1f %.2f %s %s\n", n, c / 1e6 * 60000 / e, s * 1000 / e, r, m }'
