#!/usr/bin/env bash
# Tocsal next to other idle clocks under one Xvfb: each program runs alone,
# in turn, with its own HOME; every round takes the programs in a rotated
# order so that drift of the machine spreads over all of them. Prints a
# Markdown table of the medians and Tocsal's ratio to each peer.
#
#   run.sh [--seconds N] [--rounds N] [--starts N] [--quick] [--all | --only "name name..."]
#          [--extra "name|window-pattern|command"]... [--dpi N]
#
# --quick is one round of 10 s. Names: tocsal floor (the cheapest Qt
# program of the clock's size and shape: frameless, elliptical, repainted
# once a second on the second) xclock (-update 1) oclock buici-clock; with
# --all also tocsal-polling barewindow (a plain Qt window repainted every
# 1000 ms) barewindow-50ms (woken every 50 ms by a timer) barewindow-thread
# (the same tick from a thread). Programs come from $TOCSAL_BUILD_DIR (default
# build/); the peers from the Debian packages x11-apps and buici-clock.
# --extra adds a program (for instance an older build of Tocsal).
# --dpi N sets the screen's Xft.dpi, which the Qt programs follow: 192 is a
# screen at 200 %, where they draw twice the pixels each way.
# --starts N (default 5): after each idle measurement the program is also
# started N more times in a row with the same home (bench/idle/starts.sh);
# the start column is the median of all those starts, since one start a
# round wanders by a quarter on a shared machine.
# No measurement spans a quarter hour: Tocsal chimes then, and a chime is
# not idle.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TOCSAL_BUILD_DIR:-$root/build}
seconds=60 rounds=3 starts=5 only="tocsal floor xclock oclock buici-clock" extras=() dpi=
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --starts) starts=$2; shift 2 ;;
    --quick) seconds=10; rounds=1; shift ;;
    --only) only=$2; shift 2 ;;
    --all) only=""; shift ;;
    --extra) extras+=("$2"); shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--rounds N] [--starts N] [--quick] [--all | --only NAMES] [--extra 'name|pattern|command'] [--dpi N]" >&2; exit 2 ;;
  esac
done

missing=()
for tool in Xvfb xdotool xev xrdb oclock xclock buici-clock; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=900 \
      xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils buici-clock >/dev/null
  else
    echo "missing: ${missing[*]}; install: sudo apt-get install xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils buici-clock" >&2
    exit 1
  fi
fi

# name | window pattern | command
programs=(
  "tocsal|tocsal|$build/tocsal"
  "tocsal-polling|tocsal|$build/tocsal-polling"
  "floor|barewindow|$build/bench/sidebyside/bench_barewindow --floor"
  "barewindow|barewindow|$build/bench/sidebyside/bench_barewindow"
  "barewindow-50ms|barewindow|$build/bench/sidebyside/bench_barewindow --tick 50"
  "barewindow-thread|barewindow|$build/bench/sidebyside/bench_barewindow --tick 50 --thread"
  "xclock|xclock|xclock -update 1"
  "oclock|oclock|oclock"
  "buici-clock|buiciClock|buici-clock"
)
if [ -n "$only" ]; then
  kept=()
  for entry in "${programs[@]}"; do
    for name in $only; do [ "${entry%%|*}" = "$name" ] && kept+=("$entry"); done
  done
  programs=("${kept[@]}")
fi
programs+=("${extras[@]}")
for entry in "${programs[@]}"; do
  IFS='|' read -r name _ command <<<"$entry"
  binary=${command%% *}
  command -v "$binary" >/dev/null || { echo "$name: $binary not found (build first: cmake --build build)" >&2; exit 1; }
done

source "$here/../lib.sh"
bench_workdir sidebyside
exec 3> "$W/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -wr >"$W/xvfb.log" 2>&1 &
bench_track $!
exec 3>&-
for _ in $(seq 100); do [ -s "$W/display" ] && break; sleep 0.1; done
[ -s "$W/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$W/display")"
[ -z "$dpi" ] || echo "Xft.dpi: $dpi" | xrdb -merge
unset WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME

# Waits when the next quarter hour would fall inside the next measurement
# (start, settling, the sampled seconds and some margin), or while its
# minute lasts: a clock started during that minute chimes at once.
clear_of_quarter() {
  local now into need=$((seconds + 15))
  now=$(date +%s)
  into=$((now % 900))
  if [ $((into + need)) -ge 900 ]; then sleep $((900 - into + 62));
  elif [ "$into" -lt 62 ]; then sleep $((62 - into)); fi
}

count=${#programs[@]}
for round in $(seq "$rounds"); do
  for i in $(seq 0 $((count - 1))); do
    IFS='|' read -r name pattern command <<<"${programs[$(( (i + round - 1) % count ))]}"
    # The same private home in every round, as a user's would be.
    home=$W/home-$name runtime=$W/xdg-$name
    mkdir -p "$home" && mkdir -p -m 700 "$runtime"
    clear_of_quarter
    # shellcheck disable=SC2086
    HOME=$home XDG_RUNTIME_DIR=$runtime "$here/../idle/measure.sh" "$name" "$seconds" "$pattern" $command >>"$W/results"
    echo "round $round: $(tail -n 1 "$W/results")" >&2
    if [ "$starts" -gt 0 ]; then
      # shellcheck disable=SC2086
      HOME=$home XDG_RUNTIME_DIR=$runtime "$here/../idle/starts.sh" "$name" "$starts" $command >>"$W/starts"
      echo "round $round: $name starts $(grep "^$name " "$W/starts" | tail -n "$starts" | awk '{printf "%s ", $2}')" >&2
    fi
  done
done

touch "$W/starts"
awk -v seconds="$seconds" -v rounds="$rounds" -v startsEach="$starts" '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function ratio(a, b) { return (b + 0 == 0) ? "-" : sprintf("%.2f", a / b) }
  FILENAME ~ /starts$/ { if ($2 != "NA") started[$1] = started[$1] " " $2; next }
  {
    if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 }
    cpu[$1] = cpu[$1] " " $2; wake[$1] = wake[$1] " " $3; rss[$1] = rss[$1] " " $4
    if ($5 != "NA") map[$1] = map[$1] " " $5
  }
  END {
    for (i = 1; i <= n; i++) {
      p = order[i]
      c[p] = median(cpu[p]); w[p] = median(wake[p]); r[p] = median(rss[p])
      m[p] = (p in started) ? median(started[p]) : (p in map) ? median(map[p]) : "NA"
    }
    printf "Idle programs under Xvfb, %d round(s) of %d s, medians", rounds, seconds
    if (startsEach > 0) printf "; the start is the median of %d starts each", rounds * startsEach
    printf ".\n\n"
    printf "| program | CPU ms per minute | wake-ups per second | resident MB | start to mapped window ms | Tocsal / it: CPU | wake-ups | memory | start |\n"
    printf "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n"
    for (i = 1; i <= n; i++) {
      p = order[i]
      if ("tocsal" in c && p != "tocsal")
        rc = ratio(c["tocsal"], c[p]) " | " ratio(w["tocsal"], w[p]) " | " ratio(r["tocsal"], r[p]) " | " ((m[p] == "NA" || m["tocsal"] == "NA") ? "-" : ratio(m["tocsal"], m[p]))
      else
        rc = "- | - | - | -"
      printf "| %s | %.1f | %.1f | %.1f | %s | %s |\n", p, c[p], w[p], r[p], m[p], rc
    }
    if ("tocsal" in c) {
      printf "\n"
      if ("buici-clock" in c) aim("CPU at most 0.8 x buici-clock", c["tocsal"], 0.8 * c["buici-clock"])
      if ("floor" in c) aim("CPU at most 1.25 x the floor", c["tocsal"], 1.25 * c["floor"])
      aim("wake-ups at most 3 a second", w["tocsal"], 3)
      if ("floor" in c) aim("resident memory at most the floor + 4 MB", r["tocsal"], r["floor"] + 4)
      if ("floor" in c && m["floor"] != "NA" && m["tocsal"] != "NA") aim("start to mapped window at most 1.3 x the floor", m["tocsal"], 1.3 * m["floor"])
    }
  }
  function aim(what, value, limit) { printf "- %s: %.1f against %.1f, %s\n", what, value, limit, value <= limit ? "met" : "NOT met" }' "$W/results" "$W/starts"
