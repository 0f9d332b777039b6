# Shared steps of the end-to-end checks: a private home, an own Xvfb, the
# real program, and clean-up of everything started here (by PID).
set -euo pipefail

PROGRAM=${1:?program path}
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
W=$(mktemp -d /tmp/tocsal-e2e.XXXXXX)
export HOME=$W/home XDG_RUNTIME_DIR=$W/xdg
unset XDG_DATA_HOME XDG_CONFIG_HOME WAYLAND_DISPLAY
mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
DATA="$HOME/.local/share/applications/Orvak Enterprises"
SETTINGS="$DATA/System/Critical/Settings/Tocsal.INI"
AUTOSTART="$HOME/.config/autostart/Tocsal.desktop"
PIDS=()

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$W"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

need() {
  local tool
  for tool in "$@"; do command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }; done
}

start_xvfb() {
  need Xvfb xdotool xwininfo import
  # -noreset: a server that resets when its last client leaves refuses the
  # next program that connects during the reset, which a busy machine
  # stretches long enough to hit.
  exec 3> "$W/display"
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset -wr >"$W/xvfb.log" 2>&1 &
  PIDS+=($!)
  exec 3>&-
  local i
  for i in $(seq 100); do [ -s "$W/display" ] && break; sleep 0.1; done
  [ -s "$W/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$W/display")"
}

# Starts the program (or the given copy of it) in the background; its PID
# is in APP.
start_program() {
  "${1:-$PROGRAM}" >"$W/program.log" 2>&1 &
  APP=$!
  PIDS+=($APP)
}

# The program's top-level windows that are mapped now, one id a line: the
# clock, and a menu while one is open. The tray icon lives inside the tray
# and does not count.
mapped_windows() {
  local w
  for w in $(xwininfo -root -children 2>/dev/null | awk '/\("tocsal" "org.example.Tocsal"\)/ { print $1 }'); do
    if xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; then echo $((w)); fi
  done
}

# The clock window when it is mapped (the program's only mapped window).
clock_window() {
  local windows
  windows=$(mapped_windows)
  [ -n "$windows" ] && [ "$(echo "$windows" | wc -l)" -eq 1 ] && echo "$windows"
}

# Waits until the clock window is mapped; its id is in WIN.
wait_window() {
  local i seen=""
  WIN=""
  # The same window twice in a row: the start shows the clock once in a
  # short-lived native window of its own before the one that stays.
  for i in $(seq 100); do
    if WIN=$(clock_window); then
      [ "$WIN" = "$seen" ] && return 0
      seen=$WIN
    else
      seen=""
    fi
    sleep 0.1
  done
  tail -n 20 "$W/program.log" >&2
  fail "no window was mapped"
}

# Waits for the program to end and checks its status.
expect_exit() {
  local want=$1 status=0 i
  for i in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$APP" 2>/dev/null && { cat "$W/program.log" >&2; fail "the program did not end within 10 s"; }
  wait "$APP" || status=$?
  [ "$status" -eq "$want" ] || { cat "$W/program.log" >&2; fail "exit status $status, expected $want"; }
}

# The colour of a pixel of the screen as "r,g,b".
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

# Waits up to ten seconds for a command to succeed.
wait_for() {
  local i
  for i in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Writes the settings file: a [Settings] section with the given lines.
write_settings() {
  mkdir -p "$(dirname "$SETTINGS")"
  { printf '[Settings]\r\n'; printf '%s\r\n' "$@"; } >"$SETTINGS"
}

# Records the windows mapped on the screen from now on (watch_maps), and
# counts them (maps_seen).
watch_maps() {
  need xev
  xev -root -event substructure >"$W/maps.log" 2>&1 &
  PIDS+=($!)
  # Windows of xev's own, mapped until the watch has seen one (it may not
  # listen yet when the first is mapped): from then on it misses nothing.
  local try probe i seen=""
  for try in 1 2 3 4 5; do
    xev -geometry 1x1+0+0 >/dev/null 2>&1 &
    probe=$!
    for i in $(seq 10); do grep -q '^MapNotify' "$W/maps.log" && seen=1 && break; sleep 0.1; done
    kill "$probe"
    wait "$probe" 2>/dev/null || true
    [ -n "$seen" ] && break
  done
  [ -n "$seen" ] || fail "the map watch does not see windows"
  MAPS_BEFORE=$(grep -c '^MapNotify' "$W/maps.log")
}
maps_seen() { echo $(($(grep -c '^MapNotify' "$W/maps.log") - MAPS_BEFORE)); }

# A standalone XEmbed tray at the top right of the screen.
start_trayer() {
  need trayer
  trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
    --transparent false --SetDockType false >"$W/trayer.log" 2>&1 &
  PIDS+=($!)
  wait_for sh -c 'xwininfo -root -tree | grep -q "\"panel\": (\"panel\" \"trayer\")"' || fail "trayer did not start"
}

# The program's icon embedded in trayer's panel, if any.
tray_icon() {
  { xwininfo -root -tree 2>/dev/null || true; } | awk '
    /"panel": \("panel" "trayer"\)/ { inside = 1; depth = match($0, /[^ ]/); next }
    inside && match($0, /[^ ]/) <= depth { inside = 0 }
    inside && /\("tocsal" "org.example.Tocsal"\)/ { print $1; exit }'
}

# A PulseAudio server of our own with a null sink "ci" as the default
# output; what is played there can be recorded from "ci.monitor".
start_pulse() {
  need pulseaudio pactl parecord
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
    --load="module-native-protocol-unix socket=$W/pulse.sock auth-anonymous=1" \
    --load="module-null-sink sink_name=ci rate=44100 channels=2" >"$W/pulse.log" 2>&1 &
  PIDS+=($!)
  export PULSE_SERVER=unix:$W/pulse.sock
  wait_for pactl info >/dev/null 2>&1 || { cat "$W/pulse.log" >&2; fail "PulseAudio did not start"; }
  pactl set-default-sink ci
}

# Runs the calling script again, up to three times, until one run passes;
# a skip ends it at once. Returns only inside such a run.
three_tries() {
  [ -z "${TOCSAL_CHIME_TRY:-}" ] || return 0
  local try status
  for try in 1 2 3; do
    TOCSAL_CHIME_TRY=$try bash "$0" "$@" && exit 0
    status=$?
    [ "$status" -eq 77 ] && exit 77
    echo "(try $try of 3 failed)"
  done
  exit 1
}

# What hearing the real program at a faked time needs: libfaketime, a
# soundfont and the onset tool.
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
ONSETS=${TOCSAL_BINARY_DIR:-$(dirname "$PROGRAM")}/tests/e2e/e2e_onsets
need_hearing() {
  [ -r "$FAKETIME_LIB" ] || { echo "skipped: libfaketime is not installed"; exit 77; }
  ls /usr/share/sounds/sf2/*.sf2 >/dev/null 2>&1 || { echo "skipped: no soundfont in /usr/share/sounds/sf2"; exit 77; }
  [ -x "$ONSETS" ] || fail "the onset tool $ONSETS is not built"
}

# Records the null sink into $W/rec.wav from now on (REC is the recorder).
# The recording's first sample in real time: the recorder may take seconds
# to start, so it is read off the file's growth (each poll's time less the
# length recorded so far; the smallest value lags least).
start_recording() {
  parecord -d ci.monitor --latency-msec=10 --file-format=wav "$W/rec.wav" >"$W/parecord.log" 2>&1 &
  REC=$!
  PIDS+=($REC)
  wait_for recording_started || fail "parecord records nothing"
  local i
  for i in $(seq 50); do echo "$(date +%s.%N) $(recorded_bytes)"; sleep 0.02; done >"$W/polls"
}
recorded_bytes() { stat -c %s "$W/rec.wav" 2>/dev/null || echo 0; }
recording_started() { [ "$(recorded_bytes)" -gt 4096 ]; }
stop_recording() {
  kill -INT "$REC"
  wait "$REC" || true
}

# Starts the program with its local time (Europe/London) faked so that the
# given time falls on the whole second R of real time, $2 seconds from now.
# A fixed offset from the real clock: with "@" the offset is taken when the
# library loads, an unknown moment after the launch.
start_program_at() {
  local E OFFSET
  E=$(TZ=Europe/London date -d "$1" +%s)
  R=$(($(date +%s) + $2))
  OFFSET=$((E - R))
  [ "$OFFSET" -ge 0 ] && OFFSET="+$OFFSET"
  TZ=Europe/London FAKETIME="$OFFSET" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB" start_program
}

# The onsets of the stopped recording in ms from its first sample (ONSET),
# and where the real time R falls in it (AT_R).
read_onsets() {
  local A BYTES_PER_S T0
  read -r -a A <<<"$("$ONSETS" "$W/rec.wav")" || true
  [ "${A[0]:-}" = data ] || fail "the recording could not be read"
  BYTES_PER_S=$((A[3] * A[5] * 2))
  ONSET=("${A[@]:9}")
  T0=$(awk -v d="${A[1]}" -v b="$BYTES_PER_S" '$2 > d { t = $1 - ($2 - d) / b; if (!n++ || t < m) m = t } END { printf "%.3f", m }' "$W/polls")
  AT_R=$(awk -v r="$R" -v t="$T0" 'BEGIN { printf "%d", (r - t) * 1000 }')
}

# A real window manager, for iconify, WM_STATE and the taskbar's view of
# the windows (its client list).
start_openbox() {
  need openbox xprop
  openbox --sm-disable >"$W/openbox.log" 2>&1 &
  PIDS+=($!)
  wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || fail "openbox did not start"
  # It announces itself before it has finished starting; a window mapped
  # in between can stay unmanaged.
  sleep 1
}

# The clock window as the window manager knows it (the program's window
# with a WM_STATE, at least 100 pixels wide), of the given process or APP;
# nothing when the clock is withdrawn (hidden).
managed_clock() {
  local w WIDTH=0
  for w in $(xdotool search --pid "${1:-$APP}" 2>/dev/null); do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state' || continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep WIDTH)"
    [ "${WIDTH:-0}" -ge 100 ] && { echo "$w"; return 0; }
  done
  return 1
}

# "Normal", "Iconic", or "Withdrawn" when the window manager has no clock.
clock_state() {
  local w
  w=$(managed_clock "$@") || { echo Withdrawn; return; }
  xprop -id "$w" WM_STATE | awk '/window state/ { print $3 }'
}
clock_is() { [ "$(clock_state)" = "$1" ]; }

# Whether the clock has an entry in the taskbar: listed by the window
# manager and not kept out of taskbars.
in_taskbar() {
  local w hex
  w=$(managed_clock "$@") || return 1
  hex=$(printf '0x%x' "$w")
  xprop -root _NET_CLIENT_LIST | grep -qw "$hex" || return 1
  ! xprop -id "$w" _NET_WM_STATE _NET_WM_WINDOW_TYPE | grep -Eq 'SKIP_TASKBAR|_NET_WM_WINDOW_TYPE_UTILITY'
}

# Whether a popup menu of the program is open: a shown window of it, at
# least 50 pixels wide, that the window manager does not manage.
popup_open() {
  local w WIDTH=0
  for w in $(xdotool search --onlyvisible --pid "${1:-$APP}" 2>/dev/null); do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state' && continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep WIDTH)"
    [ "${WIDTH:-0}" -ge 50 ] && return 0
  done
  return 1
}

# A private session bus (its address exported) with the StatusNotifier
# watcher of sni_watcher.py on it, which lists the items that register in
# $W/items; extra arguments go to the watcher (--silent: it never answers).
start_sni_watcher() {
  need dbus-daemon dbus-send
  /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "skipped: python3-dbus or python3-gi is not installed"; exit 77; }
  exec 4> "$W/bus"
  dbus-daemon --session --nofork --nopidfile --print-address=4 >"$W/dbus.log" 2>&1 &
  PIDS+=($!)
  exec 4>&-
  wait_for test -s "$W/bus" || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$W/bus")
  : >"$W/items"
  /usr/bin/python3 "$E2E_DIR/sni_watcher.py" "$W/items" "$@" >"$W/watcher.log" 2>&1 &
  PIDS+=($!)
  wait_for watcher_up || { cat "$W/watcher.log" >&2; fail "the watcher did not start"; }
}
watcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true
}
