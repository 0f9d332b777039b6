#!/usr/bin/env bash
# The settings' SoundFont= is the user's: the clock keeps the line as it
# stands when it saves its settings, and never adds one.
source "$TOCSAL_SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb

run_and_end() {
  start_program
  wait_window
  kill -TERM "$APP"
  expect_exit 0
}

line='SoundFont=/opt/My Fonts/Bells "1".sf2'
write_settings "Size=60" "$line"
run_and_end
grep -qxF "$line"$'\r' "$SETTINGS" || grep -qxF "$line" "$SETTINGS" || fail "the SoundFont line was not kept: $(cat "$SETTINGS")"
[ "$(grep -c '^SoundFont=' "$SETTINGS")" -eq 1 ] || fail "SoundFont appears more than once"
grep -q '^StartMinimised=' "$SETTINGS" || fail "the settings were not saved"

write_settings "Size=60"
run_and_end
! grep -qi '^SoundFont=' "$SETTINGS" || fail "the clock wrote a SoundFont line of its own"
echo "ok: SoundFont= kept on save and never written"
