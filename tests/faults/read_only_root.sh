#!/usr/bin/env bash
# A read-only settings folder: the program runs with the settings it reads,
# and its save at the end fails, leaving the old file. A read-only data
# root: the instance lock cannot be taken, which counts as a running
# instance; no such instance answers, so the program says so and ends at
# once with status 1, touching nothing.
FAULT_MOUNTS=1
source "$(dirname "$0")/faultlib.sh"
start_xvfb
seed_settings "${DEFAULT_SEED[@]}"
cp "$SETTINGS" "$W/seed.ini"

make_read_only "$SETTINGS_DIR"
start_program
wait_window
window_geometry
[ "$WIDTH" -lt 200 ] || fail "window is $WIDTH wide: Size=60 was not read"
stop_program
cmp -s "$SETTINGS" "$W/seed.ini" || fail "the settings file changed in a read-only folder"
expect_no_leftovers
echo "ok: read-only settings folder: ran at ${WIDTH}x$HEIGHT, ended with status 0, the old file stayed"

make_read_only "$DATA"
start_program
expect_end 5 1
grep -q 'no running clock answered' "$W/program.log" || fail "the program did not say why it ended"
cmp -s "$SETTINGS" "$W/seed.ini" || fail "the settings file changed under a read-only root"
[ -z "$(xdotool search --onlyvisible --class tocsal 2>/dev/null || true)" ] || fail "a window was shown"
echo "ok: read-only data root: the program said so and ended at once with status 1, nothing written"
