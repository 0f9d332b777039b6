#!/usr/bin/env bash
# No soundfont (the system's soundfont folders hidden under empty tmpfs in
# the test's own mount namespace): the hour's chime cannot sound, and the
# program runs on.
FAULT_MOUNTS=1
source "$(dirname "$0")/faultlib.sh"
# Every folder the soundfont search looks in; FluidSynth's own default
# (default-GM.sf3) lives in one of them on Debian.
for folder in /usr/share/sounds/sf2 /usr/share/sounds/sf3 /usr/share/soundfonts; do
  if [ -d "$folder" ]; then
    can_mount || { echo "skipped: hiding $folder needs root and a mount namespace"; exit 77; }
    mount_tmpfs "$folder" 1m
  fi
  [ -z "$(ls -A "$folder" 2>/dev/null)" ] || fail "$folder is not empty"
done
start_xvfb
chime_that_cannot_sound "no General MIDI soundfont could be loaded"
echo "ok: no soundfont: the chime at 15:00 was asked for and failed with one line on standard error; the program ran on and ended with status 0"
