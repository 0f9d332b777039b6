# Shared steps of the fault checks, on top of the end-to-end helpers: a
# private mount namespace when root (so that read-only mounts, a small disk
# and a hidden soundfont folder stay inside the test and vanish with it),
# a settings file to start from, and checks of what the program left.
# Set FAULT_MOUNTS=1 before sourcing to get the namespace.
if [ "${FAULT_MOUNTS:-0}" = 1 ] && [ "$(id -u)" = 0 ] && [ -z "${TOCSAL_FAULT_NS:-}" ] &&
  unshare -m --propagation private true 2>/dev/null; then
  TOCSAL_FAULT_NS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

MOUNTS=()
KEYS=(Size Mute Quarter EnhancedHands AllowDrag OnTop ChimeName DialName StyleName X Y SystemTray StartMinimised)
SETTINGS_DIR=$(dirname "$SETTINGS")

fault_cleanup() {
  local i
  for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do umount -l "${MOUNTS[i]}" 2>/dev/null || true; done
  chmod -R u+w "$W" 2>/dev/null || true
  cleanup
}
trap fault_cleanup EXIT

# Mounts are possible: root inside the test's own namespace.
can_mount() { [ -n "${TOCSAL_FAULT_NS:-}" ]; }

mount_tmpfs() {  # folder, size
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2,mode=0755" tmpfs "$1"
  MOUNTS+=("$1")
}

# The folder and everything below it read-only: a read-only bind mount as
# root (permission bits do not stop root), else the permission bits.
make_read_only() {
  if can_mount; then
    mount --bind "$1" "$1"
    MOUNTS+=("$1")
    mount -o remount,bind,ro "$1"
  elif [ "$(id -u)" = 0 ]; then
    echo "skipped: root without a mount namespace cannot make a folder read-only"
    exit 77
  else
    chmod -R a-w "$1"
  fi
}

# A settings file with LF line ends, which the program's own save never
# writes (it writes CR LF): a byte-identical file afterwards was not saved.
seed_settings() {  # key=value ...
  mkdir -p "$SETTINGS_DIR"
  { echo "[Settings]"; printf '%s\n' "$@"; } > "$SETTINGS"
}

DEFAULT_SEED=(Size=60 Mute=0 Quarter=1 EnhancedHands=1 AllowDrag=0 OnTop=0 ChimeName=Air DialName=Roman
  "StyleName=Ships Bells - Standard" X=120 Y=80 SystemTray=0 StartMinimised=0)

# The section's values in key order, one "key=value" a line, CR dropped.
settings_values() {
  local key
  for key in "${KEYS[@]}"; do
    grep -a -i "^$key=" "$1" | tr -d '\r' || true
  done
}

# The file is a complete save: a regular file whose section holds each of
# the thirteen keys exactly once.
expect_complete() {
  local file=${1:-$SETTINGS} key count
  [ -f "$file" ] || fail "no settings file"
  [ -s "$file" ] || fail "the settings file is empty"
  grep -aqx $'\\[Settings\\]\r\\?' "$file" || fail "no [Settings] section"
  for key in "${KEYS[@]}"; do
    count=$(grep -a -c -i "^$key=" "$file" || true)
    [ "$count" -eq 1 ] || fail "key $key appears $count times"
  done
}

# No temporary file of a failed save is left next to the settings.
expect_no_leftovers() {
  local left
  left=$(find "$SETTINGS_DIR" -name '*.new' 2>/dev/null | head -n 1)
  [ -z "$left" ] || fail "a temporary file was left: $left"
}

# The program is still running.
expect_running() { kill -0 "$APP" 2>/dev/null || { cat "$W/program.log" >&2; fail "the program ended"; }; }

# The program ends within the given seconds with the given status; one
# that does not is killed and the check fails.
expect_end() {  # seconds, status
  local i status=0
  for ((i = 0; i < $1 * 10; i++)); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$APP" 2>/dev/null; then
    kill -KILL "$APP" 2>/dev/null || true
    wait "$APP" 2>/dev/null || true
    cat "$W/program.log" >&2
    fail "the program did not end within $1 seconds"
  fi
  wait "$APP" || status=$?
  [ "$status" -eq "$2" ] || { cat "$W/program.log" >&2; fail "exit status $status, expected $2"; }
}

# SIGTERM, then an orderly end with status 0.
stop_program() {
  kill -TERM "$APP"
  expect_end 10 0
}

# The window's geometry as WIDTH, HEIGHT, X and Y.
window_geometry() { eval "$(xdotool getwindowgeometry --shell "$WIN")"; }

FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
need_faketime() {
  [ -f "$FAKETIME_LIB" ] || { echo "skipped: libfaketime is not installed"; exit 77; }
}

# Starts the program with the local time running from the given moment.
start_program_at() {  # "YYYY-MM-DD hh:mm:ss"
  TZ=Europe/London FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$FAKETIME_LIB start_program
}

# The program starts four seconds before 15:00; the hour's chime is asked
# for and its first part written to the chime file, which is all that can
# happen when it cannot sound. The program must go on running, survive the
# chime's end, say why on standard error in one line (the given text)
# once, and remove the chime file at its own end.
chime_that_cannot_sound() {  # the line's text after "tocsal: chimes are silent: "
  local reason=$1
  need_faketime
  local chime="$DATA/System/Critical/Temp/TOCSAL.MID" i
  start_program_at "2026-12-18 14:59:56"
  wait_window
  for i in $(seq 100); do [ -s "$chime" ] && break; sleep 0.1; done
  [ -s "$chime" ] || fail "no chime was asked for at 15:00"
  sleep 3
  expect_running
  stop_program
  [ ! -e "$chime" ] || fail "the chime file was left behind"
  expect_complete
  local said
  said=$(grep -c "^tocsal: chimes are silent: $reason" "$W/program.log" || true)
  [ "$said" -eq 1 ] || { cat "$W/program.log" >&2; fail "standard error said \"$reason\" $said times, not once"; }
}
