#!/usr/bin/env bash
# Times an X program's start: from the start of the process to the first
# map of a top-level window as the X server reports it (xev watching the
# root window's children), COUNT times in a row, each start ended as soon
# as its window is mapped and the program has had a moment to settle.
# Prints one line per start: NAME MILLISECONDS (NA when no window came).
#   starts.sh NAME COUNT COMMAND...
set -euo pipefail
name=$1 count=$2
shift 2
command -v xev >/dev/null || { echo "starts.sh: needs xev (x11-utils)" >&2; exit 1; }

for _ in $(seq "$count"); do
  watch=$(mktemp -d)
  { xev -root -event substructure 2>/dev/null & echo $! >"$watch/xev"; wait; } |
    { grep -q MapNotify && date +%s%N >"$watch/mapped"; } &
  sleep 0.3  # xev has selected the events
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1000); do
    [ -s "$watch/mapped" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  if [ -s "$watch/mapped" ]; then
    echo "$name $(( ($(cat "$watch/mapped") - start) / 1000 ))" | awk '{printf "%s %.1f\n", $1, $2 / 1000}'
  else
    echo "$name NA"
  fi
  kill "$(cat "$watch/xev")" 2>/dev/null || true
  # Settled, so that the end of one start does not slow the next.
  sleep 0.5
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$watch"
done
