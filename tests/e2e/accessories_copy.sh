#!/usr/bin/env bash
# Every start leaves a current copy of the program, with its run bit, in the
# data root's "Accessories" folder; that copy starts and runs itself (its own
# copy step leaves it as it is) and ends in order on SIGTERM.
source "$(dirname "$0")/lib.sh"
COPY="$DATA/Accessories/Tocsal"
current_copy() {
  [ -f "$COPY" ] || fail "$1: no program copy at $COPY"
  [ -x "$COPY" ] || fail "$1: the program copy has no run bit"
  cmp -s "$PROGRAM" "$COPY" || fail "$1: the program copy differs from the program"
}
start_xvfb

start_program
wait_window
current_copy "first start"
kill -TERM "$APP"
expect_exit 0

# A stale copy, read-only and without its run bit, is replaced at the next start.
printf 'stale' >"$COPY"
chmod 0444 "$COPY"
start_program
wait_window
current_copy "start over a stale copy"
kill -TERM "$APP"
expect_exit 0

# An identical copy is left alone; one of the same size and other bytes is
# replaced, whatever its time says.
copy_before=$(stat -c '%i %Y' "$COPY")
start_program
wait_window
kill -TERM "$APP"
expect_exit 0
[ "$(stat -c '%i %Y' "$COPY")" = "$copy_before" ] || fail "an identical copy was written again"
printf 'X' | dd of="$COPY" bs=1 seek=100 conv=notrunc status=none
touch -d '2001-01-01' "$COPY"
start_program
wait_window
kill -TERM "$APP"
expect_exit 0
current_copy "start over a copy of the same size with other bytes"

copy_before=$(stat -c '%i %y %s' "$COPY")
start_program "$COPY"
wait_window
xdotool search --onlyvisible --pid "$APP" --class tocsal >/dev/null || fail "the window shown is not the copy's"
kill -TERM "$APP"
expect_exit 0
current_copy "after the copy ran"
[ "$(stat -c '%i %y %s' "$COPY")" = "$copy_before" ] || fail "the copy rewrote itself"
echo "ok: every start leaves a current copy; the copy runs, keeps itself and ends with 0"
