#!/usr/bin/env bash
# No soundfont (the system's soundfont folder hidden under an empty tmpfs in
# the test's own mount namespace): the hour's chime cannot sound, and the
# program runs on.
FAULT_MOUNTS=1
source "$(dirname "$0")/faultlib.sh"
SF2=/usr/share/sounds/sf2
if [ -d "$SF2" ]; then
  can_mount || { echo "skipped: hiding $SF2 needs root and a mount namespace"; exit 77; }
  mount_tmpfs "$SF2" 1m
fi
[ -z "$(ls -A "$SF2" 2>/dev/null)" ] || fail "$SF2 is not empty"
start_xvfb
chime_that_cannot_sound "no General MIDI soundfont could be loaded"
echo "ok: no soundfont: the chime at 15:00 was asked for and failed with one line on standard error; the program ran on and ended with status 0"
