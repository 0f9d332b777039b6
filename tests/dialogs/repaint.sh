#!/usr/bin/env bash
# The two lists of the real settings dialog, as the screen shows them, after a
# style change and after Defaults equal those of a freshly opened dialog.
source "$(dirname "$0")/screenlib.sh"
start_xvfb
clear_of_quarter_hours
start_program
wait_window
open_settings
# The focus starts in the chime list; Tab reaches the styles box, Down
# chooses the next style, one with ships' bells.
keys Tab Down
dialog_shot "$W/changed.png"
close_settings
open_settings   # the focus comes back to the styles box
dialog_shot "$W/fresh.png"
differ=$(lists_differ "$W/changed.png" "$W/fresh.png")
[ "$differ" = 0 ] || fail "after the style change $differ pixels of the lists differ from a fresh dialog"

# The ships' bells show in the fresh picture, so Defaults (back to
# "Normal") has something to take away.
keys alt+d
answer_restore_question
dialog_shot "$W/defaults.png"
close_settings
open_settings   # the focus comes back to "&Defaults"
dialog_shot "$W/fresh2.png"
differ=$(lists_differ "$W/defaults.png" "$W/fresh2.png")
[ "$differ" = 0 ] || fail "after Defaults $differ pixels of the lists differ from a fresh dialog"
styles=$(lists_differ "$W/fresh.png" "$W/fresh2.png")
[ "$styles" != 0 ] || fail "the ships' bells style showed nothing in the lists"
close_settings
kill -TERM "$APP"
expect_exit 0
echo "ok: the dialog after a style change and after Defaults equals a fresh one ($styles pixels changed between)"
