# Shared steps of the checks that attack the running clock as another
# user, as the same user in bulk, through its tray item and with hostile
# files, on top of the end-to-end helpers. Each check prints its figures.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
LOCK="$DATA/System/Critical/Active/Tocsal"

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Commands as the user nobody (only root can act as another user).
need_other_user() {
  need setpriv
  [ "$(id -u)" = 0 ] || { echo "skipped: acting as another user needs root"; exit 77; }
}
# Started in the background as "${AS_NOBODY[@]}" CMD &: setpriv becomes
# the command, so that $! is its PID and the clean-up ends it.
AS_NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# The channel's socket where the running clock listens now, and the name
# an older clock listened on in the abstract namespace (which anyone could
# take or flood): an attacker tries both.
channel_path() { /usr/bin/python3 "$HERE/channel_client.py" path "$LOCK"; }
abstract_name() { /usr/bin/python3 "$HERE/channel_client.py" abstract "$LOCK"; }

# Records a hash of the clock window's picture ten times a second (the
# seconds hand moves once a second) until stop_redraw_watch.
start_redraw_watch() {
  local win=$1
  (
    while :; do
      if sum=$(xwd -id "$win" -silent 2>/dev/null | md5sum); then echo "$(now_ms) ${sum%% *}"; fi
      sleep 0.1
    done
  ) >"$W/redraw.log" 2>/dev/null &
  REDRAW_WATCH=$!
  PIDS+=($REDRAW_WATCH)
}
stop_redraw_watch() {
  kill "$REDRAW_WATCH" 2>/dev/null || true
  wait "$REDRAW_WATCH" 2>/dev/null || true
  [ "$(awk '{ print $2 }' "$W/redraw.log" | sort -u | wc -l)" -ge 2 ] || fail "the redraw watch saw no change of the clock"
}
# The longest time in ms between two changes of the picture while watched.
longest_pause() {
  awk 'NR == 1 { last = $1; hash = $2; start = $1 }
       $2 != hash { if ($1 - last > longest) longest = $1 - last; last = $1; hash = $2 }
       { end = $1 }
       END { if (end - last > longest) longest = end - last; print longest + 0 }' "$W/redraw.log"
}

# Minimises the clock as a taskbar would and waits until it is iconified.
minimise_clock() {
  local w
  w=$(managed_clock) || fail "no clock to minimise"
  xdotool windowminimize "$w"
  wait_for clock_is Iconic || fail "the clock did not minimise (it is $(clock_state))"
}

# Runs a second start; its exit status in SECOND_STATUS and how long it
# took in SECOND_MS; with "restored", also waits for the clock to be shown
# again and gives that time in RESTORED_MS (-1 when it was not).
second_start() {
  local t0 i
  t0=$(now_ms)
  SECOND_STATUS=0
  timeout 30 "$PROGRAM" >"$W/second.log" 2>&1 || SECOND_STATUS=$?
  SECOND_MS=$(($(now_ms) - t0))
  RESTORED_MS=-1
  if [ "${1:-}" = restored ]; then
    for i in $(seq 50); do
      if clock_is Normal; then RESTORED_MS=$(($(now_ms) - t0)); break; fi
      sleep 0.1
    done
  fi
}

# CPU time of a process so far, in clock ticks (user and system).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

# Under the window manager: waits until the clock is shown; its window in WIN.
wait_clock_shown() {
  wait_for clock_is Normal || { tail -n 20 "$W/program.log" >&2; fail "the clock was not shown (it is $(clock_state))"; }
  WIN=$(managed_clock)
}

# Starts the program with the local time running from a fixed offset so
# that 15:00:00 (a chime) falls on the whole second CHIME_AT of real time,
# LEAD seconds from now.
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
CRAFTSF2=${TOCSAL_BINARY_DIR:-$(dirname "$PROGRAM")}/tests/hostile/craftsf2
start_program_before_chime() {
  local lead=$1 chime offset
  [ -r "$FAKETIME_LIB" ] || { echo "skipped: libfaketime is not installed"; exit 77; }
  chime=$(TZ=Europe/London date -d '2026-12-18 15:00:00' +%s)
  CHIME_AT=$(($(date +%s) + lead))
  offset=$((chime - CHIME_AT))
  [ "$offset" -ge 0 ] && offset="+$offset"
  TZ=Europe/London FAKETIME="$offset" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB" start_program
}
# Milliseconds from CHIME_AT until the program opens an audio stream, which
# it does up to a few seconds ahead of a chime that is due (negative then);
# "none" when it opens none within the given seconds.
chime_late_ms() {
  local i
  for i in $(seq $(($1 * 20))); do
    if [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; then echo $(($(now_ms) - CHIME_AT * 1000)); return; fi
    sleep 0.05
  done
  echo none
}
